// Path rules on POSIX: '/' roots a path, and ".." is followed from where a
// link leads, so an ancestor walk climbs by "..".
#include "platform/PathRules.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace vemtra {

bool IsSlashRootedPath(const char* path) { return path[0] == '/'; }

bool IsBareDrive(const char*) { return false; }

std::string WithoutDevicePrefix(const char* path) { return path == nullptr ? std::string() : path; }

bool IsPathTooLong(const char* path) { return path != nullptr && strlen(path) >= PATH_MAX; }

std::string FinalPathOf(const char* path) {
  if (path == nullptr || path[0] == '\0') return std::string();
  std::string native(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  char* resolved = realpath(native.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string final(resolved);
  free(resolved);
  return final;
}

bool FinalPathsKnown() { return true; }

bool RemovesLinksThemselves() { return true; }

size_t LiteralPathPrefixLength(const char*) { return 0; }

std::string AncestorWalkStart(const std::string& dir) { return dir; }

std::string AncestorWalkUp(const std::string& dir) {
  // A path is a byte string here; both separators count (see WinApi.h).
  const bool endsWithSeparator = !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
  return endsWithSeparator ? dir + ".." : dir + "\\..";
}

}  // namespace vemtra
