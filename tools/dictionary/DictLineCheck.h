// DictLineCheck: a TXT dictionary read a second time, line by line, for what
// puts wrong text into the game although the load takes the file: texts that
// are not code page 936 (or that look saved as UTF-8), lines that begin like
// a marker and are not exactly one, markers out of their place, records the
// load did not take, LF line ends in a CR LF file, empty translations, and
// a saved file that lacks its closing "dravn_res_All_End" (a copy or a
// download cut off, maybe right at a record's end, where the load cannot
// tell).
//
// The load itself stays as it is; this check knows the format from the
// loader's own markers (dict/TxtForm.h): a record is a marker line
// "dravn_res_No." with its number, then the ENG, CHI and Remark00 sections,
// each a start marker line, its text lines and an end marker line; a saved
// file ends with "dravn_res_All_End". Every finding names a line (1-based)
// an editor can jump to.
#ifndef VEMTRA_TOOLS_DICTLINECHECK_H_
#define VEMTRA_TOOLS_DICTLINECHECK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dict/TBCStringDict.h"

namespace vemtra {

enum class DictLineFindingKind {
  kByteOrderMark,     // the file begins with a UTF-8 byte-order mark
  kLooksUtf8,         // a text valid as multi-byte UTF-8 and not meaningful as code page 936
  kNotCp936,          // a text holding bytes that are not code page 936
  kBadMarker,         // begins with the marker prefix but is not exactly a marker
  kMisplacedMarker,   // a marker where the format does not expect it
  kRecordNotLoaded,   // a record line whose record the load did not take
  kLfLineEnd,         // a line ending in LF alone in a file of CR LF lines
  kLfFile,            // every line ends in LF alone: the load finds no record
  kEmptyTranslation,  // a record whose CHI text is empty (a warning)
  kTruncated,         // a saved file (it has the save's header) without its end marker
};

// "byte-order-mark", "looks-utf8", ... for JSON.
const char* DictLineFindingName(DictLineFindingKind kind);

// What a finding names, by kind (phrased by DictLineFindingText in
// DictFindings.h; texts in UTF-8 unless said otherwise):
//   kBadMarker        {the line, the marker it means with spaces around it or ""}
//   kMisplacedMarker  {the marker, kMarkerInText, section, record line, the marker missing}
//                     {the marker, kMarkerOutsideRecord, the record marker}
//                     {the marker, kMarkerOutOfPlace, the marker that belongs, record line}
//   kLooksUtf8        {the text's bytes (UTF-8 as the check found)}
//   kNotCp936         {the text as code page 936 with U+FFFD for the rest}
//   kLfLineEnd        {first line, last line}
//   kRecordNotLoaded  {kRecordAtFirstByte, kRecordAfterLf or kRecordLostSections}
//   the rest          {}
struct DictLineFinding {
  uint32_t line;
  DictLineFindingKind kind;
  std::vector<std::string> values;
  bool IsWarning() const { return kind == DictLineFindingKind::kEmptyTranslation; }
};

// The cases of kMisplacedMarker and kRecordNotLoaded, as values.
constexpr char kMarkerInText[] = "in-text";
constexpr char kMarkerOutsideRecord[] = "outside-record";
constexpr char kMarkerOutOfPlace[] = "out-of-place";
constexpr char kRecordAtFirstByte[] = "first-byte";
constexpr char kRecordAfterLf[] = "after-lf";
constexpr char kRecordLostSections[] = "lost-sections";

struct DictLineReport {
  std::vector<DictLineFinding> findings;  // in line order
  uint32_t recordLines = 0;   // lines that begin a record
  uint32_t loadedRecords = 0;  // of those, the records the load took

  // True when a finding other than a warning was made.
  bool HasProblems() const;

  // Leaves out the findings about the texts' encoding, for a file whose
  // texts are the package's own (the game already shows them as they are).
  void DropEncodingFindings();
};

// Checks text (the whole file) against dict, the dictionary the run loaded
// from exactly this text (LoadFromTXTText). Throws std::bad_alloc.
DictLineReport CheckDictionaryLines(std::string_view text, const TBCStringDict& dict);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_DICTLINECHECK_H_
