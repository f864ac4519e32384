#include "tools/dictionary/DictCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "dict/BinaryForm.h"
#include "dict/TxtForm.h"
#include "platform/WinApi.h"
#include "util/HookedFileIO.h"

namespace vemtra {

namespace {

// A text without the marker prefix cannot be taken for a marker by the
// loaders.
constexpr std::string_view kMarkerPrefix = kTxtMarkerPrefix;

// The section markers, start and end of each field in kFields' order.
constexpr std::string_view kSectionMarkers[] = {
    kTxtEngStart, kTxtEngEnd, kTxtChiStart, kTxtChiEnd, kTxtRemarkStart, kTxtRemarkEnd};

// A zero byte in the text stands in for this when the records behind it are
// counted.
constexpr char kZeroByteStandIn = ' ';

// The marker the load missed in its record number `failed`, found by
// replaying its search: each record from the one-byte-past position after
// the previous record's last end marker, each section from one byte past the
// start of the previous end marker. Null when the replay finds none.
const char* MissedMarker(const char* text, uint32_t failed) {
  static const char* const kSections[][2] = {
      {kTxtEngStart, kTxtEngEnd}, {kTxtChiStart, kTxtChiEnd}, {kTxtRemarkStart, kTxtRemarkEnd}};
  const char* scan = text;
  for (uint32_t record = 0;; ++record) {
    const char* pos = std::strstr(scan, kTxtRecordMarker);
    if (pos == nullptr) return nullptr;
    for (const auto& section : kSections) {
      const char* start = std::strstr(pos, section[0]);
      if (start == nullptr) return record == failed ? section[0] : nullptr;
      const char* end = std::strstr(start + std::strlen(section[0]), section[1]);
      if (end == nullptr) return record == failed ? section[1] : nullptr;
      pos = end + 1;
    }
    if (record == failed) return nullptr;
    scan = pos;
  }
}

constexpr DictTextField kFields[] = {DictTextField::kEng, DictTextField::kChi,
                                     DictTextField::kRemark};

std::string_view FieldText(const DictEntry& entry, DictTextField field) {
  switch (field) {
    case DictTextField::kEng:
      return entry.eng != nullptr ? std::string_view(entry.eng, entry.engLen) : std::string_view();
    case DictTextField::kChi:
      return entry.chi != nullptr ? std::string_view(entry.chi, entry.chiLen) : std::string_view();
    case DictTextField::kRemark:
      break;
  }
  return entry.remark != nullptr ? std::string_view(entry.remark, entry.remarkLen)
                                 : std::string_view();
}

bool HoldsMarkerPrefix(std::string_view text) {
  return text.find(kMarkerPrefix) != std::string_view::npos;
}

uint32_t EntriesInUse(const TBCStringDict& dict) {
  return dict.entries != nullptr ? dict.entryCount : 0;
}

const char* KeyOf(const DictEntry& entry) { return entry.eng != nullptr ? entry.eng : ""; }

// The number of records the loaders find in text once its zero bytes no
// longer end it.
uint32_t RecordsBeyondZeroBytes(const char* text, uint64_t size) {
  std::string whole(text, static_cast<size_t>(size));
  std::replace(whole.begin(), whole.end(), '\0', kZeroByteStandIn);
  TBCStringDict all;
  all.LoadFromTXTText(whole.c_str());
  return EntriesInUse(all);
}

// The whole file at path as a zero-terminated text, or an empty text when
// it cannot be read.
std::string ReadWholeFile(const char* path) {
  const int32_t size = HookedFileRead(path, nullptr, 0, 0);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  const int32_t got = HookedFileRead(path, &text[0], 0, static_cast<uint32_t>(size));
  if (got < 0) return std::string();
  text.resize(static_cast<size_t>(got));
  return text;
}

// Offset of field's text of entry in the text the pool was loaded from.
uint64_t PoolOffset(const TBCStringDict& dict, const DictEntry& entry, DictTextField field) {
  return static_cast<uint64_t>(FieldText(entry, field).data() - dict.textPool);
}

// The offsets at which the parse took each section marker for the loaded
// entries: a start marker right before its text, an end marker where the
// first search for it from the text's start finds it.
std::vector<uint64_t> TakenMarkerOffsets(const std::string_view text, const TBCStringDict& dict) {
  std::vector<uint64_t> taken;
  const uint32_t count = EntriesInUse(dict);
  for (uint32_t i = 0; i < count; ++i) {
    const DictEntry& entry = dict.entries[i];
    for (size_t k = 0; k < 3; ++k) {
      const uint64_t start = PoolOffset(dict, entry, kFields[k]);
      const std::string_view startMarker = kSectionMarkers[2 * k];
      const std::string_view endMarker = kSectionMarkers[2 * k + 1];
      if (start >= startMarker.size()) taken.push_back(start - startMarker.size());
      const size_t end = text.find(endMarker, static_cast<size_t>(start));
      if (end != std::string_view::npos) taken.push_back(end);
    }
  }
  std::sort(taken.begin(), taken.end());
  return taken;
}

// The record and field whose text, or the bytes after it, hold offset.
DictStrayMarker LocateStrayMarker(uint64_t offset, const TBCStringDict& dict) {
  DictStrayMarker stray{offset, kNoRecord, DictTextField::kEng};
  // Entries stand in text order: find the last one that starts at or
  // before offset.
  uint32_t lo = 0;
  uint32_t hi = EntriesInUse(dict);
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (PoolOffset(dict, dict.entries[mid], DictTextField::kEng) <= offset) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == 0) return stray;
  stray.record = lo - 1;
  for (DictTextField field : kFields) {
    if (PoolOffset(dict, dict.entries[stray.record], field) <= offset) stray.field = field;
  }
  return stray;
}

// True when the marker of length n at offset lies wholly inside the loaded
// text it was located in: the text holds it and keeps it (only a section's
// own end marker cuts its text, and that one is never inside).
bool LiesInsideLoadedText(const DictStrayMarker& stray, size_t n, const TBCStringDict& dict) {
  if (stray.record == kNoRecord) return false;
  const DictEntry& entry = dict.entries[stray.record];
  const uint64_t start = PoolOffset(dict, entry, stray.field);
  return stray.offset + n <= start + FieldText(entry, stray.field).size();
}

// Every section marker in the text (up to its first zero byte) that the
// parse did not take and that no loaded text holds: the bytes around it
// were passed over by the load.
void FindStrayMarkers(const char* text, const TBCStringDict& dict, DictCheckReport& report) {
  if (dict.textPool == nullptr) return;
  const std::string_view whole(text);
  const std::vector<uint64_t> taken = TakenMarkerOffsets(whole, dict);
  for (const std::string_view marker : kSectionMarkers) {
    for (size_t at = whole.find(marker); at != std::string_view::npos;
         at = whole.find(marker, at + 1)) {
      if (std::binary_search(taken.begin(), taken.end(), static_cast<uint64_t>(at))) continue;
      const DictStrayMarker stray = LocateStrayMarker(at, dict);
      if (!LiesInsideLoadedText(stray, marker.size(), dict)) report.strayMarkers.push_back(stray);
    }
  }
  std::sort(report.strayMarkers.begin(), report.strayMarkers.end(),
            [](const DictStrayMarker& a, const DictStrayMarker& b) { return a.offset < b.offset; });
}

void FindFirstDescendingPair(const DictEntry* entries, uint32_t count, DictCheckReport& report) {
  for (uint32_t i = 0; i + 1 < count; ++i) {
    if (TBCStringDict::CompareKeys(KeyOf(entries[i]), KeyOf(entries[i + 1])) == 3) {
      report.outOfOrder = true;
      report.outOfOrderIndex = i;
      return;
    }
  }
}

// Sorts the entry indexes by key (stable, so each run of equal keys starts
// with its lowest index) and pairs every later index of a run with its
// first.
void FindDuplicates(const DictEntry* entries, uint32_t count, DictCheckReport& report) {
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [entries](uint32_t a, uint32_t b) {
    return TBCStringDict::CompareKeys(KeyOf(entries[a]), KeyOf(entries[b])) == 2;
  });
  for (uint32_t k = 1, first = 0; k < count; ++k) {
    if (TBCStringDict::CompareKeys(KeyOf(entries[order[first]]), KeyOf(entries[order[k]])) == 1) {
      report.duplicates.push_back(DictDuplicate{order[first], order[k]});
    } else {
      first = k;
    }
  }
  std::sort(report.duplicates.begin(), report.duplicates.end(),
            [](const DictDuplicate& a, const DictDuplicate& b) { return a.duplicate < b.duplicate; });
}

