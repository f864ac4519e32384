// Carrying translations from one version of a package to the next. A game
// update moves subtitles (sub-files inserted before a movie shift its entry
// index), re-times them and adds, removes or changes lines; every one of
// these changes the subtitle key, so the old records no longer apply.
//
// Each record's subtitle is found in the old package by its key, giving the
// text it translates and its times. It is then looked for in the new
// package, in these steps, each new subtitle taking at most one record:
//  1. exact: a subtitle with the same current text and the same start and
//     duration (as instants, whatever the intervals), in key order, so a
//     movie that appears twice keeps its two translations apart;
//  2. by text only: where just one record and one new subtitle are left
//     with that text, at another time;
//  3. repeated lines ("Yes." said three times in a movie): the copies of a
//     text within a movie are paired by their order with those of the new
//     version of that movie, when both have as many; when they have not,
//     the translation goes to every new copy if every old copy has a record
//     and all of them agree. A movie's new version is the new movie most of
//     its other lines went to (by the steps above, or by texts found once in
//     each package). Where no movie can be told, copies that all agree pair
//     up in key order when their counts are equal;
//  4. changed lines: a subtitle of the movie's new version at the same
//     start and duration whose text changed. It is carried only where the
//     caller asks for it (a PO file can mark it for review with the old
//     source beside it); otherwise the record is left behind saying so.
// Nothing is dropped silently: a record that finds no place is left behind
// with the reason. The steps keep to sorted maps, no scan per record of the
// whole package.
#ifndef VEMTRA_TOOLS_DICTMIGRATE_H_
#define VEMTRA_TOOLS_DICTMIGRATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {

// How a record found its new subtitle.
enum class CarryKind {
  kExact,     // same text, same times
  kTextOnly,  // same text at another time
  kRepeated,  // a repeated line, paired by its order in the movie
  kChanged,   // same place and times, another text
};

struct CarriedRecord {
  uint32_t record;  // index of the record among the migration's records
  std::string oldKey;
  const CatalogChunk* oldChunk;
  const CatalogChunk* newChunk;  // in the new package's catalog
  bool byTextOnly;               // not exact: to review
  CarryKind kind;
};

struct LeftBehindRecord {
  uint32_t record;
  std::string key;
  std::string reason;
};

struct DictMigration {
  std::vector<CarriedRecord> carried;  // in the order of the new keys
  std::vector<LeftBehindRecord> leftBehind;  // in record order
  uint32_t exact = 0;
  uint32_t byTextOnly = 0;  // kTextOnly and kRepeated
  uint32_t changed = 0;
};

// One translation to carry: its key in the old package and the text it
// holds (compared only, to tell whether the copies of a repeated line
// agree).
struct MigrationRecord {
  std::string key;
  std::string translation;
};

// Carries records (their index is CarriedRecord::record). The result points
// into the two catalogs. Throws std::bad_alloc.
DictMigration MigrateRecords(const std::vector<MigrationRecord>& records,
                             const SubtitleCatalog& oldPackage, const SubtitleCatalog& newPackage,
                             bool carryChangedLines);

// The records of dict (as the run loads it), changed lines left behind.
DictMigration MigrateDictionary(const TBCStringDict& dict, const SubtitleCatalog& oldPackage,
                                const SubtitleCatalog& newPackage);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_DICTMIGRATE_H_
