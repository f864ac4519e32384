// Patch bundles (see BundleManifest.h for the folder's layout): made by a
// translator from the patch inputs, applied by players to their package.
#ifndef VEMTRA_TOOLS_BUNDLE_H_
#define VEMTRA_TOOLS_BUNDLE_H_

#include <string>
#include <vector>

#include "tools/bundle/BundleManifest.h"
#include "tools/base/FileHash.h"
#include "tools/safety/SafePatch.h"

namespace vemtra {

// Reads BUNDLE_DIR/manifest.json: a plain file (no link, FIFO or folder) of
// at most kManifestSizeLimit bytes that ManifestFromJson accepts. False with
// the reason, naming the file, otherwise.
bool ReadBundleManifest(const std::string& bundleDir, BundleManifest* manifest, std::string* error);

// Checks every file the manifest lists: a plain file inside the bundle
// folder (never a link, FIFO or folder; replacements/ a folder of its own),
// of its size (a file of another size is not read) and hash; and that no
// replacement file is there that it does not list, by the system's rule
// for names (the run would take it). False with the reason otherwise.
bool CheckBundleFiles(const std::string& bundleDir, const BundleManifest& manifest,
                      PassProgress* progress, std::string* error);

struct BundleCreateRequest {
  std::string bundleDir;       // must not exist yet
  std::string source;          // the package the bundle is for
  std::string replacementDir;  // empty: none
  std::string dictionary;      // empty: none
  std::string title;
  std::string notes;
  std::string packagePath;  // where the package lies in the game's folder; empty: not said
  uint32_t steamApp = 0;    // the game's Steam app id; 0: not said
  ProgressDisplay progress = ProgressDisplay::kNone;  // of the patch run
  PassProgress* hashProgress = nullptr;               // of the hash passes
};

struct BundleCreateResult {
  bool ok = false;
  std::string message;  // the reason, or what was written
  BundleManifest manifest;
  // Files of the replacement directory the patch does not use (left out).
  std::vector<std::string> leftOut;
  std::string leftovers;  // what was cleared beside SOURCE first (LeftoverCleanupText)
};

// Writes the bundle: the replacement files the patch uses, the dictionary,
// and the manifest with the hashes of the package, of the patched result
// (found by patching a hard link to, or a copy of, the package; the package
// itself is never written) and of every file. Changes none of its inputs; on
// failure removes what it wrote.
BundleCreateResult CreateBundle(const BundleCreateRequest& request);

struct BundleApplyRequest {
  std::string bundleDir;
  std::string package;
  std::string undoPath;  // empty: the package's path + ".undo"
  bool force = false;    // patch a package the bundle is not for
  std::string output;    // the patch's temporary output; empty: a new name beside the package
  // A package patched some other way, with the undo file that restores it
  // beside it: restore it and apply the bundle, as one safe step.
  bool replace = false;
  ProgressDisplay progress = ProgressDisplay::kNone;
  PassProgress* hashProgress = nullptr;
};

enum class ApplyOutcome {
  kPatched,         // the package is the bundle's result; the undo file written
  kAlreadyPatched,  // it was the result already; nothing changed
  kRefused,         // nothing changed (damaged bundle, another package, ...)
  kFailed,          // the patch failed; the package is as it was
  kInterrupted,     // interrupted; the package is as it was
};

// "patched", "already-patched", "refused", "failed", "interrupted".
const char* ApplyOutcomeName(ApplyOutcome outcome);

struct BundleApplyResult {
  ApplyOutcome outcome = ApplyOutcome::kRefused;
  std::string message;
  std::string undoPath;      // the undo file of the patched package
  bool keptUndo = false;     // an existing undo file that describes this patch was kept
  std::string replacedUndo;  // --replace: the undo file the package was restored with
  std::string leftovers;     // what was cleared beside the package first (LeftoverCleanupText)
  SafePatchReport report;    // of the patch run, when there was one
};

// Applies a bundle: clears the leftovers of killed runs beside the package,
// checks every bundle file against the manifest, then the package's size and
// hash, then patches through the safe host, writing the undo file and
// comparing the result with the manifest's before the package is replaced.
// Before anything is written: a result size the plan cannot give is
// refused, and the volume must hold the patched package and the undo file.
//
// An undo file already at the undo path is kept when its header describes
// this package and this bundle's result (a package restored and patched
// again); any other is refused, named with what it restores. A package that
// is another patch's result, with the undo file that restores it beside it,
// is refused with the way on (replace): with replace, the original is
// rebuilt beside the package, patched, and moved over the package in one
// step, and only then does the new undo file replace the old one; the
// package is always the old result or the new one.
BundleApplyResult ApplyBundle(const BundleApplyRequest& request);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_BUNDLE_H_
