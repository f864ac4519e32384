/*
 * Turns a CheckedDictionary into findings and the findings into English text. DictionaryFindings
 * stores only a kind plus numbers and strings; the wording is made later by DictFindingText,
 * DictLineFindingText and DictFindingDetail, and DictFindingLine joins the pieces behind the
 * file's path. The two halves share an unwritten contract: the position of each number in values
 * and each string in texts is fixed per kind, so a change where a finding is built needs the same
 * change where it is worded.
 */
#include "tools/dictionary/DictFindings.h"

#include "platform/HostText.h"
#include "tools/base/CountText.h"

namespace vemtra {

namespace {

// Copies the path into the finding, so that DictFindingLine can word it later without the
// CheckedDictionary.
DictFinding Finding(const CheckedDictionary& checked, DictFindingKind kind,
                    std::vector<uint64_t> values) {
  DictFinding finding;
  finding.kind = kind;
  finding.file = checked.path;
  finding.values = std::move(values);
  return finding;
}

std::string Number(uint64_t n) { return std::to_string(n); }

}  // namespace

std::vector<DictFinding> DictionaryFindings(const CheckedDictionary& checked) {
  std::vector<DictFinding> findings;
  // A file that was not read ends here with at most one finding. Its report has loadRefused set as
  // well, so going on would add a second, misleading kNotLoaded finding.
  switch (checked.state) {
    case DictionaryFileState::kRead:
      break;
    case DictionaryFileState::kNoPath:
      return findings;
    case DictionaryFileState::kMissing:
      findings.push_back(Finding(checked, DictFindingKind::kFileMissing, {}));
      return findings;
    case DictionaryFileState::kEmpty:
      findings.push_back(Finding(checked, DictFindingKind::kFileEmpty, {}));
      return findings;
    case DictionaryFileState::kTooLarge:
      findings.push_back(Finding(checked, DictFindingKind::kFileTooLarge, {}));
      return findings;
    case DictionaryFileState::kUnreadable:
      findings.push_back(Finding(checked, DictFindingKind::kFileUnreadable, {}));
      return findings;
  }
  const DictCheckReport& report = checked.report;
  if (report.loadRefused) {
    // The flag picks the wording in DictFindingText: 1 for the binary form, 0 for the text form.
    findings.push_back(Finding(checked, DictFindingKind::kNotLoaded, {checked.binary ? 1u : 0u}));
  }
  if (report.missingMarker) {
    // The count of loaded records is also the index of the one that failed, since records count
    // from 0: with 5 loaded (0 to 4), the message names record 5 and the detail says that 5 remain
    // before it.
    findings.push_back(Finding(checked, DictFindingKind::kMissingMarker, {report.records}));
    // Set even when the name is empty, because DictFindingText reads texts[0] unconditionally.
    findings.back().texts = {report.missingMarkerName};
  }
  if (report.zeroByte) {
    findings.push_back(Finding(checked, DictFindingKind::kZeroByte,
                               {report.zeroByteOffset, report.hiddenRecords}));
  }
  if (report.outOfOrder) {
    findings.push_back(Finding(checked, DictFindingKind::kOutOfOrder, {report.outOfOrderIndex}));
  }
  if (!report.duplicates.empty()) {
    findings.push_back(
        Finding(checked, DictFindingKind::kDuplicateKeys, {report.duplicates.size()}));
  }
  if (!report.spacedKeys.empty()) {
    findings.push_back(Finding(checked, DictFindingKind::kSpacedKeys, {report.spacedKeys.size()}));
  }
  if (!report.markerTexts.empty()) {
    findings.push_back(
        Finding(checked, DictFindingKind::kMarkerTexts, {report.markerTexts.size()}));
  }
  if (!report.strayMarkers.empty()) {
    findings.push_back(
        Finding(checked, DictFindingKind::kStrayMarkers, {report.strayMarkers.size()}));
  }
  // Line findings come last and keep their own kind in lineKind. Their strings travel in texts
  // while values stays empty, so kLine must never reach code that reads values.
  for (const DictLineFinding& f : checked.lines.findings) {
    DictFinding finding = Finding(checked, DictFindingKind::kLine, {});
    finding.line = f.line;
    finding.warning = f.IsWarning();
    finding.lineKind = f.kind;
    finding.texts = f.values;
    findings.push_back(std::move(finding));
  }
  return findings;
}

// Expects a finding laid out as DictionaryFindings builds it; the indexes into values and texts
// are not checked.
std::string DictFindingText(const DictFinding& f) {
  const std::vector<uint64_t>& v = f.values;
  switch (f.kind) {
    case DictFindingKind::kFileMissing:
      return "the file cannot be opened; the run patches without translations";
    case DictFindingKind::kFileEmpty:
      return "the file is empty; the run patches without translations";
    case DictFindingKind::kFileTooLarge:
      return "the file is larger than 200,000,000 bytes; the run ignores it";
    case DictFindingKind::kFileUnreadable:
      return "the file cannot be read completely; the run patches without translations";
    case DictFindingKind::kNotLoaded:
      return v[0] != 0 ? "the file does not load as a binary dictionary (or holds no entry)"
                       : "the text holds no record; nothing is translated";
    case DictFindingKind::kMissingMarker:
      if (f.texts[0].empty()) return "record " + Number(v[0]) + " lacks a marker";
      // The stored name has lost its CR LF, so the sentence has to mention the line end that the
      // load searches for as part of the marker.
      return "record " + Number(v[0]) + " lacks the marker \"" + f.texts[0] +
             "\" (on a line of its own, ending in CR LF)";
    case DictFindingKind::kZeroByte:
      return "a zero byte at offset " + Number(v[0]) + " ends the text; " +
             CountOf(v[1], "more record", "more records") + " after it " +
             (v[1] == 1 ? "is" : "are") + " not loaded";
    case DictFindingKind::kOutOfOrder:
      // Only the first index of the pair is stored: 7 reads "records 7 and 8".
      return "records " + Number(v[0]) + " and " + Number(v[0] + 1) +
             " are out of key order; the lookup may miss any key after record " + Number(v[0]);
    case DictFindingKind::kDuplicateKeys:
      return "duplicate keys (" + Number(v[0]) + "); only one record of each key can be found";
    case DictFindingKind::kSpacedKeys:
      return "keys that begin or end with a space (" + Number(v[0]) + "); they are never found";
    case DictFindingKind::kMarkerTexts:
      return "texts that hold a marker sequence and do not survive a save and load (" +
             Number(v[0]) + ")";
    case DictFindingKind::kStrayMarkers:
      return "markers that are not part of any record (" + Number(v[0]) +
             "): a text holds its section's end marker (and was cut there), or a record lacks a "
             "section";
    case DictFindingKind::kLine:
      break;
  }
  // Rebuilds the line finding from the fields DictionaryFindings spread out, so both kinds of
  // caller get the same sentence.
  return DictLineFindingText(DictLineFinding{f.line, f.lineKind, f.texts});
}

// The strings in values are positional, and their number depends on the kind and, for a misplaced
// marker, on the case too.
std::string DictLineFindingText(const DictLineFinding& f) {
  const std::vector<std::string>& v = f.values;
  switch (f.kind) {
    case DictLineFindingKind::kByteOrderMark:
      return "the file begins with a UTF-8 byte-order mark: it was saved as UTF-8, and the game "
             "needs code page 936";
    case DictLineFindingKind::kLfFile:
      return "every line ends in LF alone; the run finds records only with CR LF line ends";
    case DictLineFindingKind::kBadMarker:
      return "'" + v[0] + "' is not a marker the format knows" +
             (v[1].empty() ? std::string() : " (spaces around " + v[1] + ")") +
             "; the run reads it as text";
    case DictLineFindingKind::kMisplacedMarker:
      // Here v[1] is a case label, not text to show. Only the marker-in-text case reads v[4], and
      // the outside-a-record case stops at v[2], so the labels must be compared before the later
      // strings are touched.
      if (v[1] == kMarkerInText) {
        return v[0] + " inside the " + v[2] + " text of the record at line " + v[3] + ": its " +
               v[4] + " is missing";
      }
      if (v[1] == kMarkerOutsideRecord) {
        return v[0] + " outside a record (a record begins with " + v[2] + ")";
      }
      return v[0] + " where " + v[2] + " belongs (record at line " + v[3] + ")";
    case DictLineFindingKind::kEmptyTranslation:
      return "empty translation: the subtitle is shown without text";
    case DictLineFindingKind::kTruncated:
      return "the file ends without " + v[0] +
             ", which every saved dictionary ends with: a truncated copy or download? Records "
             "after the cut are missing";
    case DictLineFindingKind::kLooksUtf8:
      return "the text looks saved as UTF-8 (it reads '" + v[0] +
             "' as UTF-8); the game shows code page 936 and would show other characters";
    case DictLineFindingKind::kNotCp936:
      return "the text holds bytes that are not code page 936 (shown as U+FFFD: '" + v[0] +
             "'); the game would show wrong characters";
    case DictLineFindingKind::kLfLineEnd:
      return (v[0] == v[1] ? std::string("this line ends")
                           : "lines " + v[0] + " to " + v[1] + " end") +
             " in LF alone while the file uses CR LF; the run does not see a marker written so, "
             "and a text before an end marker loses its last character";
    case DictLineFindingKind::kRecordNotLoaded:
      break;
  }
  // Two reasons are matched by their labels; any other value gets the general wording about
  // missing or misplaced markers.
  const std::string why =
      v[0] == kRecordAtFirstByte
          ? "it begins at the file's first byte, where the run does not look for a record"
      : v[0] == kRecordAfterLf
          ? "the line before it ends in LF alone, and the run looks for CR LF before a record"
          : "a marker of it, or of a record before it, is missing or misplaced, so the load "
            "took other records' sections";
  return "this record is not loaded: " + why + "; its translation is lost";
}

// Only a missing marker has a detail. The empty string for other kinds tells DictFindingLine to
// leave out the "; " as well.
std::string DictFindingDetail(const DictFinding& f) {
  if (f.kind != DictFindingKind::kMissingMarker) return std::string();
  return "the load stops there and fails; only the " + CountOf(f.values[0], "record", "records") +
         " before it " + (f.values[0] == 1 ? "remains" : "remain");
}

std::string DictFindingLine(const DictFinding& f, bool markWarning) {
  std::string line = f.file + (f.line > 0 ? ":" + Number(f.line) : std::string()) + ": ";
  if (markWarning && f.warning) line += "warning: ";
  // The path is in the system's encoding already; the sentence joins it.
  line += Utf8ToHostText(DictFindingText(f));
  const std::string detail = DictFindingDetail(f);
  if (!detail.empty()) line += "; " + detail;
  return line;
}

std::vector<std::string> DictionaryFindingLines(const CheckedDictionary& checked, size_t maxLines) {
  std::vector<std::string> lines;
  // Gives no lines for a file that was not read, although DictionaryFindings does have a finding
  // for a missing or empty one.
  if (checked.state != DictionaryFileState::kRead) return lines;
  for (const DictFinding& finding : DictionaryFindings(checked)) {
    lines.push_back(DictFindingLine(finding, false));
  }
  // The closing count comes on top of the limit, so the result can hold maxLines + 1 lines: 12
  // findings with a limit of 10 give 10 lines and one counting 2 more. The surplus must be
  // computed before resize drops it.
  if (lines.size() > maxLines) {
    const size_t more = lines.size() - maxLines;
    lines.resize(maxLines);
    lines.push_back(CountOf(more, "more finding", "more findings"));
  }
  return lines;
}

}  // namespace vemtra
