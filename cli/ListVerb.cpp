// rpkgpatch list PACKAGE: the header and one line per index entry.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "cli/Verbs.h"
#include "dict/TBCStringDict.h"
#include "patch/MovieSubtitles.h"
#include "patch/Package.h"
#include "patch/Transfer.h"
#include "patch/UsmChunk.h"
#include "util/ByteBuffer.h"
#include "util/FileRegion.h"

namespace vemtra {
namespace cli {

namespace {

// Flushes stdout first, so rows already listed come out ahead of the error when both streams share
// a terminal or a file.
int Fail(const char* path, const char* reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "rpkgpatch list: %s: %s\n", path, reason);
  return kExitFailure;
}

// What the sub-file at extent is: a movie and the number of subtitle chunks
// the rewrite would select, empty, or other data.
void DescribeContent(const char* path, uint32_t index, const EntryExtent& extent,
                     ByteBuffer& window, char (&out)[64]) {
  if (extent.length() == 0) {
    std::snprintf(out, sizeof out, "empty");
    return;
  }
  // Zeroed because an entry shorter than a signature is never read into it, yet the comparison
  // below still looks at these bytes.
  uint8_t signature[usm::kSignatureSize] = {};
  if (extent.length() >= usm::kSignatureSize) {
    ReadExact(path, extent.start, usm::kSignatureSize, signature);
  }
  if (!usm::HasSignature(signature, usm::kMovieSignature)) {
    std::snprintf(out, sizeof out, "-");
    return;
  }
  // The count comes from a streaming pass over the movie with an empty dictionary; of its results,
  // the status and stats.selected are used.
  TBCStringDict noDictionary;
  MovieSubtitleStats stats = {0, 0};
  const TransferStatus status = StreamMovieSubtitles(index, path, extent.start, extent.length(),
                                                     noDictionary, nullptr, window, &stats);
  if (status != TransferStatus::kOk) {
    std::snprintf(out, sizeof out, "movie (unreadable)");
  } else {
    // The plural follows the count: 1 gives "1 subtitle chunk selected", 0 gives "0 subtitle
    // chunks selected". Even a ten-digit count fits the 64 bytes of out.
    std::snprintf(out, sizeof out, "movie, %" PRIu32 " subtitle chunk%s selected", stats.selected,
                  stats.selected == 1 ? "" : "s");
  }
}

void PrintFxfgRecord(ByteBuffer& table, uint32_t infoSize) {
  uint32_t value = 0;
  const int64_t at = FindFxfgRecord(table, infoSize, &value);
  // A negative offset means that no record was found, so value is printed only in the other
  // branch.
  if (at < 0) {
    std::printf("FXFG record: none\n");
  } else {
    std::printf("FXFG record: at table offset %" PRId64 ", value 0x%08" PRIX32 "\n", at, value);
  }
}

int ListPackage(const char* path) {
  // A read of zero bytes serves to learn the file's size, which later bounds the table block and
  // the entry extents.
  const uint64_t size = FileRegionRead(path, 0, 0, nullptr);
  if (size == kFileRegionNoFile) return Fail(path, "cannot open the file");
  uint8_t headerBytes[kPackageHeaderSize] = {};
  if (ReadExact(path, 0, kPackageHeaderSize, headerBytes) != TransferStatus::kOk) {
    return Fail(path, "too short for a package header");
  }
  const PackageHeader header = DecodePackageHeader(headerBytes);
  std::printf("package: %s (%" PRIu64 " bytes)\n", path, size);
  std::printf("header: magic %.4s, %" PRIu32 " sub-files, index %" PRIu32
              " bytes, extra table %" PRIu32 " bytes\n",
              reinterpret_cast<const char*>(headerBytes), header.subFileCount, header.infoSize,
              header.extraSize);
  // The header line is printed before this verdict, so a refused file still shows the magic and
  // the figures that led to the refusal.
  switch (TestPackageHeader(header)) {
    case HeaderVerdict::kBadMagic:
      return Fail(path, "not a pc_rpkg package (wrong magic)");
    case HeaderVerdict::kCountMismatch:
      return Fail(path, "the index size does not match the sub-file count");
    case HeaderVerdict::kValid:
      break;
  }
  const uint64_t tableSize = TableBlockSize(header);
  // Both limits are checked before the buffer is allocated: a header cannot ask for a table larger
  // than the file that holds it, and the size is in range before it is narrowed to 32 bits.
  if (kPackageHeaderSize + tableSize > size) return Fail(path, "the table block runs past the end");
  if (tableSize > ByteBuffer::kMaxSize) return Fail(path, "the table block is too large");
  ByteBuffer table(static_cast<uint32_t>(tableSize));
  if (ReadExact(path, kPackageHeaderSize, table.size, table.data) != TransferStatus::kOk) {
    return Fail(path, "cannot read the table block");
  }
  PrintFxfgRecord(table, header.infoSize);

  // One buffer lent to the movie passes of all entries, instead of a new one for each.
  ByteBuffer window(0);
  // A bad extent does not stop the listing. It is remembered here, the remaining rows are still
  // printed, and the verb then ends with a failure.
  bool malformed = false;
  std::printf("%8s  %18s  %12s  %10s  %s\n", "index", "data offset", "length", "size word",
              "content");
  for (uint32_t i = 0; i < header.subFileCount; ++i) {
    const EntryExtent extent = ComputeEntryExtent(table, i, header.subFileCount, size);
    // Room for the longest 64-bit number, 20 digits, and its terminator.
    char length[24];
    char content[64];
    if (extent.valid) {
      std::snprintf(length, sizeof length, "%" PRIu64, extent.length());
      DescribeContent(path, i, extent, window, content);
    } else {
      std::snprintf(length, sizeof length, "invalid");
      std::snprintf(content, sizeof content, "(offsets out of order or past the end)");
      malformed = true;
    }
    // The size word stored in the index stands beside the length taken from the extent, so a
    // difference between the two can be seen in the row.
    std::printf("%8" PRIu32 "  %18" PRIu64 "  %12s  0x%08" PRIX32 "  %s\n", i, extent.start, length,
                EntryStoredSizeWord(table, i), content);
  }
  if (malformed) return Fail(path, "some data offsets decrease or point past the end");
  return kExitSuccess;
}

}  // namespace

int RunListVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc != 2) return UsageError("list", "expected 1 argument");
  return ListPackage(argv[1]);
}

}  // namespace cli
}  // namespace vemtra
