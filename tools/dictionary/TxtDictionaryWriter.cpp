#include "tools/dictionary/TxtDictionaryWriter.h"

#include <new>

#include "dict/TBCStringDict.h"
#include "platform/WinApi.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

// Bytes the dictionary adds to each entry's three texts in its pool (a zero
// byte and padding after each).
constexpr uint64_t kRecordTextPadding = 12;

}  // namespace

DictionaryWrite WriteTxtDictionary(const std::string& path, const std::vector<DictionaryRecord>& records) {
  if (records.empty()) return DictionaryWrite::kEmpty;
  if (FileRegionRead(path.c_str(), 0, 0, nullptr) != kFileRegionNoFile) return DictionaryWrite::kExists;
  TBCStringDict dict;
  // The pool at its final size at once: grown entry by entry, it would be
  // copied over again every megabyte.
  uint64_t textBytes = 0;
  for (const DictionaryRecord& r : records) {
    textBytes += r.key.size() + r.text.size() + r.remark.size() + kRecordTextPadding;
  }
  if (!dict.ReserveTextPool(textBytes)) throw std::bad_alloc();
  for (const DictionaryRecord& r : records) {
    if (dict.FindByKey(r.key.c_str()) != nullptr) continue;
    if (dict.AddEntry(r.key.c_str(), r.text.c_str(), r.remark.c_str()) == nullptr) throw std::bad_alloc();
  }
  // The save appends; the file is new, so it holds this dictionary alone.
  const int32_t written = dict.SaveToTXTFileA(path.c_str());
  const uint64_t size = FileRegionRead(path.c_str(), 0, 0, nullptr);
  if (written <= 0 || size != static_cast<uint64_t>(written)) {
    DeleteFileA(path.c_str());
    return DictionaryWrite::kFailed;
  }
  return DictionaryWrite::kWritten;
}

DictionaryWrite WriteCheckedTxtDictionary(const std::string& path,
                                          const std::vector<DictionaryRecord>& records,
                                          TBCStringDict& dict, CheckedDictionary* checked) {
  const DictionaryWrite written = WriteTxtDictionary(path, records);
  if (written != DictionaryWrite::kWritten) return written;
  *checked = CheckDictionaryFile(path, dict, false);
  if (!HasDictionaryProblems(*checked)) return DictionaryWrite::kWritten;
  DeleteFileA(path.c_str());
  return DictionaryWrite::kProblems;
}

}  // namespace vemtra
