/*
 * Joins a folder and a name into one path, adding a separator only where one is needed.
 */
#include "tools/base/HostPaths.h"

#include "platform/AnsiText.h"
#include "platform/HostSystem.h"

namespace vemtra {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = '\0';
  // last keeps the first byte of the final character, so a trail byte equal to a backslash does
  // not count as a separator.
  for (const char* p = folder.c_str(); *p != '\0'; p = NextChar(p)) last = *p;
  if (last == '/' || last == '\\') return folder + name;
  return folder + PathSeparator() + name;
}

}  // namespace vemtra
