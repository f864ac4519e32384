#include "cli/render/DictionaryCheckReport.h"

#include "cli/VerbSupport.h"
#include "cli/render/TerminalText.h"
#include "dict/BinaryForm.h"
#include "platform/HostText.h"
#include "tools/base/CountText.h"

namespace vemtra {
namespace cli {

namespace {

// Items of a list shown in the terminal before the rest is only counted.
constexpr size_t kShownItems = 20;
// Bytes of a text shown on one line.
constexpr size_t kShownTextBytes = 100;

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

// Why a dictionary file gave no text, for people.
const char* FileStateProblem(DictionaryFileState state) {
  switch (state) {
    case DictionaryFileState::kMissing:
      return "the file cannot be opened; the run patches without translations";
    case DictionaryFileState::kEmpty:
      return "the file is empty; the run patches without translations";
    case DictionaryFileState::kTooLarge:
      return "the file is larger than 200,000,000 bytes; the run ignores it";
    case DictionaryFileState::kUnreadable:
      return "the file cannot be read completely; the run patches without translations";
    case DictionaryFileState::kRead:
    case DictionaryFileState::kNoPath:
      break;
  }
  return nullptr;
}

void PrintKeyLine(const char* label, uint32_t index, TBCStringDict& dict) {
  PrintPlain(Format("    %s#%u  ", label, index));
  PrintCp936(OneLine(EngOf(dict.entries[index]), kShownTextBytes));
  PrintPlain("\n");
}

void PrintMore(size_t total) {
  if (total > kShownItems) PrintPlain(Format("    ... and %u more\n", Count(total - kShownItems)));
}

void WriteEntryJson(JsonWriter& json, uint32_t index, TBCStringDict& dict) {
  json.BeginObject();
  json.NumberMember("record", index);
  json.Cp936Member("eng", EngOf(dict.entries[index]));
  json.EndObject();
}

}  // namespace

void PrintDictionaryCheck(const CheckedDictionary& checked, TBCStringDict& dict) {
  const DictCheckReport& report = checked.report;
  if (checked.state != DictionaryFileState::kRead) {
    PrintPlain(Format("  problem: %s\n", FileStateProblem(checked.state)));
    return;
  }
  PrintPlain(Format("  %s form, %llu bytes, %s\n", checked.binary ? "binary" : "TXT",
                    static_cast<unsigned long long>(checked.fileSize),
                    CountOf(report.records, "record", "records").c_str()));
  if (report.loadRefused) {
    PrintPlain(checked.binary
                   ? "  problem: the file does not load as a binary dictionary (or holds no entry)\n"
                   : "  problem: the text holds no record; nothing is translated\n");
  }
  if (report.missingMarker) {
    if (report.missingMarkerName.empty()) {
      PrintPlain(Format("  problem: record %u lacks a marker", report.records));
    } else {
      PrintPlain(Format("  problem: record %u lacks the marker \"%s\" (on a line of its own, "
                        "ending in CR LF)",
                        report.records, report.missingMarkerName.c_str()));
    }
    PrintPlain(Format("\n    the load stops there and fails; only the %s before it %s\n",
                      CountOf(report.records, "record", "records").c_str(),
                      report.records == 1 ? "remains" : "remain"));
  }
  if (report.zeroByte) {
    PrintPlain(Format("  problem: a zero byte at offset %llu ends the text; %s after it %s not "
                      "loaded\n",
                      static_cast<unsigned long long>(report.zeroByteOffset),
                      CountOf(report.hiddenRecords, "more record", "more records").c_str(),
                      report.hiddenRecords == 1 ? "is" : "are"));
  }
  if (report.outOfOrder) {
    PrintPlain(Format("  problem: records %u and %u are out of key order; the lookup may miss "
                      "any key after record %u\n",
                      report.outOfOrderIndex, report.outOfOrderIndex + 1, report.outOfOrderIndex));
    PrintKeyLine("", report.outOfOrderIndex, dict);
    PrintKeyLine("", report.outOfOrderIndex + 1, dict);
  }
  if (!report.duplicates.empty()) {
    PrintPlain(Format("  problem: duplicate keys (%u); only one record of each key can be found\n",
                      Count(report.duplicates.size())));
    for (size_t i = 0; i < report.duplicates.size() && i < kShownItems; ++i) {
      PrintKeyLine(Format("same as #%u: ", report.duplicates[i].first).c_str(),
                   report.duplicates[i].duplicate, dict);
    }
    PrintMore(report.duplicates.size());
  }
  if (!report.spacedKeys.empty()) {
    PrintPlain(Format("  problem: keys that begin or end with a space (%u); they are never "
                      "found\n",
                      Count(report.spacedKeys.size())));
    for (size_t i = 0; i < report.spacedKeys.size() && i < kShownItems; ++i) {
      PrintKeyLine("", report.spacedKeys[i], dict);
    }
    PrintMore(report.spacedKeys.size());
  }
  if (!report.markerTexts.empty()) {
    PrintPlain(Format("  problem: texts that hold a marker sequence and do not survive a save "
                      "and load (%u)\n",
                      Count(report.markerTexts.size())));
    for (size_t i = 0; i < report.markerTexts.size() && i < kShownItems; ++i) {
      PrintKeyLine(Format("%s of ", DictTextFieldName(report.markerTexts[i].field)).c_str(),
                   report.markerTexts[i].index, dict);
    }
    PrintMore(report.markerTexts.size());
  }
  if (!report.strayMarkers.empty()) {
    PrintPlain(Format("  problem: markers that are not part of any record (%u): a text holds "
                      "its section's end marker (and was cut there), or a record lacks a "
                      "section\n",
                      Count(report.strayMarkers.size())));
    for (size_t i = 0; i < report.strayMarkers.size() && i < kShownItems; ++i) {
      const DictStrayMarker& stray = report.strayMarkers[i];
      const std::string where =
          Format("at offset %llu", static_cast<unsigned long long>(stray.offset));
      if (stray.record == kNoRecord) {
        PrintPlain("    " + where + ", before the first record\n");
      } else {
        PrintKeyLine(Format("%s, in or after the %s text of ", where.c_str(),
                            DictTextFieldName(stray.field)).c_str(),
                     stray.record, dict);
      }
    }
    PrintMore(report.strayMarkers.size());
  }
  // Line findings in the form editors jump from: FILE:LINE: what.
  for (const DictLineFinding& f : checked.lines.findings) {
    PrintPlain(Format("%s:%u: %s", checked.path.c_str(), f.line, f.IsWarning() ? "warning: " : ""));
    PrintPlain(Utf8ToHostText(f.what) + "\n");
  }
  if (!report.HasProblems() && !checked.lines.HasProblems()) PrintPlain("  no problems found\n");
}

void WriteDictionaryCheckJson(JsonWriter& json, const CheckedDictionary& checked,
                              TBCStringDict& dict) {
  const DictCheckReport& report = checked.report;
  json.StringMember("form", checked.binary ? "binary" : "txt");
  json.StringMember("file", FileStateText(checked.state));
  json.NumberMember("fileSize", checked.state == DictionaryFileState::kMissing ? 0 : checked.fileSize);
  json.NumberMember("records", report.records);
  json.BoolMember("problems", HasDictionaryProblems(checked));
  json.BoolMember("loadRefused", report.loadRefused);
  json.Key("missingMarker");
  if (report.missingMarker) {
    json.BeginObject();
    json.Cp936Member("diagnostic", report.diagnostic);
    if (!report.missingMarkerName.empty()) json.StringMember("marker", report.missingMarkerName);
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
  for (const DictLineFinding& f : checked.lines.findings) {
    json.BeginObject();
    json.NumberMember("line", f.line);
    json.StringMember("kind", DictLineFindingName(f.kind));
    json.BoolMember("warning", f.IsWarning());
    json.StringMember("message", f.what);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace cli
}  // namespace vemtra
