// The one wrapper of GetFullPathNameA, for both systems (the POSIX layer
// implements the function).
#include "platform/PathRules.h"
#include "platform/WinApi.h"

namespace vemtra {

std::string FullPathName(const char* path) {
  if (path == nullptr || path[0] == '\0') return std::string();
  std::string full(MAX_PATH, '\0');
  DWORD length = GetFullPathNameA(path, static_cast<DWORD>(full.size()), &full[0], nullptr);
  if (length >= full.size()) {  // too small: length is the size needed
    full.assign(length, '\0');
    length = GetFullPathNameA(path, static_cast<DWORD>(full.size()), &full[0], nullptr);
  }
  if (length == 0 || length >= full.size()) return std::string();
  full.resize(length);
  return full;
}

}  // namespace vemtra
