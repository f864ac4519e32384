/*
 * Reads and writes zip archives, with Zip64 records where 32-bit fields are too small. The reader
 * works from the end of the file: it finds the end record, loads the whole central directory into
 * entries_ and remembers where entry data must stop; Extract then streams one entry through a sink
 * and checks it against its directory record. The writer goes forward: Create, then one Add per
 * entry, then Finish, which writes the directory from the list the adds have collected. offset_
 * counts the bytes appended so far and gives each record its place.
 */
#include "tools/bundle/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>

#include "platform/HostSystem.h"
#include "util/Coding.h"

namespace vemtra {

namespace {

// Each signature is read and written as a little-endian number, so kLocalSignature lies in the
// file as the bytes 50 4B 03 04, "PK" and two more.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
// These sizes cover the fixed part of a record only; names, extra fields and comments come on top.
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kEndSize = 22;
constexpr uint32_t kZip64EndSize = 56;
constexpr uint32_t kZip64LocatorSize = 20;
constexpr uint16_t kZip64ExtraId = 0x0001;
// In a 32-bit size or offset field this value means that the real one is in the Zip64 extra field.
// A real value of exactly 0xFFFFFFFF therefore needs Zip64 too, which is why the writer compares
// with >=.
constexpr uint32_t kNoValue32 = 0xFFFFFFFFu;
constexpr uint16_t kNoValue16 = 0xFFFFu;
constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kFlagUtf8 = 1u << 11;
constexpr uint16_t kVersionPlain = 20;
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kHostUnix = 3;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixRegular = 0100000;
constexpr uint32_t kUnixDirectory = 0040000;
// An entry this large gets Zip64 sizes in its local header: deflate may
// grow incompressible data a little past its size.
constexpr uint64_t kZip64EntryThreshold = 0xF0000000u;

// The current time in UTC, packed as zip stores it: date in the high half, time in the low half.
// 2024-03-05 13:30:10 gives 44 << 9 | 3 << 5 | 5 = 0x5865 and 13 << 11 | 30 << 5 | 5 = 0x6BC5, so
// 0x58656BC5. Seconds are halved, so odd ones are rounded down.
uint32_t DosTimeNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::gmtime(&now);
  // Years count from 1980 and cannot be negative, so an earlier clock gets the first date the
  // format can hold.
  if (t == nullptr || t->tm_year < 80) return 0x00210000;  // 1980-01-01
  const uint32_t date =
      static_cast<uint32_t>((t->tm_year - 80) << 9 | (t->tm_mon + 1) << 5 | t->tm_mday);
  const uint32_t time = static_cast<uint32_t>(t->tm_hour << 11 | t->tm_min << 5 | t->tm_sec / 2);
  return date << 16 | time;
}

// The Zip64 extra field's values, taken in the order of the fields that
// overflow; false when the field is too short for them.
bool ReadZip64Extra(const uint8_t* extra, uint32_t length, bool wantSize, bool wantCompressed,
                    bool wantOffset, ZipEntry* entry) {
  // Walks the extra blocks, each an id and a length of two bytes and then its data. Blocks with
  // other ids are skipped, and fewer than four bytes at the end are ignored.
  for (uint32_t at = 0; at + 4 <= length;) {
    const uint16_t id = LoadLE16(extra + at);
    const uint16_t size = LoadLE16(extra + at + 2);
    if (at + 4 + size > length) return false;
    if (id == kZip64ExtraId) {
      const uint8_t* p = extra + at + 4;
      uint32_t left = size;
      // The block holds only the values whose 32-bit field overflowed, without saying which. If
      // only the offset did, the first eight bytes are the offset; reading them as the size would
      // be wrong, so fields not wanted must not advance p.
      for (auto [want, field] : {std::pair<bool, uint64_t*>{wantSize, &entry->size},
                                 {wantCompressed, &entry->compressedSize},
                                 {wantOffset, &entry->localOffset}}) {
        if (!want) continue;
        if (left < 8) return false;
        *field = LoadLE64(p);
        p += 8;
        left -= 8;
      }
      return true;
    }
    at += 4 + size;
  }
  // Without a Zip64 block the entry is fine only if none of its fields pointed to one.
  return !wantSize && !wantCompressed && !wantOffset;
}

}  // namespace

