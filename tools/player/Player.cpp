/*
 * Carries a player's run from finding bundles to the log entry. A package is examined against a
 * bundle into PackageFacts, those facts decide whether an apply or a restore may start, and the
 * result becomes a RunOutcome with a text for the window and a message for the log. Both runs
 * share one shape: clear the interrupt, Begin the progress, call the bundle code, End, translate
 * the result, clear the interrupt again. RunProgress is shared by worker and window, written by
 * the passes and polled through Now. Facts go stale after a run that changes the package.
 */
#include "tools/player/Player.h"

#include <cstdio>
#include <ctime>

#include "patch/FileIdentity.h"
#include "platform/HostSystem.h"
#include "platform/PlayerSystem.h"
#include "tools/base/CountText.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"
#include "tools/base/ToolFile.h"
#include "tools/bundle/PackageStatus.h"
#include "tools/bundle/UndoFile.h"
#include "tools/bundle/ZipBundle.h"

namespace vemtra {

namespace {

constexpr char kLogSuffix[] = ".patcher.log";
constexpr char kLogFolderName[] = "rpkgpatch";
constexpr char kLogFileName[] = "patcher.log";

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Text from a bundle for the log: control characters escaped.
std::string LogField(const std::string& text) {
  // Keeps an entry's line layout: a newline in a title becomes \x0a rather than a new line. Bytes
  // from 0x80 up pass as they are, so UTF-8 stays readable.
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// Shows the two largest units and drops the rest: 125 s gives 2 min 5 s, and 3725 s gives 1 h 2
// min.
std::string DurationWords(UiLanguage language, uint64_t seconds) {
  const bool zh = language == UiLanguage::kChinese;
  if (seconds < 60) return std::to_string(seconds) + (zh ? " 秒" : " s");
  const uint64_t minutes = seconds / 60;
  if (minutes < 60) {
    return std::to_string(minutes) + (zh ? " 分 " : " min ") + std::to_string(seconds % 60) +
           (zh ? " 秒" : " s");
  }
  return std::to_string(minutes / 60) + (zh ? " 小时 " : " h ") + std::to_string(minutes % 60) +
         (zh ? " 分" : " min");
}

// The space an apply needs on the package's volume: the rebuilt package,
// the bundle's files (extracted from a zip) and the undo file (at most the
// replaced bytes, bounded here by the bundle's files and the package's
// header region, taken as 1 MiB).
uint64_t SpaceNeeded(const BundleManifest& manifest) {
  uint64_t files = 0;
  for (const BundleFile& file : manifest.files) files += file.size;
  // The files count twice, once for their extracted copies and once as the bound on the undo file.
  // With a 100 MiB result and 10 MiB of files the sum is 100 + 20 + 1 = 121 MiB.
  return manifest.resultSize + 2 * files + (1u << 20);
}

// Sorts a refusal by phrases in its English message, so rewording those messages changes what the
// window says. The first match wins: a message with both "manifest" and "free space" counts as a
// bundle problem.
Text RefusalText(const std::string& message) {
  if (Contains(message, "download the bundle again") || Contains(message, "is missing from") ||
      Contains(message, "manifest") || Contains(message, "zip") ||
      Contains(message, "bundle's folder")) {
    return Text::kRefuseBundle;
  }
  if (Contains(message, "another version")) return Text::kRefuseOtherVersion;
  if (Contains(message, "free space") || Contains(message, "too little")) return Text::kRefuseSpace;
  if (Contains(message, ".undo")) return Text::kRefuseUndoInTheWay;
  if (Contains(message, "read-only") || Contains(message, "cannot be written") ||
      Contains(message, "cannot create") || Contains(message, "ermission")) {
    return Text::kRefuseReadOnly;
  }
  return Text::kRefuseOther;
}

}  // namespace

std::vector<std::string> BundlesIn(const std::string& folder) {
  std::vector<std::string> found;
  if (QueryPath(JoinPath(folder, kManifestFileName).c_str(), true).isRegular)
    found.push_back(folder);
  bool listed = false;
  const std::vector<std::string> names = ListDirectory(folder, &listed);
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    if (QueryPath(path.c_str(), true).isDirectory &&
        QueryPath(JoinPath(path, kManifestFileName).c_str(), true).isRegular) {
      found.push_back(path);
    }
  }
  // A second pass over the same names puts the zips after all the folders. The size test passes
  // over a file named just .zip and keeps size - 4 from wrapping; the ending alone is not enough,
  // IsZipFile must agree.
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    if (name.size() > 4 &&
        (name.compare(name.size() - 4, 4, ".zip") == 0 ||
         name.compare(name.size() - 4, 4, ".ZIP") == 0) &&
        IsZipFile(path)) {
      found.push_back(path);
    }
  }
  return found;
}

