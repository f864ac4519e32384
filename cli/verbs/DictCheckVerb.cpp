// rpkgpatch dict check DICTIONARY [--json]: what would make the dictionary's
// translations silently not apply.
#include <cstdio>
#include <vector>

#include "cli/ReadingChecks.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "cli/render/DictionaryCheckReport.h"
#include "cli/render/JsonWriter.h"
#include "cli/render/ReadingReport.h"
#include "cli/render/TerminalText.h"
#include "tools/base/CountText.h"
#include "tools/base/Files.h"

namespace vemtra {
namespace cli {

namespace {

// Loads and checks one dictionary and, when a package is named, also checks how its translations
// read as that package's subtitles. Usage errors and bad paths return first. CheckDictionaryFile
// then fills dict and checked in one call, and CheckReading matches the same dict against the
// package's catalog. The JSON and text branches print the same two results in different forms. The
// exit status is settled last, with dictionary problems weighed before warnings.
int RunDictCheck(const Args& args) {
  ReadingCheckOptions reading;
  std::string bad;
  if (!ReadReadingChecks(args, &reading, &bad)) return args.UsageError(bad);
  const std::string package = args.Value("--package");
  // The limits apply only to a package's subtitles, so one given without --package is refused
  // instead of being silently ignored.
  if (package.empty() && reading.limitsGiven) {
    return args.UsageError("--max-cps, --max-line and --min-duration need --package");
  }
  const std::string path = args.Operand("DICTIONARY");
  if (!PathExists(path)) return Fail("dict", path + ": no such file");
  if (IsDirectory(path)) return Fail("dict", FolderNotFileText(path));
  TBCStringDict dict;
  const CheckedDictionary checked = CheckDictionaryFile(path, dict, true);
  // The reading checks of the translations the package's chunks get.
  ReadingFindings readingFindings;
  if (!package.empty()) {
    SubtitleCatalog catalog;
    int status = kExitFailure;
    // A package that cannot be read ends the run before anything is reported, so --json leaves no
    // half-written document, but the dictionary's own findings are not shown either.
    if (!ReadPackageCatalog("dict", package, &catalog, &status)) return status;
    readingFindings = CheckReading(path, dict, catalog, reading.limits);
  }
  if (args.Has("--json")) {
    JsonWriter json;
    json.BeginObject();
    json.PathMember("dictionary", path);
    WriteDictionaryCheckJson(json, checked, dict);
    // The package members are left out without --package, so a consumer can tell "not checked"
    // from "checked, no warnings".
    if (!package.empty()) {
      json.PathMember("package", package);
      WriteReadingWarningsJson(json, readingFindings);
    }
    json.EndObject();
    PrintPlain(json.Finish());
  } else {
    PrintPlain("dictionary " + path + ":\n");
    PrintDictionaryCheck(checked, dict);
    if (!package.empty()) {
      PrintPlain(Format("reading checks against %s: %s\n", package.c_str(),
                        CountOf(readingFindings.warnings.size(), "warning", "warnings").c_str()));
      PrintReadingWarnings(readingFindings);
    }
  }
  // Problems fail the run with or without --strict, so this test has to come before the one on
  // warnings.
  if (HasDictionaryProblems(checked)) return kExitFailure;
  // --strict: any warning fails, the line check's (an empty translation)
  // as well as the reading checks'.
  bool warned = !readingFindings.warnings.empty();
  for (const DictLineFinding& finding : checked.lines.findings) warned = warned || finding.IsWarning();
  // For a dictionary whose only finding is an empty translation, this gives kExitSuccess, or
  // kExitFailure under --strict.
  return reading.strict && warned ? kExitFailure : kExitSuccess;
}

}  // namespace

const Form kDictCheckForm = {
    "check",
    {
        {"--json", nullptr, "one JSON document on stdout instead"},
        {"--package", "PACKAGE", "also check the reading of PACKAGE's subtitles"},
    },
    {{&kReadingChecks, "--package"}},
    {{"DICTIONARY"}},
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
    "    (any warning gives exit status 1; otherwise warnings never change it).\n",
    RunDictCheck,
    true};

}  // namespace cli
}  // namespace vemtra
