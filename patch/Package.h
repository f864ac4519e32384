// The "pc_rpkg" resource package as the patch run reads and rebuilds it:
// the 16-byte header, the table block (index of 20-byte entries, then the
// extra table holding the FXFG record), and the names of replacement files.
// Every number in the format is little-endian.
#ifndef VEMTRA_PATCH_PACKAGE_H_
#define VEMTRA_PATCH_PACKAGE_H_

#include <cstdint>

#include "util/ByteBuffer.h"

namespace vemtra {

// Header: magic, sub-file count, index size, extra table size; four u32.
constexpr uint32_t kPackageHeaderSize = 16;
constexpr uint32_t kHeaderMagicOffset = 0;
constexpr uint32_t kHeaderCountOffset = 4;
constexpr uint32_t kHeaderInfoSizeOffset = 8;
constexpr uint32_t kHeaderExtraSizeOffset = 12;
// "GKPR" read as a little-endian u32.
constexpr uint32_t kPackageMagic = 0x52504B47;

// Index entry: 8 uninterpreted bytes, the u64 data offset, the u32 size and
// flag word. The table block starts at package offset kPackageHeaderSize.
constexpr uint32_t kIndexEntrySize = 20;
constexpr uint32_t kEntryDataOffsetField = 8;
constexpr uint32_t kEntryStoredSizeField = 16;

// The 16 header fields, decoded.
struct PackageHeader {
  uint32_t magic;
  uint32_t subFileCount;
  uint32_t infoSize;
  uint32_t extraSize;
};

// Result of the header test.
enum class HeaderVerdict {
  kValid,
  kBadMagic,       // magic is not "GKPR"
  kCountMismatch,  // infoSize is not 20 * subFileCount
};

// Decodes the 16 bytes at bytes.
PackageHeader DecodePackageHeader(const uint8_t* bytes);

// The header test: magic first, then the index size (computed without
// wrap-around). extraSize is not tested.
HeaderVerdict TestPackageHeader(const PackageHeader& header);

// infoSize + extraSize, without wrap-around.
uint64_t TableBlockSize(const PackageHeader& header);

// Index fields of entry index in table (the table block, byte k being
// package byte 16 + k). Writes go through the buffer's clamped access.
uint64_t EntryDataOffset(ByteBuffer& table, uint32_t index);
void SetEntryDataOffset(ByteBuffer& table, uint32_t index, uint64_t offset);
uint32_t EntryStoredSizeWord(ByteBuffer& table, uint32_t index);
void SetEntryStoredSizeWord(ByteBuffer& table, uint32_t index, uint32_t word);

// Where entry index's data lies in a source package of sourceSize bytes:
// from its data offset up to the next entry's, or to the end of the package
// for the last entry. Valid while those offsets do not decrease and do not
// pass the end.
struct EntryExtent {
  uint64_t start;
  uint64_t end;
  bool valid;  // start <= end <= sourceSize
  uint64_t length() const { return end - start; }
};

// The extent of entry index, from the table's current (source) offsets.
EntryExtent ComputeEntryExtent(ByteBuffer& table, uint32_t index, uint32_t count,
                               uint64_t sourceSize);

// Index of the first entry whose extent is not valid, or count when every
// data offset lies in index order within the package.
uint32_t FirstInvalidExtent(ByteBuffer& table, uint32_t count, uint64_t sourceSize);

// The FXFG record of the extra table as a package holds it before a run.
constexpr uint32_t kFxfgRecordSize = 16;
constexpr uint8_t kFxfgRecord[kFxfgRecordSize] = {'F', 'X', 'F', 'G', 0, 0, 0, 0,
                                                  0,   0,   0,   0,   0xC9, 0x77, 0x05, 0x00};

// Patches the first FXFG record ("FXFG", eight zero bytes, C9 77 05 00) that
// starts at least 16 bytes into the extra table (which begins at infoSize)
// and lies wholly within the table: its last four bytes become 00 01 00 01.
// Returns whether a record was patched.
bool PatchFxfgRecord(ByteBuffer& table, uint32_t infoSize);

// Offset in table of the first record in the same search window that
// begins with "FXFG" and eight zero bytes, whatever its last four bytes
// (patched or not), or -1 when there is none. *value receives those bytes
// as a little-endian u32. For display.
int64_t FindFxfgRecord(ByteBuffer& table, uint32_t infoSize, uint32_t* value);

// Kinds of replacement file, in the order in which they are looked for.
enum class ReplacementKind { kS0, kS1, kPlain };
constexpr ReplacementKind kReplacementSearchOrder[] = {ReplacementKind::kS0, ReplacementKind::kS1,
                                                       ReplacementKind::kPlain};

// Size of the buffer replacement names are formed in, terminator included.
constexpr uint32_t kReplacementPathSize = 1024;
// The longest replacement name the run accepts, in characters of the ANSI
// code page (a double-byte character counts once): the ANSI file functions'
// limit of MAX_PATH (260) characters, the terminator included.
constexpr uint32_t kMaxReplacementNameChars = 259;

// A plain replacement's size must stay below this: bit 31 of its size word
// is the flag.
constexpr uint64_t kPlainReplacementLimit = uint64_t{1} << 31;

// Forms the name of entry index's replacement file of the given kind in dir
// ("dir\No.00000007.s0", "...s1", or plain "dir\No.00000007"). Returns its
// length.
int FormatReplacementName(char (&out)[kReplacementPathSize], const char* dir, uint32_t index,
                          ReplacementKind kind);

// True when every replacement name of a package with count entries fits the
// name buffer and has at most kMaxReplacementNameChars characters.
bool ReplacementNamesFit(const char* dir, uint32_t count);

// The size word an entry gets when its data comes from a replacement file of
// the given kind and fileSize bytes (below kPlainReplacementLimit for a plain
// one).
uint32_t ReplacementSizeWord(ReplacementKind kind, uint64_t fileSize);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_PACKAGE_H_
