// The system's own path rules where the library's path handling depends on
// them: which paths are absolute without a backslash, and how to walk up from
// a directory to its ancestors when links and junctions lie on the way.
#ifndef VEMTRA_PLATFORM_PATHRULES_H_
#define VEMTRA_PLATFORM_PATHRULES_H_

#include <cstddef>
#include <string>

namespace vemtra {

// True when the system takes path for an absolute path although it holds no
// backslash: on POSIX a path that begins with '/'. Never on Windows, where
// an absolute path holds a backslash (a path with only slashes counts as a
// name there).
bool IsSlashRootedPath(const char* path);

// The full path of path as GetFullPathNameA resolves it against the working
// directory (by its text: "." and ".." parts go), or an empty string when
// path is blank or does not resolve.
std::string FullPathName(const char* path);

// True when path is a drive letter and a colon alone ("F:"): Windows reads it
// as that drive's working directory, its shell as the whole drive. Never on
// POSIX, where it is an ordinary relative name.
bool IsBareDrive(const char* path);

// The length of a prefix that tells Windows to take the rest of the path
// literally ("\\?\"), so that its characters are not wildcards; 0 on POSIX
// and for other paths.
size_t LiteralPathPrefixLength(const char* path);

// Where a walk over the ancestors of the existing directory dir starts, so
// that a directory reached through a link is left by the link's target: on
// Windows, which resolves ".." in the text of a path, dir's final path with
// every link and junction followed ("\\?\C:\a\b"), or an empty string when
// dir cannot be opened (on systems before Vista, which have no final paths,
// dir's full path by its text); on POSIX, which follows ".." from where a link
// leads, dir itself.
std::string AncestorWalkStart(const std::string& dir);

// The next directory up from dir (a directory the walk reached) in that
// walk: on Windows the parent by the final path's text ("\\?\C:\a" for
// "\\?\C:\a\b", "\\?\C:\" for "\\?\C:\a", empty for a root); on POSIX dir
// followed by "..".
std::string AncestorWalkUp(const std::string& dir);

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_PATHRULES_H_
