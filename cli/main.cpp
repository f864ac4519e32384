// rpkgpatch: a command-line host for the patch library. Dispatches to the
// verbs in the table below; adding a verb takes a file and one table row.
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/VerbSupport.h"
#include "cli/Verbs.h"

namespace vemtra {
namespace cli {

namespace {

constexpr char kProgramName[] = "rpkgpatch";

const Verb kVerbs[] = {
    {"patch", "SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY",
     "    Patch the package SOURCE in place: rebuild it into OUTPUT (a temporary\n"
     "    file on the same volume) with the sub-files in REPLACEMENT_DIR and the\n"
     "    subtitle translations of the TXT dictionary DICTIONARY, then move OUTPUT\n"
     "    over SOURCE. The used inputs are deleted. REPLACEMENT_DIR and\n"
     "    DICTIONARY may be - for none.\n",
     RunPatchVerb},
    {"list", "PACKAGE",
     "    Show the header of PACKAGE and one line per entry: index, data offset,\n"
     "    extent length, stored size word, and for a movie the number of subtitle\n"
     "    chunks the rewrite would select.\n",
     RunListVerb},
    {"example", "DIR",
     "    Write a small example into DIR: a package with a movie among its\n"
     "    sub-files, a replacement directory and a TXT dictionary.\n",
     RunExampleVerb},
    {"plan", "SOURCE REPLACEMENT_DIR DICTIONARY [--json]",
     "    Dry run: show what a patch with these inputs would do to each entry,\n"
     "    which replacement files and dictionary entries it would leave unused and\n"
     "    why, and what 'dict check' finds. Changes nothing. Exit status 1 when\n"
     "    something would be skipped silently. REPLACEMENT_DIR and DICTIONARY may\n"
     "    be - for none.\n",
     RunPlanVerb},
    {"subtitles", "PACKAGE OUT.txt",
     "    Write a TXT dictionary template to the new file OUT.txt: one record per\n"
     "    subtitle chunk the patch would translate, keyed by its subtitle key, with\n"
     "    the chunk's current text to translate. Once translated it serves as the\n"
     "    patch's DICTIONARY.\n",
     RunSubtitlesVerb},
    {"dict", "check DICTIONARY [--json] | sort IN OUT",
     "    check: find what would make translations silently not apply (records out\n"
     "    of key order, duplicate keys, keys with outer spaces, a missing marker, a\n"
     "    zero byte, texts holding a marker sequence); exit status 1 if any.\n"
     "    sort: write IN's records in key order to the new file OUT.\n",
     RunDictVerb},
    {"extract", "PACKAGE DIR [INDEX...]",
     "    Write sub-files (all, or the given entry indexes) into DIR as No.%08d\n"
     "    files, named as the patch expects plain replacements.\n",
     RunExtractVerb},
};

const Verb* FindVerb(const char* name) {
  for (const Verb& verb : kVerbs) {
    if (std::strcmp(verb.name, name) == 0) return &verb;
  }
  return nullptr;
}

bool IsHelpOption(const char* arg) {
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0;
}

void PrintUsageLines(FILE* out) {
  std::fprintf(out, "usage: %s <verb> [arguments]\n", kProgramName);
  for (const Verb& verb : kVerbs) std::fprintf(out, "       %s %s %s\n", kProgramName, verb.name, verb.arguments);
  std::fprintf(out, "       %s --help\n", kProgramName);
}

void PrintHelp() {
  PrintUsageLines(stdout);
  std::printf("\nApplies a translation patch to a \"pc_rpkg\" resource package.\n\nverbs:\n");
  for (const Verb& verb : kVerbs) std::printf("  %s %s\n%s", verb.name, verb.arguments, verb.summary);
  std::printf("\noptions:\n  -h, --help    show this help (after a verb: that verb's help)\n");
  std::printf("\nexit status: 0 success, 1 failure, 2 wrong command line\n");
}

int GeneralUsageError(const char* message) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, message);
  PrintUsageLines(stderr);
  std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgramName);
  return kExitUsage;
}

}  // namespace

int UsageError(const char* verbName, const char* message) {
  std::fprintf(stderr, "%s %s: %s\n", kProgramName, verbName, message);
  const Verb* verb = FindVerb(verbName);
  if (verb != nullptr) std::fprintf(stderr, "usage: %s %s %s\n", kProgramName, verb->name, verb->arguments);
  return kExitUsage;
}

bool HandleVerbHelp(int argc, char** argv) {
  if (argc < 2 || !IsHelpOption(argv[1])) return false;
  const Verb* verb = FindVerb(argv[0]);
  if (verb != nullptr) std::printf("usage: %s %s %s\n\n%s", kProgramName, verb->name, verb->arguments, verb->summary);
  return true;
}

int Main(int argc, char** argv) {
  if (argc < 2) return GeneralUsageError("missing verb");
  if (IsHelpOption(argv[1])) {
    PrintHelp();
    return kExitSuccess;
  }
  const Verb* verb = FindVerb(argv[1]);
  if (verb == nullptr) {
    char message[160];
    std::snprintf(message, sizeof message, "unknown %s '%.100s'",
                  argv[1][0] == '-' ? "option" : "verb", argv[1]);
    return GeneralUsageError(message);
  }
  try {
    return verb->run(argc - 1, argv + 1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s %s: %s\n", kProgramName, verb->name, e.what());
    return kExitFailure;
  }
}

}  // namespace cli
}  // namespace vemtra

int main(int argc, char** argv) { return vemtra::cli::Main(argc, argv); }
