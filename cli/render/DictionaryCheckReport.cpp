/*
 * Shows the outcome of a dictionary check in two forms, text on stdout and members of a JSON
 * object. The text form walks the list from DictionaryFindings and, below a finding, looks up the
 * records it concerns in the dictionary by index. The JSON form reads the check's report directly
 * and gives its lists in full, where the text form stops after kShownItems. Both need the same
 * dictionary that was checked, since the report holds record indexes and not the keys themselves.
 */
#include "cli/render/DictionaryCheckReport.h"

#include "cli/VerbSupport.h"
#include "cli/render/TerminalText.h"
#include "dict/BinaryForm.h"
#include "platform/HostText.h"
#include "tools/base/CountText.h"
#include "tools/dictionary/DictFindings.h"

namespace vemtra {
namespace cli {

namespace {

// kUnreadable leaves the switch and shares the final return, so a value outside the enum also
// reads as "unreadable".
const char* FileStateText(DictionaryFileState state) {
  switch (state) {
    case DictionaryFileState::kRead:
      return "read";
    case DictionaryFileState::kNoPath:
      return "none";
    case DictionaryFileState::kMissing:
      return "missing";
    case DictionaryFileState::kEmpty:
      return "empty";
    case DictionaryFileState::kTooLarge:
      return "too-large";
    case DictionaryFileState::kUnreadable:
      break;
  }
  return "unreadable";
}

// The key is in code page 936 and so goes through PrintCp936, which flushes stdout first; without
// that flush the buffered label could appear after its key. OneLine escapes line breaks and cuts
// long keys, so an item stays on one line. With the label "same as #3: " and index 7 the line
// starts "    same as #3: #7  ".
void PrintKeyLine(const char* label, uint32_t index, TBCStringDict& dict) {
  PrintPlain(Format("    %s#%u  ", label, index));
  PrintCp936(OneLine(EngOf(dict.entries[index]), kShownTextBytes));
  PrintPlain("\n");
}

// Takes the full length of the list, not the number left. The test keeps the unsigned subtraction
// from wrapping: kShownItems + 2 items give "... and 2 more", and kShownItems or fewer print
// nothing.
void PrintMore(size_t total) {
  if (total > kShownItems) PrintPlain(Format("    ... and %u more\n", Count(total - kShownItems)));
}

// Gives the key uncut, unlike PrintKeyLine.
void WriteEntryJson(JsonWriter& json, uint32_t index, TBCStringDict& dict) {
  json.BeginObject();
  json.NumberMember("record", index);
  json.Cp936Member("eng", EngOf(dict.entries[index]));
  json.EndObject();
}

// The items a finding is about, below its line.
void PrintFindingItems(DictFindingKind kind, const DictCheckReport& report, TBCStringDict& dict) {
  // Findings that are not about particular records reach the default and print nothing here; their
  // line has already said it all.
  switch (kind) {
    case DictFindingKind::kOutOfOrder:
      // The index names the first of two neighbours in the wrong order, so 4 shows records #4 and
      // #5. The report must never hold the last record's index here.
      PrintKeyLine("", report.outOfOrderIndex, dict);
      PrintKeyLine("", report.outOfOrderIndex + 1, dict);
      break;
    case DictFindingKind::kDuplicateKeys:
      for (size_t i = 0; i < report.duplicates.size() && i < kShownItems; ++i) {
        // The string made by Format lives until the end of the full expression, so its c_str()
        // stays valid during the call.
        PrintKeyLine(Format("same as #%u: ", report.duplicates[i].first).c_str(),
                     report.duplicates[i].duplicate, dict);
      }
      PrintMore(report.duplicates.size());
      break;
    case DictFindingKind::kSpacedKeys:
      for (size_t i = 0; i < report.spacedKeys.size() && i < kShownItems; ++i) {
        PrintKeyLine("", report.spacedKeys[i], dict);
      }
      PrintMore(report.spacedKeys.size());
      break;
    case DictFindingKind::kMarkerTexts:
      for (size_t i = 0; i < report.markerTexts.size() && i < kShownItems; ++i) {
        PrintKeyLine(Format("%s of ", DictTextFieldName(report.markerTexts[i].field)).c_str(),
                     report.markerTexts[i].index, dict);
      }
      PrintMore(report.markerTexts.size());
      break;
    case DictFindingKind::kStrayMarkers:
      for (size_t i = 0; i < report.strayMarkers.size() && i < kShownItems; ++i) {
        const DictStrayMarker& stray = report.strayMarkers[i];
        const std::string where =
            Format("at offset %llu", static_cast<unsigned long long>(stray.offset));
        // kNoRecord has to be ruled out before the index is used, because PrintKeyLine would look
        // it up in dict.entries.
        if (stray.record == kNoRecord) {
          PrintPlain("    " + where + ", before the first record\n");
        } else {
          PrintKeyLine(Format("%s, in or after the %s text of ", where.c_str(),
                              DictTextFieldName(stray.field)).c_str(),
                       stray.record, dict);
        }
      }
      PrintMore(report.strayMarkers.size());
      break;
    default:
      break;
  }
}

}  // namespace

void PrintDictionaryCheck(const CheckedDictionary& checked, TBCStringDict& dict) {
  const DictCheckReport& report = checked.report;
  const std::vector<DictFinding> findings = DictionaryFindings(checked);
  // When the file was not read there are no records to show, so only the findings are printed,
  // without the summary line or any items.
  if (checked.state != DictionaryFileState::kRead) {
    for (const DictFinding& f : findings) PrintPlain("  problem: " + DictFindingText(f) + "\n");
    return;
  }
  PrintPlain(Format("  %s form, %llu bytes, %s\n", checked.binary ? "binary" : "TXT",
                    static_cast<unsigned long long>(checked.fileSize),
                    CountOf(report.records, "record", "records").c_str()));
  for (const DictFinding& f : findings) {
    if (f.kind == DictFindingKind::kLine) {
      // Line findings in the form editors jump from: FILE:LINE: what.
      PrintPlain(Format("%s:%u: %s", f.file.c_str(), f.line, f.warning ? "warning: " : ""));
      PrintPlain(Utf8ToHostText(DictFindingText(f)) + "\n");
      continue;
    }
    PrintPlain("  problem: " + DictFindingText(f) + "\n");
    const std::string detail = DictFindingDetail(f);
    if (!detail.empty()) PrintPlain("    " + detail + "\n");
    PrintFindingItems(f.kind, report, dict);
  }
  // Asks the two parts of the check and not whether findings is empty.
  if (!report.HasProblems() && !checked.lines.HasProblems()) PrintPlain("  no problems found\n");
}

// The caller must have an object open and closes it afterwards. The top-level keys are written for
// every state: a single finding that did not occur is null, and a list without items is an empty
// array.
void WriteDictionaryCheckJson(JsonWriter& json, const CheckedDictionary& checked,
                              TBCStringDict& dict) {
  const DictCheckReport& report = checked.report;
  json.StringMember("form", checked.binary ? "binary" : "txt");
  // "file" holds the state, such as "missing", and not a path.
  json.StringMember("file", FileStateText(checked.state));
  // A missing file is given size 0 whatever fileSize holds.
  json.NumberMember("fileSize", checked.state == DictionaryFileState::kMissing ? 0 : checked.fileSize);
  json.NumberMember("records", report.records);
  json.BoolMember("problems", HasDictionaryProblems(checked));
  json.BoolMember("loadRefused", report.loadRefused);
  json.Key("missingMarker");
  if (report.missingMarker) {
    json.BeginObject();
    json.Cp936Member("diagnostic", report.diagnostic);
    if (!report.missingMarkerName.empty()) json.StringMember("marker", report.missingMarkerName);
    // The same number as "records" above: 12 records read before the missing marker give 12 in
    // both places.
    json.NumberMember("recordsBefore", report.records);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("zeroByte");
  if (report.zeroByte) {
    json.BeginObject();
    json.NumberMember("offset", report.zeroByteOffset);
    json.NumberMember("hiddenRecords", report.hiddenRecords);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("outOfOrder");
  if (report.outOfOrder) {
    json.BeginArray();
    WriteEntryJson(json, report.outOfOrderIndex, dict);
    WriteEntryJson(json, report.outOfOrderIndex + 1, dict);
    json.EndArray();
  } else {
    json.Null();
  }
  json.Key("duplicates");
  json.BeginArray();
  for (const DictDuplicate& duplicate : report.duplicates) {
    json.BeginObject();
    json.NumberMember("record", duplicate.duplicate);
    json.NumberMember("sameAs", duplicate.first);
    json.Cp936Member("eng", EngOf(dict.entries[duplicate.duplicate]));
    json.EndObject();
  }
  json.EndArray();
  json.Key("spacedKeys");
  json.BeginArray();
  for (uint32_t index : report.spacedKeys) WriteEntryJson(json, index, dict);
  json.EndArray();
  json.Key("markerTexts");
  json.BeginArray();
  for (const DictMarkerText& text : report.markerTexts) {
    json.BeginObject();
    json.NumberMember("record", text.index);
    json.StringMember("field", DictTextFieldName(text.field));
    json.Cp936Member("eng", EngOf(dict.entries[text.index]));
    json.EndObject();
  }
  json.EndArray();
  json.Key("strayMarkers");
  json.BeginArray();
  for (const DictStrayMarker& stray : report.strayMarkers) {
    json.BeginObject();
    json.NumberMember("offset", stray.offset);
    json.Key("record");
    // The key "record" is already written, so each branch must supply its value first. "field"
    // follows only when there is a record for it to belong to.
    if (stray.record == kNoRecord) {
      json.Null();
    } else {
      json.Number(stray.record);
      json.StringMember("field", DictTextFieldName(stray.field));
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("lines");
  json.BeginArray();
  // Taken from the line check itself, warnings included, with the message left in UTF-8 for JSON.
  for (const DictLineFinding& f : checked.lines.findings) {
    json.BeginObject();
    json.NumberMember("line", f.line);
    json.StringMember("kind", DictLineFindingName(f.kind));
    json.BoolMember("warning", f.IsWarning());
    json.StringMember("message", DictLineFindingText(f));
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace cli
}  // namespace vemtra
