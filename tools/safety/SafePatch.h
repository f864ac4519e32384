// SafePatch: one patch run that never consumes or damages the user's files.
//
// RunSafePatch checks every input before anything is written (HostChecks,
// the run's own refusals, the package's table, the plan's verdict, the free
// space), stages what the run consumes in a private folder beside SOURCE
// (Staging), runs the library's patch on the staged copies with progress and
// interruption, and removes the staging folder whatever happens. The user's
// replacement directory, its other files and the dictionary stay byte for
// byte as they were; SOURCE holds either the original or the patched
// package, never anything else.
//
// Where the volume takes a hard link to SOURCE, the run rebuilds through
// that link, so the finished output replaces the link; the host then calls
// the beforeReplace hook and moves the patched package over SOURCE in one
// rename. Elsewhere the run replaces SOURCE itself; the hook is then called
// from within the run, once its output is complete and before the run moves
// it over SOURCE (a refusal ends the run, which removes its output).
#ifndef VEMTRA_TOOLS_SAFEPATCH_H_
#define VEMTRA_TOOLS_SAFEPATCH_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/package/PatchPlan.h"

namespace vemtra {

// How a safe patch ended.
enum class SafePatchOutcome {
  kPatched,      // SOURCE holds the patched package
  kRefused,      // a check failed; nothing was written
  kFailed,       // the run (or the final rename) failed; SOURCE is unchanged
  kInterrupted,  // a signal ended it; SOURCE is unchanged
};

// "patched", "refused", "failed" or "interrupted".
const char* SafePatchOutcomeName(SafePatchOutcome outcome);

// Handed to the beforeReplace hook.
struct SafePatchHookInfo {
  const std::string& source;   // the package, still unchanged
  const std::string& patched;  // the complete patched package
  const PatchPlan& plan;       // what the run does (the plan of the user's inputs)
};

// How progress is shown on standard error.
enum class ProgressDisplay {
  kNone,
  kTerminal,  // one line rewritten in place
  kLines,     // a line at most each second (a log or pipe)
};

struct SafePatchRequest {
  // The package. A symbolic link is resolved once, at the start: the file
  // it leads to is checked and patched, and the link stays.
  std::string source;
  std::string replacementDir;  // empty: none
  std::string dictionary;      // empty: none
  std::string output;          // the temporary output; empty: a new name beside SOURCE
  ProgressDisplay progress = ProgressDisplay::kNone;
  // Called once the plan is made, before the free-space check and before
  // anything is written: returning false (with *error set) refuses the run.
  // *alsoNeeded receives the bytes the caller writes on SOURCE's volume
  // besides the output (an undo file); the free-space checks count them.
  std::function<bool(const PatchPlan& plan, uint64_t* alsoNeeded, std::string* error)>
      beforeWriting;
  // Called once before SOURCE changes (see above); returning false (with
  // *error set) ends the patch as failed, SOURCE unchanged.
  std::function<bool(const SafePatchHookInfo& info, std::string* error)> beforeReplace;
};

struct SafePatchReport {
  SafePatchOutcome outcome = SafePatchOutcome::kRefused;
  // One line: the reason for anything but kPatched, the summary otherwise.
  std::string message;
  // The library's outcome when the run was called (kPatched otherwise).
  PatchOutcome runOutcome = PatchOutcome::kPatched;
  std::string source;       // the package patched (a link at the given path resolved)
  std::string givenSource;  // SOURCE as given, when it was a link; empty otherwise
  std::string output;       // the temporary output path used
  // Lines for people about what the run goes ahead with although it may
  // not be what the user wants (the dictionary check's findings; a file
  // mode that could not be kept). Empty when a check refused the run.
  std::vector<std::string> warnings;

  PatchPlan plan;  // the plan of the user's inputs (empty when refused early)
  // Sub-files replaced, by kind (indexed like kReplacementSearchOrder).
  uint32_t replacedByKind[3] = {0, 0, 0};
  uint32_t replaced = 0;
  uint32_t movies = 0;         // movies rewritten (their chunks walked)
  uint32_t translated = 0;     // chunks given a new text
  uint32_t unchanged = 0;      // chunks whose translation equals their text
  uint32_t untranslated = 0;   // chunks with no translation
  uint32_t unusedRecords = 0;  // dictionary records no chunk used
  // Replacement files staged but not used, and the directory's files left
  // alone (not named like replacement files, or not regular files).
  std::vector<std::string> unusedFiles;
  std::vector<std::string> stagedFiles;
  std::vector<std::string> leftAloneFiles;
  uint32_t copiedFiles = 0;  // staged by copying (the volume took no link)
};

// The safe patch. Installs nothing: the caller installs the interrupt
// handlers (InstallInterruptHandlers) once, before. Sets the library's
// console sink for the run (its text is dropped; the report speaks) and
// restores the previous sink after. Never throws but std::bad_alloc.
SafePatchReport RunSafePatch(const SafePatchRequest& request);

// The summary of a patched report, one line for people.
std::string SafePatchSummary(const SafePatchReport& report);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SAFEPATCH_H_
