// rpkgpatch patch [OPTIONS] SOURCE REPLACEMENT_DIR DICTIONARY: one safe
// patch run (tools/SafePatch.h). The inputs are staged, never consumed;
// mistakes are refused before anything is written; the result is one
// summary line on stderr or one JSON document on stdout.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/JsonWriter.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "platform/HostSystem.h"
#include "tools/safety/SafePatch.h"
#include "tools/bundle/UndoPatch.h"
#include "cli/HashProgress.h"

namespace vemtra {
namespace cli {

namespace {

// The parsed command line. When error is empty, operands holds exactly three entries, SOURCE,
// REPLACEMENT_DIR and DICTIONARY, which RunPatchVerb indexes without a further check.
struct PatchArguments {
  std::vector<std::string> operands;
  std::string output;
  std::string undo;  // --undo FILE: write an undo file there
  bool json = false;
  bool progress = false;
  std::string error;  // a usage error, if any
};

PatchArguments ParsePatchArguments(int argc, char** argv) {
  PatchArguments args;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" and an empty argument are operands, not options. After "--" everything is an
    // operand, so a file name may begin with a dash.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      args.operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      args.json = true;
    } else if (arg == "--progress") {
      args.progress = true;
    } else if (arg == "--undo" || arg.compare(0, 7, "--undo=") == 0) {
      if (arg == "--undo") {
        if (i + 1 >= argc) {
          args.error = "--undo needs a FILE";
          return args;
        }
        // The next argument is taken as the file whatever it looks like, and the extra step of i
        // keeps it from being parsed again.
        args.undo = argv[++i];
      } else {
        // 7 is the length of "--undo=", so "--undo=a.bin" yields "a.bin".
        args.undo = arg.substr(7);
      }
      if (args.undo.empty()) args.error = "--undo needs a FILE";
    } else if (arg == "--output" || arg.compare(0, 9, "--output=") == 0) {
      // A second --output is an error, whereas a later --undo replaces the earlier file name.
      if (!args.output.empty()) {
        args.error = "--output given more than once";
        return args;
      }
      if (arg == "--output") {
        if (i + 1 >= argc) {
          args.error = "--output needs a FILE";
          return args;
        }
        args.output = argv[++i];
      } else {
        args.output = arg.substr(9);
      }
      // An empty name must be refused, because an empty output means elsewhere in this function
      // that no --output was given.
      if (args.output.empty()) args.error = "--output needs a FILE";
    } else {
      args.error = "unknown option " + arg;
      return args;
    }
  }
  // The four-operand form carries OUTPUT in third place. It is moved out so that both forms end up
  // alike: "a b c d" gives output "c" and operands a, b, d.
  if (args.operands.size() == 4) {
    if (!args.output.empty()) {
      args.error = "OUTPUT given twice (as --output and as the third of four arguments)";
    }
    args.output = args.operands[2];
    args.operands.erase(args.operands.begin() + 2);
  } else if (args.operands.size() != 3 && args.error.empty()) {
    // Set only when no earlier error was noted, so a wrong option value is reported rather than
    // the operand count.
    args.error = "expected 3 arguments (SOURCE REPLACEMENT_DIR DICTIONARY)";
  }
  return args;
}

// Turns the operand "-" into an empty path, for the replacement folder and the dictionary. SOURCE
// does not pass through here.
std::string OrNone(const std::string& operand) { return operand == "-" ? std::string() : operand; }

void PrintJson(const SafePatchReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.StringMember("outcome", SafePatchOutcomeName(report.outcome));
  json.PathMember("source", report.source);
  // The link member appears only when the report carries a separate given source; readers of the
  // JSON must treat it as optional.
  if (!report.givenSource.empty()) json.PathMember("link", report.givenSource);
  json.NumberMember("replaced", report.replaced);
  json.Key("replacedByKind");
  json.BeginObject();
  // replacedByKind is parallel to kReplacementSearchOrder: the count at position i belongs to the
  // kind at position i, and that kind's name becomes the member's key.
  for (size_t i = 0; i < 3; ++i) {
    json.NumberMember(ReplacementKindName(kReplacementSearchOrder[i]), report.replacedByKind[i]);
  }
  json.EndObject();
  json.NumberMember("movies", report.movies);
  json.NumberMember("translated", report.translated);
  json.NumberMember("unchanged", report.unchanged);
  json.NumberMember("untranslated", report.untranslated);
  json.NumberMember("unusedRecords", report.unusedRecords);
  json.PathArrayMember("unusedFiles", report.unusedFiles);
  json.PathArrayMember("leftAlone", report.leftAloneFiles);
  json.NumberMember("outputSize", report.plan.outputSize);
  json.PathArrayMember("warnings", report.warnings);  // they name paths
  json.PathMember("message", report.message);
  json.EndObject();
  const std::string text = json.Finish();
  // A closed stdout only fails the write.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int RunPatchVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  const PatchArguments args = ParsePatchArguments(argc, argv);
  if (!args.error.empty()) return UsageError("patch", args.error.c_str());

  // Installed once the command line is accepted and before any patch work, so that the run can be
  // interrupted and InterruptRequested can be asked afterwards.
  InstallInterruptHandlers();
  SafePatchRequest request;
  request.source = args.operands[0];
  request.replacementDir = OrNone(args.operands[1]);
  request.dictionary = OrNone(args.operands[2]);
  request.output = args.output;
  request.progress = ProgressDisplayFor(args.progress);
  SafePatchReport report;
  if (args.undo.empty()) {
    report = RunSafePatch(request);
  } else {
    // The undo path is checked before the run starts, which is why the message can say that
    // nothing was changed.
    const std::string problem = CheckUndoPath(args.undo);
    if (!problem.empty()) return Fail("patch", problem + "; nothing was changed");
    HashProgress undoProgress(request.progress);
    undoProgress.Begin("undo file");
    UndoPatchOptions options;
    options.undoPath = args.undo;
    options.progress = &undoProgress;
    report = RunPatchWithUndo(request, options);
    // Ends the progress line before anything else goes to stderr; otherwise the summary would
    // continue on the same line.
    undoProgress.End();
    // A failure with an interrupt pending is reported as an interruption, which also changes the
    // exit code from kExitFailure to kExitInterrupted.
    if (report.outcome == SafePatchOutcome::kFailed && InterruptRequested()) {
      report.outcome = SafePatchOutcome::kInterrupted;
      report.message = "interrupted; " + request.source + " is unchanged";
    }
    // The restore hint is added only after a patch that succeeded, when there is something to
    // undo.
    if (report.outcome == SafePatchOutcome::kPatched) {
      report.message += "; undo file " + args.undo + " (" + RestoreHint(request.source, args.undo) + ")";
    }
  }

  if (args.json) {
    PrintJson(report);
  } else {
    for (const std::string& warning : report.warnings) {
      std::fprintf(stderr, "rpkgpatch patch: warning: %s\n", warning.c_str());
    }
    std::fprintf(stderr, "rpkgpatch patch: %s\n", report.message.c_str());
  }
  NoteInterruptHandled();
  // A refusal and a failure share one exit code; a script that must tell them apart can read the
  // outcome member of the JSON document.
  switch (report.outcome) {
    case SafePatchOutcome::kPatched:
      return kExitSuccess;
    case SafePatchOutcome::kInterrupted:
      return kExitInterrupted;
    case SafePatchOutcome::kRefused:
    case SafePatchOutcome::kFailed:
      break;
  }
  return kExitFailure;
}

}  // namespace cli
}  // namespace vemtra