// Facts start as kNotFound and are filled only as far as the answer goes: size and hash need a
// successful query, and undoPath is set only in the two patched states. RunRestore relies on that,
// taking an empty undoPath as nothing to restore from.
PackageFacts ExaminePackage(const std::string& bundlePath, const std::string& package,
                            PassProgress* progress) {
  PackageFacts facts;
  facts.package = package;
  if (package.empty() || !QueryPath(package.c_str(), true).isRegular) return facts;
  PackageStatusRequest request;
  request.package = package;
  request.bundleDir = bundlePath;
  request.progress = progress;
  const PackageStatus status = QueryPackageStatus(request);
  facts.message = status.message;
  if (!status.ok) {
    facts.state = PlayerState::kUnreadable;
    return facts;
  }
  facts.size = status.size;
  facts.hash = status.hash;
  switch (status.state) {
    case PackageState::kOriginal:
      facts.state = PlayerState::kOriginal;
      break;
    case PackageState::kPatched:
      facts.state = PlayerState::kPatchedWithThis;
      facts.undoPath = status.undoPath;
      break;
    case PackageState::kRestorable:
      facts.state = PlayerState::kPatchedByOther;
      facts.undoPath = status.undoPath;
      break;
    case PackageState::kUnknown:
      facts.state = PlayerState::kOtherVersion;
      break;
  }
  return facts;
}

Text StateText(PlayerState state) {
  switch (state) {
    case PlayerState::kNotFound:
      return Text::kStateNoPackage;
    case PlayerState::kUnreadable:
      return Text::kStateUnreadable;
    case PlayerState::kOriginal:
      return Text::kStateReady;
    case PlayerState::kPatchedWithThis:
      return Text::kStatePatched;
    case PlayerState::kPatchedByOther:
      return Text::kStatePatchedByOther;
    case PlayerState::kOtherVersion:
      return Text::kStateOtherVersion;
  }
  return Text::kStateOtherVersion;
}

const char* StateName(PlayerState state) {
  switch (state) {
    case PlayerState::kNotFound:
      return "not found";
    case PlayerState::kUnreadable:
      return "unreadable";
    case PlayerState::kOriginal:
      return "original (ready to patch)";
    case PlayerState::kPatchedWithThis:
      return "patched with this bundle";
    case PlayerState::kPatchedByOther:
      return "patched by another version of this patch";
    case PlayerState::kOtherVersion:
      return "another game version (or damaged)";
  }
  return "unknown";
}

// One run may make several passes; a new total or a falling done marks the next one and restarts
// the clock, so the time left is not reckoned from an earlier pass. The test must come before
// done_ and total_ are overwritten. False asks the pass to stop.
bool RunProgress::Advance(uint64_t done, uint64_t total) {
  if (total != total_.load() || done < done_.load()) startMs_ = MonotonicMilliseconds();
  done_ = done;
  total_ = total;
  return !InterruptRequested();
}

void RunProgress::Begin(Phase phase, const std::string& output, uint64_t total) {
  while (outputBusy_.test_and_set(std::memory_order_acquire)) {
  }
  output_ = output;
  outputBusy_.clear(std::memory_order_release);
  done_ = 0;
  total_ = total;
  startMs_ = MonotonicMilliseconds();
  patchStartMs_ = 0;
  outputTotal_ = total;
  // Stored last, while Now reads the phase first: once Now sees the new phase, the figures and
  // output path of that pass are in place.
  phase_ = phase;
}

RunProgress::Snapshot RunProgress::Now() {
  Snapshot now;
  now.phase = phase_;
  now.done = done_;
  now.total = total_;
  std::string output;
  // Only the copy is made under the flag; the file query comes after it, so Begin does not spin
  // for the length of a disk access.
  while (outputBusy_.test_and_set(std::memory_order_acquire)) {
  }
  output = output_;
  outputBusy_.clear(std::memory_order_release);
  if (!output.empty() && now.phase == Phase::kChecking) {
    const PathStatus status = QueryPath(output.c_str());
    if (status.exists) {
      // The run's output grows while the package is rebuilt; the pass
      // after it (the undo file's) reads it whole.
      uint64_t none = 0;
      // Takes effect only while the value is 0, so the first poll that sees the output fixes the
      // start and later polls keep it.
      patchStartMs_.compare_exchange_strong(none, MonotonicMilliseconds());
      now.phase = Phase::kPatching;
      now.done = status.size;
      now.total = outputTotal_;
      now.elapsedMs = MonotonicMilliseconds() - patchStartMs_;
      return now;
    }
  }
  now.elapsedMs = MonotonicMilliseconds() - startMs_;
  return now;
}

