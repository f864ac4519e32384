#include "tools/safety/SafePatch.h"

#include <algorithm>
#include <optional>

#include "patch/FileIdentity.h"
#include "patch/PackageIndex.h"
#include "patch/PatchOutcome.h"
#include "patch/PatchRun.h"
#include "patch/RunPaths.h"
#include "platform/Console.h"
#include "platform/HostSystem.h"
#include "platform/HostText.h"
#include "tools/package/SubtitleCatalog.h"
#include "tools/safety/ByteProgress.h"
#include "tools/dictionary/DictFindings.h"
#include "tools/base/Files.h"
#include "tools/safety/HostChecks.h"
#include "tools/base/HostPaths.h"
#include "tools/base/CountText.h"
#include "tools/safety/Staging.h"

namespace vemtra {

namespace {

// Thrown by the progress function to end the run at its next entry; the
// run then removes its output.
struct RunInterrupted {};

// The run's progress function reaches the host's state through these; one
// run at a time.
ByteProgress* g_progress = nullptr;

void VEMTRA_STDCALL OnEntry(uint32_t, uint32_t) {
  if (InterruptRequested()) throw RunInterrupted();
  if (g_progress != nullptr) g_progress->Update();
}

void DropConsoleText(void*, const char*, size_t) {}

// The argument a refusal of the run is about, with its role.
std::string RefusedPath(PatchOutcome refusal, const SafePatchRequest& request,
                        const std::string& output) {
  switch (refusal) {
    case PatchOutcome::kOutputIsSource:
    case PatchOutcome::kOutputIsDictionary:
    case PatchOutcome::kOutputInReplacementDir:
      return "output " + output;
    case PatchOutcome::kDictionaryIsSource:
      return "dictionary " + request.dictionary;
    case PatchOutcome::kReplacementDirIsRoot:
    case PatchOutcome::kReplacementDirWildcard:
    case PatchOutcome::kReplacementDirTooLong:
      return "replacement directory " + request.replacementDir;
    default:
      break;
  }
  return request.source;
}

// Findings of the dictionary check shown before the summary, at most.
constexpr size_t kShownDictionaryFindings = 10;

// The dictionary check's findings, as warnings: the run applies the
// dictionary all the same, as the export does.
std::vector<std::string> DictionaryWarnings(const CheckedDictionary& checked) {
  std::vector<std::string> lines = DictionaryFindingLines(checked, kShownDictionaryFindings);
  if (lines.empty()) return lines;
  const std::string& path = checked.path;
  lines.push_back(path + ": some translations may be missing or show wrong characters; run "
                  "`rpkgpatch dict check " + path + "` for details");
  return lines;
}

// Translations of lines that changed since they were translated: the run
// applies them all the same.
void WarnAboutStaleTranslations(const std::string& path, SafePatchReport& report) {
  const std::vector<StaleTranslation>& stale = report.plan.stale;
  for (size_t i = 0; i < stale.size() && i < kShownDictionaryFindings; ++i) {
    report.warnings.push_back(
        path + ": " + stale[i].key + ": " +
        Utf8ToHostText(StaleRecordMessage(stale[i].oldSource, stale[i].current)));
  }
  if (stale.size() > kShownDictionaryFindings) {
    report.warnings.push_back(
        path + ": " +
        CountOf(stale.size() - kShownDictionaryFindings, "more translation", "more translations") +
        " of a line that changed; run `rpkgpatch plan` for all of them");
  }
}

size_t KindPosition(ReplacementKind kind) {
  for (size_t i = 0; i < 3; ++i) {
    if (kReplacementSearchOrder[i] == kind) return i;
  }
  return 2;
}

// Fills the report's counts from the plan.
void CountPlan(SafePatchReport& report) {
  const PatchPlan& plan = report.plan;
  for (const PlannedEntry& entry : plan.entries) {
    if (entry.action == PlannedAction::kReplaced) ++report.replacedByKind[KindPosition(entry.kind)];
  }
  report.replaced = plan.replaced;
  report.movies = plan.movies;
  report.unchanged = plan.unchangedChunks;
  report.translated = plan.translatedChunks - plan.unchangedChunks;
  report.untranslated = plan.selectedChunks - plan.translatedChunks;
  report.unusedRecords = static_cast<uint32_t>(
      std::count(plan.dictEntryUsed.begin(), plan.dictEntryUsed.end(), false));
  for (const UnusedReplacement& unused : plan.unusedReplacements) {
    report.unusedFiles.push_back(unused.name);
  }
}

// Ends the report with an outcome and its message.
SafePatchReport& End(SafePatchReport& report, SafePatchOutcome outcome,
                     const std::string& message) {
  report.outcome = outcome;
  report.message = message;
  return report;
}

// Drops the library's console text for its lifetime, then restores the
// sink that was set before.
class ConsoleSilence {
 public:
  ConsoleSilence() : previous_(CurrentConsoleSink(&context_)) {
    SetConsoleSink(DropConsoleText, nullptr);
  }
  ~ConsoleSilence() { SetConsoleSink(previous_, context_); }

