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

// True when path is a drive letter and a colon alone ("F:"), also behind a
// "\\?\" or "\\.\" prefix: Windows reads "F:" as that drive's working
// directory, its shell as the whole drive, and the prefixed forms name the
// drive's volume. Never on POSIX, where it is an ordinary relative name.
bool IsBareDrive(const char* path);

// path with a leading "\\.\" taken off where a drive letter follows
// ("\\.\C:\a" gives "C:\a"), so that the file functions and the shell
// read it alike; any other path (every path on POSIX) as it is.
std::string WithoutDevicePrefix(const char* path);

// True when path is longer than the system's file functions take (on Windows
// the ANSI functions' MAX_PATH - 1 characters, a "\\?\" prefix counted; on
// POSIX PATH_MAX - 1 bytes), so that it cannot be opened whatever it names.
bool IsPathTooLong(const char* path);

// The final path of the existing file or directory at path, every link and
// junction on the way and at its end followed ("\\?\C:\a\b" on Windows,
// "/a/b" on POSIX); empty when it cannot be told (the path does not open, or
// a Windows before Vista, see FinalPathsKnown).
std::string FinalPathOf(const char* path);

// False on systems that cannot tell final paths (Windows before Vista, which
// has junctions but no symbolic links to files).
bool FinalPathsKnown();

// True when DeleteFileA and the shell deletion remove a symbolic link itself
// and never what it leads to: on POSIX (our own layer). Never on Windows,
// where some implementations delete a file link's target.
bool RemovesLinksThemselves();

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
