// PackageListing: what "rpkgpatch list" shows of a package: its header, its
// FXFG record and for each index entry its extent, size word and content
// (empty, a movie with the subtitle chunks the rewrite would select, other
// data). Reads the package as the run does; changes nothing.
#ifndef VEMTRA_TOOLS_PACKAGELISTING_H_
#define VEMTRA_TOOLS_PACKAGELISTING_H_

#include <cstdint>

#include "patch/Package.h"
#include "util/ByteBuffer.h"

namespace vemtra {

// Why a listing stopped short of the entries.
enum class ListingFailure {
  kNone,
  kCannotOpen,       // the file does not open
  kShortHeader,      // shorter than a package header
  kBadMagic,         // the magic is not "GKPR"
  kCountMismatch,    // the index size is not 20 x the sub-file count
  kTablePastEnd,     // the table block runs past the end
  kTableTooLarge,    // the table block cannot be held in memory
  kTableUnreadable,  // the table block cannot be read
};

// What an entry's data is.
enum class ListedContent {
  kEmpty,            // an empty extent
  kOther,            // data that is no movie
  kMovie,            // a movie; selectedChunks tells its subtitle chunks
  kUnreadableMovie,  // a movie whose chunks cannot be walked
  kInvalidExtent,    // its data offsets decrease or pass the end
};

struct ListedEntry {
  uint64_t dataOffset;
  uint64_t length;    // 0 unless the extent is valid
  uint32_t sizeWord;  // the stored size word
  ListedContent content;
  uint32_t selectedChunks;  // kMovie only
};

// A package opened for listing: its header and table block are held, and
// the entries are described one at a time, so a package with many entries
// needs no more memory than its table block.
class PackageListing {
 public:
  PackageListing() : table_(0), window_(0) {}
  PackageListing(const PackageListing&) = delete;
  PackageListing& operator=(const PackageListing&) = delete;

  // Reads the size, header and table block of the package at path. What
  // was read before a failure stays available: the size from kShortHeader
  // on, the header from kBadMagic on.
  ListingFailure Open(const char* path);

  uint64_t size() const { return size_; }
  const uint8_t* headerBytes() const { return headerBytes_; }
  const PackageHeader& header() const { return header_; }
  // After a successful Open: the FXFG record's table offset (-1 for none)
  // and its value.
  int64_t fxfgOffset() const { return fxfgOffset_; }
  uint32_t fxfgValue() const { return fxfgValue_; }

  // After a successful Open: entry index (below the sub-file count). Throws
  // std::bad_alloc.
  ListedEntry Entry(uint32_t index);

 private:
  const char* path_ = nullptr;
  uint64_t size_ = 0;
  uint8_t headerBytes_[kPackageHeaderSize] = {};
  PackageHeader header_ = {0, 0, 0, 0};
  int64_t fxfgOffset_ = -1;
  uint32_t fxfgValue_ = 0;
  ByteBuffer table_;
  ByteBuffer window_;  // the movie walks' copy window
};

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_PACKAGELISTING_H_
