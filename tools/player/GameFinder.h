// GameFinder: where the package a bundle is for lies on this machine.
//
// Steam: a client folder holds steamapps/libraryfolders.vdf, which lists
// the library folders (the client's own among them); a library that holds
// the game has steamapps/appmanifest_<app>.acf, whose "installdir" names the
// game's folder steamapps/common/<installdir>. Both files are Valve's
// KeyValues text:
//   "libraryfolders" { "0" { "path" "C:\\Program Files (x86)\\Steam" ... } ... }
//   (older clients: "LibraryFolders" { "TimeNextStatsReport" "..." "1" "D:\\Games" })
//   "AppState" { "appid" "123" "installdir" "Game Name" ... }
// a quoted key, then a quoted value or a block in braces; \\ \" \n \t
// escapes in quotes; // comments. These files are read with a size and a
// nesting limit; an installdir that is not one plain folder name is passed
// over.
//
// Around the program: its folder and the folders above it (a patcher put
// into the game's folder or a subfolder of it), each with the manifest's
// package path, then the package's name.
#ifndef VEMTRA_TOOLS_GAMEFINDER_H_
#define VEMTRA_TOOLS_GAMEFINDER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/bundle/BundleManifest.h"

namespace vemtra {

// A KeyValues node: a text value or a block of named children (in file
// order; a key may repeat).
struct KeyValues {
  std::string value;
  std::vector<std::pair<std::string, KeyValues>> children;
  // The first child named key (case-insensitive, as the client reads them),
  // or null.
  const KeyValues* Child(const std::string& key) const;
};

// Parses KeyValues text; false when it is not well formed or nests deeper
// than 32 blocks.
bool ParseKeyValues(const std::string& text, KeyValues* root);

// The library folders a Steam client folder lists (the client folder
// itself first), as paths of the system.
std::vector<std::string> SteamLibraryFolders(const std::string& clientFolder);

// The game folder of app in the libraries of these client folders; empty
// when no library has it.
std::string FindSteamGameFolder(const std::vector<std::string>& clientFolders, uint32_t app);

// Where to look, and what was found.
struct PackageSearch {
  std::vector<std::string> steamClientFolders;  // see SteamClientFolders
  std::string programFolder;                    // empty: not searched
  uint32_t foldersAbove = 3;                    // of the program's folder
};
struct FoundPackage {
  std::string path;   // empty: not found
  std::string where;  // "steam", "program"
};

// The package of manifest by the search's places, in this order: the Steam
// game's folder with the package path (or the package's name), then the
// program's folder and those above it.
FoundPackage FindPackage(const BundleManifest& manifest, const PackageSearch& search);

// A manifest path ("data/pc_rpkg") inside folder, in the system's form.
std::string PathInside(const std::string& folder, const std::string& relative);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_GAMEFINDER_H_
