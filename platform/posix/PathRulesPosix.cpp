// Path rules on POSIX: '/' roots a path, and ".." is followed from where a
// link leads, so an ancestor walk climbs by "..".
#include "platform/PathRules.h"

namespace vemtra {

bool IsSlashRootedPath(const char* path) { return path[0] == '/'; }

bool IsBareDrive(const char*) { return false; }

size_t LiteralPathPrefixLength(const char*) { return 0; }

std::string AncestorWalkStart(const std::string& dir) { return dir; }

std::string AncestorWalkUp(const std::string& dir) {
  // A path is a byte string here; both separators count (see WinApi.h).
  const bool endsWithSeparator = !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
  return endsWithSeparator ? dir + ".." : dir + "\\..";
}

}  // namespace vemtra
