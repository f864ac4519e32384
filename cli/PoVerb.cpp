// rpkgpatch po export|import|stats: the PO route for translators. export
// writes a package's subtitles (and a dictionary's translations) as a UTF-8
// PO file that any PO tool edits; import turns the translated PO file back
// into a TXT dictionary for the patch run; stats counts a PO file's entries
// the way msgfmt --statistics does.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/DictionaryOutput.h"
#include "cli/TerminalText.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "patch/RunDictionary.h"
#include "tools/PoExport.h"
#include "tools/PoFile.h"
#include "tools/PoImport.h"
#include "tools/PoStatistics.h"
#include "tools/SubtitleCatalog.h"
#include "tools/Files.h"
#include "tools/DictFileCheck.h"
#include "tools/TxtDictionaryWriter.h"

namespace vemtra {
namespace cli {

namespace {

constexpr char kVerb[] = "po";

// The command line of a po sub-verb: its operands and the options it knows.
struct PoArguments {
  std::vector<std::string> operands;
  std::string language = kDefaultPoLanguage;
  bool useFuzzy = false;
  std::string bad;  // what is wrong, if anything
};

// Scanning starts at 1 because RunPoVerb passes the sub-verb's name as argv[0]. An option the
// sub-verb does not allow falls through to the last branch and is reported like an unknown one.
// The loop runs on after a bad option, so callers test bad before they look at the operands.
PoArguments ParsePoArguments(int argc, char** argv, bool allowLanguage, bool allowFuzzy) {
  PoArguments parsed;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The size test makes an empty argument and a lone "-" operands. After "--" everything is an
    // operand, even text that begins with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (allowFuzzy && arg == "--use-fuzzy") {
      parsed.useFuzzy = true;
    } else if (allowLanguage && arg.rfind("--language=", 0) == 0) {
      // 11 is the length of "--language=", so "--language=de" gives "de". With nothing after the
      // equals sign the language becomes empty and the default is lost.
      parsed.language = arg.substr(11);
    } else if (allowLanguage && arg == "--language" && i + 1 < argc) {
      // The next argument is taken whatever it looks like, even if it starts with a dash. When
      // --language is the last argument the bounds test fails, and it ends up as an unknown
      // option.
      parsed.language = argv[++i];
    } else if (parsed.bad.empty()) {
      // Only the first bad option is kept, since this branch requires bad to be empty.
      parsed.bad = "unknown option " + arg;
    }
  }
  return parsed;
}

// The file name part of a path, after its last slash or backslash.
std::string LeafName(const std::string& path) {
  // Both separators count, whichever comes last: "a\b/c.rpkg" gives "c.rpkg". A path that ends in
  // a separator gives an empty name.
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}


// Reads and parses a PO file; prints its errors as FILE:LINE: what and
// returns false when it is not valid.
bool ReadPo(const std::string& path, PoCatalog* po, int* status) {
  std::string text;
  // *status is set only on the paths that return false, so callers return it at once on failure
  // and otherwise leave it alone.
  switch (ReadWholeFile(path, &text)) {
    case FileRead::kRead:
      break;
    case FileRead::kMissing:
      *status = Fail(kVerb, path + ": no such file");
      return false;
    case FileRead::kTooLarge:
      *status = Fail(kVerb, path + ": larger than 200,000,000 bytes");
      return false;
    case FileRead::kUnreadable:
      *status = Fail(kVerb, path + ": cannot be read");
      return false;
  }
  std::vector<PoProblem> errors;
  if (ReadPoFile(text, po, &errors)) return true;
  // stdout is buffered and stderr is usually not, so flushing first keeps earlier output ahead of
  // the error lines when both go to the same place.
  std::fflush(stdout);
  for (const PoProblem& e : errors) std::fprintf(stderr, "%s:%u: %s\n", path.c_str(), e.line, e.what.c_str());
  *status = Fail(kVerb, Format("%s: not a valid PO file (%u errors)", path.c_str(), Count(errors.size())));
  return false;
}

// All inputs are read and the whole PO text is built before anything is written, so a failure
// before WriteNewFile leaves no output file.
int RunPoExport(int argc, char** argv) {
  const PoArguments args = ParsePoArguments(argc, argv, true, false);
  if (!args.bad.empty()) return UsageError(kVerb, args.bad.c_str());
  if (args.operands.size() != 2 && args.operands.size() != 3) {
    return UsageError(kVerb, "export expects PACKAGE [DICTIONARY] OUT.po");
  }
  const std::string& package = args.operands[0];
  // The dictionary is the optional middle operand. With two operands it stays empty, and
  // operands.back() is the output in both forms.
  const std::string dictionary = args.operands.size() == 3 ? args.operands[1] : std::string();
  const std::string& out = args.operands.back();
  // Tested before the package is read, so that a taken name is refused without that work.
  if (PathExists(out)) return Fail(kVerb, out + ": already exists; the PO file goes to a new file");

  int status = kExitFailure;
  SubtitleCatalog catalog;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;

  // The dictionary as the run loads it.
  TBCStringDict dict;
  // A name that IsNone accepts loads nothing, but dictionary is still not empty, so ExportPo gets
  // a pointer to an empty dict. Only leaving the operand out passes it nullptr.
  if (!dictionary.empty() && !IsNone(dictionary)) {
    // Tested separately so that a missing file gets its own message instead of the general one for
    // text that cannot be read.
    if (!PathExists(dictionary)) return Fail(kVerb, dictionary + ": no such file");
    std::vector<char> text;
    if (ReadDictionaryText(dictionary.c_str(), text) != DictionaryFileState::kRead) {
      return Fail(kVerb, dictionary + ": cannot be read as the run reads it");
    }
    LoadRunDictionary(text, dict);
  }
  PoExportOptions options;
  options.packageName = LeafName(package);
  options.language = args.language;
  options.date = PoDateNow();
  const PoExport exported = ExportPo(catalog, dictionary.empty() ? nullptr : &dict, options);
  if (!WriteNewFile(out, WritePoFile(exported.po))) return Fail(kVerb, out + ": could not be written");
  PrintPlain(Format("wrote %u entries (%u translated) from %u movies to %s\n", exported.entries,
                    exported.translated, catalog.movies, out.c_str()));
  // This note and the next come after the file is written and do not change the exit status.
  if (exported.invalidSources > 0) {
    PrintPlain(Format("note: %u current texts are not valid code page 936; their bytes are in a "
                      "comment, and a copy of such a text cannot be imported\n",
                      exported.invalidSources));
  }
  if (exported.invalidTranslations > 0) {
    PrintPlain(Format("note: %u dictionary texts are not valid code page 936; their entries are "
                      "marked fuzzy\n",
                      exported.invalidTranslations));
  }
  return kExitSuccess;
}

int RunPoImport(int argc, char** argv) {
  // Here --use-fuzzy is accepted and --language is refused, the reverse of export.
  const PoArguments args = ParsePoArguments(argc, argv, false, true);
  if (!args.bad.empty()) return UsageError(kVerb, args.bad.c_str());
  if (args.operands.size() != 3) return UsageError(kVerb, "import expects PACKAGE IN.po OUT.txt");
  const std::string& package = args.operands[0];
  const std::string& in = args.operands[1];
  const std::string& out = args.operands[2];
  if (PathExists(out)) return Fail(kVerb, out + ": already exists; the dictionary goes to a new file");

  int status = kExitFailure;
  PoCatalog po;
  // The PO file is parsed before the package is opened, so its syntax errors show up without
  // reading the package.
  if (!ReadPo(in, &po, &status)) return status;
  SubtitleCatalog catalog;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;

  PoImportOptions options;
  options.useFuzzy = args.useFuzzy;
  const PoImport imported = ImportPo(po, catalog, options);
  std::fflush(stdout);
  uint32_t errors = 0;
  // Every finding is printed, but only those marked as errors are counted. The rest are warnings
  // that let the import go on.
  for (const PoImportFinding& f : imported.findings) {
    std::fprintf(stderr, "%s:%u: %s\n", in.c_str(), f.line, f.what.c_str());
    if (f.error) ++errors;
  }
  // This must stay ahead of WriteCheckedDictionary: a single error means that no dictionary is
  // written, not a partial one.
  if (errors > 0) {
    return Fail(kVerb, Format("%u errors; %s is not written", errors, out.c_str()));
  }
  // Built once because two messages use it: the one for an import without translations and the
  // closing success line. The hint about --use-fuzzy is left out when the option was already
  // given.
  const std::string counts =
      Format("%u untranslated, %u fuzzy passed over%s, %u equal to the current text, %u for "
             "subtitles the package does not have",
             imported.untranslated, imported.fuzzy, args.useFuzzy ? "" : " (--use-fuzzy takes them)",
             imported.unchanged, imported.orphans);
  const int written = WriteCheckedDictionary(kVerb, out, imported.records,
                                             "no translation to import (" + counts + ")");
  // The status is passed on unchanged, so the success line below appears only when the write
  // succeeded.
  if (written != kExitSuccess) return written;
  PrintPlain(Format("wrote %u records to %s; %s\n", Count(imported.records.size()), out.c_str(),
                    counts.c_str()));
  return kExitSuccess;
}

int RunPoStats(int argc, char** argv) {
  // With both flags false no option is accepted, though "--" still ends option parsing.
  const PoArguments args = ParsePoArguments(argc, argv, false, false);
  if (!args.bad.empty()) return UsageError(kVerb, args.bad.c_str());
  if (args.operands.size() != 1) return UsageError(kVerb, "stats expects FILE.po");
  int status = kExitFailure;
  PoCatalog po;
  if (!ReadPo(args.operands[0], &po, &status)) return status;
  PrintPlain(FormatPoStatistics(CountPoMessages(po)) + "\n");
  return kExitSuccess;
}

}  // namespace

// Help is looked for twice, first for po itself and then for the sub-verb, before any operand is
// parsed.
int RunPoVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc < 2) return UsageError(kVerb, "expected export, import or stats");
  // Puts the argument after the sub-verb where HandleVerbHelp gets it as argv[1], so that help can
  // follow the sub-verb's name. With argc 2 there is no such argument; argv[1] only fills the slot
  // and the call below is skipped.
  char* helpArgs[] = {argv[0], argc > 2 ? argv[2] : argv[1]};
  if (argc > 2 && HandleVerbHelp(2, helpArgs)) return kExitSuccess;
  const std::string sub = argv[1];
  // Shifting by one makes the sub-verb's name the new argv[0]. For "po export a.rpkg b.po" argc
  // goes from 4 to 3, and the parser sees the two operands at 1 and 2.
  if (sub == "export") return RunPoExport(argc - 1, argv + 1);
  if (sub == "import") return RunPoImport(argc - 1, argv + 1);
  if (sub == "stats") return RunPoStats(argc - 1, argv + 1);
  return UsageError(kVerb, ("unknown sub-verb '" + sub + "'").c_str());
}

}  // namespace cli
}  // namespace vemtra
