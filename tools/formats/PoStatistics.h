// PoStatistics: the counts GNU msgfmt --statistics prints for a PO file, in
// its words, for translators without gettext.
#ifndef VEMTRA_TOOLS_POSTATISTICS_H_
#define VEMTRA_TOOLS_POSTATISTICS_H_

#include <cstdint>
#include <string>

#include "tools/formats/PoFile.h"

namespace vemtra {

struct PoStatistics {
  uint32_t translated = 0;    // msgstr (msgstr[0]) non-empty, not fuzzy
  uint32_t fuzzy = 0;         // translated but marked fuzzy
  uint32_t untranslated = 0;  // an empty msgstr (fuzzy or not)
};

// Counts the entries of catalog, the header and obsolete entries left out.
PoStatistics CountPoMessages(const PoCatalog& catalog);

// "3 translated messages, 1 fuzzy translation, 2 untranslated messages.":
// the fuzzy and untranslated parts only when not 0, singular for 1.
std::string FormatPoStatistics(const PoStatistics& statistics);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_POSTATISTICS_H_
