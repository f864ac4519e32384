#include "tools/dictionary/DictFindings.h"

#include "tools/base/CountText.h"

namespace vemtra {

namespace {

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
    findings.push_back(Finding(checked, DictFindingKind::kNotLoaded, {checked.binary ? 1u : 0u}));
  }
  if (report.missingMarker) {
    findings.push_back(Finding(checked, DictFindingKind::kMissingMarker, {report.records}));
    findings.back().text = report.missingMarkerName;
  }
  if (report.zeroByte) {
    findings.push_back(Finding(checked, DictFindingKind::kZeroByte,
                               {report.zeroByteOffset, report.hiddenRecords}));
  }
  if (report.outOfOrder) {
    findings.push_back(Finding(checked, DictFindingKind::kOutOfOrder, {report.outOfOrderIndex}));
  }
  if (!report.duplicates.empty()) {
    findings.push_back(Finding(checked, DictFindingKind::kDuplicateKeys, {report.duplicates.size()}));
  }
  if (!report.spacedKeys.empty()) {
    findings.push_back(Finding(checked, DictFindingKind::kSpacedKeys, {report.spacedKeys.size()}));
  }
  if (!report.markerTexts.empty()) {
    findings.push_back(Finding(checked, DictFindingKind::kMarkerTexts, {report.markerTexts.size()}));
  }
  if (!report.strayMarkers.empty()) {
    findings.push_back(Finding(checked, DictFindingKind::kStrayMarkers, {report.strayMarkers.size()}));
  }
  for (const DictLineFinding& f : checked.lines.findings) {
    DictFinding finding = Finding(checked, DictFindingKind::kLine, {});
    finding.line = f.line;
    finding.warning = f.IsWarning();
    finding.lineKind = f.kind;
    finding.text = f.what;
    findings.push_back(std::move(finding));
  }
  return findings;
}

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
      if (f.text.empty()) return "record " + Number(v[0]) + " lacks a marker";
      return "record " + Number(v[0]) + " lacks the marker \"" + f.text +
             "\" (on a line of its own, ending in CR LF)";
    case DictFindingKind::kZeroByte:
      return "a zero byte at offset " + Number(v[0]) + " ends the text; " +
             CountOf(v[1], "more record", "more records") + " after it " +
             (v[1] == 1 ? "is" : "are") + " not loaded";
    case DictFindingKind::kOutOfOrder:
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
  return f.text;
}

std::string DictFindingDetail(const DictFinding& f) {
  if (f.kind != DictFindingKind::kMissingMarker) return std::string();
  return "the load stops there and fails; only the " +
         CountOf(f.values[0], "record", "records") + " before it " +
         (f.values[0] == 1 ? "remains" : "remain");
}

std::string DictFindingLine(const DictFinding& f, bool markWarning) {
  std::string line = f.file + (f.line > 0 ? ":" + Number(f.line) : std::string()) + ": ";
  if (markWarning && f.warning) line += "warning: ";
  line += DictFindingText(f);
  const std::string detail = DictFindingDetail(f);
  if (!detail.empty()) line += "; " + detail;
  return line;
}

std::vector<std::string> DictionaryFindingLines(const CheckedDictionary& checked,
                                                size_t maxLines) {
  std::vector<std::string> lines;
  if (checked.state != DictionaryFileState::kRead) return lines;
  for (const DictFinding& finding : DictionaryFindings(checked)) {
    lines.push_back(DictFindingLine(finding, false));
  }
  if (lines.size() > maxLines) {
    const size_t more = lines.size() - maxLines;
    lines.resize(maxLines);
    lines.push_back(CountOf(more, "more finding", "more findings"));
  }
  return lines;
}

}  // namespace vemtra
