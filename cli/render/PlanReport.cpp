/*
 * Renders the findings of a planned patch in two forms, lines for people and one JSON document,
 * both from the same PlanFindings. The text form cuts its name lists and its unused dictionary
 * records after kShownItems, while the JSON form carries them whole. Unused dictionary records are
 * held as indices into dict, so dict must be the dictionary those indices were taken from. An
 * empty replacementDir or dictionary means that none was given, which reduces that section to a
 * single line or to null.
 */
#include "cli/render/PlanReport.h"

#include "cli/VerbSupport.h"
#include "cli/render/DictionaryCheckReport.h"
#include "cli/render/JsonWriter.h"
#include "cli/render/ReadingReport.h"
#include "cli/render/TerminalText.h"
#include "patch/PatchRun.h"
#include "tools/base/CountText.h"

namespace vemtra {
namespace cli {

namespace {

// The words appear both in the text lines and as the JSON member "action", so a change here
// reaches both outputs.
const char* ActionName(PlannedAction action) {
  switch (action) {
    case PlannedAction::kEmpty:
      return "empty";
    case PlannedAction::kReplaced:
      return "replaced";
    case PlannedAction::kCopied:
      return "copied";
    case PlannedAction::kMovie:
      break;
  }
  return "movie";
}

// Short codes for the JSON member "reason"; ReasonText phrases the same cases for people, so a new
// reason needs a case in both.
const char* ReasonName(UnusedReason reason) {
  switch (reason) {
    case UnusedReason::kEmpty:
      return "empty";
    case UnusedReason::kUnreadable:
      return "unreadable";
    case UnusedReason::kShadowed:
      return "shadowed";
    case UnusedReason::kNoSuchEntry:
      return "no-such-entry";
    case UnusedReason::kEntryEmpty:
      return "entry-empty";
    case UnusedReason::kNotAReplacement:
      break;
  }
  return "not-a-replacement";
}

// The count is the number of entries in the package; it matters for kNoSuchEntry alone.
std::string ReasonText(const UnusedReplacement& unused, uint32_t count) {
  switch (unused.reason) {
    case UnusedReason::kEmpty:
      return "the file is empty";
    case UnusedReason::kUnreadable:
      return "not a readable file";
    case UnusedReason::kShadowed:
      // Two kinds are in play: takenKind belongs to the file that won the entry, kind to the file
      // being reported. Only a shadowed plain file gets the added words about deletion.
      return "shadowed by " + ReplacementLeafName(unused.index, unused.takenKind) +
             (unused.kind == ReplacementKind::kPlain ? ", and deleted with it" : "");
    case UnusedReason::kNoSuchEntry:
      return Format("no such entry: the package has %u", count);
    case UnusedReason::kEntryEmpty:
      return "the entry holds no data, so no replacement is looked for";
    case UnusedReason::kNotAReplacement:
      break;
  }
  return "not named like a replacement file";
}

// "2 translated, 1 unchanged, 0 untranslated": translated texts differ
// from the current ones, unchanged ones equal them, untranslated chunks
// have no record.
std::string StatusText(const TranslationCounts& status) {
  return Format("%u translated, %u unchanged, %u untranslated", status.translated,
                status.unchanged, status.untranslated);
}

std::string EntryLine(uint32_t index, const PlannedEntry& entry) {
  // The number and the action are padded to eight columns so that the offsets line up: entry 12
  // takes two digits and six spaces. The casts give %llu the exact type it requires.
  std::string line = Format("  entry %-8u %-8s  offset %llu, %llu bytes", index,
                            ActionName(entry.action),
                            static_cast<unsigned long long>(entry.sourceOffset),
                            static_cast<unsigned long long>(entry.length));
  switch (entry.action) {
    case PlannedAction::kEmpty:
      line += ": nothing is written";
      break;
    case PlannedAction::kReplaced:
      // The temporary string behind c_str() lives until the end of this whole statement, so the
      // pointer stays valid during the Format call.
      line += Format(": by %s, %llu bytes; size word 0x%08X (was 0x%08X)",
                     ReplacementLeafName(index, entry.kind).c_str(),
                     static_cast<unsigned long long>(entry.replacementSize), entry.newSizeWord,
                     entry.storedSizeWord);
      break;
    // Offset and length already say everything about a copied entry, so nothing is appended.
    case PlannedAction::kCopied:
      break;
    case PlannedAction::kMovie:
      line += Format(": %s: %s", CountOf(entry.selected, "subtitle chunk", "subtitle chunks").c_str(),
                     StatusText(entry.status).c_str());
      break;
  }
  return line + "\n";
}

// Adds members to an object the caller has opened. An entry's "subtitles" holds just these three,
// while the one for the whole plan gets unusedRecords beside them.
void WriteStatusJson(JsonWriter& json, const TranslationCounts& status) {
  json.NumberMember("translated", status.translated);
  json.NumberMember("unchanged", status.unchanged);
  json.NumberMember("untranslated", status.untranslated);
}

void PrintVerdict(const PlanFindings& found) {
  // Silent for a plan that would succeed, so the verdict lines appear only when there is something
  // to explain.
  if (found.plan.verdict == PatchOutcome::kPatched) return;
  PrintPlain("the run would stop: ");
  // The message is code page 936 text and needs the converting writer, unlike the ASCII pieces
  // around it.
  PrintCp936(PatchOutcomeMessage(found.plan.verdict));
  PrintPlain("  nothing would be patched\n");
}

// "  what: N: a, b, c" with the list cut after a few names.
void PrintNameList(const char* what, const std::vector<std::string>& names) {
  // The number is the full count, not the count shown: with 23 names, 20 are listed and the line
  // ends in ", ... and 3 more". With no names it ends after the 0.
  std::string line = Format("  %s: %u", what, Count(names.size()));
  for (size_t i = 0; i < names.size() && i < kShownItems; ++i) line += (i == 0 ? ": " : ", ") + names[i];
  if (names.size() > kShownItems) line += Format(", ... and %u more", Count(names.size() - kShownItems));
  PrintPlain(line + "\n");
}

// The first six members are present for every entry; "replacement" and "subtitles" depend on the
// action, so a reader should look at "action" before expecting either.
void WriteEntryJson(JsonWriter& json, uint32_t index, const PlannedEntry& entry) {
  json.BeginObject();
  json.NumberMember("index", index);
  json.StringMember("action", ActionName(entry.action));
  json.NumberMember("offset", entry.sourceOffset);
  json.NumberMember("length", entry.length);
  json.NumberMember("storedSizeWord", entry.storedSizeWord);
  json.NumberMember("newSizeWord", entry.newSizeWord);
  if (entry.action == PlannedAction::kReplaced) {
    json.Key("replacement");
    json.BeginObject();
    json.StringMember("name", ReplacementLeafName(index, entry.kind));
    json.StringMember("kind", ReplacementKindName(entry.kind));
    json.NumberMember("size", entry.replacementSize);
    json.EndObject();
  }
  if (entry.action == PlannedAction::kMovie) {
    json.NumberMember("subtitleChunks", entry.selected);
    json.NumberMember("translatedChunks", entry.translated);
    json.Key("subtitles");
    json.BeginObject();
    WriteStatusJson(json, entry.status);
    json.EndObject();
  }
  json.EndObject();
}

}  // namespace

void PrintPlan(const PlanFindings& found, TBCStringDict& dict) {
  const PatchPlan& plan = found.plan;
  PrintPlain(Format("package %s: %s\n", found.source.c_str(),
                    CountOf(plan.header.subFileCount, "entry", "entries").c_str()));
  PrintVerdict(found);
  // The position in plan.entries is the entry number, which EntryLine also uses to build the
  // replacement file's name.
  for (uint32_t i = 0; i < plan.entries.size(); ++i) PrintPlain(EntryLine(i, plan.entries[i]));
  PrintPlain(Format("totals: %u replaced, %u copied, %s, %u empty\n", plan.replaced,
                    plan.copied, CountOf(plan.movies, "movie", "movies").c_str(), plan.empty));
  // No line feed yet: the count of unused dictionary records may still join this line, and the
  // line feed is printed after that test in either case.
  PrintPlain(Format("subtitles: %s: %s", CountOf(plan.selectedChunks, "chunk", "chunks").c_str(),
                    StatusText(plan.subtitles).c_str()));
  // Without a dictionary, a count of unused records would tell nothing, so it is left out.
  if (!found.dictionary.empty()) {
    const size_t unused = found.unusedDictEntries.size();
    PrintPlain(Format("; %s no chunk uses",
                      CountOf(unused, "dictionary record", "dictionary records").c_str()));
  }
  PrintPlain("\n");

  // Three states are told apart: no directory given, one given that does not exist, and one that
  // exists. Only the last has files to list.
  if (found.replacementDir.empty()) {
    PrintPlain("replacement directory: none\n");
  } else if (!found.replacementDirExists) {
    PrintPlain("replacement directory " + found.replacementDir + ": does not exist\n");
  } else {
    PrintPlain(Format("replacement directory %s: files not used: %u\n",
                      found.replacementDir.c_str(), Count(plan.unusedReplacements.size())));
    // This list is printed whole, unlike the two name lists after it, and gives each file a line
    // with its own reason.
    for (const UnusedReplacement& unused : plan.unusedReplacements) {
      PrintPlain("  " + unused.name + ": " + ReasonText(unused, plan.header.subFileCount) + "\n");
    }
    PrintNameList("a patch stages", found.selection.staged);
    PrintNameList("a patch leaves alone", found.selection.leftAlone);
  }

  // The dictionary part comes last because of this early return; output that does not depend on a
  // dictionary has to be printed above it.
  if (found.dictionary.empty()) {
    PrintPlain("dictionary: none\n");
    return;
  }
  PrintPlain(Format("dictionary %s: entries no subtitle key uses: %u\n",
                    found.dictionary.c_str(), Count(found.unusedDictEntries.size())));
  for (size_t i = 0; i < found.unusedDictEntries.size() && i < kShownItems; ++i) {
    const uint32_t index = found.unusedDictEntries[i];
    // The number after # is the record's position in dict, counted from zero.
    PrintPlain(Format("    #%u  ", index));
    // OneLine has to run before the conversion in PrintCp936, since it finds character boundaries
    // by the byte ranges of code page 936.
    PrintCp936(OneLine(EngOf(dict.entries[index]), kShownTextBytes));
    PrintPlain("\n");
  }
  if (found.unusedDictEntries.size() > kShownItems) {
    PrintPlain(Format("    ... and %u more\n", Count(found.unusedDictEntries.size() - kShownItems)));
  }
  PrintPlain("dictionary check:\n");
  PrintDictionaryCheck(found.checked, dict);
  PrintPlain(Format("reading checks: %s\n",
                    CountOf(found.reading.warnings.size(), "warning", "warnings").c_str()));
  PrintReadingWarnings(found.reading);
}

void WritePlanJson(const PlanFindings& found, TBCStringDict& dict) {
  const PatchPlan& plan = found.plan;
  JsonWriter json;
  json.BeginObject();
  json.PathMember("source", found.source);
  // The two flags answer different questions: "complete" also needs every given input to be used,
  // "runSucceeds" looks at the verdict alone. A plan with verdict kPatched and one unused
  // replacement file gives false and true.
  json.BoolMember("complete", found.Complete());
  json.BoolMember("runSucceeds", plan.verdict == PatchOutcome::kPatched);
  if (plan.verdict != PatchOutcome::kPatched) {
    // The message is code page 936, so it is converted here and may bring a second member,
    // runMessageHex.
    json.Cp936Member("runMessage", PatchOutcomeMessage(plan.verdict));
  }
  json.Key("header");
  json.BeginObject();
  json.NumberMember("subFileCount", plan.header.subFileCount);
  json.NumberMember("infoSize", plan.header.infoSize);
  json.NumberMember("extraSize", plan.header.extraSize);
  json.EndObject();
  json.Key("entries");
  json.BeginArray();
  // Entries are written in package order, so an element's place in the array equals its "index"
  // member.
  for (uint32_t i = 0; i < plan.entries.size(); ++i) WriteEntryJson(json, i, plan.entries[i]);
  json.EndArray();
  json.Key("subtitles");
  json.BeginObject();
  WriteStatusJson(json, plan.subtitles);
  // Written with or without a dictionary, whereas the text form drops the count when there is
  // none.
  json.NumberMember("unusedRecords", found.unusedDictEntries.size());
  json.EndObject();
  json.Key("totals");
  json.BeginObject();
  json.NumberMember("replaced", plan.replaced);
  json.NumberMember("copied", plan.copied);
  json.NumberMember("movies", plan.movies);
  json.NumberMember("empty", plan.empty);
  json.NumberMember("subtitleChunks", plan.selectedChunks);
  json.NumberMember("translatedChunks", plan.translatedChunks);
  json.EndObject();

  // The key is written before the test, so each branch must add exactly one value, null or an
  // object; otherwise the next key would land where this value belongs.
  json.Key("replacementDir");
  if (found.replacementDir.empty()) {
    json.Null();
  } else {
    json.BeginObject();
    json.PathMember("path", found.replacementDir);
    json.BoolMember("exists", found.replacementDirExists);
    json.Key("unused");
    json.BeginArray();
    for (const UnusedReplacement& unused : plan.unusedReplacements) {
      json.BeginObject();
      json.PathMember("name", unused.name);
      json.StringMember("reason", ReasonName(unused.reason));
      // A file that is not named like a replacement has no index or kind to report, so readers
      // find these two for the other reasons only.
      if (unused.reason != UnusedReason::kNotAReplacement) {
        json.NumberMember("index", unused.index);
        json.StringMember("kind", ReplacementKindName(unused.kind));
      }
      if (unused.reason == UnusedReason::kShadowed) {
        // The winning file belongs to the same entry, so its name takes the same index and differs
        // in the kind.
        json.StringMember("shadowedBy", ReplacementLeafName(unused.index, unused.takenKind));
      }
      json.EndObject();
    }
    json.EndArray();
    json.PathArrayMember("staged", found.selection.staged);
    json.PathArrayMember("leftAlone", found.selection.leftAlone);
    json.EndObject();
  }

  json.Key("dictionary");
  if (found.dictionary.empty()) {
    json.Null();
  } else {
    json.BeginObject();
    json.PathMember("path", found.dictionary);
    json.Key("unusedEntries");
    json.BeginArray();
    for (uint32_t index : found.unusedDictEntries) {
      json.BeginObject();
      json.NumberMember("record", index);
      // The texts are neither cut nor passed through OneLine here; JSON escaping deals with
      // control characters. Bytes that do not convert add engHex or chiHex.
      json.Cp936Member("eng", EngOf(dict.entries[index]));
      json.Cp936Member("chi", ChiOf(dict.entries[index]));
      json.EndObject();
    }
    json.EndArray();
    json.Key("check");
    // WriteDictionaryCheckJson is given an object that is already open, while
    // WriteReadingWarningsJson writes its own key and object and so is called after this one is
    // closed.
    json.BeginObject();
    WriteDictionaryCheckJson(json, found.checked, dict);
    json.EndObject();
    WriteReadingWarningsJson(json, found.reading);
    json.EndObject();
  }
  json.EndObject();
  // The document is UTF-8 and goes out byte for byte; PrintCp936 would treat it as code page 936
  // and garble it.
  PrintPlain(json.Finish());
}


}  // namespace cli
}  // namespace vemtra
