#include "dict/DictPath.h"

#include <cstring>

#include "platform/AnsiText.h"
#include "platform/PathRules.h"
#include "platform/WinApi.h"

namespace vemtra {

namespace {

constexpr size_t kPathBytes = 260;  // filePath with its terminator

// A path with a backslash anywhere is used as given. The search steps by
// characters, so the trail byte of a double-byte character is never taken
// for a backslash.
bool HasBackslash(const char* path) {
  for (const char* p = path; *p != '\0'; p = NextChar(p)) {
    if (*p == '\\') return true;
  }
  return false;
}

// Used as given too: on POSIX an absolute path, which joined to the current
// directory would name another file.
bool IsUsedAsGiven(const char* path) {
  return IsSlashRootedPath(path) || HasBackslash(path);
}

// True when the last character of text (of length len) is a backslash; the
// trail byte of a final double-byte character does not count.
bool EndsWithBackslash(const char* text, size_t len) {
  const char* last = nullptr;
  for (const char* p = text; p < text + len && *p != '\0'; p = NextChar(p)) last = p;
  return last != nullptr && *last == '\\';
}

}  // namespace

bool ResolveDictPath(const char* path, char (&filePath)[260]) {
  if (path == nullptr) return false;
  const size_t pathLen = strlen(path);
  if (IsUsedAsGiven(path)) {
    if (pathLen >= kPathBytes) return false;
    memcpy(filePath, path, pathLen + 1);
    return true;
  }

  char dir[kPathBytes];
  DWORD dirLen = GetCurrentDirectoryA(static_cast<DWORD>(kPathBytes), dir);
  // 0 is a failure; kPathBytes or more is the size the directory would need.
  if (dirLen == 0 || dirLen >= kPathBytes) return false;
  if (EndsWithBackslash(dir, dirLen)) --dirLen;  // a drive root such as C:\ .
  if (dirLen + 1 + pathLen >= kPathBytes) return false;
  memcpy(filePath, dir, dirLen);
  filePath[dirLen] = '\\';
  memcpy(filePath + dirLen + 1, path, pathLen + 1);
  return true;
}

}  // namespace vemtra