// Drops the entries of an earlier archive first, so pointers that Find returned before are no
// longer valid.
bool ZipReader::Open(const std::string& path, std::string* error) {
  entries_.clear();
  if (!file_.Open(path.c_str())) {
    *error = "cannot be opened: " + SystemErrorText(LastSystemError());
    return false;
  }
  return ReadDirectory(error);
}

// Fills entries_ and dataEnd_ from the end record, the optional Zip64 records and the central
// directory. Nothing is read from the local headers here; Extract compares them when an entry is
// used.
bool ZipReader::ReadDirectory(std::string* error) {
  const uint64_t fileSize = file_.size();
  if (fileSize < kEndSize) {
    *error = "is not a zip archive (too short)";
    return false;
  }
  // The end record lies in the last 22 + 65535 bytes (its comment at most
  // that long); the last signature whose comment ends the file is it.
  const uint64_t tailSize = std::min<uint64_t>(fileSize, kEndSize + 0xFFFF);
  std::vector<uint8_t> tail(static_cast<size_t>(tailSize));
  if (!file_.ReadAt(fileSize - tailSize, tail.data(), static_cast<uint32_t>(tailSize))) {
    *error = "could not be read";
    return false;
  }
  int64_t found = -1;
  // Searches backwards and accepts a signature only if its comment length leads exactly to the end
  // of the file. In a file of 100 bytes without a comment the record is found at 78, since 78 + 22
  // + 0 = 100. Signature bytes that merely occur inside a comment normally fail this test.
  for (int64_t at = static_cast<int64_t>(tailSize) - kEndSize; at >= 0; --at) {
    const uint8_t* p = tail.data() + at;
    if (LoadLE32(p) == kEndSignature &&
        static_cast<uint64_t>(at) + kEndSize + LoadLE16(p + 20) == tailSize) {
      found = at;
      break;
    }
  }
  if (found < 0) {
    *error = "is not a zip archive (no end of central directory)";
    return false;
  }
  const uint8_t* end = tail.data() + found;
  const uint64_t endOffset = fileSize - tailSize + static_cast<uint64_t>(found);
  uint64_t count = LoadLE16(end + 10);
  uint64_t directorySize = LoadLE32(end + 12);
  uint64_t directoryOffset = LoadLE32(end + 16);
  // The entry count on this disk must equal the total count; a difference means that other disks
  // hold the rest.
  if (LoadLE16(end + 4) != 0 || LoadLE16(end + 6) != 0 || LoadLE16(end + 8) != LoadLE16(end + 10)) {
    *error = "is split over several disks, which is not supported";
    return false;
  }
  uint64_t directoryEnd = endOffset;
  // A Zip64 locator, if there is one, lies directly before the end record. When its signature is
  // there, the 64-bit values replace all three plain ones, whether or not those were at their
  // limit.
  if (endOffset >= kZip64LocatorSize) {
    uint8_t locator[kZip64LocatorSize];
    if (!file_.ReadAt(endOffset - kZip64LocatorSize, locator, kZip64LocatorSize)) {
      *error = "could not be read";
      return false;
    }
    if (LoadLE32(locator) == kZip64LocatorSignature) {
      const uint64_t recordOffset = LoadLE64(locator + 8);
      uint8_t record[kZip64EndSize];
      if (LoadLE32(locator + 4) != 0 || LoadLE32(locator + 16) > 1 ||
          recordOffset + kZip64EndSize > endOffset - kZip64LocatorSize ||
          !file_.ReadAt(recordOffset, record, kZip64EndSize) ||
          LoadLE32(record) != kZip64EndSignature) {
        *error = "is damaged (its Zip64 end record is not where its locator says)";
        return false;
      }
      if (LoadLE32(record + 16) != 0 || LoadLE32(record + 20) != 0 ||
          LoadLE64(record + 24) != LoadLE64(record + 32)) {
        *error = "is split over several disks, which is not supported";
        return false;
      }
      count = LoadLE64(record + 32);
      directorySize = LoadLE64(record + 40);
      directoryOffset = LoadLE64(record + 48);
      // With Zip64 the directory ends where the Zip64 record begins, not at the plain end record,
      // and the check of its place below depends on that.
      directoryEnd = recordOffset;
    }
  }
  // Must come before the buffer is allocated: the sizes are the file's own claims, and this limits
  // how much memory they can ask for.
  if (count > kZipMaxEntries || directorySize > kZipMaxDirectoryBytes) {
    *error = "has more entries than a bundle holds";
    return false;
  }
  // The directory must fill the space up to its end record exactly. Offset 1000 and size 200 fit
  // an end at 1200; an end at 1300 is refused, as happens when bytes were put before the archive
  // without adjusting its offsets. Comparing first keeps the subtraction from wrapping.
  if (directoryOffset > directoryEnd || directoryEnd - directoryOffset != directorySize) {
    *error = "is damaged (its central directory is not where its end record says)";
    return false;
  }
  std::vector<uint8_t> directory(static_cast<size_t>(directorySize));
  if (directorySize != 0 &&
      !file_.ReadAt(directoryOffset, directory.data(), static_cast<uint32_t>(directorySize))) {
    *error = "could not be read";
    return false;
  }
  // Local headers and entry data must lie before the directory; Extract uses this as their upper
  // bound.
  dataEnd_ = directoryOffset;
  size_t at = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (at + kCentralHeaderSize > directory.size() ||
        LoadLE32(&directory[at]) != kCentralSignature) {
      *error = "is damaged (its central directory ends early)";
      return false;
    }
    const uint8_t* p = &directory[at];
    const uint32_t nameLength = LoadLE16(p + 28);
    const uint32_t extraLength = LoadLE16(p + 30);
    const uint32_t commentLength = LoadLE16(p + 32);
    // The fixed part was checked above, so the three lengths could be read; now the variable parts
    // must fit as well before the name and extra field are touched.
    if (at + kCentralHeaderSize + nameLength + extraLength + commentLength > directory.size()) {
      *error = "is damaged (its central directory ends early)";
      return false;
    }
    ZipEntry entry;
    entry.flags = LoadLE16(p + 8);
    entry.method = LoadLE16(p + 10);
    entry.crc = LoadLE32(p + 16);
    entry.compressedSize = LoadLE32(p + 20);
    entry.size = LoadLE32(p + 24);
    entry.localOffset = LoadLE32(p + 42);
    entry.name.assign(reinterpret_cast<const char*>(p + kCentralHeaderSize), nameLength);
    // Taken from the 32-bit values before ReadZip64Extra overwrites them with the 64-bit ones.
    const bool wantSize = entry.size == kNoValue32;
    const bool wantCompressed = entry.compressedSize == kNoValue32;
    const bool wantOffset = entry.localOffset == kNoValue32;
    if (!ReadZip64Extra(p + kCentralHeaderSize + nameLength, extraLength, wantSize, wantCompressed,
                        wantOffset, &entry)) {
      *error = "is damaged (an entry's Zip64 field is missing or short)";
      return false;
    }
    if (LoadLE16(p + 34) != 0 && LoadLE16(p + 34) != kNoValue16) {
      *error = "is split over several disks, which is not supported";
      return false;
    }
    entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
    const uint32_t external = LoadLE32(p + 38);
    const uint32_t unixType = (external >> 16) & kUnixTypeMask;
    // The high half of the external attributes is a Unix mode only if the archive was made on a
    // Unix host. Any type other than regular file or folder sets isLink, so devices and pipes
    // count as links here too. A type of 0 says nothing and is passed over.
    if ((LoadLE16(p + 4) >> 8) == kHostUnix && unixType != 0) {
      entry.isLink = unixType != kUnixRegular && unixType != kUnixDirectory;
    }
    entries_.push_back(entry);
    at += kCentralHeaderSize + nameLength + extraLength + commentLength;
  }
  return true;
}

