// Path rules on Windows: only a backslash makes a path absolute, and ".." is
// resolved in a path's text, so an ancestor walk goes by final paths.
#include "platform/PathRules.h"

#include <cstring>
#include <string>

#include "platform/AnsiText.h"
#include "platform/WinApi.h"

namespace vemtra {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char letter) {
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

// "\\.\" followed by a drive letter and a colon.
bool HasDeviceDrivePrefix(const char* path) {
  return std::strncmp(path, "\\\\.\\", 4) == 0 && IsDriveLetter(path[4]) && path[5] == ':';
}

}  // namespace

bool IsSlashRootedPath(const char*) { return false; }

bool IsBareDrive(const char* path) {
  if (path == nullptr) return false;
  if (std::strncmp(path, "\\\\?\\", 4) == 0 || std::strncmp(path, "\\\\.\\", 4) == 0) path += 4;
  return IsDriveLetter(path[0]) && path[1] == ':' && path[2] == '\0';
}

std::string WithoutDevicePrefix(const char* path) {
  if (path == nullptr) return std::string();
  return HasDeviceDrivePrefix(path) ? std::string(path + 4) : std::string(path);
}

bool IsPathTooLong(const char* path) {
  if (path == nullptr) return false;
  size_t characters = 0;
  for (const char* p = path; *p != '\0'; p = NextChar(p)) ++characters;
  return characters >= MAX_PATH;
}

size_t LiteralPathPrefixLength(const char* path) {
  return path != nullptr && std::strncmp(path, "\\\\?\\", 4) == 0 ? 4 : 0;
}

namespace {

typedef DWORD(WINAPI* FinalPathFunction)(HANDLE, LPWSTR, DWORD, DWORD);

// GetFinalPathNameByHandleW, which Windows has since Vista; looked up at run
// time so that the DLL loads on older systems too. The wide form, because
// some ANSI forms stop at MAX_PATH characters.
FinalPathFunction FinalPathName() {
  static const FinalPathFunction function =
      reinterpret_cast<FinalPathFunction>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleW")));
  return function;
}

}  // namespace

bool FinalPathsKnown() { return FinalPathName() != nullptr; }

bool RemovesLinksThemselves() { return false; }

std::string FinalPathOf(const char* target) {
  const FinalPathFunction finalPathName = FinalPathName();
  if (target == nullptr || target[0] == '\0' || finalPathName == nullptr) return std::string();
  HANDLE handle = CreateFileA(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::string();
  std::wstring wide(MAX_PATH, L'\0');
  DWORD length = finalPathName(handle, &wide[0], static_cast<DWORD>(wide.size()),
                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= wide.size()) {  // too small: length is the size needed
    wide.assign(length, L'\0');
    length = finalPathName(handle, &wide[0], static_cast<DWORD>(wide.size()),
                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  if (length == 0 || length >= wide.size()) return std::string();
  // In the ANSI code page, as every other path of the library.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(length), nullptr,
                                        0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string path(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(length), &path[0], bytes, nullptr,
                      nullptr);
  return path;
}

std::string AncestorWalkStart(const std::string& dir) {
  // Before Vista: by the text, so a junction is left by its own parent.
  if (!FinalPathsKnown()) {
    return GetFileAttributesA(dir.c_str()) == INVALID_FILE_ATTRIBUTES ? std::string()
                                                                      : FullPathName(dir.c_str());
  }
  return FinalPathOf(dir.c_str());
}

// A final path holds no links, so its text names its ancestors. A root is
// the one final path that ends in a separator.
std::string AncestorWalkUp(const std::string& dir) {
  size_t separator = std::string::npos;
  size_t last = std::string::npos;
  const char* begin = dir.c_str();
  for (const char* p = begin; *p != '\0'; p = NextChar(p)) {
    last = static_cast<size_t>(p - begin);
    if (IsSeparator(*p)) separator = last;
  }
  if (separator == std::string::npos || separator == last) return std::string();
  std::string parent = dir.substr(0, separator);
  if (parent.back() == ':') parent.push_back('\\');  // the drive's root
  return parent;
}

}  // namespace vemtra
