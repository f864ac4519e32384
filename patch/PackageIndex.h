// PackageIndex: the header and table block of a package, read and checked
// as the patch run reads them; the run and the tools that look at a package
// without patching it share these reads.
#ifndef VEMTRA_PATCH_PACKAGEINDEX_H_
#define VEMTRA_PATCH_PACKAGEINDEX_H_

#include <cstdint>

#include "patch/Package.h"
#include "patch/PatchOutcome.h"
#include "util/ByteBuffer.h"

namespace vemtra {

// A package's size, header and table block (byte k being package byte
// 16 + k). Owns its table buffer.
class PackageIndex {
 public:
  PackageIndex() : sourceSize(0), header{0, 0, 0, 0}, headerBytes{}, table(0) {}
  PackageIndex(const PackageIndex&) = delete;
  PackageIndex& operator=(const PackageIndex&) = delete;

  uint32_t count() const { return header.subFileCount; }
  // Entry index's extent (valid once ReadPackageTable succeeded).
  EntryExtent Extent(uint32_t index) {
    return ComputeEntryExtent(table, index, header.subFileCount, sourceSize);
  }

  uint64_t sourceSize;  // all ones when the package does not open
  PackageHeader header;
  uint8_t headerBytes[kPackageHeaderSize];  // as read; zero where they could not be
  ByteBuffer table;
};

// Takes the package's size and reads and tests its header (16 zero bytes
// when it cannot be read; a null path reads nothing). Returns nothing when
// the header passes, otherwise kBadMagic or kCountMismatch; a package that
// does not open gives kBadMagic only when nothing is there: kSourcePathTooLong
// when its path is too long for the system, kSourceReadFailed when a file
// exists at the path (also one whose name the ANSI code page lost, which
// only a wildcard search finds).
PatchFailure ReadPackageHeader(const char* path, PackageIndex& index);

// After ReadPackageHeader: reads the table block and checks that every
// entry's data lies in index order within the package. Returns nothing when
// it does, otherwise kTableBlockPastEnd, kTableBlockTooLarge,
// kSourceReadFailed or kBadDataOffsets.
PatchFailure ReadPackageTable(const char* path, PackageIndex& index);

// ReadPackageHeader and ReadPackageTable in one, for a tool that reads a
// package without patching it: the same tests and outcomes, the size and
// header taken with one open of the file.
PatchFailure OpenPackage(const char* path, PackageIndex& index);

// Whether the extent's data is a movie the run rebuilds: it holds at least
// four bytes and they are "CRID". *readFailed is set when those bytes
// cannot be read (the extent then counts as no movie).
bool IsMovieExtent(const char* path, const EntryExtent& extent, bool* readFailed);

// The same test on the first length bytes of an extent already in memory.
bool IsMovieStart(const uint8_t* data, uint64_t length);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_PACKAGEINDEX_H_
