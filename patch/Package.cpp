/*
 * Decodes the package header, reads and writes index entries in the table block, patches the FXFG
 * record, and forms the names and size words of replacement files. The functions share no state
 * beyond the table buffer the caller passes in. The entry accessors rely on a header that passed
 * the test, since that ties infoSize to the number of entries. Extents come from the offsets the
 * table holds at that moment, so they have to be taken before those offsets are overwritten.
 */
#include "patch/Package.h"

#include <cstdio>
#include <cstring>

#include "platform/AnsiText.h"
#include "platform/WinApi.h"
#include "util/Coding.h"

namespace vemtra {

namespace {

// The patch of the FXFG record's last four bytes.
constexpr uint32_t kFxfgValueOffset = 12;
constexpr uint8_t kFxfgPatchedValue[4] = {0x00, 0x01, 0x00, 0x01};
// The search skips the first 16 bytes of the extra table.
constexpr uint32_t kFxfgSearchSkip = 16;

// Replacement file names: the directory, one backslash, the entry index in
// at least eight decimal digits.
constexpr char kS0NameFormat[] = "%s\\No.%08d.s0";
constexpr char kS1NameFormat[] = "%s\\No.%08d.s1";
constexpr char kPlainNameFormat[] = "%s\\No.%08d";

// Size words of replaced entries.
constexpr uint32_t kS0SizeWord = 0x00000000;
constexpr uint32_t kS1SizeWord = 0x80000000;
constexpr uint32_t kPlainSizeFlag = 0x80000000;

const char* NameFormat(ReplacementKind kind) {
  switch (kind) {
    case ReplacementKind::kS0:
      return kS0NameFormat;
    case ReplacementKind::kS1:
      return kS1NameFormat;
    case ReplacementKind::kPlain:
      break;
  }
  return kPlainNameFormat;
}

// Entry 2's data offset field is at 2 * 20 + 8 = 48. The 32-bit product cannot wrap for an index
// below the count of a valid header, because 20 * count then equals the 32-bit infoSize.
uint32_t EntryFieldOffset(uint32_t index, uint32_t field) { return index * kIndexEntrySize + field; }

// Offset of the first record in the search window whose first compared
// bytes equal those of kFxfgRecord, or -1.
int64_t SearchFxfg(ByteBuffer& table, uint32_t infoSize, uint32_t compared) {
  const uint64_t size = table.size;
  // Requiring all 16 bytes to fit keeps the value at +12 inside the table even when only 12 bytes
  // are compared. With infoSize 40 the search starts at 56, so a 72-byte table has one candidate
  // and a shorter one has none.
  for (uint64_t p = uint64_t{infoSize} + kFxfgSearchSkip; p + kFxfgRecordSize <= size; ++p) {
    if (std::memcmp(table.At(static_cast<uint32_t>(p)), kFxfgRecord, compared) == 0) {
      return static_cast<int64_t>(p);
    }
  }
  return -1;
}

}  // namespace

PackageHeader DecodePackageHeader(const uint8_t* bytes) {
  PackageHeader header;
  header.magic = LoadLE32(bytes + kHeaderMagicOffset);
  header.subFileCount = LoadLE32(bytes + kHeaderCountOffset);
  header.infoSize = LoadLE32(bytes + kHeaderInfoSizeOffset);
  header.extraSize = LoadLE32(bytes + kHeaderExtraSizeOffset);
  return header;
}

HeaderVerdict TestPackageHeader(const PackageHeader& header) {
  if (header.magic != kPackageMagic) return HeaderVerdict::kBadMagic;
  // Widening before the multiplication matters: a huge count could otherwise wrap round to a
  // matching infoSize. Three entries need exactly 60.
  if (uint64_t{header.subFileCount} * kIndexEntrySize != header.infoSize) {
    return HeaderVerdict::kCountMismatch;
  }
  return HeaderVerdict::kValid;
}

uint64_t TableBlockSize(const PackageHeader& header) {
  return uint64_t{header.infoSize} + header.extraSize;
}

uint64_t EntryDataOffset(ByteBuffer& table, uint32_t index) {
  const uint8_t* p = table.At(EntryFieldOffset(index, kEntryDataOffsetField));
  return LoadLE64(p);
}

// Changes entry index's extent and also the end of the entry before it.
void SetEntryDataOffset(ByteBuffer& table, uint32_t index, uint64_t offset) {
  uint8_t* p = table.At(EntryFieldOffset(index, kEntryDataOffsetField));
  StoreLE64(p, offset);
}

uint32_t EntryStoredSizeWord(ByteBuffer& table, uint32_t index) {
  return LoadLE32(table.At(EntryFieldOffset(index, kEntryStoredSizeField)));
}

void SetEntryStoredSizeWord(ByteBuffer& table, uint32_t index, uint32_t word) {
  StoreLE32(table.At(EntryFieldOffset(index, kEntryStoredSizeField)), word);
}

EntryExtent ComputeEntryExtent(ByteBuffer& table, uint32_t index, uint32_t count,
                               uint64_t sourceSize) {
  EntryExtent extent;
  extent.start = EntryDataOffset(table, index);
  // With two entries at 100 and 250 in a 400-byte source, entry 0 is 100 to 250 and entry 1 is 250
  // to 400. Equal neighbouring offsets give a valid, empty extent.
  extent.end = index + 1 < count ? EntryDataOffset(table, index + 1) : sourceSize;
  extent.valid = extent.start <= extent.end && extent.end <= sourceSize;
  return extent;
}

uint32_t FirstInvalidExtent(ByteBuffer& table, uint32_t count, uint64_t sourceSize) {
  for (uint32_t i = 0; i < count; ++i) {
    // Each end is the next entry's start, so passing every entry proves the whole chain of offsets
    // is in order.
    if (!ComputeEntryExtent(table, i, count, sourceSize).valid) return i;
  }
  return count;
}

bool PatchFxfgRecord(ByteBuffer& table, uint32_t infoSize) {
  // Compares the last four bytes too, so a record that is already patched does not match and the
  // result is false.
  const int64_t at = SearchFxfg(table, infoSize, kFxfgRecordSize);
  if (at < 0) return false;
  std::memcpy(table.At(static_cast<uint32_t>(at) + kFxfgValueOffset), kFxfgPatchedValue,
              sizeof kFxfgPatchedValue);
  return true;
}

int64_t FindFxfgRecord(ByteBuffer& table, uint32_t infoSize, uint32_t* value) {
  const int64_t at = SearchFxfg(table, infoSize, kFxfgValueOffset);
  // When no record is found, *value keeps what the caller had in it.
  if (at >= 0) *value = LoadLE32(table.At(static_cast<uint32_t>(at) + kFxfgValueOffset));
  return at;
}

int FormatReplacementName(char (&out)[kReplacementPathSize], const char* dir, uint32_t index,
                          ReplacementKind kind) {
  // wsprintfA takes no buffer size, so dir has to have passed ReplacementNamesFit beforehand.
  return wsprintfA(out, NameFormat(kind), dir, static_cast<int>(index));
}

bool ReplacementNamesFit(const char* dir, uint32_t count) {
  if (count == 0) return true;
  // The s0 and s1 names are the longest, and the last index the widest.
  char name[kReplacementPathSize];
  // snprintf returns the length the full name would need, so a name cut off at the buffer's end is
  // still detected below.
  const int length =
      std::snprintf(name, sizeof name, kS0NameFormat, dir, static_cast<int>(count - 1));
  if (length < 0 || static_cast<uint32_t>(length) >= kReplacementPathSize) return false;
  // The ANSI file functions take MAX_PATH characters, the terminator included.
  uint32_t characters = 0;
  for (const char* p = name; *p != '\0'; p = NextChar(p)) ++characters;
  return characters <= kMaxReplacementNameChars;
}

uint32_t ReplacementSizeWord(ReplacementKind kind, uint64_t fileSize) {
  switch (kind) {
    case ReplacementKind::kS0:
      return kS0SizeWord;
    case ReplacementKind::kS1:
      return kS1SizeWord;
    case ReplacementKind::kPlain:
      break;
  }
  // A plain file of 0x1234 bytes gives 0x80001234. The size must leave bit 31 free, or it would
  // merge with the flag.
  return static_cast<uint32_t>(fileSize) | kPlainSizeFlag;
}

}  // namespace vemtra
