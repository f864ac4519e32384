// rpkgpatch dict sort IN OUT: rewrites a dictionary in key order with the
// library's AddEntry and SaveToTXTFileA. Later duplicates are dropped (and
// reported), the first kept.
#include <cstdio>
#include <vector>

#include "cli/render/DictionaryCheckReport.h"
#include "cli/render/TerminalText.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "util/FileRegion.h"
#include "tools/base/CountText.h"

namespace vemtra {
namespace cli {

namespace {

// Why the input cannot be sorted without losing records, or null.
const char* RefusalOf(const CheckedDictionary& checked) {
  const DictCheckReport& report = checked.report;
  // Only the first reason that applies is returned, so the order of the tests matters. The state
  // comes first because the findings of a file that was not read say nothing about its content.
  if (checked.state != DictionaryFileState::kRead) return "it cannot be read";
  if (report.missingMarker) return "a marker is missing, so not every record loads";
  if (report.zeroByte) return "a zero byte hides the records after it";
  // Tested after the marker and the zero byte, so that a file emptied by one of those is refused
  // with the cause and not just the result.
  if (report.records == 0) return "it holds no record";
  if (!report.strayMarkers.empty()) {
    return "a marker sequence is not part of any record, so a text was cut";
  }
  if (!report.markerTexts.empty()) {
    return "a text holds a marker sequence and would not survive the save";
  }
  // Duplicate keys and keys with outer spaces are no reason to refuse: RunDictSort handles both
  // and reports each one.
  return nullptr;
}

// The input's entries added in file order. origin[k] is the input record
// that sorted entry k came from.
struct SortedDictionary {
  TBCStringDict dict;
  // Has to keep one element per entry of dict, in the same order. Input keys C, A, B take it
  // through [0], [1, 0] and [1, 2, 0].
  std::vector<uint32_t> origin;
};

int RunDictSort(const Args& args) {
  const std::string in = args.Operand("IN");
  const std::string out = args.Operand("OUT");
  if (!PathExists(in)) return Fail("dict", in + ": no such file");
  if (IsDirectory(in)) return Fail("dict", FolderNotFileText(in));
  if (PathExists(out)) return FailExisting("dict", out);

  TBCStringDict input;
  const CheckedDictionary checked = CheckDictionaryFile(in, input, true);
  if (const char* refusal = RefusalOf(checked)) {
    PrintPlain("dictionary " + in + ":\n");
    // All findings are printed before the single reason below, since the refusal names only the
    // first of possibly several.
    PrintDictionaryCheck(checked, input);
    return Fail("dict", in + ": not sorted: " + refusal);
  }

  SortedDictionary sorted;
  uint32_t dropped = 0;
  uint32_t trimmed = 0;
  for (uint32_t i = 0; i < input.entryCount; ++i) {
    const DictEntry& entry = input.entries[i];
    // AddEntry returns an entry for a duplicate as well, so only an unchanged count tells a
    // duplicate from a new record.
    const uint32_t before = sorted.dict.entryCount;
    const DictEntry* added = sorted.dict.AddEntry(entry.eng, entry.chi, entry.remark);
    if (added == nullptr) return Fail("dict", "out of memory");
    // The slot is worked out at once, because a later add can shift the entries and leave this
    // pointer on another record.
    const uint32_t slot = static_cast<uint32_t>(added - sorted.dict.entries);
    if (sorted.dict.entryCount == before) {
      ++dropped;
      // For a duplicate, slot is that of the entry kept earlier. With keys A, B, A the third add
      // returns slot 0, and origin[0] gives "record 2 duplicates record 0".
      PrintPlain(Format("record %u duplicates record %u; dropped: ", i, sorted.origin[slot]));
      PrintCp936(OneLine(EngOf(entry), kShownTextBytes));
      PrintPlain("\n");
      continue;
    }
    // Mirrors the insertion AddEntry just made. Without it, later duplicates would be reported
    // against the wrong record.
    sorted.origin.insert(sorted.origin.begin() + slot, i);
    // A key length that changed in the add means outer spaces were removed. This holds only for a
    // new entry, as a duplicate's slot carries another record's key.
    if (added->engLen != entry.engLen) {
      ++trimmed;
      PrintPlain(Format("record %u: key written without its outer spaces: ", i));
      PrintCp936(OneLine(EngOf(*added), kShownTextBytes));
      PrintPlain("\n");
    }
  }

  const int32_t written = sorted.dict.SaveToTXTFileA(out.c_str());
  // The size found on disk must equal the count the save returned, so a short file counts as a
  // failure too.
  const uint64_t size = FileRegionRead(out.c_str(), 0, 0, nullptr);
  if (written <= 0 || size != static_cast<uint64_t>(written)) {
    // OUT did not exist when the run began, so removing it clears away a partial result and leaves
    // the name free for another try.
    DeleteFileA(out.c_str());
    return Fail("dict", out + ": could not be written");
  }
  PrintPlain(Format("wrote %s in key order to %s (%s dropped, %s trimmed)\n",
                    CountOf(sorted.dict.entryCount, "record", "records").c_str(), out.c_str(),
                    CountOf(dropped, "duplicate", "duplicates").c_str(),
                    CountOf(trimmed, "key", "keys").c_str()));
  return kExitSuccess;
}

}  // namespace

const Form kDictSortForm = {"sort", {}, {}, {{"IN"}, {"OUT"}},
                            "    sort: write IN's records in key order to the new file OUT.\n",
                            RunDictSort};

}  // namespace cli
}  // namespace vemtra
