// PoImport: the records of a TXT dictionary for the patch run from a
// translated PO file, checked against the package it is for.
//
// Rules, entry by entry (the header and obsolete entries are passed over):
//  - the msgctxt, less outer spaces, must be a subtitle key of the package;
//    a key the package does not have is a warning ("no such subtitle");
//  - an entry without msgctxt, or whose msgctxt is a reference (tools that
//    convert PO files to other formats and back drop it, or put the
//    reference there for repeated msgids), is placed by its "#:" reference No.%08d:N when its
//    msgid is that subtitle's current text, and a warning says so; where
//    that fails, a warning says the key was lost;
//  - msgcat's conflict markers in any msgstr refuse the import: the game
//    would show both translations and the markers;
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
#include <string_view>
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
  uint32_t recovered = 0;     // entries placed by their reference
  uint32_t lostKeys = 0;      // entries without a key that could not be placed
  uint32_t entries = 0;       // entries read, the header left out

  bool HasErrors() const;
};

// Where a PO entry's subtitle is.
enum class PoKeySource {
  kContext,    // msgctxt is its key
  kReference,  // msgctxt was lost; found by the reference and the msgid
  kNone,       // not found; why says what to tell
};

struct PoEntrySubtitle {
  const CatalogChunk* chunk = nullptr;
  PoKeySource source = PoKeySource::kNone;
  std::string reference;    // the reference it was found by (kReference)
  bool unknownKey = false;  // kNone: msgctxt is a key the package does not have
  std::string why;          // kNone: the finding to report (UTF-8)
};

PoEntrySubtitle FindPoEntrySubtitle(const PoMessage& m, const SubtitleCatalog& catalog);

// The finding for an entry found by its reference.
std::string RecoveredKeyFinding(const PoEntrySubtitle& found);

// Imports po, translations of the subtitles in catalog. Throws
// std::bad_alloc.
PoImport ImportPo(const PoCatalog& po, const SubtitleCatalog& catalog, const PoImportOptions& options);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_POIMPORT_H_
