/*
 * Finds the running program's path, the user's language and the folders for Steam and per-user
 * state. The program path comes from /proc/self/exe, the rest from environment variables, where an
 * empty value counts as unset. Answers that cannot be had come back empty, and folders are not
 * checked for existence.
 */
#include "platform/PlayerSystem.h"

#include <unistd.h>

#include <cstdlib>

namespace vemtra {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string ProgramFilePath() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
  // readlink cuts a long path silently, so a completely filled buffer is treated as failure.
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(n));
  return path;
}

std::string UserInterfaceLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = Environment(name);
    if (value.empty()) continue;
    // Drops the encoding and modifier: de_DE.UTF-8 becomes de_DE, then de-DE below.
    value = value.substr(0, value.find_first_of(".@"));
    for (char& c : value) {
      if (c == '_') c = '-';
    }
    if (value == "C" || value == "POSIX") return "en";
    return value;
  }
  return std::string();
}

std::vector<std::string> SteamClientFolders() {
  const std::string home = Environment("HOME");
  std::vector<std::string> folders;
  if (home.empty()) return folders;
  folders.push_back(home + "/.steam/steam");
  folders.push_back(home + "/.steam/root");
  const std::string data = Environment("XDG_DATA_HOME");
  folders.push_back((data.empty() ? home + "/.local/share" : data) + "/Steam");
  folders.push_back(home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam");
  return folders;
}

std::string LocalApplicationDataFolder() {
  const std::string state = Environment("XDG_STATE_HOME");
  if (!state.empty()) return state;
  const std::string home = Environment("HOME");
  return home.empty() ? std::string() : home + "/.local/state";
}

bool FileIsHeldOpen(const char*) { return false; }

}  // namespace vemtra
