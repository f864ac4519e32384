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

struct BundleApplyResult {
  ApplyOutcome outcome = ApplyOutcome::kRefused;
  std::string message;
  std::string undoPath;
};

// Applies a bundle: checks every bundle file against the manifest, then the
// package's size and hash, then patches through the safe host, writing the
// undo file and comparing the result with the manifest's before the package
// is replaced.
BundleApplyResult ApplyBundle(const BundleApplyRequest& request);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_BUNDLE_H_
