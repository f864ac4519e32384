// Carrying a subtitle dictionary from one version of a package to the next.
// A game update moves subtitles (sub-files inserted before a movie shift its
// entry index), re-times them and adds or removes lines; every one of these
// changes the subtitle key, so the old records no longer apply.
//
// Each record's subtitle is found in the old package by its key, giving the
// text it translates and its times. It is then looked for in the new
// package: first a subtitle with the same current text and the same start
// and duration (as instants, whatever the intervals), then, where only one
// is left, a subtitle with the same text at another time. Each new subtitle
// takes at most one record; exact matches are made first, in key order, so
// a movie that appears twice keeps its two translations apart. Nothing is
// dropped silently: a record that finds no place is left behind with the
// reason.
#ifndef VEMTRA_TOOLS_DICTMIGRATE_H_
#define VEMTRA_TOOLS_DICTMIGRATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {

struct CarriedRecord {
  uint32_t record;  // index of the record in the dictionary
  std::string oldKey;
  const CatalogChunk* oldChunk;
  const CatalogChunk* newChunk;  // in the new package's catalog
  bool byTextOnly;  // times differ: to review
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
  uint32_t byTextOnly = 0;
};

// The result points into the two catalogs.
DictMigration MigrateDictionary(const TBCStringDict& dict, const SubtitleCatalog& oldPackage,
                                const SubtitleCatalog& newPackage);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_DICTMIGRATE_H_