 private:
  void* context_ = nullptr;
  ConsoleSink previous_;
};

// Everything between the checks and the report: staging, the run, the
// final rename. The staging folder goes with it.
class SafeRun {
 public:
  SafeRun(const SafePatchRequest& request, SafePatchReport& report, const FileKeeping& keeping,
          uint64_t alsoNeeded)
      : request_(request), report_(report), keeping_(keeping), alsoNeeded_(alsoNeeded) {}
  SafePatchReport& Run();

 private:
  SafePatchReport& Interrupted() {
    return End(report_, SafePatchOutcome::kInterrupted,
               "interrupted; " + request_.source + " is unchanged");
  }
  bool CallHook(const std::string& patched);
  void KeepFileMode(const std::string& patched);
  // The run's output-complete hook where the run replaces SOURCE itself: the
  // beforeReplace hook sees the complete output; its refusal ends the run.
  static void OnOutputComplete(void* self, const char* output);

  const SafePatchRequest& request_;
  SafePatchReport& report_;
  const FileKeeping& keeping_;
  uint64_t alsoNeeded_;  // what the caller writes besides the output
  Staging staging_;
  bool hookRefused_ = false;
};

// Thrown through the run when the beforeReplace hook refuses; the run then
// removes its output.
struct HookRefused {};

void SafeRun::OnOutputComplete(void* self, const char* output) {
  SafeRun& run = *static_cast<SafeRun*>(self);
  if (run.CallHook(output)) {
    run.KeepFileMode(output);
    return;
  }
  run.hookRefused_ = true;
  throw HookRefused();
}

bool SafeRun::CallHook(const std::string& patched) {
  if (!request_.beforeReplace) return true;
  std::string error;
  if (request_.beforeReplace(SafePatchHookInfo{request_.source, patched, report_.plan}, &error)) {
    return true;
  }
  End(report_, SafePatchOutcome::kFailed, error + "; " + request_.source + " is unchanged");
  return false;
}

// The patched package takes SOURCE's mode (owner, group) or attributes; a
// system that refuses them leaves the new file's own, with a warning.
void SafeRun::KeepFileMode(const std::string& patched) {
  if (!ApplyFileKeeping(patched.c_str(), keeping_)) {
    report_.warnings.push_back(WithSystemError(
        request_.source + ": the patched package could not keep the file's mode",
        LastSystemError()));
  }
}

SafePatchReport& SafeRun::Run() {
  const std::string folder = FolderOfPath(request_.source);
  std::string error;
  if (!staging_.Create(folder, &error) ||
      !staging_.Stage(request_.replacementDir, report_.stagedFiles, request_.dictionary,
                      report_.plan.outputSize + alsoNeeded_, &error)) {
    return End(report_, SafePatchOutcome::kRefused, error);
  }
  report_.copiedFiles = staging_.copiedFiles();
  if (!(error = CheckFreeSpace(folder, report_.plan.outputSize + alsoNeeded_)).empty()) {
    return End(report_, SafePatchOutcome::kRefused, error);
  }
  const bool viaLink = staging_.LinkSource(request_.source);
  if (InterruptRequested()) return Interrupted();

  const std::string& runSource = viaLink ? staging_.source() : request_.source;
  const char* dir = request_.replacementDir.empty() ? nullptr : staging_.replacementDir().c_str();
  const char* dictionary = request_.dictionary.empty() ? nullptr : staging_.dictionary().c_str();
  PatchOutcome outcome;
  {
    ByteProgress progress(report_.output, report_.plan.outputSize,
                          request_.progress == ProgressDisplay::kTerminal);
    ConsoleSilence silence;
    if (request_.progress != ProgressDisplay::kNone) {
      g_progress = &progress;
      progress.Start();
    }
    outcome = PatchRun(runSource.c_str(), dir, report_.output.c_str(), dictionary, OnEntry,
                       viaLink ? nullptr : OnOutputComplete, this);
    g_progress = nullptr;
    progress.Finish(outcome == PatchOutcome::kPatched);
  }
  report_.runOutcome = outcome;
  // The run removes its output on failure; an output it could not remove
  // must not stay behind either.
  if (outcome != PatchOutcome::kPatched) RemoveFile(report_.output.c_str());
  if (hookRefused_) return report_;

  if (outcome == PatchOutcome::kPatched && !viaLink) {
    // The run itself replaced SOURCE: done, whatever came in meanwhile.
    return End(report_, SafePatchOutcome::kPatched, std::string());
  }
  if (InterruptRequested()) return Interrupted();
  if (outcome != PatchOutcome::kPatched) {
    std::string reason = PatchOutcomeReason(outcome);
    uint64_t free = 0;
    // The library keeps no error code; the volume's state tells the most.
    if (outcome == PatchOutcome::kWriteFailed && QueryFreeSpace(folder.c_str(), &free)) {
      reason += " (" + ByteCountText(free) + " free on the volume now)";
    }
    return End(report_, SafePatchOutcome::kFailed,
               request_.source + ": " + reason + "; it is unchanged");
  }
  if (!CallHook(runSource)) return report_;
  if (InterruptRequested()) return Interrupted();
  KeepFileMode(runSource);
  if (!RenameOver(runSource.c_str(), request_.source.c_str())) {
    const uint32_t code = LastSystemError();
    return End(report_, SafePatchOutcome::kFailed,
               request_.source + ": the patched package could not replace it: " +
                   SystemErrorText(code) + "; it is unchanged");
  }
  return End(report_, SafePatchOutcome::kPatched, std::string());
}

}  // namespace

const char* SafePatchOutcomeName(SafePatchOutcome outcome) {
  switch (outcome) {
    case SafePatchOutcome::kPatched:
      return "patched";
    case SafePatchOutcome::kRefused:
      return "refused";
    case SafePatchOutcome::kFailed:
      return "failed";
    case SafePatchOutcome::kInterrupted:
      break;
  }
  return "interrupted";
}

SafePatchReport RunSafePatch(const SafePatchRequest& given) {
  SafePatchReport report;
  // A link is resolved once: its file is patched (and its folder holds the
  // output and the staging), the link stays a link.
  SafePatchRequest request = given;
  std::string resolved;
  if (IsSymbolicLink(given.source.c_str()) &&
      ResolveFinalPath(given.source.c_str(), &resolved)) {
    report.givenSource = given.source;
    request.source = resolved;
  }
  report.source = request.source;
  const std::string& source = request.source;
  const bool hasDir = !request.replacementDir.empty();
  const bool hasDictionary = !request.dictionary.empty();

  // The inputs one by one, in the order of the command line.
  PackageIndex index;
  TBCStringDict dict;
  // One read of the dictionary: the run's load, its refusals and the
  // warnings all come from it. Only the few lines of the warnings are kept
  // past the check, so that the findings add nothing to the run's memory.
  std::vector<std::string> dictionaryWarnings;
  std::optional<FileIdentity> dictionaryId;
  std::string problem = CheckSourcePackage(source, index);
  if (problem.empty() && hasDir) problem = CheckReplacementDir(request.replacementDir);
  if (problem.empty() && hasDictionary) {
    CheckedDictionary checked;
    problem = CheckDictionary(request.dictionary, dict, &checked, false, &dictionaryId);
    if (problem.empty()) dictionaryWarnings = DictionaryWarnings(checked);
  }
  report.output = request.output.empty() ? DefaultOutputPath(source) : request.output;
  if (problem.empty()) problem = CheckOutputPath(report.output, source);
  if (!problem.empty()) return End(report, SafePatchOutcome::kRefused, problem);

  // What the run itself would refuse, found first, in the run's order. The
  // output does not exist yet, so of the refusals about the dictionary only
  // its being the source can apply, and none before it: that is asked with
  // the identity the dictionary's read took, without opening it again.
  PatchFailure refusal;
  FileIdentity sourceId;
  if (dictionaryId && QueryFileIdentity(source.c_str(), &sourceId) && sourceId == *dictionaryId) {
    refusal = PatchOutcome::kDictionaryIsSource;
  }
  if (!refusal) {
    refusal = CheckRunPaths(source.c_str(), hasDir ? request.replacementDir.c_str() : nullptr,
                            report.output.c_str(), nullptr, index.count());
  }
  if (refusal) {
    report.runOutcome = *refusal;
    return End(report, SafePatchOutcome::kRefused,
               RefusedPath(*refusal, request, report.output) + ": " +
                   PatchOutcomeReason(*refusal));
  }

  bool listed = true;
  const std::vector<std::string> names =
      hasDir ? ListDirectory(request.replacementDir, &listed) : std::vector<std::string>();
  if (!listed) {
    return End(report, SafePatchOutcome::kRefused, request.replacementDir + ": cannot be listed");
  }
  ReplacementSelection selection = SelectReplacementFiles(request.replacementDir, names);
  report.stagedFiles = std::move(selection.staged);
  report.leftAloneFiles = std::move(selection.leftAlone);
  // The header as the source check read it. The plan's one question about
  // the dictionary's path, whether it is the source, was answered above.
  report.plan = PlanPatch(index, source.c_str(), hasDir ? request.replacementDir.c_str() : nullptr,
                          report.stagedFiles, nullptr, dict);
  if (report.plan.verdict != PatchOutcome::kPatched) {
    report.runOutcome = report.plan.verdict;
    return End(report, SafePatchOutcome::kRefused,
               source + ": " + PatchOutcomeReason(report.plan.verdict));
  }
  CountPlan(report);
  // The run loads the dictionary itself; keeping this copy through the run
  // would double the peak memory with a large dictionary.
  dict.Release();
  uint64_t alsoNeeded = 0;
  if (request.beforeWriting && !request.beforeWriting(report.plan, &alsoNeeded, &problem)) {
    return End(report, SafePatchOutcome::kRefused, problem);
  }
  if (!(problem = CheckFreeSpace(FolderOfPath(source), report.plan.outputSize + alsoNeeded))
           .empty()) {
    return End(report, SafePatchOutcome::kRefused, problem);
  }
  FileKeeping keeping;
  if (!ReadFileKeeping(source.c_str(), &keeping)) {
    return End(report, SafePatchOutcome::kRefused,
               WithSystemError(source + ": cannot be read", LastSystemError()));
  }
  report.warnings = std::move(dictionaryWarnings);
  if (hasDictionary) WarnAboutStaleTranslations(request.dictionary, report);
  if (InterruptRequested()) {
    return End(report, SafePatchOutcome::kInterrupted, "interrupted; " + source + " is unchanged");
  }
  SafeRun run(request, report, keeping, alsoNeeded);
  run.Run();
  if (report.outcome == SafePatchOutcome::kPatched) report.message = SafePatchSummary(report);
  return report;
}

std::string SafePatchSummary(const SafePatchReport& report) {
  const std::string patched =
      report.givenSource.empty()
          ? report.source
          : report.source + " (the file the link " + report.givenSource + " leads to)";
  return patched + " patched: " + CountOf(report.replaced, "sub-file", "sub-files") +
         " replaced (" + std::to_string(report.replacedByKind[0]) + " s0, " +
         std::to_string(report.replacedByKind[1]) + " s1, " +
         std::to_string(report.replacedByKind[2]) + " plain), " +
         CountOf(report.movies, "movie", "movies") + " rewritten, subtitle chunks " +
         std::to_string(report.translated) + " translated / " + std::to_string(report.unchanged) +
         " unchanged / " + std::to_string(report.untranslated) + " untranslated, " +
         CountOf(report.unusedRecords, "dictionary record", "dictionary records") + " unused, " +
         CountOf(report.unusedFiles.size(), "replacement file", "replacement files") + " unused";
}

}  // namespace vemtra