uint32_t ProgressPermille(const RunProgress::Snapshot& snapshot) {
  // Without a total the answer is 0 rather than a division by zero. Done is capped below, so 3 of
  // 4 bytes gives 750 and 5 of 4 gives 1000.
  if (snapshot.total == 0) return 0;
  const uint64_t done = snapshot.done > snapshot.total ? snapshot.total : snapshot.done;
  return static_cast<uint32_t>(done * 1000 / snapshot.total);
}

std::string ProgressText(UiLanguage language, const RunProgress::Snapshot& snapshot) {
  const Text phase = snapshot.phase == RunProgress::Phase::kPatching    ? Text::kPhasePatching
                     : snapshot.phase == RunProgress::Phase::kRestoring ? Text::kPhaseRestoring
                                                                        : Text::kPhaseChecking;
  const uint64_t done = snapshot.done > snapshot.total ? snapshot.total : snapshot.done;
  std::string text =
      PlayerText(language, Text::kProgressLine,
                 {PlayerText(language, phase), ByteCountText(done), ByteCountText(snapshot.total)});
  // No estimate in the first second, before any byte or at the end, where the rate would be
  // unsteady or zero. With 25 of 100 bytes after 5000 ms the rate is 5 a second, and 75 / 5 + 0.5
  // truncates to 15 s left.
  if (snapshot.elapsedMs >= 1000 && done > 0 && done < snapshot.total) {
    const double rate =
        static_cast<double>(done) * 1000.0 / static_cast<double>(snapshot.elapsedMs);
    const uint64_t left = static_cast<uint64_t>((snapshot.total - done) / rate + 0.5);
    text += language == UiLanguage::kChinese ? "，" : ", ";
    text += PlayerText(language, Text::kTimeLeft, {DurationWords(language, left)});
  }
  return text;
}

std::string PlanText(UiLanguage language, const BundleManifest& manifest) {
  const std::string separator = language == UiLanguage::kChinese ? "；" : "; ";
  std::string text;
  uint32_t replaced = 0;
  for (const BundleFile& file : manifest.files) replaced += file.path != kBundleDictionaryName;
  if (replaced > 0) text += PlayerText(language, Text::kPlanFiles, {std::to_string(replaced)});
  if (manifest.HasDictionary()) {
    text += (text.empty() ? "" : separator) + PlayerText(language, Text::kPlanSubtitles);
  }
  text += (text.empty() ? "" : separator) +
          PlayerText(language, Text::kPlanSpace, {ByteCountText(SpaceNeeded(manifest))});
  return text;
}

// Answers from the known state first and queries the disk only for a package that apply would
// rewrite. kCount means go ahead; args holds the places of the returned text and stays empty for
// all but the space refusal.
Text CheckBeforeApply(const BundleManifest& manifest, const PackageFacts& facts,
                      std::vector<std::string>* args) {
  args->clear();
  switch (facts.state) {
    case PlayerState::kNotFound:
      return Text::kRefuseNoPackage;
    case PlayerState::kUnreadable:
      return Text::kRefuseOther;
    case PlayerState::kOtherVersion:
      return Text::kRefuseOtherVersion;
    case PlayerState::kPatchedWithThis:
      return Text::kCount;              // apply says so
    case PlayerState::kPatchedByOther:  // apply restores it first
    case PlayerState::kOriginal:
      break;
  }
  if (FileIsHeldOpen(facts.package.c_str())) return Text::kRefuseInUse;
  std::string folder = FolderOfPath(facts.package);
  // The run's output is a new file in this folder, so a writable package alone is not enough.
  if (QueryPath(facts.package.c_str(), true).readOnly || !CanCreateFilesIn(folder.c_str())) {
    return Text::kRefuseReadOnly;
  }
  uint64_t free = 0;
  const uint64_t needed = SpaceNeeded(manifest);
  // When the free space cannot be told, the check does not refuse. Otherwise the player is told
  // the shortfall: 121 MiB needed and 100 MiB free gives 21 MiB.
  if (QueryFreeSpace(folder.c_str(), &free) && free < needed) {
    args->push_back(ByteCountText(needed - free));
    return Text::kRefuseSpace;
  }
  return Text::kCount;
}

