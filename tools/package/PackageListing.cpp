/*
 * Opens a package for listing and describes its entries one by one. Open reads the header, checks
 * it, and only then sizes and loads the table block; Entry works from that table and the file
 * size, and goes back to the file to tell movies from other data. Entry therefore needs a
 * successful Open first.
 */
#include "tools/package/PackageListing.h"

#include "dict/TBCStringDict.h"
#include "patch/MovieSubtitles.h"
#include "patch/Transfer.h"
#include "patch/UsmChunk.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

// What the sub-file at a valid extent is; a movie's chunks are walked as the
// rewrite walks them, without a dictionary.
void DescribeContent(const char* path, uint32_t index, const EntryExtent& extent,
                     ByteBuffer& window, ListedEntry& entry) {
  if (extent.length() == 0) {
    entry.content = ListedContent::kEmpty;
    return;
  }
  // Starts zeroed, so an entry too short to hold a signature is compared as zeros.
  uint8_t signature[usm::kSignatureSize] = {};
  if (extent.length() >= usm::kSignatureSize) {
    ReadExact(path, extent.start, usm::kSignatureSize, signature);
  }
  if (!usm::HasSignature(signature, usm::kMovieSignature)) {
    entry.content = ListedContent::kOther;
    return;
  }
  TBCStringDict noDictionary;
  MovieSubtitleStats stats = {0, 0};
  const TransferStatus status = StreamMovieSubtitles(index, path, extent.start, extent.length(),
                                                     noDictionary, nullptr, window, &stats);
  entry.content =
      status == TransferStatus::kOk ? ListedContent::kMovie : ListedContent::kUnreadableMovie;
  entry.selectedChunks = stats.selected;
}

}  // namespace

ListingFailure PackageListing::Open(const char* path) {
  // Only the pointer is kept, and Entry reads through it later, so the caller's string must
  // outlive those calls.
  path_ = path;
  // A read of no bytes, made for the file size it returns.
  size_ = FileRegionRead(path, 0, 0, nullptr);
  if (size_ == kFileRegionNoFile) return ListingFailure::kCannotOpen;
  if (ReadExact(path, 0, kPackageHeaderSize, headerBytes_) != TransferStatus::kOk) {
    return ListingFailure::kShortHeader;
  }
  header_ = DecodePackageHeader(headerBytes_);
  switch (TestPackageHeader(header_)) {
    case HeaderVerdict::kBadMagic:
      return ListingFailure::kBadMagic;
    case HeaderVerdict::kCountMismatch:
      return ListingFailure::kCountMismatch;
    case HeaderVerdict::kValid:
      break;
  }
  const uint64_t tableSize = TableBlockSize(header_);
  if (kPackageHeaderSize + tableSize > size_) return ListingFailure::kTablePastEnd;
  // Both size checks must precede the cast to 32 bits and the allocation, since the size comes
  // from the file's own header.
  if (tableSize > ByteBuffer::kMaxSize) return ListingFailure::kTableTooLarge;
  table_.Resize(static_cast<uint32_t>(tableSize));
  if (ReadExact(path, kPackageHeaderSize, table_.size, table_.data) != TransferStatus::kOk) {
    return ListingFailure::kTableUnreadable;
  }
  fxfgOffset_ = FindFxfgRecord(table_, header_.infoSize, &fxfgValue_);
  return ListingFailure::kNone;
}

ListedEntry PackageListing::Entry(uint32_t index) {
  const EntryExtent extent = ComputeEntryExtent(table_, index, header_.subFileCount, size_);
  // Set up as an invalid extent of length 0; just a valid one replaces these values.
  ListedEntry entry = {extent.start, 0, EntryStoredSizeWord(table_, index),
                       ListedContent::kInvalidExtent, 0};
  if (extent.valid) {
    entry.length = extent.length();
    // The window is shared by all entries, so calls on one listing must not overlap.
    DescribeContent(path_, index, extent, window_, entry);
  }
  return entry;
}

}  // namespace vemtra
