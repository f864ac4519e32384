// Builders and readers of "pc_rpkg" fixture packages for tests. They spell
// the byte layout out on their own, so that tests do not lean on the code
// under test.
#ifndef VEMTRA_TESTS_SUPPORT_PACKAGEBUILDER_H_
#define VEMTRA_TESTS_SUPPORT_PACKAGEBUILDER_H_

#include <cstdint>
#include <vector>

#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {

// The FXFG record as a package holds it, and as the run patches it.
Bytes FxfgRecord();
Bytes PatchedFxfgRecord();

// Builds a package: the 16-byte header, the index, the extra table, an
// optional gap, then the sub-files in index order and an optional trailer
// (which belongs to the last sub-file's extent).
class PackageBuilder {
 public:
  PackageBuilder() = default;

  // Appends a sub-file. Its index entry gets head bytes "HEAD" + the index
  // (u32), the computed data offset and storedSizeWord (by default the
  // data's size). Returns the entry's index.
  uint32_t AddSubFile(const Bytes& data);
  uint32_t AddSubFile(const Bytes& data, uint32_t storedSizeWord);

  PackageBuilder& SetExtraTable(const Bytes& extra);
  PackageBuilder& SetGap(const Bytes& gap);
  PackageBuilder& SetTrailer(const Bytes& trailer);

  // Overrides for malformed packages.
  PackageBuilder& SetMagic(uint32_t magic);
  PackageBuilder& SetCount(uint32_t count);
  PackageBuilder& SetInfoSize(uint32_t infoSize);
  PackageBuilder& SetExtraSize(uint32_t extraSize);
  PackageBuilder& SetDataOffset(uint32_t index, uint64_t offset);

  // Offset of the first sub-file's data: 16 + index + extra table + gap.
  uint64_t DataStart() const;
  Bytes Build() const;

 private:
  struct Entry {
    Bytes data;
    uint32_t storedSizeWord;
    bool offsetOverridden;
    uint64_t offset;
  };

  std::vector<Entry> entries_;
  Bytes extra_;
  Bytes gap_;
  Bytes trailer_;
  bool hasMagic_ = false;
  uint32_t magic_ = 0;
  bool hasCount_ = false;
  uint32_t count_ = 0;
  bool hasInfoSize_ = false;
  uint32_t infoSize_ = 0;
  bool hasExtraSize_ = false;
  uint32_t extraSize_ = 0;
};

// One index entry as read back from a package.
struct ReadEntry {
  Bytes headBytes;
  uint64_t dataOffset;
  uint32_t storedSizeWord;
};

// A package read back with the layout spelled out here (not the library's).
struct ReadPackage {
  bool ok = false;  // false when the bytes are too short for their header
  Bytes header;
  std::vector<ReadEntry> entries;
  Bytes extraTable;
  // Each entry's data: from its offset to the next one's, the last to the end.
  std::vector<Bytes> subFiles;
};

ReadPackage ReadPackageBytes(const Bytes& package);

// The head bytes the builder gives entry index.
Bytes HeadBytesFor(uint32_t index);
// n bytes of a pattern seeded by seed, for distinguishable sub-file data.
Bytes Pattern(size_t n, uint8_t seed);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_SUPPORT_PACKAGEBUILDER_H_