RunOutcome RunApply(const std::string& bundlePath, const BundleManifest& manifest,
                    const PackageFacts& facts, RunProgress* progress) {
  RunOutcome outcome;
  const Text refusal = CheckBeforeApply(manifest, facts, &outcome.args);
  if (refusal != Text::kCount) {
    outcome.text = refusal;
    outcome.message = !facts.message.empty()
                          ? facts.message
                          : std::string("refused before the run: ") + StateName(facts.state);
    return outcome;
  }
  // A cancel left from before would stop this run at its first Advance.
  ClearInterrupt();
  BundleApplyRequest request;
  request.bundleDir = bundlePath;
  request.package = facts.package;
  // Begin gets this same path, as Now measures the patch pass by the size of this file. It must
  // not exist beforehand, or Now would report patching at once.
  request.output = UnusedPathBeside(facts.package, "patching");
  request.replace = facts.state == PlayerState::kPatchedByOther;
  request.hashProgress = progress;
  progress->Begin(RunProgress::Phase::kChecking, request.output, manifest.resultSize);
  const BundleApplyResult result = ApplyBundleAt(request);
  progress->End();
  outcome.message = result.message;
  switch (result.outcome) {
    case ApplyOutcome::kPatched:
      outcome.ok = outcome.changed = true;
      outcome.text = Text::kDonePatched;
      outcome.undoPath = result.undoPath;
      outcome.args = {result.undoPath};
      break;
    case ApplyOutcome::kAlreadyPatched:
      outcome.ok = true;
      outcome.text = Text::kDoneAlready;
      break;
    case ApplyOutcome::kInterrupted:
      outcome.text = Text::kDoneCancelled;
      break;
    case ApplyOutcome::kFailed:
      // A cancel can come back as a failure or, below, as a refusal, so the interrupt flag decides
      // which text is shown. It must be read before ClearInterrupt resets it.
      outcome.text = InterruptRequested() ? Text::kDoneCancelled : Text::kFailed;
      break;
    case ApplyOutcome::kRefused:
      outcome.text = InterruptRequested() ? Text::kDoneCancelled : RefusalText(result.message);
      if (outcome.text == Text::kRefuseSpace) outcome.args = {ByteCountText(SpaceNeeded(manifest))};
      if (outcome.text == Text::kRefuseUndoInTheWay) outcome.args = {facts.undoPath};
      break;
  }
  ClearInterrupt();
  return outcome;
}

RunOutcome RunRestore(const PackageFacts& facts, RunProgress* progress) {
  RunOutcome outcome;
  if (facts.undoPath.empty()) {
    outcome.text = Text::kRestoreNoUndo;
    outcome.message = facts.package + ": no undo file beside it restores it";
    return outcome;
  }
  ClearInterrupt();
  // No output path is given, so Now takes the bytes of a restore from Advance.
  progress->Begin(RunProgress::Phase::kRestoring, std::string(), facts.size);
  const RestoreResult result = RestorePackage(facts.package, facts.undoPath, progress);
  progress->End();
  outcome.message = result.message;
  switch (result.status) {
    case RestoreStatus::kRestored:
      outcome.ok = outcome.changed = true;
      outcome.text = Text::kDoneRestored;
      break;
    case RestoreStatus::kAlreadyOriginal:
      outcome.ok = true;
      outcome.text = Text::kDoneAlreadyOriginal;
      break;
    case RestoreStatus::kStopped:
      outcome.text = Text::kDoneCancelled;
      break;
    case RestoreStatus::kRefused:
      outcome.text = Text::kRestoreRefused;
      break;
    case RestoreStatus::kFailed:
      outcome.text = Text::kRestoreFailed;
      break;
  }
  ClearInterrupt();
  return outcome;
}

std::string LogPathFor(const std::string& package) {
  const std::string folder = FolderOfPath(package);
  if (!package.empty() && CanCreateFilesIn(folder.c_str())) {
    const std::string beside = package + kLogSuffix;
    const PathStatus status = QueryPath(beside.c_str());
    // An existing log must be a regular file that is not read-only; otherwise the entry goes to
    // the data folder, as it does when the package's folder takes no new files.
    if (!status.exists || (status.isRegular && !status.readOnly)) return beside;
  }
  const std::string data = LocalApplicationDataFolder();
  if (data.empty()) return std::string();
  const std::string dir = JoinPath(data, kLogFolderName);
  if (!CreateDirectories(dir)) return std::string();
  return JoinPath(dir, kLogFileName);
}

bool AppendLog(const std::string& path, const LogEntry& entry) {
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return false;
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local != nullptr) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", local);
  const std::string text =
      "== " + std::string(when) + "  " + entry.action + "\n" + "bundle:  " + entry.bundle + " (" +
      LogField(entry.title) + ")\n" + "package: " + entry.package + "\n" +
      "before:  " + StateName(entry.before) + "\n" + "after:   " + StateName(entry.after) + "\n" +
      "outcome: " + entry.outcome + "\n" + "message: " + LogField(entry.message) + "\n\n";
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose stands first in the test so the file is closed even after a short write. It also
  // flushes, so a full disk may show only here.
  return std::fclose(file) == 0 && ok;
}

}  // namespace vemtra
