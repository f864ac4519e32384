#include "patch/RunDictionary.h"

#include "patch/Transfer.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

DictionaryFileState EmptyText(ByteBuffer& text, DictionaryFileState state) {
  text.Resize(0);
  text.data[0] = 0;
  return state;
}

}  // namespace

DictionaryFileState ReadDictionaryText(const char* path, ByteBuffer& text, uint64_t* fileSize) {
  const bool hasPath = path != nullptr && path[0] != '\0';
  const uint64_t size = hasPath ? FileRegionRead(path, 0, 0, nullptr) : kFileRegionNoFile;
  if (fileSize != nullptr) *fileSize = size;
  if (!hasPath) return EmptyText(text, DictionaryFileState::kNoPath);
  if (size == kFileRegionNoFile) return EmptyText(text, DictionaryFileState::kMissing);
  if (size == 0) return EmptyText(text, DictionaryFileState::kEmpty);
  if (size > kRunDictionarySizeLimit) return EmptyText(text, DictionaryFileState::kTooLarge);
  text.Resize(static_cast<uint32_t>(size));
  if (ReadExact(path, 0, text.size, text.data) != TransferStatus::kOk) {
    return EmptyText(text, DictionaryFileState::kUnreadable);
  }
  text.data[text.size] = 0;
  return DictionaryFileState::kRead;
}

uint32_t LoadRunDictionary(const ByteBuffer& text, TBCStringDict& dict) {
  const char* chars = text.size > 0 ? reinterpret_cast<const char*>(text.data) : "";
  return dict.LoadFromTXTText(chars);
}

}  // namespace vemtra
