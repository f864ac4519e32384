// What the player's patcher asks of the system beyond HostSystem.h: where
// the program itself lies, the user's interface language, where the Steam
// client is installed, the user's folder for application data, and whether
// another program holds a file open. Paths in the ANSI code page, as in
// HostSystem.h.
#ifndef VEMTRA_PLATFORM_PLAYERSYSTEM_H_
#define VEMTRA_PLATFORM_PLAYERSYSTEM_H_

#include <string>
#include <vector>

namespace vemtra {

// The running program's own file; empty when the system does not say.
std::string ProgramFilePath();

// The user's interface language as a tag ("zh-CN", "en-US", ...): on
// Windows the user's UI language, on POSIX LC_ALL, LC_MESSAGES or LANG (the
// first set; "zh_CN.UTF-8" becomes "zh-CN"); empty when none is known.
std::string UserInterfaceLanguage();

// The folders where a Steam client may be installed, most likely first: on
// Windows the registry's SteamPath of the user and InstallPath of the
// machine; on POSIX the native client's ~/.steam/steam, ~/.steam/root,
// ~/.local/share/Steam (or $XDG_DATA_HOME/Steam) and the Flatpak's. Only
// names: whether they exist is the caller's to find out.
std::vector<std::string> SteamClientFolders();

// The user's folder for local application data (Windows: %LOCALAPPDATA%;
// POSIX: $XDG_STATE_HOME, else ~/.local/state); empty when unknown.
std::string LocalApplicationDataFolder();

// True when another program holds the file at path open so that it cannot
// be replaced (Windows: a sharing violation on an exclusive open; POSIX
// never locks files so, and says false).
bool FileIsHeldOpen(const char* path);

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_PLAYERSYSTEM_H_
