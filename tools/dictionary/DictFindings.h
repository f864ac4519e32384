// DictFindings: what a dictionary check found, as data (a kind, the file,
// the line, the numbers the finding is about), and the one place that
// phrases each kind. `patch`'s warnings and `dict check` print the same
// sentence for the same finding; JSON reports carry the kinds' members and
// the same sentence where they carry one.
#ifndef VEMTRA_TOOLS_DICTFINDINGS_H_
#define VEMTRA_TOOLS_DICTFINDINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dictionary/DictFileCheck.h"

namespace vemtra {

enum class DictFindingKind {
  // The file gave the run no text (nothing else is then found).
  kFileMissing,
  kFileEmpty,
  kFileTooLarge,
  kFileUnreadable,
  // The load.
  kNotLoaded,      // the whole file refused; values: {binary (0 or 1)}
  kMissingMarker,  // values: {records loaded before it}; texts: {the marker, or empty}
  // What the loaded entries show (DictCheckReport).
  kZeroByte,       // values: {offset, hidden records}
  kOutOfOrder,     // values: {the first record of the pair}
  kDuplicateKeys,  // values: {count}
  kSpacedKeys,     // values: {count}
  kMarkerTexts,    // values: {count}
  kStrayMarkers,   // values: {count}
  // A finding of the line check (DictLineCheck.h): line, lineKind; texts
  // are its values.
  kLine,
};

struct DictFinding {
  DictFindingKind kind;
  std::string file;
  uint32_t line = 0;     // 0: the file as a whole
  bool warning = false;  // the rest are problems
  std::vector<uint64_t> values;
  std::vector<std::string> texts;                                      // UTF-8
  DictLineFindingKind lineKind = DictLineFindingKind::kByteOrderMark;  // kLine only
};

// The checked dictionary's findings in the order `dict check` reports
// them: the file's state when it gave no text; otherwise the load's and the
// entries' findings, then the line findings in line order.
std::vector<DictFinding> DictionaryFindings(const CheckedDictionary& checked);

// The finding's sentence, without the file ("a zero byte at offset 9 ends
// the text; ...").
std::string DictFindingText(const DictFinding& finding);

// A line check finding's sentence: "empty translation: ...".
std::string DictLineFindingText(const DictLineFinding& finding);

// A second sentence some kinds add (the missing marker's consequence);
// empty for the rest.
std::string DictFindingDetail(const DictFinding& finding);

// One line in the system's encoding, as `dict check` prints it beside the
// path: "FILE: text" or "FILE:LINE: text" (a detail after "; "), with
// "warning: " before the text of a warning when markWarning.
std::string DictFindingLine(const DictFinding& finding, bool markWarning);

// The findings of a checked dictionary that was read, as lines for a run
// that goes ahead with it (DictFindingLine, warnings not marked: every line
// is a warning there). At most maxLines lines; a last line then says how
// many more there are.
std::vector<std::string> DictionaryFindingLines(const CheckedDictionary& checked, size_t maxLines);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_DICTFINDINGS_H_
