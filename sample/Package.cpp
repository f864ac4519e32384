/*
 * Builds a package in one buffer: header and index are written in place, the rest is appended. The
 * index gets its offsets before any data is there, so they hold only while the appends keep the
 * order the offset sum assumes: extra table, gap, sub-files.
 */
#include "sample/Package.h"

#include <cstring>

#include "util/Coding.h"

namespace vemtra {
namespace sample {

void StorePackageHeader(uint8_t* at, uint32_t magic, uint32_t count, uint32_t infoSize,
                        uint32_t extraSize) {
  StoreLE32(at + kHeaderMagicOffset, magic);
  StoreLE32(at + kHeaderCountOffset, count);
  StoreLE32(at + kHeaderInfoSizeOffset, infoSize);
  StoreLE32(at + kHeaderExtraSizeOffset, extraSize);
}

void StoreIndexEntry(uint8_t* at, const uint8_t (&head)[8], uint64_t dataOffset,
                     uint32_t sizeWord) {
  std::memcpy(at, head, sizeof head);
  StoreLE64(at + kEntryDataOffsetField, dataOffset);
  StoreLE32(at + kEntryStoredSizeField, sizeWord);
}

Bytes BuildPackage(const SamplePackage& package) {
  const uint32_t count = static_cast<uint32_t>(package.subFiles.size());
  const uint32_t infoSize = count * kIndexEntrySize;
  const uint32_t extraSize = static_cast<uint32_t>(package.extraTable.size());
  Bytes out(kPackageHeaderSize + infoSize, 0);
  StorePackageHeader(out.data(), package.magic, package.count.value_or(count), infoSize, extraSize);
  // Two sub-files with no extra table or gap put the first at 16 + 40 = 56; if it holds 10 bytes,
  // the second is at 66.
  uint64_t offset = kPackageHeaderSize + uint64_t{infoSize} + extraSize + package.gap.size();
  for (uint32_t i = 0; i < count; ++i) {
    const SampleSubFile& subFile = package.subFiles[i];
    const uint64_t dataOffset = i < package.dataOffsets.size() ? package.dataOffsets[i] : offset;
    StoreIndexEntry(&out[kPackageHeaderSize + i * kIndexEntrySize], subFile.head, dataOffset,
                    subFile.sizeWord);
    // Advances even when the entry took a given offset, so later entries without one still point
    // at their data.
    offset += subFile.data.size();
  }
  for (const Bytes* part : {&package.extraTable, &package.gap}) {
    out.insert(out.end(), part->begin(), part->end());
  }
  for (const SampleSubFile& subFile : package.subFiles) {
    out.insert(out.end(), subFile.data.begin(), subFile.data.end());
  }
  out.insert(out.end(), package.trailing.begin(), package.trailing.end());
  return out;
}

}  // namespace sample
}  // namespace vemtra
