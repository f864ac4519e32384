// The binary dictionary form: a ready-made image of the entry records and
// the string pool, loaded with two bulk reads and one conversion pass.
//
// Layout, all integers unsigned 32-bit little-endian:
//   0            format number, 1
//   4            entry count N
//   8            N records of 24 bytes
//   8 + 24 * N   string pool, to the end of the file
// A record holds the eng, chi and remark offsets into the string pool, then
// engLen, chiLen and remarkLen.
#include "dict/BinaryForm.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "dict/DictPath.h"
#include "dict/TBCStringDict.h"
#include "util/Coding.h"
#include "util/HookedFileIO.h"

namespace vemtra {

namespace {

constexpr int64_t kFormatOffset = 0;
constexpr int64_t kCountOffset = 4;
constexpr int64_t kRecordsOffset = 8;
constexpr uint64_t kRecordBytes = 24;
constexpr uint32_t kEngOffsetField = 0;
constexpr uint32_t kChiOffsetField = 4;
constexpr uint32_t kRemarkOffsetField = 8;
constexpr uint32_t kEngLenField = 12;
constexpr uint32_t kChiLenField = 16;
constexpr uint32_t kRemarkLenField = 20;

constexpr uint32_t kMaxFileBytes = 200000000;
// The pool block holds the whole file size plus this many zero bytes, which
// end a text that runs to the end of the file.
constexpr size_t kPoolSlack = 4;

// Reads exactly count bytes at offset into buffer; false on a failed or
// short read.
bool ReadExactly(const char* path, void* buffer, int64_t offset, uint32_t count) {
  if (count == 0) return true;
  return HookedFileRead(path, buffer, offset, count) == static_cast<int32_t>(count);
}

bool ReadLe32At(const char* path, int64_t offset, uint32_t* value) {
  uint8_t bytes[4];
  if (!ReadExactly(path, bytes, offset, sizeof(bytes))) return false;
  *value = LoadLE32(bytes);
  return true;
}

// The counts of zero bytes in the string pool before each 64-byte chunk, so
// that whether a stretch of the pool holds a zero byte is known without
// scanning the stretch: records may share or overlap texts, and checking
// them must cost no more than one pass over the pool however they do.
class ZeroByteIndex {
 public:
  ZeroByteIndex(const char* pool, uint32_t size) : pool_(pool) {
    zerosBeforeChunk_.reserve(size / kChunkBytes + 1);
    uint32_t zeros = 0;
    for (uint32_t start = 0; start <= size; start += kChunkBytes) {
      zerosBeforeChunk_.push_back(zeros);
      const uint32_t end = size - start < kChunkBytes ? size : start + kChunkBytes;
      for (uint32_t i = start; i < end; ++i) zeros += pool[i] == '\0' ? 1 : 0;
    }
  }

  // The number of zero bytes in the first p bytes of the pool (p <= size).
  uint32_t ZerosBefore(uint32_t p) const {
    uint32_t zeros = zerosBeforeChunk_[p / kChunkBytes];
    for (uint32_t i = p - p % kChunkBytes; i < p; ++i) {
      if (pool_[i] == '\0') ++zeros;
    }
    return zeros;
  }

