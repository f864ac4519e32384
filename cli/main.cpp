// rpkgpatch: a command-line host for the patch library. Dispatches to the
// verbs in the table below; adding a verb takes a file in cli/verbs/ and
// one table row.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Report.h"
#include "cli/Verbs.h"
#include "platform/Console.h"
#include "platform/HostArguments.h"
#include "platform/HostText.h"
#include "platform/HostSystem.h"

namespace vemtra {
namespace cli {

namespace {

const Verb* const kVerbs[] = {
    &kPatchVerb,   &kBundleVerb, &kApplyVerb,     &kRestoreVerb, &kStatusVerb, &kListVerb,
    &kExampleVerb, &kPlanVerb,   &kSubtitlesVerb, &kPoVerb,      &kDictVerb,   &kExtractVerb,
};

const Verb* FindVerb(const char* name) {
  for (const Verb* verb : kVerbs) {
    if (std::strcmp(verb->name, name) == 0) return verb;
  }
  return nullptr;
}

bool IsHelpOption(const char* arg) {
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0;
}

void PrintUsageLines(FILE* out) {
  std::fprintf(out, "usage: %s <verb> [arguments]\n", kProgramName);
  for (const Verb* verb : kVerbs) {
    std::fprintf(out, "       %s %s %s\n", kProgramName, verb->name, VerbUsage(*verb).c_str());
  }
  std::fprintf(out, "       %s --help\n", kProgramName);
}

void PrintHelp() {
  PrintUsageLines(stdout);
  std::printf("\nApplies a translation patch to a \"pc_rpkg\" resource package.\n\nverbs:\n");
  for (const Verb* verb : kVerbs) PrintVerbHelp(stdout, *verb);
  std::printf("\noptions:\n  -h, --help    show this help (after a verb: that verb's help)\n");
  std::printf("\nexit status: 0 success, 1 failure, 2 wrong command line, 130 interrupted\n");
}

// The library's own console text (its code page 936 failure message and
// progress line) never reaches the host's output: every verb reports in its
// own words, and a verb's stdout stays its result alone.
void DropLibraryText(void*, const char*, size_t) {}

// A verb's result on stdout that did not reach it (a full disk, a closed
// pipe) is a failure, not a success with nothing said. A verb whose result
// is a file (patch, apply, ...) tells of its failed report and keeps its status.
// verb: null for the program's own help.
int CheckStandardOutput(const Verb* verb, int status) {
  // Short output may still sit in stdio's buffer, so a full disk can show up only at this flush;
  // checking the error flag without flushing would miss it. errno is read at once, before another
  // call can change it.
  const int flushError = std::fflush(stdout) != 0 ? errno : 0;
  // The stream's error flag remembers a write that failed earlier, even when the last flush had
  // nothing left to do and succeeded. In that case errno no longer belongs to the failure, so the
  // message gives no reason.
  if (flushError == 0 && !std::ferror(stdout)) return status;
  const std::string reason = flushError != 0 ? std::string(": ") + std::strerror(flushError) : "";
  const std::string who = verb != nullptr ? std::string(kProgramName) + " " + verb->name : kProgramName;
  // The verb's work is already done in its file, so only the lost report is mentioned, on stderr,
  // and the status passes through: a run that ended with 0 still exits with 0.
  if (verb != nullptr && verb->resultIsFile) {
    std::fprintf(stderr, "%s: the report could not be written to standard output%s\n",
                 who.c_str(), reason.c_str());
    return status;
  }
  std::fprintf(stderr, "%s: standard output could not be written%s\n", who.c_str(), reason.c_str());
  // Replaces whatever status the verb returned, so a script that reads a truncated result does not
  // see success.
  return kExitFailure;
}

// For command lines on which no verb could be found: it lists the usage of all verbs, where
// UsageError shows just the line of the verb concerned.
int GeneralUsageError(const char* message) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, message);
  PrintUsageLines(stderr);
  std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgramName);
  return kExitUsage;
}

}  // namespace

int Main(int argc, char** argv) {
  BufferStandardOutputOnDevice();
  SetConsoleSink(DropLibraryText, nullptr);
  if (argc < 2) return GeneralUsageError("missing verb");
  if (IsHelpOption(argv[1])) {
    PrintHelp();
    return CheckStandardOutput(nullptr, kExitSuccess);
  }
  const Verb* verb = FindVerb(argv[1]);
  if (verb == nullptr) {
    char message[160];
    std::snprintf(message, sizeof message, "unknown %s '%.100s'",
                  argv[1][0] == '-' ? "option" : "verb", argv[1]);
    return GeneralUsageError(message);
  }
  int status = kExitFailure;
  try {
    status = RunVerb(*verb, argc - 1, argv + 1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s %s: %s\n", kProgramName, verb->name, e.what());
    status = kExitFailure;
  }
  return CheckStandardOutput(verb, status);
}

}  // namespace cli
}  // namespace vemtra

int main(int argc, char** argv) {
  // The arguments as the system's narrow encoding holds them; a path with a
  // character it cannot hold could only be looked for under another name.
  std::vector<vemtra::HostArgument> args = vemtra::ReadHostArguments(argc, argv);
  std::vector<char*> pointers;
  for (vemtra::HostArgument& arg : args) {
    if (!arg.unrepresentable.empty()) {
      std::fprintf(stderr,
                   "%s: %s: %s cannot hold %s; the tools take paths in %s: rename the file or "
                   "folder with characters it holds, or set the system's code page for non-Unicode "
                   "programs to one that holds them\n",
                   vemtra::cli::kProgramName, vemtra::Utf8ToHostText(arg.utf8).c_str(),
                   vemtra::HostEncodingName().c_str(), arg.unrepresentable.c_str(),
                   vemtra::HostEncodingName().c_str());
      return vemtra::cli::kExitFailure;
    }
    pointers.push_back(&arg.text[0]);
  }
  pointers.push_back(nullptr);
  return vemtra::cli::Main(argc, pointers.data());
}
