#include "patch/RunDictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "patch/Transfer.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

DictionaryFileState EmptyText(std::vector<char>& text, DictionaryFileState state) {
  text.assign(1, '\0');
  return state;
}

// Pieces in which a file above the limit is searched for its zero byte.
constexpr uint32_t kZeroSearchPiece = uint32_t{1} << 20;

// The offset of the first zero byte within the first limit + 1 bytes of the
// file at path (the text before it fits the limit), or kFileRegionNoFile when
// there is none or the file falls short. Reads at most limit + 1 bytes, a
// piece at a time.
uint64_t FindTextEnd(const char* path, uint64_t size) {
  const uint64_t searched = std::min<uint64_t>(size, kRunDictionarySizeLimit + 1);
  std::vector<char> piece(std::min<uint64_t>(searched, kZeroSearchPiece));
  for (uint64_t offset = 0; offset < searched;) {
    const uint32_t length =
        static_cast<uint32_t>(std::min<uint64_t>(searched - offset, piece.size()));
    if (ReadExact(path, offset, length, piece.data()) != TransferStatus::kOk) break;
    const void* zero = std::memchr(piece.data(), 0, length);
    if (zero != nullptr)
      return offset + static_cast<uint64_t>(static_cast<const char*>(zero) - piece.data());
    offset += length;
  }
  return kFileRegionNoFile;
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
  uint64_t textSize = size;
  if (size > kRunDictionarySizeLimit) {
    // The load's limit is on the text, which ends at its first zero byte: a
    // larger file (padded with zero bytes, say) is read up to that byte.
    textSize = FindTextEnd(path, size);
    if (textSize == kFileRegionNoFile) return EmptyText(text, DictionaryFileState::kTooLarge);
    if (textSize == 0) return EmptyText(text, DictionaryFileState::kEmpty);
  }
  const uint32_t length = static_cast<uint32_t>(textSize);
  text.assign(size_t{length} + 1, '\0');
  if (ReadExact(path, 0, length, text.data()) != TransferStatus::kOk) {
    return EmptyText(text, DictionaryFileState::kUnreadable);
  }
  return DictionaryFileState::kRead;
}

uint32_t LoadRunDictionary(const std::vector<char>& text, TBCStringDict& dict) {
  return dict.LoadFromTXTText(text.empty() ? "" : text.data());
}

}  // namespace vemtra
