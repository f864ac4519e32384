/*
 * Sorts a catalog's messages into three exclusive counts and renders those as one sentence; the
 * header entry is skipped, so the counts add up to the number of remaining messages.
 */
#include "tools/formats/PoStatistics.h"

namespace vemtra {

namespace {

std::string Counted(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

}  // namespace

PoStatistics CountPoMessages(const PoCatalog& catalog) {
  PoStatistics s;
  for (const PoMessage& m : catalog.messages) {
    if (m.IsHeader()) continue;
    // Tested before the fuzzy flag, so a fuzzy message with no text counts as untranslated.
    if (!m.IsTranslated()) {
      ++s.untranslated;
    } else if (m.IsFuzzy()) {
      ++s.fuzzy;
    } else {
      ++s.translated;
    }
  }
  return s;
}

std::string FormatPoStatistics(const PoStatistics& s) {
  std::string line = Counted(s.translated, "translated message", "translated messages");
  if (s.fuzzy > 0) line += ", " + Counted(s.fuzzy, "fuzzy translation", "fuzzy translations");
  if (s.untranslated > 0) {
    line += ", " + Counted(s.untranslated, "untranslated message", "untranslated messages");
  }
  return line + ".";
}

}  // namespace vemtra
