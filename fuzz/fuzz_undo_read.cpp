// Fuzz target: the undo file reader, and restore from what it accepts.
//
// The first input byte chooses how the rest (the undo file) is used:
//   bit 0  recompute the header's check and the body hash first, so that the
//          fuzzer reaches the piece table and the data behind the checks;
//   bit 1  also restore: a patched package of the header's patched size is
//          made up (a byte pattern) and its hash written into the header;
//   bit 2  also write the hash of the pieces' bytes as the original's hash,
//          so that the restore can succeed.
// A file the reader accepts must be consistent (pieces in bounds, their
// lengths adding up); a restore must either give exactly the pieces' bytes
// or leave the package as it was, and never leave a temporary file.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "tools/base/FileHash.h"
#include "tools/bundle/UndoFile.h"
#include "tools/safety/Leftovers.h"
#include "util/Coding.h"

namespace {

using namespace vemtra;
using namespace vemtra::fuzz;

// Restores are tried only for small packages.
constexpr uint64_t kRestoreLimit = 1u << 16;

void PutHashAt(Bytes& undo, uint32_t offset, const Hash128& hash) {
  uint8_t bytes[kHashBytes];
  StoreHash(hash, bytes);
  std::memcpy(undo.data() + offset, bytes, kHashBytes);
}

Bytes MadeUpPackage(uint64_t size) {
  Bytes package(static_cast<size_t>(size));
  for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<uint8_t>(i * 31 + 7);
  return package;
}

// The original the pieces describe, from the patched package and the data.
Bytes Rebuild(const UndoHeader& header, const std::vector<UndoPiece>& pieces, const Bytes& patched,
              const Bytes& file) {
  const size_t dataStart =
      kUndoHeaderSize + static_cast<size_t>(header.pieceCount) * kUndoPieceSize;
  Bytes original;
  for (const UndoPiece& piece : pieces) {
    const uint8_t* from = piece.kind == UndoPieceKind::kCopy ? patched.data() + piece.offset
                                                             : file.data() + dataStart + piece.offset;
    original.insert(original.end(), from, from + piece.length);
  }
  return original;
}

void FixChecks(Bytes& undo) {
  const Hash128 body = HashBytes(undo.data() + kUndoHeaderSize, undo.size() - kUndoHeaderSize);
  PutHashAt(undo, kUndoBodyHashOffset, body);
  StoreLE64(undo.data() + kUndoHeaderCheckOffset, HashBytes64(undo.data(), kUndoHeaderCheckOffset));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  Bytes undo(data + 1, data + size);
  const uint64_t patchedSize = undo.size() >= kUndoHeaderSize ? LoadLE64(undo.data() + kUndoPatchedSizeOffset) : 0;
  const bool restore = (mode & 2) != 0 && undo.size() >= kUndoHeaderSize && patchedSize <= kRestoreLimit &&
                       LoadLE64(undo.data() + kUndoOriginalSizeOffset) <= kRestoreLimit;
  const Bytes patched = restore ? MadeUpPackage(patchedSize) : Bytes();
  if ((mode & 1) != 0 && undo.size() >= kUndoHeaderSize) {
    if (restore) PutHashAt(undo, kUndoPatchedHashOffset, HashBytes(patched.data(), patched.size()));
    FixChecks(undo);
    if ((mode & 4) != 0 && restore) {
      UndoHeader header;
      std::vector<UndoPiece> pieces;
      if (DecodeUndoHeader(undo.data(), undo.size(), &header) == UndoFault::kNone &&
          DecodeUndoPieces(undo.data() + kUndoHeaderSize, header, &pieces) == UndoFault::kNone) {
        const Bytes original = Rebuild(header, pieces, patched, undo);
        PutHashAt(undo, kUndoOriginalHashOffset, HashBytes(original.data(), original.size()));
        FixChecks(undo);
      }
    }
  }

  const std::string dir = ScratchDir();
  EmptyDirectory(dir);
  const std::string undoPath = dir + "/pc_rpkg.undo";
  const std::string packagePath = dir + "/pc_rpkg";
  FUZZ_CHECK(WriteFileBytes(undoPath, undo));

  UndoFile read;
  const UndoFault fault = ReadUndoFile(undoPath.c_str(), true, &read);
  if (fault != UndoFault::kNone) {
    FUZZ_CHECK(std::strlen(UndoFaultText(fault)) > 0);
    return 0;
  }
  const UndoHeader& header = read.header;
  FUZZ_CHECK(undo.size() == kUndoHeaderSize + header.pieceCount * kUndoPieceSize + header.storedLength);
  std::vector<UndoPiece> pieces;
  FUZZ_CHECK(DecodeUndoPieces(undo.data() + kUndoHeaderSize, header, &pieces) == UndoFault::kNone);
  FUZZ_CHECK(pieces.size() == header.pieceCount);
  uint64_t total = 0;
  uint64_t stored = 0;
  for (const UndoPiece& piece : pieces) {
    FUZZ_CHECK(piece.length > 0);
    if (piece.kind == UndoPieceKind::kCopy) {
      FUZZ_CHECK(piece.offset + piece.length <= header.patchedSize);
    } else {
      FUZZ_CHECK(piece.kind == UndoPieceKind::kStored);
      FUZZ_CHECK(piece.offset == stored);
      stored += piece.length;
    }
    total += piece.length;
  }
  FUZZ_CHECK(total == header.originalSize);
  FUZZ_CHECK(stored == header.storedLength);

  if (!restore) return 0;
  FUZZ_CHECK(WriteFileBytes(packagePath, patched));
  const RestoreResult result = RestorePackage(packagePath, undoPath);
  Bytes after;
  FUZZ_CHECK(ReadFileBytes(packagePath, &after));
  const Bytes expected = Rebuild(header, pieces, patched, undo);
  const Hash128 expectedHash = HashBytes(expected.data(), expected.size());
  if (result.status == RestoreStatus::kRestored) {
    FUZZ_CHECK(after == expected);
    FUZZ_CHECK(expectedHash == header.originalHash);
  } else {
    FUZZ_CHECK(after == patched);
    // "Already the original" only for a package that has the original's hash.
    FUZZ_CHECK(result.status != RestoreStatus::kAlreadyOriginal ||
               HashBytes(patched.data(), patched.size()) == header.originalHash);
  }
  FUZZ_CHECK(FindLeftovers(dir).empty());
  return 0;
}
