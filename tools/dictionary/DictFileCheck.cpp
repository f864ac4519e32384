#include "tools/dictionary/DictFileCheck.h"

#include <vector>

#include "dict/BinaryForm.h"
#include "tools/base/Files.h"
#include "tools/base/CountText.h"
#include "util/FileRegion.h"

namespace vemtra {

CheckedDictionary CheckDictionaryFile(const std::string& path, TBCStringDict& dict,
                                      bool allowBinary, bool saveAndLoad) {
  uint8_t head[kBinFormatNumberBytes] = {};
  uint32_t got = 0;
  if (allowBinary) FileRegionRead(path.c_str(), 0, kBinFormatNumberBytes, head, &got);
  if (allowBinary && LooksLikeBinDictionary(head, got)) {
    CheckedDictionary checked;
    checked.path = path;
    checked.binary = true;
    checked.state = DictionaryFileState::kRead;
    checked.fileSize = FileRegionRead(path.c_str(), 0, 0, nullptr);
    ScratchFile scratch;
    checked.report = CheckBinDictionary(path.c_str(), dict, scratch.path());
    return checked;
  }
  std::vector<char> text;
  uint64_t fileSize = 0;
  const DictionaryFileState state = ReadDictionaryText(path.c_str(), text, &fileSize);
  return CheckDictionaryText(path, state, fileSize, text, dict, saveAndLoad);
}

CheckedDictionary CheckDictionaryText(const std::string& path, DictionaryFileState state,
                                      uint64_t fileSize, const std::vector<char>& text,
                                      TBCStringDict& dict, bool saveAndLoad) {
  CheckedDictionary checked;
  checked.path = path;
  checked.state = state;
  checked.fileSize = fileSize;
  if (checked.state != DictionaryFileState::kRead) {
    LoadRunDictionary(text, dict);
    checked.report.loadRefused = true;
    return checked;
  }
  if (saveAndLoad) {
    ScratchFile scratch;
    checked.report = CheckTxtDictionary(text.data(), text.size() - 1, dict, scratch.path());
  } else {
    checked.report = CheckTxtDictionary(text.data(), text.size() - 1, dict, nullptr);
  }
  checked.lines = CheckDictionaryLines(std::string_view(text.data(), text.size() - 1), dict);
  return checked;
}

bool HasDictionaryProblems(const CheckedDictionary& checked) {
  return checked.state != DictionaryFileState::kNoPath &&
         (checked.report.HasProblems() || checked.lines.HasProblems());
}

std::vector<std::string> DictionaryFindingLines(const CheckedDictionary& checked,
                                                size_t maxLines) {
  std::vector<std::string> lines;
  if (checked.state != DictionaryFileState::kRead) return lines;
  const DictCheckReport& report = checked.report;
  const std::string& path = checked.path;
  if (report.zeroByte) {
    lines.push_back(path + ": a zero byte at offset " + std::to_string(report.zeroByteOffset) +
                    " ends the text; " + CountOf(report.hiddenRecords, "record", "records") +
                    " after it are not loaded");
  }
  if (report.outOfOrder) {
    const uint32_t at = report.outOfOrderIndex;
    lines.push_back(path + ": records " + std::to_string(at) + " and " + std::to_string(at + 1) +
                    " are out of key order; the lookup may miss any key after record " +
                    std::to_string(at));
  }
  if (!report.duplicates.empty()) {
    lines.push_back(path + ": duplicate keys (" + std::to_string(report.duplicates.size()) +
                    "); only one record of each key can be found");
  }
  if (!report.spacedKeys.empty()) {
    lines.push_back(path + ": keys that begin or end with a space (" +
                    std::to_string(report.spacedKeys.size()) + "); they are never found");
  }
  if (!report.markerTexts.empty()) {
    lines.push_back(path + ": texts that hold a marker sequence and do not survive a save and "
                           "load (" + std::to_string(report.markerTexts.size()) + ")");
  }
  if (!report.strayMarkers.empty()) {
    lines.push_back(path + ": markers that are not part of any record (" +
                    std::to_string(report.strayMarkers.size()) +
                    "): a text holds its section's end marker (and was cut there), or a record "
                    "lacks a section");
  }
  for (const DictLineFinding& f : checked.lines.findings) {
    lines.push_back(path + ":" + std::to_string(f.line) + ": " + f.what);
  }
  if (lines.size() > maxLines) {
    const size_t more = lines.size() - maxLines;
    lines.resize(maxLines);
    lines.push_back(CountOf(more, "more finding", "more findings"));
  }
  return lines;
}

}  // namespace vemtra
