// PackageStatus: what state a player's package is in, found from the
// package's size and hash, a bundle's manifest (when given) and the
// headers of the undo files beside it; with the next step for each state
// and the leftovers of killed runs beside it. Reads only; the leftovers are
// removed when asked.
//
// The states:
//   original     the package the bundle is for (without a bundle: the
//                original an undo file beside it was made from): apply it
//   patched      the bundle's result; restorable with the undo file beside
//                it whose header says so, if there is one
//   restorable   patched some other way; an undo file beside it restores it
//                (apply --replace restores it and applies the bundle)
//   unknown      none of these: another version of the game, or damaged
//                files: verify them in the launcher, then apply
#ifndef VEMTRA_TOOLS_PACKAGESTATUS_H_
#define VEMTRA_TOOLS_PACKAGESTATUS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/base/FileHash.h"
#include "tools/bundle/BundleManifest.h"
#include "tools/bundle/UndoFile.h"
#include "tools/safety/Leftovers.h"

namespace vemtra {

enum class PackageState { kOriginal, kPatched, kRestorable, kUnknown };

// "original", "patched", "restorable", "unknown" (the JSON's words).
const char* PackageStateName(PackageState state);

// An undo file found beside a package, by its header (its body is checked
// when it is used).
struct FoundUndo {
  std::string path;
  UndoHeader header;
};

// At most this many files named *.undo are looked at in one folder.
constexpr size_t kUndoFilesLooked = 64;

// The undo files in the folder of package (and alsoLook, when not empty),
// those whose header reads; PACKAGE.undo first, then by name.
std::vector<FoundUndo> FindUndoFiles(const std::string& package, const std::string& alsoLook = "");

// Of the undo files, the first that restores a package of this size and
// hash (its patched package); null when none does.
const FoundUndo* UndoRestoring(const std::vector<FoundUndo>& undoFiles, uint64_t size,
                               const Hash128& hash);

// Undo files that an apply --replace left under their waiting name
// (UNDO.rpkgpatch-PID-N.undo, Leftovers.h) when it was killed, their
// process gone, settled for the package file at package (of this size and
// hash): one that restores the package takes its place as UNDO, unless
// UNDO restores it already; the others are removed. What was done, for
// people; empty when nothing.
std::string SettlePendingUndoFiles(const std::string& package, uint64_t size, const Hash128& hash);

struct PackageStatusRequest {
  std::string package;
  std::string bundleDir;             // empty: no bundle
  std::string undoPath;              // an undo file to look at besides those beside the package
  bool removeLeftovers = false;      // remove those whose run is gone
  PassProgress* progress = nullptr;  // of the package's hash
};

struct PackageStatus {
  // False when no state could be found: message says why (no package, a
  // bundle that does not read, interrupted: stopped).
  bool ok = false;
  bool stopped = false;
  PackageState state = PackageState::kUnknown;
  // The answer with the next step, one line for people (the manifest's
  // texts in it made safe to show).
  std::string message;
  std::string package;  // the file looked at (a link at the given path resolved)
  std::string link;     // the given path, when it was a link
  uint64_t size = 0;
  Hash128 hash;
  bool hasBundle = false;
  BundleManifest manifest;
  // original / patched / restorable: the undo file that restores the
  // package (patched, restorable) or was made from it (original); empty
  // when none was found.
  std::string undoPath;
  UndoHeader undo;
  std::vector<FoundUndo> undoFiles;  // every undo file looked at
  std::vector<Leftover> leftovers;   // found beside the package
  LeftoverCleanup cleanup;           // what removeLeftovers did
  std::string settled;               // what removeLeftovers did with waiting undo files
};

PackageStatus QueryPackageStatus(const PackageStatusRequest& request);

// "rpkgpatch apply [OPTION] BUNDLE PACKAGE" with its paths quoted for the
// system's shell.
std::string ApplyCommand(const std::string& bundleDir, const std::string& package,
                         const char* option = nullptr);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_PACKAGESTATUS_H_
