// rpkgpatch patch [OPTIONS] SOURCE REPLACEMENT_DIR DICTIONARY: one safe
// patch run (tools/SafePatch.h). The inputs are staged, never consumed;
// mistakes are refused before anything is written; the result is one
// summary line on stderr or one JSON document on stdout.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/render/PatchReport.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "platform/HostSystem.h"
#include "tools/safety/SafePatch.h"
#include "tools/bundle/UndoPatch.h"
#include "cli/render/HashProgress.h"

namespace vemtra {
namespace cli {

namespace {

// Turns the arguments into one patch request, runs it with or without an undo file and reports the
// result. Both ways fill the same SafePatchReport; the undo path may still adjust its outcome and
// message before anything is printed. The interrupt handlers are installed before the run, and the
// interrupt is noted as handled only once the report is out. The exit status follows from the
// outcome alone, so warnings do not change it.
int RunPatch(const Args& args) {
  // The export's order SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY stays.
  if (args.HasOperand("OUTPUT") && args.Has("--output")) {
    // Two targets would leave it open which one is meant, so the run stops here, before handlers
    // are installed or a request is built.
    return args.UsageError("OUTPUT given twice (as --output and as the third of four arguments)");
  }
  // Three operands a b c make c the DICTIONARY and leave the target to --output. Four operands a b
  // c d make c the OUTPUT and d the DICTIONARY.
  const std::string output = args.HasOperand("OUTPUT") ? args.Operand("OUTPUT") : args.Value("--output");
  const std::string undo = args.Value("--undo");
  // Has to precede both kinds of run, so that a signal during either is recorded and can be asked
  // for with InterruptRequested.
  InstallInterruptHandlers();
  SafePatchRequest request;
  request.source = args.Operand("SOURCE");
  request.replacementDir = args.Operand("REPLACEMENT_DIR");
  request.dictionary = args.Operand("DICTIONARY");
  request.output = output;
  // The display choice is made once and shared: the undo path builds its HashProgress from this
  // same value.
  request.progress = ProgressDisplayFor(args.Has("--progress"));
  SafePatchReport report;
  if (undo.empty()) {
    report = RunSafePatch(request);
  } else {
    // The undo path is checked before the patch run starts, which is what lets the message say
    // that nothing was changed.
    const std::string problem = CheckUndoPath(undo);
    if (!problem.empty()) return Fail("patch", problem + "; nothing was changed");
    HashProgress undoProgress(request.progress);
    undoProgress.Begin("undo file");
    UndoPatchOptions options;
    options.undoPath = undo;
    // options holds a bare pointer, so undoProgress has to outlive the call below.
    options.progress = &undoProgress;
    report = RunPatchWithUndo(request, options);
    // Ended whatever the outcome was, and before any line of the report is printed.
    undoProgress.End();
    // An interrupted undo run comes back as a plain failure, so the flag is needed to tell the two
    // apart. Only kFailed is turned into kInterrupted: a signal that arrives after the patch was
    // completed must not hide that SOURCE has changed, and a refusal stays a refusal.
    if (report.outcome == SafePatchOutcome::kFailed && InterruptRequested()) {
      report.outcome = SafePatchOutcome::kInterrupted;
      report.message = "interrupted; " + request.source + " is unchanged";
    }
    if (report.outcome == SafePatchOutcome::kPatched) {
      // The hint is added only after a successful patch, since only then is there a change for the
      // undo file to take back.
      report.message += "; undo file " + undo + " (" + RestoreHint(request.source, undo) + ")";
    }
  }

  if (args.Has("--json")) {
    // The whole report is handed over, so the lines for stderr in the other branch are not printed
    // as well.
    WritePatchJson(report);
  } else {
    // Warnings come first, one per line, so that the summary is the last line. Both go to stderr
    // and leave stdout empty.
    for (const std::string& warning : report.warnings) {
      std::fprintf(stderr, "rpkgpatch patch: warning: %s\n", warning.c_str());
    }
    std::fprintf(stderr, "rpkgpatch patch: %s\n", report.message.c_str());
  }
  // Stands after the output and before the switch, so it is reached for all outcomes, not just for
  // an interrupted run.
  NoteInterruptHandled();
  switch (report.outcome) {
    case SafePatchOutcome::kPatched:
      return ExitStatus(Outcome::kDone);
    case SafePatchOutcome::kInterrupted:
      return ExitStatus(Outcome::kInterrupted);
    // A refusal and a failure share one exit status; only the message tells them apart. A value
    // not listed here would also end as a failure and not as a success.
    case SafePatchOutcome::kRefused:
    case SafePatchOutcome::kFailed:
      break;
  }
  return ExitStatus(Outcome::kFailed);
}

// OUTPUT is optional but stands between required operands, which is how the older four-argument
// order is still accepted; it is marked hidden. RunPatch looks up operands and options by these
// names, so both places have to agree.
const Form kPatchForm = {
    nullptr,
    {
        {"--output", "FILE", "rebuild into the new FILE on SOURCE's volume"},
        {"--undo", "FILE", "write an undo file for 'restore' (a new file)"},
        {"--json", nullptr, "one JSON document on stdout instead"},
        {"--progress", nullptr, "show the progress also off a terminal"},
    },
    {},
    {{"SOURCE"}, {"REPLACEMENT_DIR", kNoneDash}, {"OUTPUT", kOptional | kHidden}, {"DICTIONARY", kNoneDash}},
    "    Patch the package SOURCE in place with the sub-files in REPLACEMENT_DIR\n"
    "    and the subtitle translations of the TXT dictionary DICTIONARY (either\n"
    "    may be - for none). The package is rebuilt into a temporary file beside\n"
    "    it (--output FILE names another on the same volume), which then replaces\n"
    "    SOURCE in one step.\n"
    "    Inputs are kept: the replacement files and the dictionary are staged\n"
    "    (hard links, or copies) in a private folder beside SOURCE and the run\n"
    "    consumes only those; REPLACEMENT_DIR, its other files and subfolders,\n"
    "    and DICTIONARY stay as they are.\n"
    "    Refused before anything is written (exit 1): a SOURCE that is missing,\n"
    "    not a package, read-only or in a folder you cannot write; a\n"
    "    REPLACEMENT_DIR that is not a directory; a DICTIONARY that is not a file\n"
    "    or loads fewer records than it holds (LF line ends, a missing marker);\n"
    "    an OUTPUT that exists or lies on another volume; too little free space;\n"
    "    and whatever the run itself refuses (see 'plan').\n"
    "    On success one summary line on stderr; --json prints one JSON document\n"
    "    on stdout instead. Progress by bytes shows on a terminal (--progress:\n"
    "    also elsewhere). Ctrl-C, SIGTERM or SIGHUP (closing the terminal) ends\n"
    "    the run at the next entry and leaves SOURCE unchanged (exit 130).\n"
    "    Findings of 'dict check' in DICTIONARY are shown as warnings; the run\n"
    "    still applies it. A SOURCE that is a symbolic link patches the file it\n"
    "    leads to; the link stays. The patched package keeps SOURCE's mode.\n"
    "    The older form SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY is still\n"
    "    accepted.\n"
    "    --undo FILE writes, before SOURCE is replaced, an undo file (a new file)\n"
    "    from which 'restore' rebuilds the original package byte for byte; it\n"
    "    holds only what the patch changes.\n",
    RunPatch};

}  // namespace

const Verb kPatchVerb = {"patch", {&kPatchForm}, true};

}  // namespace cli
}  // namespace vemtra
