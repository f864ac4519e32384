// The manifest of a patch bundle: the folder a translator publishes, holding
// manifest.json, the replacement files in replacements/ and the dictionary
// as dictionary.txt. The manifest names the package the bundle is for (file
// name, size, hash), the patched result (size, hash) and every file of the
// bundle (path, size, hash), with free text for a title and notes.
//
// manifest.json:
//   {
//     "format": "rpkgpatch-bundle",
//     "version": 1,
//     "title": "...", "notes": "...",
//     "package": {"name": "pc_rpkg", "size": 123, "xxh3_128": "<32 hex digits>",
//                 "path": "data/pc_rpkg", "steam_app": 123456},
//     "result": {"size": 125, "xxh3_128": "<32 hex digits>"},
//     "files": [{"path": "replacements/No.00000001", "size": 9, "xxh3_128": "..."}, ...]
//   }
// Paths use "/"; a file is either "dictionary.txt" or "replacements/" and a
// replacement file name, so that a manifest cannot point outside its folder.
// A path is compared as the whole string: a NUL or another control
// character in it refuses the manifest.
//
// A manifest is someone else's file: it is read only up to
// kManifestSizeLimit bytes and kManifestDepthLimit levels of nesting, and
// its texts (title, notes, the package's name) are shown only through
// ShownText.
// The package's "path" (where it lies inside the game's folder, "/" between
// folders, never leaving it) and "steam_app" (the game's Steam app id) are
// optional; they tell the player's patcher where to look for the package.
#ifndef VEMTRA_TOOLS_BUNDLEMANIFEST_H_
#define VEMTRA_TOOLS_BUNDLEMANIFEST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/base/FileHash.h"

namespace vemtra {

constexpr char kManifestFileName[] = "manifest.json";
constexpr char kBundleFormatName[] = "rpkgpatch-bundle";
constexpr int kBundleFormatVersion = 1;
constexpr char kBundleReplacementDir[] = "replacements";
constexpr char kBundleDictionaryName[] = "dictionary.txt";
// A manifest of about 8,000 files fits; anything larger is not a manifest.
constexpr uint64_t kManifestSizeLimit = 1u << 20;
// The schema nests three levels (the document, the list of files, a file).
constexpr int kManifestDepthLimit = 8;

struct BundleFile {
  std::string path;  // relative to the bundle folder, with "/"
  uint64_t size = 0;
  Hash128 hash;
};

struct BundleManifest {
  std::string title;
  std::string notes;
  std::string packageName;
  uint64_t packageSize = 0;
  Hash128 packageHash;
  std::string packagePath;  // empty: not recorded
  uint32_t steamApp = 0;    // 0: not recorded
  uint64_t resultSize = 0;
  Hash128 resultHash;
  std::vector<BundleFile> files;

  // Whether the bundle carries a dictionary / replacement files.
  bool HasDictionary() const;
  bool HasReplacements() const;
};

// The manifest as JSON text (UTF-8; bytes of the texts that are not UTF-8
// become U+FFFD), ending in a line feed.
std::string ManifestToJson(const BundleManifest& manifest);

// Reads a manifest; false with the reason in *error (UTF-8, its quotes of
// the text made safe to show) for text that is not JSON (with the line and
// column), nests deeper than kManifestDepthLimit, another format or
// version, a missing or mistyped member, a hash that is not 32 hex digits,
// or a file path outside the bundle's layout.
bool ManifestFromJson(const std::string& text, BundleManifest* manifest, std::string* error);

// Whether path may be a package's "path": relative, "/" between non-empty
// parts, none of them "." or "..", no backslash, colon or control character.
bool IsGamePackagePath(const std::string& path);

// Whether path is one a bundle may hold (see above).
bool IsBundleFilePath(const std::string& path);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_BUNDLEMANIFEST_H_
