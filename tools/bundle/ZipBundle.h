// One-file bundles: a patch bundle as one zip archive, what players
// download. The archive holds the bundle's files (manifest.json, the
// replacement files, the dictionary) at its top or inside one top folder,
// and may hold the patcher program (a top-level ".exe") beside them.
//
// A zip is untrusted input: before anything is extracted every entry's name
// must be one the bundle holds (its manifest, a file the manifest lists, the
// folders of these, a top-level program); absolute names, "..", drive
// letters, backslashes, control characters, links, duplicates and entries
// whose size differs from the manifest's are refused. Extraction goes into a
// private folder (beside the package, so that staging can link to it)
// through a fixed window, each file hashed on the way and checked against
// the manifest.
#ifndef VEMTRA_TOOLS_ZIPBUNDLE_H_
#define VEMTRA_TOOLS_ZIPBUNDLE_H_

#include <string>

#include "tools/base/FileHash.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/BundleManifest.h"

namespace vemtra {

// True when path is a regular file that begins like a zip archive.
bool IsZipFile(const std::string& path);

// Reads the manifest of the bundle at path, a bundle folder or a one-file
// bundle (all of whose entries are checked as above, none extracted); false
// with *error (the path included) when it is neither or is refused.
bool ReadBundleManifestAt(const std::string& path, BundleManifest* manifest, std::string* error);

// A one-file bundle extracted for one run; the folder goes with the object.
class ExtractedBundle {
 public:
  ExtractedBundle() = default;
  ~ExtractedBundle() { Remove(); }
  ExtractedBundle(const ExtractedBundle&) = delete;
  ExtractedBundle& operator=(const ExtractedBundle&) = delete;

  // Extracts the bundle zipPath into a new private folder in folder,
  // checking every file as it is written (see above). False with *error when
  // the zip is refused or a write fails; nothing is left behind then.
  bool Extract(const std::string& zipPath, const std::string& folder, PassProgress* progress,
               std::string* error);
  // Removes the folder and what it holds. Safe to call more than once.
  void Remove();

  // The extracted bundle folder (empty before Extract).
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::vector<std::string> files_;
  std::vector<std::string> dirs_;
};

// ApplyBundle for a bundle folder or a one-file bundle (extracted beside the
// package first and removed after).
BundleApplyResult ApplyBundleAt(const BundleApplyRequest& request);

// Writes the bundle folder bundleDir (already complete, its manifest read)
// as the new zip archive zipPath; with a patcher program (non-empty
// patcherPath) at its top under the program's own name. Removes the zip
// again on failure.
bool WriteZipBundle(const std::string& bundleDir, const BundleManifest& manifest,
                    const std::string& zipPath, const std::string& patcherPath, std::string* error);

// Removes a bundle folder CreateBundle wrote: its manifest, the files it
// lists, its replacement folder and the folder itself (each only when
// nothing else is in it).
void RemoveBundleFolder(const std::string& bundleDir, const BundleManifest& manifest);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_ZIPBUNDLE_H_