// Compares names byte by byte, case included. Of several entries with the same name the first in
// the directory is returned, null if there is none. The pointer leads into entries_ and lasts
// until the next Open.
const ZipEntry* ZipReader::Find(const std::string& name) const {
  for (const ZipEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Hands the entry's bytes to sink in pieces as they are read. Size and CRC are known to be right
// only at the end, so after a false return the caller must discard what sink already received.
// When sink itself returns false the extraction ends and *error is left as sink set it.
bool ZipReader::Extract(const ZipEntry& entry,
                        const std::function<bool(const uint8_t*, size_t)>& sink,
                        std::string* error) {
  if ((entry.flags & kFlagEncrypted) != 0) {
    *error = "is encrypted, which a bundle never is";
    return false;
  }
  if (entry.method != kZipStored && entry.method != kZipDeflated) {
    *error = "is compressed by method " + std::to_string(entry.method) +
             "; a bundle's entries are stored or deflated";
    return false;
  }
  uint8_t local[kLocalHeaderSize];
  // The order matters: local holds data only after ReadAt succeeded, so the comparisons of its
  // fields come last. The name lengths are compared here so that the name can be read below with
  // the directory's length.
  if (entry.localOffset + kLocalHeaderSize > dataEnd_ ||
      !file_.ReadAt(entry.localOffset, local, kLocalHeaderSize) ||
      LoadLE32(local) != kLocalSignature || LoadLE16(local + 8) != entry.method ||
      LoadLE16(local + 26) != entry.name.size()) {
    *error = "is damaged (its local header does not match the directory)";
    return false;
  }
  // The extra field's length is taken from the local header, since it may differ from the
  // directory's. A header at 0 with a name of 8 and an extra field of 20 bytes puts the data at 30
  // + 8 + 20 = 58.
  const uint64_t dataOffset =
      entry.localOffset + kLocalHeaderSize + LoadLE16(local + 26) + LoadLE16(local + 28);
  // A stored entry is not compressed, so its two sizes must be the same.
  if (dataOffset > dataEnd_ || dataEnd_ - dataOffset < entry.compressedSize ||
      (entry.method == kZipStored && entry.compressedSize != entry.size)) {
    *error = "is damaged (its data runs past its bounds)";
    return false;
  }
  std::string localName(entry.name.size(), '\0');
  if (!localName.empty() && (!file_.ReadAt(entry.localOffset + kLocalHeaderSize, &localName[0],
                                           static_cast<uint32_t>(localName.size())) ||
                             localName != entry.name)) {
    *error = "is damaged (its local header does not match the directory)";
    return false;
  }

  std::vector<uint8_t> in(kToolWindowSize);
  std::vector<uint8_t> out(entry.method == kZipDeflated ? kToolWindowSize : 0);
  z_stream z{};
  // Negative window bits select raw deflate data, without the zlib header and checksum, which is
  // what a zip entry holds.
  if (entry.method == kZipDeflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    *error = "could not be decompressed (no memory)";
    return false;
  }
  // Frees zlib's state on each of the many returns below. It is built only after inflateInit2
  // succeeded, and does nothing for a stored entry, whose stream was never initialised.
  struct InflateEnd {
    z_stream* z;
    bool used;
    ~InflateEnd() {
      if (used) inflateEnd(z);
    }
  } inflateEndGuard{&z, entry.method == kZipDeflated};

  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t produced = 0;
  uint64_t offset = dataOffset;
  uint64_t left = entry.compressedSize;
  // Counts before it delivers, so sink never gets more than entry.size bytes in total, however far
  // the data would expand. With a size of 10 and pieces of 8 and 4 bytes, the second makes 12 and
  // is refused without reaching sink.
  auto deliver = [&](const uint8_t* data, size_t length) {
    produced += length;
    if (produced > entry.size) {
      *error = "holds more bytes than its directory record says";
      return false;
    }
    crc = crc32(crc, data, static_cast<uInt>(length));
    return sink(data, length);
  };
  // Reads the next window of the compressed data and never goes past compressedSize. Callers make
  // sure that left is not 0.
  auto readNext = [&](uint32_t* chunk) {
    *chunk = static_cast<uint32_t>(std::min<uint64_t>(left, in.size()));
    if (!file_.ReadAt(offset, in.data(), *chunk)) {
      *error = "could not be read";
      return false;
    }
    offset += *chunk;
    left -= *chunk;
    return true;
  };
  // A stored entry has no end mark of its own, so it counts as ended and skips the inflate loop;
  // its length is judged by produced alone.
  bool streamEnded = entry.method == kZipStored;
  if (entry.method == kZipStored) {
    while (left > 0) {
      uint32_t chunk = 0;
      if (!readNext(&chunk) || !deliver(in.data(), chunk)) return false;
    }
  }
  while (!streamEnded) {
    if (z.avail_in == 0) {
      if (left == 0) break;
      uint32_t chunk = 0;
      if (!readNext(&chunk)) return false;
      z.next_in = in.data();
      z.avail_in = chunk;
    }
    // The whole output buffer is free again each round, because deliver has already passed on what
    // the last one made.
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_NO_FLUSH);
    const bool starved = status == Z_BUF_ERROR && z.avail_in == 0;
    if (status != Z_OK && status != Z_STREAM_END && !starved) {
      *error = "is damaged (its compressed data does not decompress)";
      return false;
    }
    const size_t made = out.size() - z.avail_out;
    if (made > 0 && !deliver(out.data(), made)) return false;
    streamEnded = status == Z_STREAM_END;
  }
  if (!streamEnded || produced != entry.size) {
    *error = "is damaged (it holds fewer bytes than its directory record says)";
    return false;
  }
  // The CRC covers the uncompressed bytes and can be compared only once all of them went through
  // deliver.
  if (static_cast<uint32_t>(crc) != entry.crc) {
    *error = "is damaged (its CRC-32 does not match)";
    return false;
  }
  return true;
}

// The time is taken once, so the local headers and the directory carry the same stamp for every
// entry.
bool ZipWriter::Create(const std::string& path, std::string* error) {
  if (!out_.Create(path)) {
    *error = path + ": cannot be created: " + SystemErrorText(LastSystemError());
    return false;
  }
  path_ = path;
  dosTime_ = DosTimeNow();
  return true;
}

// Appends at the end of the output and keeps offset_ in step with it. Everything appended must go
// through here, or the offsets recorded later would be wrong; the WriteAt calls in Add change
// bytes already counted and leave offset_ alone.
bool ZipWriter::Put(const void* data, uint32_t length, std::string* error) {
  if (!out_.Write(data, length)) {
    *error = path_ + ": could not be written: " + SystemErrorText(LastSystemError());
    return false;
  }
  offset_ += length;
  return true;
}

// The size is taken when the file is opened, and Add refuses the entry if reading then yields more
// or fewer bytes.
bool ZipWriter::AddFile(const std::string& name, const std::string& sourcePath, bool store,
                        bool executable, std::string* error) {
  InputFile in;
  if (!in.Open(sourcePath.c_str())) {
    *error = sourcePath + ": cannot be opened: " + SystemErrorText(LastSystemError());
    return false;
  }
  bool failed = false;
  const bool ok = Add(
      name, in.size(), store, executable ? 0100755 : 0100644,
      [&](uint8_t* buffer, uint32_t length) {
        const int64_t n = in.ReadNext(buffer, length);
        failed = n < 0;
        return n;
      },
      error);
  // Add returns false without a message when its read callback fails, so that one case gets its
  // text here; other errors keep the message Add has set.
  if (!ok && failed)
    *error = sourcePath + ": could not be read: " + SystemErrorText(LastSystemError());
  return ok;
}

bool ZipWriter::AddBytes(const std::string& name, const std::string& bytes, bool store,
                         std::string* error) {
  // Captured by reference, so each read goes on where the last one stopped. Once all bytes are
  // copied the callback returns 0, which tells Add that the data has ended.
  size_t at = 0;
  return Add(
      name, bytes.size(), store, 0100644,
      [&](uint8_t* buffer, uint32_t length) {
        const size_t n = std::min<size_t>(length, bytes.size() - at);
        std::copy(bytes.data() + at, bytes.data() + at + n, buffer);
        at += n;
        return static_cast<int64_t>(n);
      },
      error);
}

// Writes one entry: a header with gaps, the data as it is read, then the CRC and compressed size
// back into the header, as both are known only at the end. read returns the number of bytes it
// gave, 0 at the end and a negative number on failure. A name ending in a slash becomes a folder,
// stored and with a folder's mode. Only a complete entry gets into written_ and so into the
// directory.
bool ZipWriter::Add(const std::string& name, uint64_t size, bool store, uint32_t mode,
                    const std::function<int64_t(uint8_t*, uint32_t)>& read, std::string* error) {
  const bool folder = !name.empty() && name.back() == '/';
  // offset_ is still where the local header will begin, so it is recorded before the first Put.
  Written entry{name,
                store || folder ? kZipStored : kZipDeflated,
                0,
                0,
                size,
                offset_,
                folder ? 040755u : mode};
  store = store || folder;
  // Has to be settled now, because the extra field changes the header's length and cannot be added
  // once data follows it. The threshold leaves 0x0FFFFFFF bytes, about 268 million, for growth
  // before a 32-bit field would be full.
  const bool zip64 = forceZip64_ || size >= kZip64EntryThreshold;
  std::string header;
  AppendLE32(header, kLocalSignature);
  AppendLE16(header, zip64 ? kVersionZip64 : kVersionPlain);
  AppendLE16(header, kFlagUtf8);
  AppendLE16(header, entry.method);
  AppendLE32(header, dosTime_);
  const size_t crcAt = header.size();
  AppendLE32(header, 0);                       // CRC, filled in
  AppendLE32(header, zip64 ? kNoValue32 : 0);  // compressed, filled in
  AppendLE32(header, zip64 ? kNoValue32 : static_cast<uint32_t>(size));
  AppendLE16(header, static_cast<uint16_t>(name.size()));
  AppendLE16(header, zip64 ? 20 : 0);
  header += name;
  // Skips the extra field's id and length. With a name of 8 bytes this is 30 + 8 + 4 = 42: the
  // size lies at 42 and the compressed size at 50, both counted from the header's start.
  const size_t sizesAt = header.size() + 4;
  if (zip64) {
    AppendLE16(header, kZip64ExtraId);
    AppendLE16(header, 16);
    AppendLE64(header, size);
    AppendLE64(header, 0);  // compressed, filled in
  }
  // The length is tested before Put, so a header whose 16-bit name field was cut short is never
  // written.
  if (name.size() > 0xFFFF || !Put(header.data(), static_cast<uint32_t>(header.size()), error)) {
    if (name.size() > 0xFFFF) *error = name + ": the name is too long for a zip entry";
    return false;
  }

  std::vector<uint8_t> in(kToolWindowSize);
  std::vector<uint8_t> out(store ? 0 : kToolWindowSize);
  z_stream z{};
  if (!store && deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                             Z_DEFAULT_STRATEGY) != Z_OK) {
    *error = "the compressor could not start (no memory)";
    return false;
  }
  struct DeflateEnd {
    z_stream* z;
    bool used;
    ~DeflateEnd() {
      if (used) deflateEnd(z);
    }
  } guard{&z, !store};
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t readTotal = 0;
  uint64_t compressed = 0;
  // Runs one more round after the data, with n = 0: deflate needs it to finish its stream. An
  // empty file also takes that round, so when deflated its compressed size is not 0.
  for (bool last = false; !last;) {
    const int64_t n = read(in.data(), static_cast<uint32_t>(in.size()));
    if (n < 0) return false;
    last = n == 0;
    readTotal += static_cast<uint64_t>(n);
    if (readTotal > size) {
      *error = name + ": grew while it was added";
      return false;
    }
    crc = crc32(crc, in.data(), static_cast<uInt>(n));
    if (store) {
      if (n > 0 && !Put(in.data(), static_cast<uint32_t>(n), error)) return false;
      compressed += static_cast<uint64_t>(n);
      continue;
    }
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    // A full output buffer may mean that deflate has more to give, so it is called again until
    // some room is left; only then is all input taken up and in free for the next read.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      const uint32_t made = static_cast<uint32_t>(out.size() - z.avail_out);
      if (made > 0 && !Put(out.data(), made, error)) return false;
      compressed += made;
    } while (z.avail_out == 0);
  }
  // Too many bytes were refused inside the loop, so a difference here means too few.
  if (readTotal != size) {
    *error = name + ": shrank while it was added";
    return false;
  }
  // Catches an entry below the threshold whose compressed data still outgrew the 32-bit field,
  // where 0xFFFFFFFF is itself taken as the Zip64 mark.
  if (!zip64 && compressed >= kNoValue32) {
    *error = name + ": too large for its zip entry";
    return false;
  }
  entry.crc = static_cast<uint32_t>(crc);
  entry.compressedSize = compressed;
  uint8_t fields[8];
  StoreLE32(fields, entry.crc);
  StoreLE32(fields + 4, static_cast<uint32_t>(compressed));
  // CRC and compressed size lie side by side, so a plain entry gets both in one write of 8 bytes.
  // With Zip64 only the 4 bytes of the CRC are written: the size field must keep its mark, and the
  // real value goes into the extra field.
  bool ok = out_.WriteAt(entry.localOffset + crcAt, fields, zip64 ? 4 : 8);
  if (zip64) {
    StoreLE64(fields, compressed);
    ok = ok && out_.WriteAt(entry.localOffset + sizesAt + 8, fields, 8);
  }
  if (!ok) {
    *error = path_ + ": could not be written: " + SystemErrorText(LastSystemError());
    return false;
  }
  written_.push_back(entry);
  return true;
}

