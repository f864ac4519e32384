/*
 * Checks one dictionary file by loading it into the caller's dict and gathering what the checks
 * find in a CheckedDictionary. The first bytes choose the path: a binary file goes straight to the
 * binary check, anything else is read as text and handed to CheckDictionaryText, which callers
 * holding a text can also enter directly. HasDictionaryProblems then reduces the result to yes or
 * no.
 */
#include "tools/dictionary/DictFileCheck.h"

#include <vector>

#include "dict/BinaryForm.h"
#include "tools/base/Files.h"
#include "util/FileRegion.h"

namespace vemtra {

CheckedDictionary CheckDictionaryFile(const std::string& path, TBCStringDict& dict,
                                      bool allowBinary, bool saveAndLoad) {
  uint8_t head[kBinFormatNumberBytes] = {};
  uint32_t got = 0;
  if (allowBinary) FileRegionRead(path.c_str(), 0, kBinFormatNumberBytes, head, &got);
  // This branch leaves lines empty and does not consult saveAndLoad: a binary dictionary gets a
  // scratch path either way.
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
  // Returning here keeps text.size() - 1 below from being computed on an empty vector, where it
  // would wrap around.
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
  // The line check takes dict as the check above loaded it, so it must come second.
  checked.lines = CheckDictionaryLines(std::string_view(text.data(), text.size() - 1), dict);
  return checked;
}

bool HasDictionaryProblems(const CheckedDictionary& checked) {
  // Every state but kRead sets loadRefused, so without this test a run with no dictionary path
  // would count as a problem.
  return checked.state != DictionaryFileState::kNoPath &&
         (checked.report.HasProblems() || checked.lines.HasProblems());
}

}  // namespace vemtra
