/*
 * The size query settles the refusals before the file's bytes get a block; what passes is then
 * read in one piece. Each return leaves text zero-terminated, which lets LoadRunDictionary hand
 * over its data pointer as a C string.
 */
#include "patch/RunDictionary.h"

#include <cstddef>

#include "patch/Transfer.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

DictionaryFileState EmptyText(std::vector<char>& text, DictionaryFileState state) {
  text.assign(1, '\0');
  return state;
}

}  // namespace

DictionaryFileState ReadDictionaryText(const char* path, std::vector<char>& text,
                                       uint64_t* fileSize) {
  const bool hasPath = path != nullptr && path[0] != '\0';
  const uint64_t size = hasPath ? FileRegionRead(path, 0, 0, nullptr) : kFileRegionNoFile;
  if (fileSize != nullptr) *fileSize = size;
  if (!hasPath) return EmptyText(text, DictionaryFileState::kNoPath);
  if (size == kFileRegionNoFile) return EmptyText(text, DictionaryFileState::kMissing);
  if (size == 0) return EmptyText(text, DictionaryFileState::kEmpty);
  if (size > kRunDictionarySizeLimit) return EmptyText(text, DictionaryFileState::kTooLarge);
  const uint32_t length = static_cast<uint32_t>(size);
  // A 5-byte file gets a block of 6: the read fills the first five and the last stays zero.
  text.assign(size_t{length} + 1, '\0');
  // The file can shrink after the size query, so a short read discards the partial text.
  if (ReadExact(path, 0, length, text.data()) != TransferStatus::kOk) {
    return EmptyText(text, DictionaryFileState::kUnreadable);
  }
  return DictionaryFileState::kRead;
}

uint32_t LoadRunDictionary(const std::vector<char>& text, TBCStringDict& dict) {
  return dict.LoadFromTXTText(text.empty() ? "" : text.data());
}

}  // namespace vemtra