// Writes the central directory, the Zip64 records if needed and the end record, in that order,
// then closes the file. ReadDirectory relies on these parts following each other without a gap.
bool ZipWriter::Finish(std::string* error) {
  const uint64_t directoryOffset = offset_;
  for (const Written& entry : written_) {
    const bool bigSize = forceZip64_ || entry.size >= kNoValue32;
    const bool bigCompressed = forceZip64_ || entry.compressedSize >= kNoValue32;
    const bool bigOffset = forceZip64_ || entry.localOffset >= kNoValue32;
    std::string extra;
    // Only values that do not fit get a place, in the order in which ReadZip64Extra takes them. An
    // entry with just a large offset has a block of 8 bytes, 12 with its id and length.
    if (bigSize || bigCompressed || bigOffset) {
      AppendLE16(extra, kZip64ExtraId);
      AppendLE16(extra, static_cast<uint16_t>(8 * (bigSize + bigCompressed + bigOffset)));
      if (bigSize) AppendLE64(extra, entry.size);
      if (bigCompressed) AppendLE64(extra, entry.compressedSize);
      if (bigOffset) AppendLE64(extra, entry.localOffset);
    }
    const uint16_t version = extra.empty() ? kVersionPlain : kVersionZip64;
    std::string record;
    AppendLE32(record, kCentralSignature);
    // Naming Unix as the host makes the mode in the external attributes count; ZipReader looks at
    // it only then.
    AppendLE16(record, static_cast<uint16_t>(kHostUnix << 8 | version));
    AppendLE16(record, version);
    AppendLE16(record, kFlagUtf8);
    AppendLE16(record, entry.method);
    AppendLE32(record, dosTime_);
    AppendLE32(record, entry.crc);
    AppendLE32(record, bigCompressed ? kNoValue32 : static_cast<uint32_t>(entry.compressedSize));
    AppendLE32(record, bigSize ? kNoValue32 : static_cast<uint32_t>(entry.size));
    AppendLE16(record, static_cast<uint16_t>(entry.name.size()));
    AppendLE16(record, static_cast<uint16_t>(extra.size()));
    AppendLE16(record, 0);  // comment
    AppendLE16(record, 0);  // disk
    AppendLE16(record, 0);  // internal attributes
    // The mode goes into the high half: 0100644 is 0x81A4 and becomes 0x81A40000.
    AppendLE32(record, entry.mode << 16);
    AppendLE32(record, bigOffset ? kNoValue32 : static_cast<uint32_t>(entry.localOffset));
    record += entry.name;
    record += extra;
    if (!Put(record.data(), static_cast<uint32_t>(record.size()), error)) return false;
  }
  // Taken before the end records are appended, which must not count as part of the directory.
  const uint64_t directorySize = offset_ - directoryOffset;
  const uint64_t count = written_.size();
  const bool zip64 = forceZip64_ || count >= kNoValue16 || directorySize >= kNoValue32 ||
                     directoryOffset >= kNoValue32;
  std::string end;
  if (zip64) {
    // The end records are gathered in one string and not written yet, so offset_ is where the
    // Zip64 record will start, as its locator must say.
    const uint64_t recordOffset = offset_;
    AppendLE32(end, kZip64EndSignature);
    // The record's length field leaves out the signature and itself, 12 bytes, so it holds 44.
    AppendLE64(end, kZip64EndSize - 12);
    AppendLE16(end, static_cast<uint16_t>(kHostUnix << 8 | kVersionZip64));
    AppendLE16(end, kVersionZip64);
    AppendLE32(end, 0);
    AppendLE32(end, 0);
    AppendLE64(end, count);
    AppendLE64(end, count);
    AppendLE64(end, directorySize);
    AppendLE64(end, directoryOffset);
    AppendLE32(end, kZip64LocatorSignature);
    AppendLE32(end, 0);
    AppendLE64(end, recordOffset);
    AppendLE32(end, 1);
  }
  AppendLE32(end, kEndSignature);
  AppendLE16(end, 0);
  AppendLE16(end, 0);
  // When Zip64 is used all four plain fields are set to their limit, even those whose value would
  // fit, so a reader has to take the 64-bit ones.
  AppendLE16(end, zip64 ? kNoValue16 : static_cast<uint16_t>(count));
  AppendLE16(end, zip64 ? kNoValue16 : static_cast<uint16_t>(count));
  AppendLE32(end, zip64 ? kNoValue32 : static_cast<uint32_t>(directorySize));
  AppendLE32(end, zip64 ? kNoValue32 : static_cast<uint32_t>(directoryOffset));
  AppendLE16(end, 0);
  if (!Put(end.data(), static_cast<uint32_t>(end.size()), error)) return false;
  if (!out_.FlushAndClose()) {
    *error = path_ + ": could not be written: " + SystemErrorText(LastSystemError());
    return false;
  }
  // Reached only when every write and the final flush succeeded; each failure above returns before
  // it.
  out_.Keep();
  return true;
}

}  // namespace vemtra
