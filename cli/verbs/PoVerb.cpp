// rpkgpatch po export|import|migrate|stats: the PO route for translators.
// export writes a package's subtitles (and a dictionary's translations) as a
// UTF-8 PO file that any PO tool edits; import turns the translated PO file
// back into a TXT dictionary for the patch run; migrate carries a translated
// PO file through a game update (tools/formats/PoMigrate.h); stats counts a
// PO file's entries the way msgfmt --statistics does.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/DictionaryOutput.h"
#include "cli/render/TerminalText.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "patch/RunDictionary.h"
#include "tools/formats/PoExport.h"
#include "tools/formats/PoFile.h"
#include "tools/formats/PoImport.h"
#include "tools/formats/PoMigrate.h"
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

// Connects the po forms to the PO library. The three converting forms load and check their inputs
// before they look at the output path, so a wrong input is reported ahead of an output that
// exists. Helpers that can fail return false and leave the exit status in a status variable, which
// the caller returns at once. Export streams its messages to disk through PoStream, while import
// and migrate hold their whole result in memory before they write. ReadPo serves import, migrate
// and stats.
constexpr char kVerb[] = "po";

// A language tag as PO headers carry it ("zh_CN", "pt-BR", "sr@latin",
// "zh_CN.UTF-8"): anything else would change the header's text.
bool IsLanguageTag(const std::string& language) {
  // Refused here because the loop below would accept an empty tag without having looked at a
  // single character.
  if (language.empty()) return false;
  for (char c : language) {
    // Plain ASCII ranges keep the result independent of the locale and refuse spaces, line breaks
    // and bytes of non-ASCII characters. "zh_CN.UTF-8" passes, "zh CN" fails at the space.
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '_' && c != '-' && c != '@' && c != '.') return false;
  }
  return true;
}

// The file name part of a path, after its last slash or backslash.
std::string LeafName(const std::string& path) {
  // Both separators count on every platform. "games/a.rpkg" gives "a.rpkg", a bare name comes back
  // whole, and a path that ends in a slash gives an empty string.
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}


// Reads and parses a PO file; prints its errors as FILE:LINE: what and
// returns false when it is not valid.
bool ReadPo(const std::string& path, PoCatalog* po, int* status) {
  std::string text;
  // Each case other than kRead sets *status through Fail before it returns, so a caller can return
  // its status whenever ReadPo gives false. On success *status is left as it was.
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
  // po can hold messages even when parsing fails. The failure message below uses that to tell a
  // damaged PO file from something that does not look like one.
  if (ReadPoFile(text, po, &errors)) return true;
  // A file that is no PO file at all gives an error on nearly every line:
  // the first few tell what is wrong.
  constexpr size_t kShownErrors = 5;
  Findings shown;
  for (size_t i = 0; i < errors.size() && i < kShownErrors; ++i) {
    shown.Print(path, errors[i].line, errors[i].what, true);
  }
  // With 12 errors the loop prints five, this remark says 7 more, and the failure message still
  // gives the full 12. With five or fewer the remark is left out. Its line is 0 because it belongs
  // to no single line of the file.
  if (errors.size() > kShownErrors) {
    shown.Print(path, 0, "... (" + CountOf(errors.size() - kShownErrors, "more error", "more errors") + ")",
                true);
  }
  *status = Fail(kVerb, Format("%s: %s (%s)", path.c_str(),
                               po->messages.empty() ? "does not look like a PO file"
                                                    : "not a valid PO file",
                               CountOf(errors.size(), "error", "errors").c_str()));
  return false;
}

// The PO file being exported: messages are formatted into text and written
// whenever kPoWriteBuffer bytes have gathered.
constexpr size_t kPoWriteBuffer = size_t{1} << 20;

// The state that lasts from one StreamPoMessage call to the next, reached through the context
// pointer given to ExportPoTo. Text still held when the export ends gets to the file only through
// one more Flush.
struct PoStream {
  NewFileWriter file;
  std::string text;
  bool first = true;

  bool Flush() {
    const bool ok = file.Write(text);
    text.clear();
    return ok;
  }
};

