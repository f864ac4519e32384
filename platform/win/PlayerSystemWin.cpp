/*
 * Answers questions about the player's machine: where the program's own file lies, the language of
 * the user interface, where a Steam client may be installed, where local application data goes,
 * and whether a file is held open elsewhere. Paths are read into fixed buffers of MAX_PATH * 2
 * bytes, and one that is absent or does not fit comes back as an empty string, not cut short. The
 * functions share no state and may be called in any order.
 */
#include "platform/PlayerSystem.h"

#include <windows.h>

namespace vemtra {

namespace {

// A string value of the registry, in the ANSI code page; empty when absent.
std::string RegistryText(HKEY root, const char* key, const char* name, REGSAM view) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE | view, &handle) != ERROR_SUCCESS) {
    return std::string();
  }
  char value[MAX_PATH * 2] = {};
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  const LONG status =
      RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  // The registry may hold a string without its terminating zero, so one is written after the bytes
  // read; the query was offered one byte less than the buffer to leave room for it.
  value[size < sizeof value ? size : sizeof value - 1] = '\0';
  // The client writes its path with slashes ("c:/program files (x86)/steam").
  std::string text = value;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

}  // namespace

std::string ProgramFilePath() {
  char path[MAX_PATH * 2] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return n == 0 || n >= sizeof path ? std::string() : std::string(path, n);
}

std::string UserInterfaceLanguage() {
  const LANGID language = GetUserDefaultUILanguage();
  switch (PRIMARYLANGID(language)) {
    case LANG_CHINESE:
      return SUBLANGID(language) == SUBLANG_CHINESE_TRADITIONAL ||
                     SUBLANGID(language) == SUBLANG_CHINESE_HONGKONG
                 ? "zh-TW"
                 : "zh-CN";
    case LANG_ENGLISH:
      return "en";
    default:
      return "x-" + std::to_string(PRIMARYLANGID(language));
  }
}

std::vector<std::string> SteamClientFolders() {
  std::vector<std::string> folders;
  const std::string user =
      RegistryText(HKEY_CURRENT_USER, "Software\\Valve\\Steam", "SteamPath", 0);
  if (!user.empty()) folders.push_back(user);
  // The user's own entry comes first, then the 32-bit and 64-bit views. Equal folders are not
  // merged, so one can be listed twice.
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    const std::string machine =
        RegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Valve\\Steam", "InstallPath", view);
    if (!machine.empty()) folders.push_back(machine);
  }
  return folders;
}

std::string LocalApplicationDataFolder() {
  char value[MAX_PATH * 2] = {};
  const DWORD n = GetEnvironmentVariableA("LOCALAPPDATA", value, sizeof value);
  return n == 0 || n >= sizeof value ? std::string() : std::string(value, n);
}

bool FileIsHeldOpen(const char* path) {
  // Share mode 0 asks for the file alone, so another open handle makes this fail with a sharing
  // violation. Other failures, such as a missing file, count as not held.
  const HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace vemtra
