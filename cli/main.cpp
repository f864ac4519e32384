// rpkgpatch: a command-line host for the patch library. Dispatches to the
// verbs in the table below; adding a verb takes a file and one table row.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "platform/Console.h"
#include "platform/HostArguments.h"
#include "platform/HostText.h"

namespace vemtra {
namespace cli {

namespace {

constexpr char kProgramName[] = "rpkgpatch";

const Verb kVerbs[] = {
    {"patch", "[--output FILE] [--undo FILE] [--json] [--progress] SOURCE REPLACEMENT_DIR DICTIONARY",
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
     RunPatchVerb, true},
    {"bundle", "create [--title TEXT] [--notes TEXT] BUNDLE_DIR SOURCE REPLACEMENT_DIR DICTIONARY",
     "    Write a patch bundle into the new folder BUNDLE_DIR, to zip and publish:\n"
     "    manifest.json (the package it is for: name, size and XXH3-128 hash; the\n"
     "    patched result's size and hash; every file's size and hash; the title\n"
     "    and notes), the replacement files the patch uses and the dictionary.\n"
     "    The result is found by patching a hard link to (or a copy of) SOURCE;\n"
     "    none of the inputs changes.\n",
     RunBundleVerb, true},
    {"apply", "[--undo FILE] [--force] [--progress] BUNDLE_DIR PACKAGE",
     "    Install a patch bundle: check every file of BUNDLE_DIR against its\n"
     "    manifest, then PACKAGE's size and hash (a package already patched with\n"
     "    the bundle: exit 0, nothing changed; another version: exit 1, unless\n"
     "    --force), then patch it as 'patch' does, writing the undo file\n"
     "    PACKAGE.undo (or FILE; never overwritten) and checking the result\n"
     "    against the manifest before PACKAGE is replaced. The bundle is kept.\n",
     RunApplyVerb, true},
    {"restore", "[--progress] PACKAGE UNDO_FILE",
     "    Undo a patch: rebuild the original package byte for byte from the\n"
     "    patched PACKAGE and the UNDO_FILE its patch wrote. PACKAGE must be that\n"
     "    patched package (its size and hash are checked before anything is\n"
     "    written); the original is built into a temporary file beside it,\n"
     "    checked against the original's hash and moved over PACKAGE in one\n"
     "    step. UNDO_FILE is kept.\n",
     RunRestoreVerb, true},
    {"list", "PACKAGE",
     "    Show the header of PACKAGE and one line per entry: index, data offset,\n"
     "    extent length, stored size word, and for a movie the number of subtitle\n"
     "    chunks the rewrite would select.\n",
     RunListVerb},
    {"example", "DIR",
     "    Write a small example into DIR: a package with a movie among its\n"
     "    sub-files, a replacement directory and a TXT dictionary.\n",
     RunExampleVerb},
    {"plan", "SOURCE REPLACEMENT_DIR DICTIONARY [--json] [READING_CHECKS]",
     "    Dry run: show what a patch with these inputs would do to each entry,\n"
     "    which replacement files and dictionary entries it would leave unused and\n"
     "    why, which files of REPLACEMENT_DIR a patch stages and which it leaves\n"
     "    alone, how many subtitle chunks are translated, unchanged and\n"
     "    untranslated, and what 'dict check' finds. Changes nothing. Exit status\n"
     "    1 when something would be skipped silently or SOURCE is no package.\n"
     "    REPLACEMENT_DIR and DICTIONARY may be - for none. Also warns of\n"
     "    translations that are hard to read; the READING_CHECKS are those of\n"
     "    'dict check' (--max-cps N, --max-line N, --min-duration MS, --strict).\n",
     RunPlanVerb},
    {"subtitles",
     "PACKAGE OUT.txt | --format srt|vtt|ass [--bilingual] PACKAGE DIR [DICTIONARY] | import "
     "[--bilingual] PACKAGE DIR OUT.txt",
     "    Write a TXT dictionary template to the new file OUT.txt: one record per\n"
     "    subtitle chunk the patch would translate, keyed by its subtitle key, with\n"
     "    the chunk's current text to translate. Once translated it serves as the\n"
     "    patch's DICTIONARY.\n"
     "    --format: write one subtitle file per movie into DIR instead\n"
     "    (No.%08d.srt, .vtt or .ass), each cue timed by its chunk and showing\n"
     "    DICTIONARY's translation, else the current text, in UTF-8; --bilingual\n"
     "    shows the current text beside the translation.\n"
     "    import: read such files from DIR, edited in their text only, into the\n"
     "    new TXT dictionary OUT.txt; a changed time, an added or a removed cue is\n"
     "    refused with FILE:LINE.\n",
     RunSubtitlesVerb},
    {"po", "export [--language LL] PACKAGE [DICTIONARY] OUT.po | import [--use-fuzzy] PACKAGE IN.po OUT.txt | stats FILE.po",
     "    export: write the package's subtitles to the new UTF-8 PO file OUT.po, one\n"
     "    entry per subtitle chunk (msgctxt the subtitle key, msgid its current\n"
     "    text, msgstr DICTIONARY's translation if any), for any PO editor.\n"
     "    import: write the translated entries of IN.po as the new TXT dictionary\n"
     "    OUT.txt for the patch (untranslated, fuzzy and unchanged entries are\n"
     "    left out); refused when a text cannot be written in code page 936.\n"
     "    stats: count FILE.po's translated, fuzzy and untranslated entries as\n"
     "    msgfmt --statistics does.\n",
     RunPoVerb},
    {"dict",
     "check DICTIONARY [--json] [--package PACKAGE [READING_CHECKS]] | sort IN OUT | migrate "
     "OLD_PACKAGE NEW_PACKAGE DICTIONARY OUT.txt",
     "    check: find what would make translations silently not apply (records out\n"
     "    of key order, duplicate keys, keys with outer spaces, a missing marker, a\n"
     "    zero byte, texts holding a marker sequence) or put wrong text into the\n"
     "    game (texts not in code page 936 or saved as UTF-8, misspelt or misplaced\n"
     "    markers, records the load loses, stray LF line ends), as FILE:LINE; an\n"
     "    empty translation is a warning. Exit status 1 on any problem.\n"
     "    With --package, also warn of each translation of PACKAGE's subtitles that\n"
     "    is hard to read, as FILE:LINE: warning: KEY: what. READING_CHECKS:\n"
     "    --max-cps N (characters per second, default 9), --max-line N\n"
     "    (characters, default 16), --min-duration MS (default 833), --strict\n"
     "    (any warning gives exit status 1; otherwise warnings never change it).\n"
     "    sort: write IN's records in key order to the new file OUT.\n"
     "    migrate: carry DICTIONARY, made for OLD_PACKAGE, to the game's new version\n"
     "    NEW_PACKAGE: each record goes to the subtitle with the same text and time,\n"
     "    else the one subtitle with the same text; writes the new file OUT.txt and\n"
     "    lists what was carried by text only and what was left behind.\n",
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
  const int flushError = std::fflush(stdout) != 0 ? errno : 0;
  if (flushError == 0 && !std::ferror(stdout)) return status;
  const std::string reason = flushError != 0 ? std::string(": ") + std::strerror(flushError) : "";
  const std::string who = verb != nullptr ? std::string(kProgramName) + " " + verb->name : kProgramName;
  if (verb != nullptr && verb->resultIsFile) {
    std::fprintf(stderr, "%s: the report could not be written to standard output%s\n",
                 who.c_str(), reason.c_str());
    return status;
  }
  std::fprintf(stderr, "%s: standard output could not be written%s\n", who.c_str(), reason.c_str());
  return kExitFailure;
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

// The help of sub-verb `sub` of verb, taken from the verb's row: its
// alternative of the arguments (the one that begins with the sub-verb's
// name) and its paragraph of the summary (from the line "    SUB: ..." to
// the next line that names another alternative so). False when verb has no
// such sub-verb.
bool PrintSubVerbHelp(const Verb& verb, const std::string& sub) {
  const std::string arguments = std::string(" | ") + verb.arguments + " | ";
  const size_t begin = arguments.find(" | " + sub + " ");
  if (begin == std::string::npos) return false;
  const size_t from = begin + 3;
  const std::string usage = arguments.substr(from, arguments.find(" | ", from) - from);
  // Each paragraph begins with "    NAME:" where NAME is an alternative's
  // first word.
  const std::string summary = verb.summary;
  std::string paragraph;
  bool inside = false;
  for (size_t at = 0; at < summary.size();) {
    const size_t end = summary.find('\n', at);
    const std::string line = summary.substr(at, end - at + 1);
    at = end == std::string::npos ? summary.size() : end + 1;
    const size_t colon = line.find(':');
    const std::string head = line.compare(0, 4, "    ") == 0 && colon != std::string::npos
                                 ? line.substr(4, colon - 4) : std::string();
    const bool startsParagraph =
        !head.empty() && head.find(' ') == std::string::npos &&
        arguments.find(" | " + head + " ") != std::string::npos;
    if (startsParagraph) inside = head == sub;
    if (inside) paragraph += line;
  }
  std::printf("usage: %s %s %s\n\n%s", kProgramName, verb.name, usage.c_str(), paragraph.c_str());
  return true;
}

bool HandleVerbHelp(int argc, char** argv) {
  const Verb* verb = FindVerb(argv[0]);
  if (argc >= 3 && IsHelpOption(argv[2]) && verb != nullptr &&
      PrintSubVerbHelp(*verb, argv[1])) {
    return true;
  }
  if (argc < 2 || !IsHelpOption(argv[1])) return false;
  if (verb != nullptr) std::printf("usage: %s %s %s\n\n%s", kProgramName, verb->name, verb->arguments, verb->summary);
  return true;
}

int Main(int argc, char** argv) {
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
    status = verb->run(argc - 1, argv + 1);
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