 private:
  static constexpr uint32_t kChunkBytes = 64;
  const char* pool_;
  std::vector<uint32_t> zerosBeforeChunk_;
};

// Whether the text at offset with the given length lies in the string pool
// of poolSize bytes and ends exactly at its length: no zero byte inside it,
// and a zero byte, or the end of the pool, right after it.
bool IsWholeText(const char* pool, uint32_t poolSize, const ZeroByteIndex& zeros,
                 uint32_t offset, uint32_t length) {
  if (offset > poolSize || length > poolSize - offset) return false;
  const uint32_t end = offset + length;
  if (end < poolSize && pool[end] != '\0') return false;
  return zeros.ZerosBefore(end) == zeros.ZerosBefore(offset);
}

// Turns one 24-byte record into an entry whose texts point into the pool.
// False when a text is not a whole text of the string pool.
bool ConvertRecord(const uint8_t* record, char* pool, uint32_t poolSize,
                   const ZeroByteIndex& zeros, DictEntry* entry) {
  const uint32_t engOffset = LoadLE32(record + kEngOffsetField);
  const uint32_t chiOffset = LoadLE32(record + kChiOffsetField);
  const uint32_t remarkOffset = LoadLE32(record + kRemarkOffsetField);
  entry->engLen = LoadLE32(record + kEngLenField);
  entry->chiLen = LoadLE32(record + kChiLenField);
  entry->remarkLen = LoadLE32(record + kRemarkLenField);
  if (!IsWholeText(pool, poolSize, zeros, engOffset, entry->engLen) ||
      !IsWholeText(pool, poolSize, zeros, chiOffset, entry->chiLen) ||
      !IsWholeText(pool, poolSize, zeros, remarkOffset, entry->remarkLen)) {
    return false;
  }
  entry->eng = pool + engOffset;
  entry->chi = pool + chiOffset;
  entry->remark = pool + remarkOffset;
  return true;
}

struct BlockDeleter {
  void operator()(void* block) const { ::operator delete(block); }
};
template <typename T>
using Block = std::unique_ptr<T, BlockDeleter>;

template <typename T>
Block<T> AllocateZeroed(size_t bytes) {
  void* block = ::operator new(bytes);
  memset(block, 0, bytes);
  return Block<T>(static_cast<T*>(block));
}

// Frees both blocks and leaves the dictionary without text and entries.
void DiscardContent(TBCStringDict& dict) {
  dict.Release();
  dict.entryCount = 0;
  dict.entryCapacity = 0;
  dict.textCapacity = 0;
  dict.textUsed = 0;
  dict.textLength = 0;
  dict.ResetMatch();
}

// Reads the file at path into the dictionary, which DiscardContent left
// empty. Returns false, with the dictionary still empty, for a file that is
// not a well-formed binary dictionary. Throws std::bad_alloc.
bool ReadImage(const char* path, TBCStringDict& dict) {
  uint8_t format[kBinFormatNumberBytes];
  uint32_t count = 0;
  if (!ReadExactly(path, format, kFormatOffset, kBinFormatNumberBytes) ||
      !BeginsWithBinFormatNumber(format, kBinFormatNumberBytes)) {
    return false;
  }
  if (!ReadLe32At(path, kCountOffset, &count)) return false;
  const uint32_t fileSize = static_cast<uint32_t>(HookedFileRead(path, nullptr, 0, 0));
  // The failure value -1 is far above the limit.
  if (fileSize == 0 || fileSize > kMaxFileBytes) return false;
  const uint64_t recordBytes = kRecordBytes * count;
  if (kRecordsOffset + recordBytes > fileSize) return false;
  const int64_t poolOffset = kRecordsOffset + static_cast<int64_t>(recordBytes);
  const uint32_t poolSize = fileSize - static_cast<uint32_t>(poolOffset);

  // The records are read into the pool block behind the string pool, where
  // the block has room to spare, and cleared again once converted.
  Block<char> pool = AllocateZeroed<char>(static_cast<size_t>(fileSize) + kPoolSlack);
  char* records = pool.get() + poolSize;
  if (!ReadExactly(path, records, kRecordsOffset, static_cast<uint32_t>(recordBytes)) ||
      !ReadExactly(path, pool.get(), poolOffset, poolSize)) {
    return false;
  }

  const ZeroByteIndex zeros(pool.get(), poolSize);
  Block<DictEntry> entries =
      AllocateZeroed<DictEntry>(static_cast<size_t>(count) * sizeof(DictEntry));
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = reinterpret_cast<const uint8_t*>(records) + kRecordBytes * i;
    if (!ConvertRecord(record, pool.get(), poolSize, zeros, &entries.get()[i])) return false;
  }
  memset(records, 0, static_cast<size_t>(recordBytes));

  dict.textPool = pool.release();
  dict.entryStore = entries.release();
  dict.entries = dict.entryStore;
  dict.entryCapacity = count;
  dict.entryCount = count;
  dict.textCapacity = fileSize;
  dict.textUsed = fileSize;
  dict.textLength = fileSize;
  return true;
}

}  // namespace

bool BeginsWithBinFormatNumber(const uint8_t* head, uint64_t size) {
  return size >= kBinFormatNumberBytes && LoadLE32(head + kFormatOffset) == kBinFormatNumber;
}

uint32_t TBCStringDict::LoadFromBINFileA(const char* path) {
  // A path that cannot be resolved leaves the dictionary as it was, like
  // the TXT loader.
  if (!ResolveDictPath(path, filePath)) return 0;
  DiscardContent(*this);
  try {
    return ReadImage(filePath, *this) ? entryCount : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace vemtra
