// The system's own path rules where the library's path handling depends on
// them: which paths are absolute without a backslash, and how to walk up from
// a directory to its ancestors when links and junctions lie on the way.
#ifndef VEMTRA_PLATFORM_PATHRULES_H_
#define VEMTRA_PLATFORM_PATHRULES_H_

#include <string>

namespace vemtra {

// True when the system takes path for an absolute path although it holds no
// backslash: on POSIX a path that begins with '/'. Never on Windows, where
// an absolute path holds a backslash (a path with only slashes counts as a
// name there).
bool IsSlashRootedPath(const char* path);

// Where a walk over the ancestors of the existing directory dir starts, so
// that a directory reached through a link is left by the link's target: on
// Windows, which resolves ".." in the text of a path, dir's final path with
// every link and junction followed ("\\?\C:\a\b"), or an empty string when
// dir cannot be opened; on POSIX, which follows ".." from where a link
// leads, dir itself.
std::string AncestorWalkStart(const std::string& dir);

// The next directory up from dir (a directory the walk reached) in that
// walk: on Windows the parent by the final path's text ("\\?\C:\a" for
// "\\?\C:\a\b", "\\?\C:\" for "\\?\C:\a", empty for a root); on POSIX dir
// followed by "..".
std::string AncestorWalkUp(const std::string& dir);

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_PATHRULES_H_
