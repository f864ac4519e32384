// DictCheck: finds what would make a dictionary's translations silently not
// apply: records out of key order (the binary search may then miss every key
// after them), duplicate keys, keys with outer spaces, a missing marker, a
// zero byte that ends a TXT text early, markers in a TXT text that the load
// passed over (a text that held its own end marker was cut there), and texts
// that would not survive a save and load because they hold a marker
// sequence.
#ifndef VEMTRA_TOOLS_DICTCHECK_H_
#define VEMTRA_TOOLS_DICTCHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"

namespace vemtra {

// The three texts of an entry.
enum class DictTextField { kEng, kChi, kRemark };

// "eng", "chi" or "remark".
const char* DictTextFieldName(DictTextField field);

// Two entries with one key; only one of them can be found.
struct DictDuplicate {
  uint32_t first;      // the lower entry index
  uint32_t duplicate;  // a later entry with the same key
};

// A text that comes back different (or not at all) after a save and load.
struct DictMarkerText {
  uint32_t index;
  DictTextField field;
};

// A marker of the TXT form that the load neither took as part of a record
// nor kept inside a text, so that the bytes around it were passed over: a
// text held its own section's end marker (and was cut there), or a record
// lacks a section and took the next record's.
struct DictStrayMarker {
  uint64_t offset;  // where it starts in the text
  // The record and the field whose text (or the bytes after it) it lies
  // in; kNoRecord when it lies before the first record.
  uint32_t record;
  DictTextField field;
};

constexpr uint32_t kNoRecord = 0xFFFFFFFF;

// What a check found. Entry numbers are indexes into the checked
// dictionary's entries, which are in file order.
struct DictCheckReport {
  bool binary = false;  // checked in the binary form
  uint32_t records = 0;  // entries loaded
  // The load refused the whole text or file (empty, too large, no record,
  // or a binary file that is not well formed).
  bool loadRefused = false;
  // A record with a missing marker stopped the load after `records`
  // entries; the library's diagnostic (code page 936) says which.
  bool missingMarker = false;
  std::string diagnostic;
  // The marker the load did not find, as people read it (no line end);
  // empty when it cannot be told.
  std::string missingMarkerName;
  // A zero byte at zeroByteOffset ends the text as far as the loaders see;
  // hiddenRecords more records lie behind it.
  bool zeroByte = false;
  uint64_t zeroByteOffset = 0;
  uint32_t hiddenRecords = 0;
  // Entries outOfOrderIndex and outOfOrderIndex + 1 stand in descending key
  // order (the first such pair).
  bool outOfOrder = false;
  uint32_t outOfOrderIndex = 0;
  std::vector<DictDuplicate> duplicates;  // in order of the later index
  std::vector<uint32_t> spacedKeys;       // keys that begin or end with a space
  std::vector<DictMarkerText> markerTexts;  // texts that do not survive a save and load
  std::vector<DictStrayMarker> strayMarkers;  // TXT form only, in text order

  // True when any finding would make a translation silently not apply:
  // everything above but the counts.
  bool HasProblems() const;
};

// True when the first bytes of a file (size bytes at head) carry the binary
// form's format number 1.
bool LooksLikeBinDictionary(const uint8_t* head, uint64_t size);

// Checks a TXT dictionary held in memory: the size bytes at text, followed by
// a zero byte (text[size] == 0), exactly as read from its file. Loads dict
// (a new dictionary) from it with LoadFromTXTText, so that dict afterwards holds what a patch
// run's dictionary holds (the entries parsed before a failure included),
// and examines it. scratchPath names a file that does not exist; the check
// may create it and deletes it again (null: texts holding a marker sequence
// are reported without a save and load). Throws std::bad_alloc.
DictCheckReport CheckTxtDictionary(const char* text, uint64_t size, TBCStringDict& dict,
                                   const char* scratchPath);

// Checks a binary dictionary file: loads dict from path with LoadFromBINFileA
// and examines its entries as CheckTxtDictionary does. Throws std::bad_alloc.
DictCheckReport CheckBinDictionary(const char* path, TBCStringDict& dict, const char* scratchPath);

// The entry checks alone (order, duplicates, spaces, marker texts) over the
// entries dict holds, adding to report. Throws std::bad_alloc.
void CheckDictEntries(TBCStringDict& dict, const char* scratchPath, DictCheckReport& report);

// The fields of entry that come back different (or not at all) after the
// entry alone is saved with SaveToTXTFileA to scratchPath (which must not
// exist; it is deleted again) and loaded back, in field order. Throws
// std::bad_alloc.
std::vector<DictTextField> FieldsChangedBySaveAndLoad(const DictEntry& entry,
                                                      const char* scratchPath);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_DICTCHECK_H_
