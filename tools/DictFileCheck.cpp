/*
 * Reads the first bytes of a dictionary file to choose between the binary and the text check, and
 * loads dict on both paths. The findings come back in one CheckedDictionary, also when the text
 * cannot be read.
 */
#include "tools/DictFileCheck.h"

#include <vector>

#include "dict/BinaryForm.h"
#include "tools/Files.h"
#include "util/FileRegion.h"

namespace vemtra {

CheckedDictionary CheckDictionaryFile(const std::string& path, TBCStringDict& dict,
                                      bool allowBinary) {
  CheckedDictionary checked;
  checked.path = path;
  uint8_t head[kBinFormatNumberBytes] = {};
  uint32_t got = 0;
  FileRegionRead(path.c_str(), 0, kBinFormatNumberBytes, head, &got);
  if (allowBinary && LooksLikeBinDictionary(head, got)) {
    checked.binary = true;
    checked.state = DictionaryFileState::kRead;
    checked.fileSize = FileRegionRead(path.c_str(), 0, 0, nullptr);
    ScratchFile scratch;
    checked.report = CheckBinDictionary(path.c_str(), dict, scratch.path());
    return checked;
  }
  std::vector<char> text;
  checked.state = ReadDictionaryText(path.c_str(), text, &checked.fileSize);
  if (checked.state != DictionaryFileState::kRead) {
    LoadRunDictionary(text, dict);
    checked.report.loadRefused = true;
    return checked;
  }
  ScratchFile scratch;
  // Both text checks leave out the buffer's last byte, so text must not be empty here, or the
  // length would wrap.
  checked.report = CheckTxtDictionary(text.data(), text.size() - 1, dict, scratch.path());
  checked.lines = CheckDictionaryLines(std::string_view(text.data(), text.size() - 1), dict);
  return checked;
}

// kNoPath is tested first: CheckDictionaryFile marks that state loadRefused too, yet having no
// dictionary path is not a problem.
bool HasDictionaryProblems(const CheckedDictionary& checked) {
  return checked.state != DictionaryFileState::kNoPath &&
         (checked.report.HasProblems() || checked.lines.HasProblems());
}

}  // namespace vemtra