bool HasOuterSpace(const DictEntry& entry) {
  const std::string_view key = FieldText(entry, DictTextField::kEng);
  return !key.empty() && (key.front() == ' ' || key.back() == ' ');
}

void FindMarkerTexts(const DictEntry& entry, uint32_t index, const char* scratchPath,
                     DictCheckReport& report) {
  bool suspect = false;
  for (DictTextField field : kFields) suspect = suspect || HoldsMarkerPrefix(FieldText(entry, field));
  if (!suspect) return;
  if (scratchPath != nullptr) {
    for (DictTextField field : FieldsChangedBySaveAndLoad(entry, scratchPath)) {
      report.markerTexts.push_back(DictMarkerText{index, field});
    }
    return;
  }
  for (DictTextField field : kFields) {
    if (HoldsMarkerPrefix(FieldText(entry, field))) {
      report.markerTexts.push_back(DictMarkerText{index, field});
    }
  }
}

}  // namespace

const char* DictTextFieldName(DictTextField field) {
  switch (field) {
    case DictTextField::kEng:
      return "eng";
    case DictTextField::kChi:
      return "chi";
    case DictTextField::kRemark:
      break;
  }
  return "remark";
}

bool DictCheckReport::HasProblems() const {
  return records == 0 || loadRefused || missingMarker || zeroByte || outOfOrder ||
         !duplicates.empty() || !spacedKeys.empty() || !markerTexts.empty() ||
         !strayMarkers.empty();
}

