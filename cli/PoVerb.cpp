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
#include "tools/formats/PoExport.h"
#include "tools/formats/PoFile.h"
#include "tools/formats/PoImport.h"
#include "tools/formats/PoStatistics.h"
#include "tools/package/SubtitleCatalog.h"
#include "tools/base/Files.h"
#include "tools/dictionary/DictFileCheck.h"
#include "tools/dictionary/TxtDictionaryWriter.h"
#include "tools/base/CountText.h"
#include "platform/HostText.h"

namespace vemtra {
namespace cli {

namespace {

constexpr char kVerb[] = "po";

// The command line of a po sub-verb: its operands and the options it knows.
struct PoArguments {
  std::vector<std::string> operands;
  // Holds the default also for sub-verbs that do not know --language, so the tag check at the end
  // of parsing passes for them.
  std::string language = kDefaultPoLanguage;
  bool useFuzzy = false;
  std::string bad;  // what is wrong, if anything
};

// A language tag as PO headers carry it ("zh_CN", "pt-BR", "sr@latin",
// "zh_CN.UTF-8"): anything else would change the header's text.
bool IsLanguageTag(const std::string& language) {
  // The loop below would accept an empty string, which "--language=" produces.
  if (language.empty()) return false;
  for (char c : language) {
    // Compares ASCII ranges directly, so the result does not depend on the locale and bytes above
    // 127 are refused.
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '_' && c != '-' && c != '@' && c != '.') return false;
  }
  return true;
}

// Shared by the three sub-verbs. The two flags say which options the caller knows; an option it
// does not know ends up in the unknown-option branch, so --use-fuzzy is an error for export.
PoArguments ParsePoArguments(int argc, char** argv, bool allowLanguage, bool allowFuzzy) {
  PoArguments parsed;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Anything shorter than two characters is an operand, which lets "-" and an empty argument
    // through to the sub-verb.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (allowFuzzy && arg == "--use-fuzzy") {
      parsed.useFuzzy = true;
    } else if (allowLanguage && arg.rfind("--language=", 0) == 0) {
      // 11 is the length of "--language=", so "--language=pt-BR" yields "pt-BR".
      parsed.language = arg.substr(11);
    } else if (allowLanguage && arg == "--language" && i + 1 < argc) {
      parsed.language = argv[++i];
    } else if (parsed.bad.empty()) {
      // Parsing goes on after a bad option, but the first one is kept and reported.
      parsed.bad = "unknown option " + arg;
    }
  }
  if (parsed.bad.empty() && !IsLanguageTag(parsed.language)) {
    parsed.bad = "--language takes a language tag such as zh_CN (letters, digits, _ - @ .)";
  }
  return parsed;
}

// The file name part of a path, after its last slash or backslash.
std::string LeafName(const std::string& path) {
  // Both separators are searched for, so a mixed path such as "D:\games/pc_rpkg" gives "pc_rpkg".
  // A path without a separator is returned whole.
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}


// Reads and parses a PO file; prints its errors as FILE:LINE: what and
// returns false when it is not valid.
bool ReadPo(const std::string& path, PoCatalog* po, int* status) {
  // *status is set on the failing paths alone, from Fail, which also prints the reason; callers
  // return it as their exit code.
  std::string text;
  switch (ReadWholeFile(path, &text)) {
    case FileRead::kRead:
      break;
    case FileRead::kMissing:
      *status = Fail(kVerb, path + ": no such file");
      return false;
    case FileRead::kDirectory:
      *status = Fail(kVerb, FolderNotFileText(path));
      return false;
    case FileRead::kTooLarge:
      *status = Fail(kVerb, path + ": larger than 200,000,000 bytes");
      return false;
    case FileRead::kUnreadable:
      *status = Fail(kVerb, path + ": cannot be read");
      return false;
  }
  std::vector<PoProblem> errors;
  // The error list is looked at only after a failed parse. Then po still matters: if it holds no
  // messages, the closing line says that the file does not look like a PO file, otherwise that it
  // is not a valid one.
  if (ReadPoFile(text, po, &errors)) return true;
  // A file that is no PO file at all gives an error on nearly every line:
  // the first few tell what is wrong.
  constexpr size_t kShownErrors = 5;
  std::fflush(stdout);
  // With 8 errors this prints five lines, then "... (3 more errors)", and the closing message
  // gives the full count of 8.
  for (size_t i = 0; i < errors.size() && i < kShownErrors; ++i) {
    std::fprintf(stderr, "%s:%u: %s\n", path.c_str(), errors[i].line,
                 Utf8ToHostText(errors[i].what).c_str());
  }
  if (errors.size() > kShownErrors) {
    std::fprintf(stderr, "%s: ... (%s)\n", path.c_str(),
                 CountOf(errors.size() - kShownErrors, "more error", "more errors").c_str());
  }
  *status = Fail(kVerb, Format("%s: %s (%s)", path.c_str(),
                               po->messages.empty() ? "does not look like a PO file"
                                                    : "not a valid PO file",
                               CountOf(errors.size(), "error", "errors").c_str()));
  return false;
}

