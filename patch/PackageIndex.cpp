#include "patch/PackageIndex.h"

#include <cstring>
#include <new>

#include "patch/FileIdentity.h"
#include "patch/Transfer.h"
#include "patch/UsmChunk.h"
#include "platform/PathRules.h"
#include "platform/WinApi.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

// Windows' answer for a path that holds a character no name can hold, such
// as the '?' that stands for one the ANSI code page lacks.
constexpr DWORD kErrorInvalidName = 123;

// True when a file (not a directory) exists at path: by its attributes, or,
// when the path holds a character no name can, by a search that takes it for
// a wildcard.
bool FileExistsAt(const char* path) {
  if (IsExistingFile(path)) return true;
  if (GetLastError() != kErrorInvalidName) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool file = false;
  do {
    file = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  } while (!file && FindNextFileA(search, &found));
  FindClose(search);
  return file;
}

// Tests the header bytes already in index, read from path; a package that
// did not open is first told apart from one that is not there.
PatchFailure TestIndexHeader(const char* path, PackageIndex& index) {
  if (path != nullptr && index.sourceSize == kFileRegionNoFile) {
    if (IsPathTooLong(path)) return PatchOutcome::kSourcePathTooLong;
    if (FileExistsAt(path)) return PatchOutcome::kSourceReadFailed;
  }
  index.header = DecodePackageHeader(index.headerBytes);
  switch (TestPackageHeader(index.header)) {
    case HeaderVerdict::kBadMagic:
      return PatchOutcome::kBadMagic;
    case HeaderVerdict::kCountMismatch:
      return PatchOutcome::kCountMismatch;
    case HeaderVerdict::kValid:
      break;
  }
  return std::nullopt;
}

}  // namespace

PatchFailure ReadPackageHeader(const char* path, PackageIndex& index) {
  std::memset(index.headerBytes, 0, kPackageHeaderSize);
  index.sourceSize = kFileRegionNoFile;
  if (path != nullptr) {
    index.sourceSize = FileRegionRead(path, 0, 0, nullptr);
    FileRegionRead(path, 0, kPackageHeaderSize, index.headerBytes);
  }
  return TestIndexHeader(path, index);
}

PatchFailure OpenPackage(const char* path, PackageIndex& index) {
  std::memset(index.headerBytes, 0, kPackageHeaderSize);
  // One open gives the size and the header.
  index.sourceSize =
      path != nullptr ? FileRegionRead(path, 0, kPackageHeaderSize, index.headerBytes)
                      : kFileRegionNoFile;
  const PatchFailure failure = TestIndexHeader(path, index);
  return failure ? failure : ReadPackageTable(path, index);
}

PatchFailure ReadPackageTable(const char* path, PackageIndex& index) {
  const uint64_t tableSize = TableBlockSize(index.header);
  if (index.sourceSize == kFileRegionNoFile ||
      kPackageHeaderSize + tableSize > index.sourceSize) {
    return PatchOutcome::kTableBlockPastEnd;
  }
  // Tested before the cast below, which would cut a larger size down to 32 bits.
  if (tableSize > ByteBuffer::kMaxSize) return PatchOutcome::kTableBlockTooLarge;
  try {
    index.table.Resize(static_cast<uint32_t>(tableSize));
  } catch (const std::bad_alloc&) {
    return PatchOutcome::kTableBlockTooLarge;
  }
  // An empty table block skips the read; with no entries, the extent check then passes as well.
  if (index.table.size > 0 &&
      ReadExact(path, kPackageHeaderSize, index.table.size, index.table.data) !=
          TransferStatus::kOk) {
    return PatchOutcome::kSourceReadFailed;
  }
  if (FirstInvalidExtent(index.table, index.count(), index.sourceSize) < index.count()) {
    return PatchOutcome::kBadDataOffsets;
  }
  return std::nullopt;
}

bool IsMovieExtent(const char* path, const EntryExtent& extent, bool* readFailed) {
  *readFailed = false;
  // An entry too short for a signature is simply not a movie, not a read failure.
  if (extent.length() < usm::kSignatureSize) return false;
  uint8_t signature[usm::kSignatureSize];
  if (ReadExact(path, extent.start, usm::kSignatureSize, signature) != TransferStatus::kOk) {
    *readFailed = true;
    return false;
  }
  return IsMovieStart(signature, usm::kSignatureSize);
}

bool IsMovieStart(const uint8_t* data, uint64_t length) {
  return length >= usm::kSignatureSize && usm::HasSignature(data, usm::kMovieSignature);
}

}  // namespace vemtra
