// rpkgpatch dict migrate OLD_PACKAGE NEW_PACKAGE DICTIONARY OUT.txt: carries
// a dictionary made for one version of a package to the next (see
// tools/DictMigrate.h) and writes the carried records under their new keys
// to the new file OUT.txt. Reports what was carried exactly, what by text
// only (to review) and what was left behind, each with DICTIONARY:LINE.
#include <string>
#include <vector>

#include "cli/DictionaryOutput.h"
#include "cli/render/TerminalText.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "tools/dictionary/DictMigrate.h"
#include "tools/formats/SubtitleChecks.h"
#include "tools/base/CountText.h"

namespace vemtra {
namespace cli {

namespace {

// Matches the loaded records of a dictionary against the subtitle catalogs of two packages and
// writes those that found a new chunk. Whatever can refuse the run, such as swapped operands, an
// unreadable input or an existing OUT.txt, is tested before the matching starts. The migration
// result then feeds both the output file and the report, where each record is traced to its
// dictionary line through its index in dict. The report is printed even if the write fails, and
// the write's status is returned after it.
constexpr char kVerb[] = "dict";

std::string Where(const std::string& path, uint32_t line) {
  return line > 0 ? Format("%s:%u", path.c_str(), line) : path;
}

int RunDictMigrate(const Args& args) {
  const std::string oldPackage = args.Operand("OLD_PACKAGE");
  const std::string newPackage = args.Operand("NEW_PACKAGE");
  const std::string path = args.Operand("DICTIONARY");
  const std::string out = args.Operand("OUT.txt");
  int status = kExitFailure;
  if (!CheckNotSwapped(args, {"OLD_PACKAGE", "NEW_PACKAGE"}, {"DICTIONARY", "OUT.txt"}, &status,
                       {"OUT.txt"})) {
    return status;
  }
  // The dictionary as the run loads it, checked on the same read.
  TBCStringDict dict;
  CheckedDictionary checked;
  if (!LoadTranslations(kVerb, path, dict, &status, &checked)) return status;
  // Past this test entries is non-null and holds at least one record, which the indexing in the
  // loop below relies on.
  if (checked.state != DictionaryFileState::kRead || dict.entries == nullptr || dict.entryCount == 0) {
    return Fail(kVerb, path + ": no record could be loaded");
  }
  // Problems give only a note, because the migration works on the records that did load.
  if (HasDictionaryProblems(checked)) {
    PrintPlain("note: " + path + " has problems ('rpkgpatch dict check' shows them); its records "
               "are carried as loaded\n");
  }
  SubtitleCatalog oldCatalog, newCatalog;
  if (!ReadPackageCatalog(kVerb, oldPackage, &oldCatalog, &status)) return status;
  if (!ReadPackageCatalog(kVerb, newPackage, &newCatalog, &status)) return status;
  // Tested before the matching, so no migration report is printed for a run that could not write
  // its result.
  if (PathExists(out)) return FailExisting(kVerb, out);

  const DictMigration migration = MigrateDictionary(dict, oldCatalog, newCatalog);
  // The migration names records by their index in dict.entries, and lines turns the same indexes
  // into file lines, so dict must not change until the report is finished.
  const DictLines lines(dict);
  std::vector<DictionaryRecord> records;
  for (const CarriedRecord& carried : migration.carried) {
    const DictEntry& entry = dict.entries[carried.record];
    // The old entry's remark is not carried over. A new one is made from the new chunk, and for a
    // match by text only it also names the old key, so the doubt stays visible in OUT.txt.
    const std::string remark = TranslatedRecordRemark(
        *carried.newChunk,
        carried.byTextOnly ? "carried by its text only from " + carried.oldKey : "");
    // The text is copied by its stored length, so the record owns its bytes and does not depend on
    // a terminator in dict.
    records.push_back(
        DictionaryRecord{carried.newChunk->key, std::string(entry.chi, entry.chiLen), remark});
  }
  const int written =
      WriteCheckedDictionary(kVerb, out, records, "no record could be carried to " + newPackage);

  PrintPlain(Format("carried exactly: %u\n", migration.exact));
  PrintPlain(Format("carried by text only, to review: %u\n", migration.byTextOnly));
  for (const CarriedRecord& carried : migration.carried) {
    // Exact matches are only counted above; the list is kept to the pairs that someone has to
    // review.
    if (!carried.byTextOnly) continue;
    PrintPlain(
        Where(path, lines.KeyLine(carried.record)) + ": " + carried.oldKey + " -> " +
        carried.newChunk->key + ": time " + FormatTimeSpan(carried.oldChunk->timing) + " is now " +
        FormatTimeSpan(carried.newChunk->timing) +
        (carried.kind == CarryKind::kRepeated ? " (a repeated line, paired by its order)" : "") +
        "\n");
  }
  PrintPlain(Format("left behind: %u\n", Count(migration.leftBehind.size())));
  for (const LeftBehindRecord& left : migration.leftBehind) {
    PrintPlain(Where(path, lines.KeyLine(left.record)) + ": " + left.key + ": " + left.reason + "\n");
  }
  // The success line must not appear after a failed write, so the status kept from the write is
  // tested only now.
  if (written != kExitSuccess) return written;
  PrintPlain(Format("wrote %s to %s\n", CountOf(records.size(), "record", "records").c_str(),
                    out.c_str()));
  return kExitSuccess;
}

}  // namespace

// RunDictMigrate fetches the operands by these same names, so a rename has to be made in both
// places.
const Form kDictMigrateForm = {
    "migrate",
    {},
    {},
    {{"OLD_PACKAGE"}, {"NEW_PACKAGE"}, {"DICTIONARY"}, {"OUT.txt"}},
    "    migrate: carry DICTIONARY, made for OLD_PACKAGE, to the game's new version\n"
    "    NEW_PACKAGE: each record goes to the subtitle with the same text and time,\n"
    "    else the one subtitle with the same text; writes the new file OUT.txt and\n"
    "    lists what was carried by text only and what was left behind.\n",
    RunDictMigrate};

}  // namespace cli
}  // namespace vemtra
