/*
 * Reads a bundle's manifest, searches the Steam client folders and the working directory for the
 * package it describes, and either returns the path or explains the miss.
 */
#include "cli/PackageSearch.h"

#include "platform/PlayerSystem.h"
#include "tools/bundle/ZipBundle.h"
#include "tools/player/GameFinder.h"

namespace vemtra {
namespace cli {

bool FindPackageOfBundle(const std::string& bundlePath, std::string* package, std::string* error) {
  BundleManifest manifest;
  if (!ReadBundleManifestAt(bundlePath, &manifest, error)) return false;
  PackageSearch search;
  search.steamClientFolders = SteamClientFolders();
  search.programFolder = ".";
  const FoundPackage found = FindPackage(manifest, search);
  // An empty path means nothing was found. The message names the Steam libraries only when the
  // manifest's app number is not 0.
  if (found.path.empty()) {
    std::string places = "the working directory and the folders above it";
    if (manifest.steamApp != 0) {
      places = "the Steam libraries (app " + std::to_string(manifest.steamApp) + ") and " + places;
    }
    *error = "the package " + manifest.packageName + " was not found in " + places +
             "; name it as PACKAGE";
    return false;
  }
  *package = found.path;
  return true;
}

}  // namespace cli
}  // namespace vemtra