// The callback for ExportPoTo. The cast is unchecked, so context has to be the PoStream passed
// beside it. The size is tested after the message is appended, so text can pass kPoWriteBuffer by
// up to one message. Below the limit it returns true without touching the file; otherwise the
// result is that of the write.
bool StreamPoMessage(void* context, PoMessage& message) {
  PoStream& stream = *static_cast<PoStream*>(context);
  AppendPoMessage(stream.text, message, stream.first);
  // A flag of its own, not a test for empty text, because Flush empties text again in the middle
  // of an export.
  stream.first = false;
  return stream.text.size() < kPoWriteBuffer || stream.Flush();
}

// Writes the catalog as PO entries, with a dictionary's translations when one is given. The notes
// printed after the file is complete do not change the exit status: by then the export has
// succeeded.
int RunPoExport(const Args& args) {
  const std::string language = args.Has("--language") ? args.Value("--language") : kDefaultPoLanguage;
  if (!IsLanguageTag(language)) {
    return args.UsageError("--language takes a language tag such as zh_CN (letters, digits, _ - @ .)");
  }
  const std::string package = args.Operand("PACKAGE");
  const std::string dictionary = args.Operand("DICTIONARY");
  const std::string out = args.Operand("OUT.po");
  const bool force = args.Has("--force");

  // The inputs first: what they are tells swapped arguments apart from an
  // output that exists.
  int status = kExitFailure;
  if (!CheckNotSwapped(args, {"PACKAGE"}, {"DICTIONARY", "OUT.po"}, &status)) return status;
  SubtitleCatalog catalog;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;

  // Without DICTIONARY this stays empty, and ExportPoTo gets a null pointer in its place, not an
  // empty dictionary.
  TBCStringDict dict;
  if (!dictionary.empty() && !LoadTranslations(kVerb, dictionary, dict, &status)) {
    return status;
  }
  if (!CheckOutputFile(kVerb, out, force, &status)) return status;
  PoExportOptions options;
  options.packageName = LeafName(package);
  options.language = language;
  options.date = PoDateNow();
  // The file is written as the messages come, through a buffer of about
  // kPoWriteBuffer bytes, so memory does not grow with the catalog. A file
  // that is there is replaced only once the new one is complete.
  const bool replace = force && PathExists(out);
  // With --force and an existing OUT.po the text first goes to a second path, which
  // ReplaceFileWith puts in place below; otherwise OUT.po itself is opened. The error messages
  // name out in both cases, as that is the path the user typed.
  const std::string target = replace ? ReplacementFilePath(out) : out;
  PoStream stream;
  if (!stream.file.Open(target)) return Fail(kVerb, out + ": could not be written");
  const PoExport exported =
      ExportPoTo(catalog, dictionary.empty() ? nullptr : &dict, options, StreamPoMessage, &stream);
  // This Flush writes the remainder below kPoWriteBuffer, which for a small catalog is the whole
  // file. It has to come before Finish, and both before the replacement, or an incomplete file
  // could take the place of the old one.
  if (!stream.Flush() || !stream.file.Finish()) return Fail(kVerb, out + ": could not be written");
  if (replace && !ReplaceFileWith(target, out)) return Fail(kVerb, out + ": could not be replaced");
  PrintPlain(Format("wrote %s (%u translated) from %s to %s\n",
                    CountOf(exported.entries, "entry", "entries").c_str(), exported.translated,
                    CountOf(catalog.movies, "movie", "movies").c_str(), out.c_str()));
  // The entry count is tested too because an empty dictionary would give 0 records with any
  // package and says nothing about its version.
  if (!dictionary.empty() && exported.records == 0 && dict.entryCount > 0) {
    NoteDictionaryOfAnotherVersion(dictionary, package);
  }
  if (exported.stale > 0) {
    PrintPlain(
        Format("note: %s of a line that changed since (the record's remark names another "
               "source); %s fuzzy, with the old source as #| msgid\n",
               CountOf(exported.stale, "translation is", "translations are").c_str(),
               exported.stale == 1 ? "it is" : "they are"));
  }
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

// Turns PO entries into dictionary records with the package's catalog as the reference. There is
// no --force here: an OUT.txt that exists is refused. One finding marked as an error stops the run
// before the write, so no partial dictionary comes out of a faulty PO file.
int RunPoImport(const Args& args) {
  const std::string package = args.Operand("PACKAGE");
  const std::string in = args.Operand("IN.po");
  const std::string out = args.Operand("OUT.txt");
  const bool useFuzzy = args.Has("--use-fuzzy");

  int status = kExitFailure;
  if (!CheckNotSwapped(args, {"PACKAGE"}, {"IN.po", "OUT.txt"}, &status, {"OUT.txt"}))
    return status;
  SubtitleCatalog catalog;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;
  PoCatalog po;
  if (!ReadPo(in, &po, &status)) return status;
  if (PathExists(out)) return FailExisting(kVerb, out);

  PoImportOptions options;
  options.useFuzzy = useFuzzy;
  const PoImport imported = ImportPo(po, catalog, options);
  // The records and findings are copies: the file's messages and the
  // catalog go before the dictionary is written.
  po = PoCatalog();
  catalog = SubtitleCatalog();
  Findings findings;
  for (const PoImportFinding& f : imported.findings) findings.Print(in, f.line, f.what, f.error);
  // At least one entry is required, since in a file without entries 0 orphans would equal 0
  // entries. The hint is printed with error false, so it does not by itself cause the refusal
  // below.
  if (imported.entries > 0 && imported.orphans == imported.entries) {
    findings.Print(in, 0,
                   "no entry is a subtitle of " + HostTextToUtf8(package) +
                       ": made for another version of the game? 'rpkgpatch po migrate "
                       "OLD_PACKAGE " +
                       HostTextToUtf8(package) + " " + HostTextToUtf8(in) +
                       " OUT.po' carries it over",
                   false);
  }
  if (findings.errors() > 0) return findings.FailNotWritten(kVerb, out);
  // Built before the write because it is used twice: in the message for an import that yields no
  // records and in the closing line.
  const std::string counts =
      Format("%u untranslated, %u fuzzy passed over%s, %u equal to the current text, %u for "
             "subtitles the package does not have",
             imported.untranslated, imported.fuzzy, useFuzzy ? "" : " (--use-fuzzy takes them)",
             imported.unchanged, imported.orphans);
  const int written = WriteCheckedDictionary(kVerb, out, imported.records,
                                             "no translation to import (" + counts + ")");
  if (written != kExitSuccess) return written;
  PrintPlain(Format("wrote %s to %s; %s\n",
                    CountOf(imported.records.size(), "record", "records").c_str(), out.c_str(),
                    counts.c_str()));
  return kExitSuccess;
}

// Loads both packages, since MigratePo compares the two catalogs in one call. The findings are
// printed but their error count is not tested, so unlike in import they do not hold back the
// output.
int RunPoMigrate(const Args& args) {
  const std::string oldPackage = args.Operand("OLD_PACKAGE");
  const std::string newPackage = args.Operand("NEW_PACKAGE");
  const std::string in = args.Operand("IN.po");
  const std::string out = args.Operand("OUT.po");
  const bool force = args.Has("--force");

  int status = kExitFailure;
  if (!CheckNotSwapped(args, {"OLD_PACKAGE", "NEW_PACKAGE"}, {"IN.po", "OUT.po"}, &status))
    return status;
  SubtitleCatalog oldCatalog, newCatalog;
  if (!ReadPackageCatalog(kVerb, oldPackage, &oldCatalog, &status)) return status;
  if (!ReadPackageCatalog(kVerb, newPackage, &newCatalog, &status)) return status;
  PoCatalog po;
  if (!ReadPo(in, &po, &status)) return status;
  if (!CheckOutputFile(kVerb, out, force, &status)) return status;

  PoExportOptions options;
  options.packageName = LeafName(newPackage);
  const PoMessage* header = po.Header();
  const std::string language =
      header != nullptr ? PoHeaderField(header->str, "Language") : std::string();
  // The translator's own tag is kept when it passes the same test as --language. A file without a
  // header, or with a value such as "pt BR", gets kDefaultPoLanguage.
  options.language = IsLanguageTag(language) ? language : kDefaultPoLanguage;
  options.date = PoDateNow();
  const PoMigration migrated = MigratePo(po, oldCatalog, newCatalog, options);
  Findings findings;
  for (const PoImportFinding& f : migrated.findings) findings.Print(in, f.line, f.what, f.error);
  if (!WriteFileReplacing(out, WritePoFile(migrated.po), force)) {
    return Fail(kVerb, out + ": could not be written");
  }
  // The c_str() pointers, including the one from the nested Format, belong to temporaries that
  // live until the end of this full expression. Storing such a pointer in a variable first would
  // leave it dangling.
  PrintPlain(
      Format("wrote %s to %s: %u translated and carried exactly, %u carried as fuzzy (moved, "
             "re-timed or repeated: review them), %u changed lines with their old translation "
             "as a fuzzy suggestion, %u obsolete%s\n",
             CountOf(migrated.entries, "entry", "entries").c_str(), out.c_str(), migrated.exact,
             migrated.fuzzy, migrated.changed, migrated.obsolete,
             migrated.recovered > 0
                 ? Format("; %u keys recovered from references", migrated.recovered).c_str()
                 : ""));
  return kExitSuccess;
}

int RunPoStats(const Args& args) {
  int status = kExitFailure;
  PoCatalog po;
  if (!ReadPo(args.Operand("FILE.po"), &po, &status)) return status;
  PrintPlain(FormatPoStatistics(CountPoMessages(po)) + "\n");
  return kExitSuccess;
}

// The operand and option names are the keys that RunPoExport looks up, so a rename has to be made
// in both places. An empty DICTIONARY operand means none.
const Form kPoExportForm = {
    "export",
    {{"--language", "LL", "the language tag of the PO header (default zh_CN)", kEmptyAllowed},
     {"--force", nullptr, "replace OUT.po when it exists"}},
    {},
    {{"PACKAGE"}, {"DICTIONARY", kOptional | kNoneDash}, {"OUT.po"}},
    "    export: write the package's subtitles to the new UTF-8 PO file OUT.po, one\n"
    "    entry per subtitle chunk (msgctxt the subtitle key, msgid its current\n"
    "    text, msgstr DICTIONARY's translation if any), for any PO editor.\n",
    RunPoExport};

const Form kPoImportForm = {
    "import",
    {{"--use-fuzzy", nullptr, "take fuzzy entries as translated"}},
    {},
    {{"PACKAGE"}, {"IN.po"}, {"OUT.txt"}},
    "    import: write the translated entries of IN.po as the new TXT dictionary\n"
    "    OUT.txt for the patch (untranslated, fuzzy and unchanged entries are\n"
    "    left out); refused when a text cannot be written in code page 936.\n",
    RunPoImport};

const Form kPoMigrateForm = {
    "migrate",
    {{"--force", nullptr, "replace OUT.po when it exists"}},
    {},
    {{"OLD_PACKAGE"}, {"NEW_PACKAGE"}, {"IN.po"}, {"OUT.po"}},
    "    migrate: carry IN.po, translated for OLD_PACKAGE, to NEW_PACKAGE (a game\n"
    "    update) as OUT.po: exact carries as they were, moved or re-timed lines\n"
    "    fuzzy, changed lines fuzzy with their old source as #| msgid, lines with\n"
    "    no place obsolete.\n",
    RunPoMigrate};

const Form kPoStatsForm = {
    "stats",
    {},
    {},
    {{"FILE.po"}},
    "    stats: count FILE.po's translated, fuzzy and untranslated entries as\n"
    "    msgfmt --statistics does.\n",
    RunPoStats};

}  // namespace

// Holds the addresses of the forms, which therefore have to stay objects of static storage
// duration.
const Verb kPoVerb = {"po", {&kPoExportForm, &kPoImportForm, &kPoMigrateForm, &kPoStatsForm}};

}  // namespace cli
}  // namespace vemtra
