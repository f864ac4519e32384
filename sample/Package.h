// Writers of "pc_rpkg" packages for samples (the example, the benchmarks,
// the fuzz corpus): the 16-byte header, one 20-byte index entry per
// sub-file, the extra table, then the sub-files' data. The layout constants
// are those of patch/Package.h.
#ifndef VEMTRA_SAMPLE_PACKAGE_H_
#define VEMTRA_SAMPLE_PACKAGE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "patch/Package.h"

namespace vemtra {
namespace sample {

using Bytes = std::vector<uint8_t>;

// One sub-file: its data, the eight index bytes the run does not interpret,
// and its size word.
struct SampleSubFile {
  Bytes data;
  uint8_t head[8];
  uint32_t sizeWord;
};

// A package to build. The fields after extraTable give damaged layouts.
struct SamplePackage {
  std::vector<SampleSubFile> subFiles;
  Bytes extraTable;
  uint32_t magic = kPackageMagic;
  std::optional<uint32_t> count;      // the header's count, when not the sub-file count
  std::vector<uint64_t> dataOffsets;  // the index's data offsets, when not where the data lies
  Bytes gap;                          // bytes between the table block and the first sub-file
  Bytes trailing;                     // bytes after the last sub-file
};

// The package's bytes. The index size is always 20 x the sub-file count.
Bytes BuildPackage(const SamplePackage& package);

// Stores the header fields at at (kPackageHeaderSize bytes).
void StorePackageHeader(uint8_t* at, uint32_t magic, uint32_t count, uint32_t infoSize,
                        uint32_t extraSize);

// Stores one index entry at at (kIndexEntrySize bytes).
void StoreIndexEntry(uint8_t* at, const uint8_t (&head)[8], uint64_t dataOffset, uint32_t sizeWord);

}  // namespace sample
}  // namespace vemtra

#endif  // VEMTRA_SAMPLE_PACKAGE_H_
