// ZipArchive: the zip container of one-file bundles, read and written here
// (deflate by zlib). Only what bundles need: stored and deflated entries,
// UTF-8 names, Zip64 past 4 GiB; no encryption, no spanning, no comments.
//
// Layout (every number little-endian):
//
//   local file header, then the entry's data, for each entry:
//        0  4  signature 0x04034b50
//        4  2  version needed (20; 45 with Zip64)
//        6  2  flags (bit 0 encrypted, bit 3 data descriptor, bit 11 UTF-8 name)
//        8  2  method (0 stored, 8 deflate)
//       10  4  DOS time and date
//       14  4  CRC-32 of the data as extracted
//       18  4  compressed size    (0xFFFFFFFF: in the Zip64 field)
//       22  4  uncompressed size  (0xFFFFFFFF: in the Zip64 field)
//       26  2  name length N
//       28  2  extra length E
//       30  N  name, "/" between folders; a folder's name ends in "/"
//     30+N  E  extra fields: id (2), length (2), data; Zip64 is id 0x0001
//              holding the 8-byte fields whose 4-byte field is 0xFFFFFFFF,
//              in the order uncompressed size, compressed size, local
//              header offset
//   central directory, one record per entry:
//        0  4  signature 0x02014b50
//        4  2  version made by (high byte: 3 Unix, its mode in the upper
//              half of the external attributes; 0 MS-DOS)
//        6  2  version needed      8  2  flags        10  2  method
//       12  4  DOS time and date  16  4  CRC-32
//       20  4  compressed size    24  4  uncompressed size
//       28  2  name length N      30  2  extra length E   32  2  comment length C
//       34  2  disk number start  36  2  internal attributes
//       38  4  external attributes
//       42  4  local header offset (0xFFFFFFFF: in the Zip64 field)
//       46  N  name, then E extra, then C comment
//   Zip64 end of central directory (when a count, size or offset overflows):
//        0  4  signature 0x06064b50  4  8  size of the rest (44)
//       12  2  version made by      14  2  version needed
//       16  4  this disk            20  4  disk of the directory
//       24  8  entries on this disk 32  8  entries
//       40  8  directory size       48  8  directory offset
//   Zip64 end locator: 0x07064b50, disk (4), offset of the record above (8),
//     disks (4)
//   end of central directory:
//        0  4  signature 0x06054b50  4  2  this disk    6  2  directory's disk
//        8  2  entries on this disk 10  2  entries
//       12  4  directory size       16  4  directory offset
//       20  2  comment length, then the comment
//
// A reader takes the directory as the truth, checks every local header
// against it, and refuses archives whose records overlap or run past their
// bounds, encrypted or multi-disk archives and methods other than 0 and 8.
// Memory is bounded: the directory is read whole only up to a limit, data
// moves through a fixed window.
#ifndef VEMTRA_TOOLS_ZIPARCHIVE_H_
#define VEMTRA_TOOLS_ZIPARCHIVE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/base/ToolFile.h"

namespace vemtra {

constexpr uint16_t kZipStored = 0;
constexpr uint16_t kZipDeflated = 8;

// The most entries and directory bytes a reader takes.
constexpr uint64_t kZipMaxEntries = 100000;
constexpr uint64_t kZipMaxDirectoryBytes = 32u << 20;

struct ZipEntry {
  std::string name;  // as stored: bytes, "/" between folders
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localOffset = 0;
  bool isDirectory = false;  // the name ends in "/"
  bool isLink = false;       // a Unix symbolic link (or another non-regular file)
};

// Reads a zip archive's directory, then entries on request.
class ZipReader {
 public:
  ZipReader() = default;
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Opens path and reads its directory; false with *error (for people,
  // without the path) when it is no zip archive this reader takes.
  bool Open(const std::string& path, std::string* error);

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The entry of that name, or null.
  const ZipEntry* Find(const std::string& name) const;

  // Streams the entry's extracted bytes to sink, a window at a time (sink
  // returning false stops it: *error is then left as sink set it). Checks
  // the local header against the directory, that exactly the entry's size
  // comes out (more is refused as soon as it shows) and the CRC-32.
  bool Extract(const ZipEntry& entry, const std::function<bool(const uint8_t*, size_t)>& sink,
               std::string* error);

 private:
  bool ReadDirectory(std::string* error);

  InputFile file_;
  std::vector<ZipEntry> entries_;
  uint64_t dataEnd_ = 0;  // where the central directory begins
};

// Writes a new zip archive entry by entry; the file is removed unless
// Finish succeeds.
class ZipWriter {
 public:
  ZipWriter() = default;
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Creates path, which must not exist.
  bool Create(const std::string& path, std::string* error);
  // Adds the file at sourcePath as name (UTF-8, "/" between folders),
  // deflated unless store; executable marks it so for Unix unzippers.
  bool AddFile(const std::string& name, const std::string& sourcePath, bool store, bool executable,
               std::string* error);
  // Adds bytes from memory.
  bool AddBytes(const std::string& name, const std::string& bytes, bool store, std::string* error);
  // Writes the directory and the end records, flushes and keeps the file.
  bool Finish(std::string* error);

  // Writes the Zip64 fields and records even where the sizes do not need
  // them (to try readers on them without a 4 GiB file).
  void ForceZip64() { forceZip64_ = true; }

 private:
  struct Written {
    std::string name;
    uint16_t method;
    uint32_t crc;
    uint64_t compressedSize;
    uint64_t size;
    uint64_t localOffset;
    uint32_t mode;
  };
  bool Add(const std::string& name, uint64_t size, bool store, uint32_t mode,
           const std::function<int64_t(uint8_t*, uint32_t)>& read, std::string* error);
  bool Put(const void* data, uint32_t length, std::string* error);

  OutputFile out_;
  std::string path_;
  uint64_t offset_ = 0;
  uint32_t dosTime_ = 0;
  bool forceZip64_ = false;
  std::vector<Written> written_;
};

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_ZIPARCHIVE_H_