bool LooksLikeBinDictionary(const uint8_t* head, uint64_t size) {
  return BeginsWithBinFormatNumber(head, size);
}

DictCheckReport CheckTxtDictionary(const char* text, uint64_t size, TBCStringDict& dict,
                                   const char* scratchPath) {
  DictCheckReport report;
  const uint32_t loaded = dict.LoadFromTXTText(text);
  const char* diagnostic = dict.LastDiagnostic();
  report.missingMarker = loaded == 0 && diagnostic[0] != '\0';
  if (report.missingMarker) report.diagnostic = diagnostic;
  report.loadRefused = loaded == 0 && !report.missingMarker;
  report.records = report.loadRefused ? 0 : EntriesInUse(dict);
  if (report.missingMarker) {
    if (const char* missed = MissedMarker(text, report.records)) {
      report.missingMarkerName.assign(missed, std::strlen(missed) - 2);  // without its CR LF
    }
  }

  const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
  if (zero != nullptr) {
    report.zeroByte = true;
    report.zeroByteOffset = static_cast<uint64_t>(static_cast<const char*>(zero) - text);
    const uint32_t all = RecordsBeyondZeroBytes(text, size);
    report.hiddenRecords = all > report.records ? all - report.records : 0;
  }
  if (!report.loadRefused) {
    // After a missing marker the failing record's markers would all count
    // as stray; the diagnostic already tells.
    if (!report.missingMarker) FindStrayMarkers(text, dict, report);
    CheckDictEntries(dict, scratchPath, report);
  }
  return report;
}

DictCheckReport CheckBinDictionary(const char* path, TBCStringDict& dict, const char* scratchPath) {
  DictCheckReport report;
  report.binary = true;
  report.records = dict.LoadFromBINFileA(path);
  report.loadRefused = report.records == 0;
  if (!report.loadRefused) CheckDictEntries(dict, scratchPath, report);
  return report;
}

void CheckDictEntries(TBCStringDict& dict, const char* scratchPath, DictCheckReport& report) {
  const uint32_t count = EntriesInUse(dict);
  const DictEntry* entries = dict.entries;
  FindFirstDescendingPair(entries, count, report);
  FindDuplicates(entries, count, report);
  for (uint32_t i = 0; i < count; ++i) {
    if (HasOuterSpace(entries[i])) report.spacedKeys.push_back(i);
    FindMarkerTexts(entries[i], i, scratchPath, report);
  }
}

std::vector<DictTextField> FieldsChangedBySaveAndLoad(const DictEntry& entry,
                                                      const char* scratchPath) {
  TBCStringDict one;
  one.InsertEmptyEntry(0);
  one.SetEng(0, entry.eng);
  one.SetChi(0, entry.chi);
  one.SetRemark(0, entry.remark);
  one.SaveToTXTFileA(scratchPath);
  const std::string saved = ReadWholeFile(scratchPath);
  DeleteFileA(scratchPath);

  std::vector<DictTextField> changed;
  TBCStringDict back;
  if (saved.empty() || back.LoadFromTXTText(saved.c_str()) == 0 || EntriesInUse(back) == 0) {
    // Nothing came back (or the save failed): the texts that hold a marker
    // sequence are the suspects.
    for (DictTextField field : kFields) {
      if (HoldsMarkerPrefix(FieldText(entry, field))) changed.push_back(field);
    }
    return changed;
  }
  const bool single = EntriesInUse(back) == 1;
  for (DictTextField field : kFields) {
    const bool differs = FieldText(back.entries[0], field) != FieldText(entry, field);
    // A save that gives more records than one is charged to the texts that
    // hold a marker sequence.
    if (differs || (!single && HoldsMarkerPrefix(FieldText(entry, field)))) {
      changed.push_back(field);
    }
  }
  return changed;
}

}  // namespace vemtra
