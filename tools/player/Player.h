// Player: the logic of the player's patcher, apart from its window. It
// finds the bundle (given, or beside the program) and the package (given,
// or by GameFinder), tells the package's state against the bundle, checks
// what would make an apply fail before it starts, runs apply and restore
// (stoppable through RequestInterrupt, with progress by bytes) and writes
// one log entry a run. Every outcome comes as a Text for the window (see
// PlayerTexts.h) and the tools' own message for the details and the log.
#ifndef VEMTRA_TOOLS_PLAYER_H_
#define VEMTRA_TOOLS_PLAYER_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/base/FileHash.h"
#include "tools/bundle/BundleManifest.h"
#include "tools/player/GameFinder.h"
#include "tools/player/PlayerTexts.h"

namespace vemtra {

// The bundles beside a program in folder: the folder itself when it holds
// manifest.json, each subfolder that does, each .zip that is a bundle; in
// that order, names sorted.
std::vector<std::string> BundlesIn(const std::string& folder);

// The package's state as the window tells it (from QueryPackageStatus).
enum class PlayerState {
  kNotFound,
  kUnreadable,
  kOriginal,         // the package the bundle is for
  kPatchedWithThis,  // the bundle's result
  kPatchedByOther,   // an undo file beside it restores it, yet it is not this bundle's result
  kOtherVersion,     // neither: another game version, or damaged
};

struct PackageFacts {
  PlayerState state = PlayerState::kNotFound;
  std::string package;
  uint64_t size = 0;
  Hash128 hash;
  std::string undoPath;  // the undo file that restores it; empty: none found
  std::string message;   // the status's answer with the next step (English)
};

// The package's state against the bundle at bundlePath (the package
// hashed once, progress told).
PackageFacts ExaminePackage(const std::string& bundlePath, const std::string& package,
                            PassProgress* progress = nullptr);

// The state in words, for the window.
Text StateText(PlayerState state);

// Byte progress of one pass, shared between the worker and the window: the
// worker's passes report through Advance (which also answers a Cancel); the
// patch run's own pass is read from the size of its growing output.
class RunProgress : public PassProgress {
 public:
  enum class Phase { kIdle, kChecking, kPatching, kRestoring };
  bool Advance(uint64_t done, uint64_t total) override;
  // A new pass of phase; output, when given, is the file whose size is the
  // pass's bytes done, of total.
  void Begin(Phase phase, const std::string& output = std::string(), uint64_t total = 0);
  void End() { phase_ = Phase::kIdle; }

  struct Snapshot {
    Phase phase = Phase::kIdle;
    uint64_t done = 0;
    uint64_t total = 0;
    uint64_t elapsedMs = 0;  // of this pass
  };
  // The state now (from the window's timer).
  Snapshot Now();

 private:
  std::atomic<Phase> phase_{Phase::kIdle};
  std::atomic<uint64_t> done_{0};
  std::atomic<uint64_t> total_{0};
  std::atomic<uint64_t> startMs_{0};
  std::atomic<uint64_t> patchStartMs_{0};  // when the output was first seen
  std::atomic<uint64_t> outputTotal_{0};   // the output's final size
  // output_ is taken under this flag (the Windows build's runtime has no
  // std::mutex; the section is a copy of a short string).
  std::atomic_flag outputBusy_ = ATOMIC_FLAG_INIT;
  std::string output_;
};

// One progress line for the window: "Patching: 1.0 MiB of 4.0 MiB, about
// 2 min 5 s left" in language.
std::string ProgressText(UiLanguage language, const RunProgress::Snapshot& snapshot);
// The pass's permille, 0..1000.
uint32_t ProgressPermille(const RunProgress::Snapshot& snapshot);

// What the window says of a bundle before anything runs: what it replaces
// and the space it needs.
std::string PlanText(UiLanguage language, const BundleManifest& manifest);

// A refusal found before apply runs (kCount: none): the package's state,
// the game holding it open, folders that cannot be written, too little
// space, an undo file that belongs to another package.
Text CheckBeforeApply(const BundleManifest& manifest, const PackageFacts& facts,
                      std::vector<std::string>* args);

// How a run ended, for the window and the log.
struct RunOutcome {
  bool changed = false;  // the package was written
  bool ok = false;       // the run did what was asked (or there was nothing to do)
  Text text = Text::kRefuseOther;
  std::vector<std::string> args;  // the text's places
  std::string message;            // the tools' own message, English
  std::string undoPath;           // where the undo file is (after a patch)
};

// Applies the bundle at bundlePath (a folder or a zip) to facts.package;
// facts as ExaminePackage gave them just before.
RunOutcome RunApply(const std::string& bundlePath, const BundleManifest& manifest,
                    const PackageFacts& facts, RunProgress* progress);
// Restores facts.package with its undo file.
RunOutcome RunRestore(const PackageFacts& facts, RunProgress* progress);

// The log: beside the package (package + ".patcher.log") when its folder
// takes new files, else in the local application data folder; empty when
// neither can be written.
std::string LogPathFor(const std::string& package);

struct LogEntry {
  std::string action;  // "apply", "restore"
  std::string bundle;
  std::string title;
  std::string package;
  PlayerState before = PlayerState::kNotFound;
  PlayerState after = PlayerState::kNotFound;
  std::string outcome;  // the window's text, English
  std::string message;  // the full message
};
// Appends entry, with the time, to the log at path; false when it cannot.
bool AppendLog(const std::string& path, const LogEntry& entry);

// A state's name in the log ("original", "patched with this bundle", ...).
const char* StateName(PlayerState state);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_PLAYER_H_