int RunPoExport(int argc, char** argv) {
  const PoArguments args = ParsePoArguments(argc, argv, true, false);
  if (!args.bad.empty()) return UsageError(kVerb, args.bad.c_str());
  if (args.operands.size() != 2 && args.operands.size() != 3) {
    return UsageError(kVerb, "export expects PACKAGE [DICTIONARY] OUT.po");
  }
  const std::string& package = args.operands[0];
  // The dictionary is the optional middle operand and the output is the last one in both forms,
  // hence back() below.
  const std::string dictionary = args.operands.size() == 3 ? args.operands[1] : std::string();
  const std::string& out = args.operands.back();
  // Refused before the package is read, so an existing output costs no work.
  if (PathExists(out)) return FailExisting(kVerb, out);

  int status = kExitFailure;
  SubtitleCatalog catalog;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;

  TBCStringDict dict;
  // An operand that IsNone accepts is not loaded, but ExportPo below still gets the empty
  // dictionary. It gets a null pointer only when the operand is left out or empty.
  if (!dictionary.empty() && !IsNone(dictionary) &&
      !LoadTranslations(kVerb, dictionary, dict, &status)) {
    return status;
  }
  PoExportOptions options;
  options.packageName = LeafName(package);
  options.language = args.language;
  options.date = PoDateNow();
  const PoExport exported = ExportPo(catalog, dictionary.empty() ? nullptr : &dict, options);
  if (!WriteNewFile(out, WritePoFile(exported.po))) return Fail(kVerb, out + ": could not be written");
  PrintPlain(Format("wrote %s (%u translated) from %s to %s\n",
                    CountOf(exported.entries, "entry", "entries").c_str(), exported.translated,
                    CountOf(catalog.movies, "movie", "movies").c_str(), out.c_str()));
  // These two notes come after the file is written and leave the exit code at success. Their
  // wording follows the count, as in "current text is" for one and "current texts are" for
  // several.
  if (exported.invalidSources > 0) {
    PrintPlain(Format("note: %s not valid code page 936; %s bytes are in a comment, and a copy "
                      "of such a text cannot be imported\n",
                      CountOf(exported.invalidSources, "current text is", "current texts are").c_str(),
                      exported.invalidSources == 1 ? "its" : "their"));
  }
  if (exported.invalidTranslations > 0) {
    PrintPlain(Format("note: %s not valid code page 936; %s marked fuzzy\n",
                      CountOf(exported.invalidTranslations, "dictionary text is",
                              "dictionary texts are").c_str(),
                      exported.invalidTranslations == 1 ? "its entry is" : "their entries are"));
  }
  return kExitSuccess;
}

int RunPoImport(int argc, char** argv) {
  const PoArguments args = ParsePoArguments(argc, argv, false, true);
  if (!args.bad.empty()) return UsageError(kVerb, args.bad.c_str());
  if (args.operands.size() != 3) return UsageError(kVerb, "import expects PACKAGE IN.po OUT.txt");
  const std::string& package = args.operands[0];
  const std::string& in = args.operands[1];
  const std::string& out = args.operands[2];
  if (PathExists(out)) return FailExisting(kVerb, out);

  int status = kExitFailure;
  PoCatalog po;
  // The PO file is read before the package, so a malformed one ends the run with its own errors
  // first.
  if (!ReadPo(in, &po, &status)) return status;
  SubtitleCatalog catalog;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;

  PoImportOptions options;
  options.useFuzzy = args.useFuzzy;
  const PoImport imported = ImportPo(po, catalog, options);
  std::fflush(stdout);
  uint32_t errors = 0;
  // Findings mix errors and mere notes. All are printed with their line in the PO file, but only
  // those with the error flag are counted and can stop the import.
  for (const PoImportFinding& f : imported.findings) {
    std::fprintf(stderr, "%s:%u: %s\n", in.c_str(), f.line, Utf8ToHostText(f.what).c_str());
    if (f.error) ++errors;
  }
  // A single error keeps the dictionary from being written at all; there is no partial import.
  if (errors > 0) {
    return Fail(kVerb, Format("%s; %s is not written", CountOf(errors, "error", "errors").c_str(),
                              out.c_str()));
  }
  // Built before the write because it is needed either way: as the explanation when there is no
  // translation to import, and in the success line. The hint about --use-fuzzy is left out when
  // that option was given.
  const std::string counts =
      Format("%u untranslated, %u fuzzy passed over%s, %u equal to the current text, %u for "
             "subtitles the package does not have",
             imported.untranslated, imported.fuzzy, args.useFuzzy ? "" : " (--use-fuzzy takes them)",
             imported.unchanged, imported.orphans);
  const int written = WriteCheckedDictionary(kVerb, out, imported.records,
                                             "no translation to import (" + counts + ")");
  // WriteCheckedDictionary returns an exit code, and one other than success is passed on
  // unchanged, without the summary line.
  if (written != kExitSuccess) return written;
  PrintPlain(Format("wrote %s to %s; %s\n",
                    CountOf(imported.records.size(), "record", "records").c_str(), out.c_str(),
                    counts.c_str()));
  return kExitSuccess;
}

int RunPoStats(int argc, char** argv) {
  // With both flags false, stats accepts no option apart from the "--" separator.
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

int RunPoVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc < 2) return UsageError(kVerb, "expected export, import or stats");
  const std::string sub = argv[1];
  // Dropping one argument puts the sub-verb's name at argv[0], where ParsePoArguments skips it.
  // For "po stats a.po", RunPoStats receives argc 2 and finds the single operand "a.po".
  if (sub == "export") return RunPoExport(argc - 1, argv + 1);
  if (sub == "import") return RunPoImport(argc - 1, argv + 1);
  if (sub == "stats") return RunPoStats(argc - 1, argv + 1);
  return UsageError(kVerb, ("unknown sub-verb '" + sub + "'").c_str());
}

}  // namespace cli
}  // namespace vemtra
