// PoImport: the records of a TXT dictionary for the patch run from a
// translated PO file, checked against the package it is for.
//
// Rules, entry by entry (the header and obsolete entries are passed over):
//  - the msgctxt, less outer spaces, must be a subtitle key of the package;
//    an entry without one is a warning ("no such subtitle");
//  - an empty msgstr, or a fuzzy entry (unless fuzzy ones are used), gives
//    no record, so the chunk keeps its text;
//  - the translation is fitted to the chunk's current text (its leading and
//    trailing line breaks, CR LF where the source uses CR LF) and converted
//    to code page 936; a character code page 936 cannot hold is an error,
//    one per character, and an error refuses the whole import;
//  - a converted text equal to the current text gives no record, so that
//    untranslated chunks stay byte-identical in the patched package; nor
//    does a translation of line breaks alone (a warning).
// Records come out in key order, each with the source text and time in its
// remark.
#ifndef VEMTRA_TOOLS_POIMPORT_H_
#define VEMTRA_TOOLS_POIMPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/PoFile.h"
#include "tools/package/SubtitleCatalog.h"
#include "tools/dictionary/TxtDictionaryWriter.h"

namespace vemtra {

struct PoImportOptions {
  bool useFuzzy = false;  // take fuzzy translations too
};

// A finding tied to a line of the PO file.
struct PoImportFinding {
  uint32_t line;
  bool error;  // errors refuse the import; the rest are warnings
  std::string what;  // UTF-8
};

struct PoImport {
  std::vector<DictionaryRecord> records;  // key order
  std::vector<PoImportFinding> findings;  // file order
  uint32_t untranslated = 0;  // empty msgstr
  uint32_t fuzzy = 0;         // fuzzy entries passed over
  uint32_t unchanged = 0;     // translations equal to the current text
  uint32_t orphans = 0;       // entries whose key the package does not have

  bool HasErrors() const;
};

// Imports po, translations of the subtitles in catalog. Throws
// std::bad_alloc.
PoImport ImportPo(const PoCatalog& po, const SubtitleCatalog& catalog, const PoImportOptions& options);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_POIMPORT_H_
