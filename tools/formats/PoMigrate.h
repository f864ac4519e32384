// PoMigrate: a translated PO file carried from one version of a package to
// the next, the way msgmerge carries one to a new template, but matching
// subtitles the way DictMigrate.h does (a key changes with every inserted
// sub-file and every re-timing, so matching by msgctxt would mark nearly
// everything fuzzy).
//
// The output is the new package's export (PoExport.h) with the old file's
// work laid over it, entry by entry:
//  - carried exactly (same text, same times): msgstr, flags, translator
//    comments and previous source as they were;
//  - carried by text only, or a repeated line paired by its order: the
//    same, marked fuzzy (when translated), "#| msgctxt" the old key;
//  - a changed line (same place and times, new text): the old translation
//    as a fuzzy suggestion, "#| msgid" its old source;
//  - an entry with no place in the new package: obsolete ("#~"), as
//    msgmerge keeps them, and so are the old file's obsolete entries.
// The header is the old file's, with the new package's name and the
// template date. An entry without its key (another tool removed msgctxt)
// is placed by its reference, as the import places it (PoImport.h).
#ifndef VEMTRA_TOOLS_POMIGRATE_H_
#define VEMTRA_TOOLS_POMIGRATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/PoExport.h"
#include "tools/formats/PoFile.h"
#include "tools/formats/PoImport.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {

struct PoMigration {
  PoCatalog po;
  std::vector<PoImportFinding> findings;  // by line of the old PO file; warnings only
  uint32_t entries = 0;                   // entries of the new file
  // Translated entries by how they were carried (untranslated ones carry
  // only their comments and flags).
  uint32_t exact = 0;      // carried as they were
  uint32_t fuzzy = 0;      // carried by text only or as a repeated line, fuzzy
  uint32_t changed = 0;    // old translation of a changed line, fuzzy
  uint32_t obsolete = 0;   // translated entries with no place, made obsolete
  uint32_t recovered = 0;  // entries placed by their reference
};

// Carries in (made for oldPackage) to newPackage. options name the new
// package and date. Throws std::bad_alloc.
PoMigration MigratePo(const PoCatalog& in, const SubtitleCatalog& oldPackage,
                      const SubtitleCatalog& newPackage, const PoExportOptions& options);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_POMIGRATE_H_
