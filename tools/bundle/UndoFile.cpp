/*
 * Writes and reads undo files, which hold what turns a patched package back into its original: a
 * header, a table of pieces and the stored bytes. Each piece names a run of the original, either
 * copied from the patched package or stored because the patch dropped it. When writing, the pieces
 * come from the patch plan, and one pass over both packages fills the file and hashes the result
 * it would rebuild, so a wrong plan is refused before the file gets its name. When restoring,
 * header, table and body hash are checked first, then the package's own hash, and only then is a
 * new file built beside the package. The caller renames that file over the package as the last
 * step.
 */
#include "tools/bundle/UndoFile.h"

#include <algorithm>
#include <cstring>

#include "patch/FileIdentity.h"
#include "patch/PackageIndex.h"
#include "patch/UsmChunk.h"
#include "platform/HostSystem.h"
#include "tools/base/PlainFiles.h"
#include "tools/base/ToolFile.h"
#include "tools/safety/HostChecks.h"
#include "tools/safety/Leftovers.h"
#include "util/ByteBuffer.h"
#include "util/Coding.h"

namespace vemtra {

namespace {

void PutHash(uint8_t* p, const Hash128& hash) {
  uint8_t bytes[kHashBytes];
  StoreHash(hash, bytes);
  std::memcpy(p, bytes, kHashBytes);
}

// Tells one pass's progress as part of a job of several passes.
class PartProgress : public PassProgress {
 public:
  // whole may be null; Advance then always returns true and stopped() stays false.
  PartProgress(PassProgress* whole, uint64_t total) : whole_(whole), total_(total) {}
  // The next pass starts after the bytes done so far.
  void StartPart(uint64_t doneBefore) { base_ = doneBefore; }
  // The total passed in is ignored, since the pass knows only its own share. After StartPart(700)
  // in a job of 1000, Advance(50, ...) reports 750 of 1000. A stop is final: the listener isn't
  // asked again and further calls return false.
  bool Advance(uint64_t done, uint64_t /*total*/) override {
    if (whole_ != nullptr && !stopped_ && !whole_->Advance(base_ + done, total_)) stopped_ = true;
    return !stopped_;
  }
  // Gives a pass null when nobody listens, otherwise this object, so the pass reports through
  // base_ and total_.
  PassProgress* forPart() { return whole_ != nullptr ? this : nullptr; }
  // HashRange returns false both for a failed read and for a stop; this tells them apart
  // afterwards.
  bool stopped() const { return stopped_; }

 private:
  PassProgress* whole_;
  uint64_t total_;
  uint64_t base_ = 0;
  bool stopped_ = false;
};

// The ordered pieces of an original package while they are being found;
// stored pieces hold offsets in the original until they are written.
class PieceList {
 public:
  // Joins a run to the last piece when it has the same kind and starts where that one ends: copy
  // 100+50 followed by copy 150+30 becomes copy 100+80. Empty runs are dropped, because
  // UndoPieceCheck refuses a piece of length 0. Call it in the order of the original's bytes, as
  // the list's order is the order of rebuilding.
  void Add(UndoPieceKind kind, uint64_t offset, uint64_t length) {
    if (length == 0) return;
    if (!pieces_.empty()) {
      UndoPiece& last = pieces_.back();
      if (last.kind == kind && last.offset + last.length == offset) {
        last.length += length;
        return;
      }
    }
    pieces_.push_back(UndoPiece{kind, offset, length});
  }
  std::vector<UndoPiece>& pieces() { return pieces_; }

 private:
  std::vector<UndoPiece> pieces_;
};

// The pieces of one rewritten movie: the bytes between rewritten chunks come
// from the patched movie (the rewrite keeps them and their order), each
// rewritten chunk's original bytes (chunks, the plan's places of this
// movie) are stored. Checks the patched movie's chunk heads at the places
// the original predicts.
bool AddMoviePieces(uint32_t index, const PlannedEntry& original, const EntryExtent& patched,
                    const RewrittenChunkPlace* chunks, size_t chunkCount, InputFile& patchedFile,
                    PieceList& list, std::string* error) {
  // The two offsets drift apart as soon as a rewritten chunk has another length than the original
  // one, so both are kept.
  uint64_t inOriginal = 0;  // movie offsets in the original and in the patched movie
  uint64_t inPatched = 0;
  for (size_t i = 0; i < chunkCount; ++i) {
    const RewrittenChunkPlace& chunk = chunks[i];
    // Chunks must come in ascending order without overlap and end inside the movie. This also
    // keeps the subtraction below, and the one for the movie's tail, from wrapping.
    if (chunk.offset < inOriginal ||
        chunk.offset + usm::kHeadSize + uint64_t{chunk.size} > original.length) {
      *error = "the plan's chunks of entry " + std::to_string(index) + " are out of place";
      return false;
    }
    const uint64_t unchanged = chunk.offset - inOriginal;
    list.Add(UndoPieceKind::kCopy, patched.start + inPatched, unchanged);
    inPatched += unchanged;
    uint8_t head[usm::kHeadSize];
    // The length of the rewritten chunk is read from this head, so it must lie inside the patched
    // entry and carry the subtitle signature. Without that test a wrong place would yield an
    // arbitrary length and shift all later pieces.
    if (inPatched + usm::kHeadSize > patched.length() ||
        !patchedFile.ReadAt(patched.start + inPatched, head, usm::kHeadSize) ||
        !usm::HasSignature(head, usm::kSubtitleSignature)) {
      *error = "the patched movie of entry " + std::to_string(index) +
               " does not have the chunks of the original";
      return false;
    }
    // Stored for now with its offset in the original package, from which WriteUndoFile reads it;
    // the offset within the undo file is worked out there.
    list.Add(UndoPieceKind::kStored, original.sourceOffset + chunk.offset,
             usm::kHeadSize + uint64_t{chunk.size});
    inOriginal = chunk.offset + usm::kHeadSize + chunk.size;
    // The patched chunk's size comes from its own head, big-endian. If the original chunk at 1000
    // has size 200 and the patched one 260, inOriginal moves to 1000 + kHeadSize + 200 and
    // inPatched to 1000 + kHeadSize + 260, so later copies are read 60 bytes further on.
    inPatched += usm::kHeadSize + uint64_t{LoadBE32(head + usm::kSizeOffset)};
  }
  // The bytes after the last chunk must end exactly at the end of the patched movie. With no
  // chunks the loop is skipped, and the whole movie becomes one copied piece if both lengths are
  // equal.
  const uint64_t rest = original.length - inOriginal;
  if (inPatched + rest != patched.length()) {
    *error = "the patched movie of entry " + std::to_string(index) +
             " is not as long as the plan predicts";
    return false;
  }
  list.Add(UndoPieceKind::kCopy, patched.start + inPatched, rest);
  return true;
}

// Finds the pieces of the original package (originalSize bytes, laid out
// as the plan found it) from the patched package's table and the plan.
bool FindPieces(const UndoSources& sources, uint64_t originalSize, InputFile& patchedFile,
                PieceList& list, std::string* error) {
  const PatchPlan& plan = *sources.plan;
  // The plan's offsets mean something only for the package it was made from; the size is the quick
  // test, and the hash comparison at the end of WriteUndoFile is the full one.
  if (plan.sourceSize != originalSize) {
    *error = "the original package is not the one the plan read";
    return false;
  }
  PackageIndex patched;
  // A true result here means failure.
  if (OpenPackage(sources.patchedPath, patched)) {
    *error = "the patched package cannot be read as a package";
    return false;
  }
  const uint32_t count = static_cast<uint32_t>(plan.entries.size());
  if (patched.count() != count || plan.header.subFileCount != count) {
    *error = "the patched package does not have the original's entries";
    return false;
  }
  // Everything before the first sub-file's data: header, table block, gap.
  list.Add(UndoPieceKind::kStored, 0, count > 0 ? plan.entries[0].sourceOffset : originalSize);
  // The chunks are taken in runs, one per entry, so they must be grouped by entry in ascending
  // order of entryIndex. nextChunk is the first one not yet used.
  const std::vector<RewrittenChunkPlace>& chunks = plan.rewrittenChunks;
  size_t nextChunk = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const PlannedEntry& entry = plan.entries[i];
    const EntryExtent to = patched.Extent(i);
    size_t movieChunks = 0;
    while (nextChunk + movieChunks < chunks.size() && chunks[nextChunk + movieChunks].entryIndex == i) {
      ++movieChunks;
    }
    // Only a movie may own rewritten chunks; on another kind of entry they show that plan and
    // package do not belong together.
    bool agrees = entry.action == PlannedAction::kMovie || movieChunks == 0;
    switch (entry.action) {
      case PlannedAction::kEmpty:
        agrees = agrees && to.length() == 0;
        break;
      case PlannedAction::kCopied:
        // A copied entry may have moved but must keep its length; only its place in the patched
        // package is recorded.
        agrees = agrees && to.length() == entry.length;
        if (agrees) list.Add(UndoPieceKind::kCopy, to.start, to.length());
        break;
      case PlannedAction::kReplaced:
        // The patched package no longer has these bytes, so the original entry is stored whole.
        // The replacement's size is compared only to make sure that this is the package the plan
        // produced.
        agrees = agrees && to.length() == entry.replacementSize;
        if (agrees) list.Add(UndoPieceKind::kStored, entry.sourceOffset, entry.length);
        break;
      case PlannedAction::kMovie:
        if (!AddMoviePieces(i, entry, to, chunks.data() + nextChunk, movieChunks, patchedFile,
                            list, error)) {
          return false;
        }
        break;
    }
    nextChunk += movieChunks;
    if (!agrees) {
      *error = "entry " + std::to_string(i) + " of the patched package is not what the plan predicts";
      return false;
    }
  }
  // Chunks out of order, or of an entry beyond the table, are never reached by the loop. With
  // chunks of entries 2, 5 and 3, the last is still waiting when entry 3 has passed, so nextChunk
  // ends at 2 of 3, unless an earlier check has failed already.
  if (nextChunk != chunks.size()) {
    *error = "the plan's rewritten chunks do not belong to its movies";
    return false;
  }
  // Bytes of the original between or after the entries' data get no piece. A package that has such
  // bytes is refused later, when WriteUndoFile compares the rebuilt length and hash.
  return true;
}

// Feeds the bytes [from, to) of file to the hashers (second may be null).
bool HashRange(InputFile& file, uint64_t from, uint64_t to, std::vector<uint8_t>& window,
               StreamHasher& first, StreamHasher* second, PartProgress& progress,
               uint64_t* done) {
  // An empty range succeeds without reading. False means a failed read or a stop, and the caller
  // asks progress.stopped() which it was. done runs on across calls, so that several ranges count
  // as one pass.
  while (from < to) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(to - from, window.size()));
    if (!file.ReadAt(from, window.data(), n)) return false;
    first.Update(window.data(), n);
    if (second != nullptr) second->Update(window.data(), n);
    from += n;
    *done += n;
    if (!progress.Advance(*done, 0)) return false;
  }
  return true;
}

// Writes the offsets as they are given, so stored pieces must already hold offsets into the stored
// data. The reserved field has to be 0, since UndoPieceCheck refuses anything else.
std::vector<uint8_t> EncodePieces(const std::vector<UndoPiece>& pieces) {
  std::vector<uint8_t> bytes(pieces.size() * kUndoPieceSize);
  uint8_t* p = bytes.data();
  for (const UndoPiece& piece : pieces) {
    StoreLE32(p + kUndoPieceKindOffset, static_cast<uint32_t>(piece.kind));
    StoreLE32(p + kUndoPieceReservedOffset, 0);
    StoreLE64(p + kUndoPieceOffsetOffset, piece.offset);
    StoreLE64(p + kUndoPieceLengthOffset, piece.length);
    p += kUndoPieceSize;
  }
  return bytes;
}

// Clearing the array first also sets the reserved field to 0, which DecodeUndoHeader demands. The
// check value must be computed last: it covers every byte before its own place, so a field stored
// after it would make the header count as damaged.
void EncodeHeader(const UndoHeader& header, uint8_t (&bytes)[kUndoHeaderSize]) {
  std::memset(bytes, 0, sizeof bytes);
  std::memcpy(bytes + kUndoMagicOffset, kUndoMagic, sizeof kUndoMagic);
  StoreLE32(bytes + kUndoVersionOffset, kUndoVersion);
  StoreLE64(bytes + kUndoOriginalSizeOffset, header.originalSize);
  PutHash(bytes + kUndoOriginalHashOffset, header.originalHash);
  StoreLE64(bytes + kUndoPatchedSizeOffset, header.patchedSize);
  PutHash(bytes + kUndoPatchedHashOffset, header.patchedHash);
  StoreLE64(bytes + kUndoPieceCountOffset, header.pieceCount);
  StoreLE64(bytes + kUndoStoredLengthOffset, header.storedLength);
  PutHash(bytes + kUndoBodyHashOffset, header.bodyHash);
  StoreLE64(bytes + kUndoHeaderCheckOffset, HashBytes64(bytes, kUndoHeaderCheckOffset));
}

// The system's words for the last failure.
std::string SystemError() { return SystemErrorText(LastSystemError()); }

}  // namespace

// Each text continues a message that starts with the file's path, as RebuildOriginal uses it.
const char* UndoFaultText(UndoFault fault) {
  switch (fault) {
    case UndoFault::kNone:
      return "is a valid undo file";
    case UndoFault::kUnreadable:
      return "cannot be read";
    case UndoFault::kNotUndoFile:
      return "is not an undo file";
    case UndoFault::kVersion:
      return "is an undo file of a format version this program does not know";
    case UndoFault::kHeaderDamaged:
      return "is damaged (its header does not match its check)";
    case UndoFault::kSizeMismatch:
      return "is truncated or damaged (its size is not what its header says)";
    case UndoFault::kPiecesDamaged:
      return "is damaged (its table of pieces is inconsistent)";
    case UndoFault::kBodyDamaged:
      return "is damaged (its contents do not match their hash)";
    case UndoFault::kStopped:
      return "was not checked to its end (interrupted)";
  }
  // Reached only with a value that none of the cases names.
  return "cannot be read";
}

// bytes must hold kUndoHeaderSize bytes unless fileSize is smaller, in which case they are not
// looked at. Use the header only when kNone comes back: with kSizeMismatch its fields have already
// been filled in.
UndoFault DecodeUndoHeader(const uint8_t* bytes, uint64_t fileSize, UndoHeader* header) {
  if (fileSize < kUndoHeaderSize || std::memcmp(bytes + kUndoMagicOffset, kUndoMagic, sizeof kUndoMagic) != 0) {
    return UndoFault::kNotUndoFile;
  }
  // The check is tested before the version, so a damaged version field is reported as damage and
  // not as an unknown format.
  if (LoadLE64(bytes + kUndoHeaderCheckOffset) != HashBytes64(bytes, kUndoHeaderCheckOffset)) {
    return UndoFault::kHeaderDamaged;
  }
  if (LoadLE32(bytes + kUndoVersionOffset) != kUndoVersion) return UndoFault::kVersion;
  if (LoadLE32(bytes + kUndoReservedOffset) != 0) return UndoFault::kHeaderDamaged;
  header->originalSize = LoadLE64(bytes + kUndoOriginalSizeOffset);
  header->originalHash = LoadHash(bytes + kUndoOriginalHashOffset);
  header->patchedSize = LoadLE64(bytes + kUndoPatchedSizeOffset);
  header->patchedHash = LoadHash(bytes + kUndoPatchedHashOffset);
  header->pieceCount = LoadLE64(bytes + kUndoPieceCountOffset);
  header->storedLength = LoadLE64(bytes + kUndoStoredLengthOffset);
  header->bodyHash = LoadHash(bytes + kUndoBodyHashOffset);
  // The body is exactly the pieces and the stored data; computed so that no
  // field can wrap the sum.
  const uint64_t body = fileSize - kUndoHeaderSize;
  // The division comes first and bounds pieceCount, so the product below cannot exceed body and
  // neither the product nor the difference can wrap. For a body of 500 bytes more than three table
  // entries, pieceCount 3 requires storedLength to be exactly 500. Any byte missing or added at
  // the end of the file is found here.
  if (header->pieceCount > body / kUndoPieceSize ||
      header->storedLength != body - header->pieceCount * kUndoPieceSize) {
    return UndoFault::kSizeMismatch;
  }
  return UndoFault::kNone;
}

// Checks one table entry against the header and the entries before it, so call it in table order
// and stop at the first fault. piece is filled in even when it is refused.
UndoFault UndoPieceCheck::Next(const uint8_t* p, UndoPiece* piece) {
  const uint32_t kind = LoadLE32(p + kUndoPieceKindOffset);
  *piece = UndoPiece{static_cast<UndoPieceKind>(kind), LoadLE64(p + kUndoPieceOffsetOffset),
                     LoadLE64(p + kUndoPieceLengthOffset)};
  // total_ never exceeds originalSize, because each accepted length fits into what is left; that
  // keeps this subtraction from wrapping.
  if (LoadLE32(p + kUndoPieceReservedOffset) != 0 || piece->length == 0 ||
      piece->length > header_.originalSize - total_) {
    return UndoFault::kPiecesDamaged;
  }
  if (piece->kind == UndoPieceKind::kCopy) {
    // Copies may skip bytes of the patched package but not go back or overlap, so they can be read
    // from front to back. With patchedSize 1000 and copiedEnd_ 300, a piece 300+200 is accepted
    // and moves copiedEnd_ to 500; a following 400+50 is refused. The offset is compared with
    // patchedSize before it is subtracted from it.
    if (piece->offset < copiedEnd_ || piece->offset > header_.patchedSize ||
        piece->length > header_.patchedSize - piece->offset) {
      return UndoFault::kPiecesDamaged;
    }
    copiedEnd_ = piece->offset + piece->length;
  } else if (piece->kind == UndoPieceKind::kStored) {
    // Stored pieces must follow one another without a gap, so the offset can have just one value:
    // the sum of the stored lengths so far.
    if (piece->offset != stored_ || piece->length > header_.storedLength - stored_) {
      return UndoFault::kPiecesDamaged;
    }
    stored_ += piece->length;
  } else {
    return UndoFault::kPiecesDamaged;
  }
  total_ += piece->length;
  return UndoFault::kNone;
}

// Next sets only upper bounds; equality here shows that nothing is missing. Pieces adding up to
// 900 for an original of 1000 bytes pass one by one and fail only at this point.
UndoFault UndoPieceCheck::Finish() const {
  return total_ == header_.originalSize && stored_ == header_.storedLength
             ? UndoFault::kNone
             : UndoFault::kPiecesDamaged;
}

// bytes must hold the whole table of pieceCount entries, which DecodeUndoHeader has compared with
// the file's size. On a fault, pieces keeps the entries accepted before it.
UndoFault DecodeUndoPieces(const uint8_t* bytes, const UndoHeader& header,
                           std::vector<UndoPiece>* pieces) {
  pieces->clear();
  UndoPieceCheck check(header);
  for (uint64_t i = 0; i < header.pieceCount; ++i) {
    UndoPiece piece;
    const UndoFault fault = check.Next(bytes + i * kUndoPieceSize, &piece);
    if (fault != UndoFault::kNone) return fault;
    pieces->push_back(piece);
  }
  return check.Finish();
}

namespace {

// Reads the table of pieces of an open undo file a window at a time, each
// piece checked as it comes; the table's bytes go to tableHash when given.
class UndoPieceReader {
 public:
  // file and header are kept by reference and must outlive the reader.
  UndoPieceReader(PlainInput& file, const UndoHeader& header, StreamHasher* tableHash)
      : file_(file),
        header_(header),
        check_(header),
        tableHash_(tableHash),
        window_(kWindowPieces * kUndoPieceSize) {}

  // The next piece; false after the last one or on a fault (fault() tells).
  bool Next(UndoPiece* piece) {
    if (fault_ != UndoFault::kNone) return false;
    // The sums are checked when the table has run out, so a caller must read until false and then
    // look at fault(). Stopping early leaves the totals unchecked.
    if (next_ == header_.pieceCount) {
      fault_ = check_.Finish();
      return false;
    }
    // The window is used up: load the next entries, fewer at the end of the table.
    if (at_ == inWindow_) {
      const uint64_t left = header_.pieceCount - next_;
      inWindow_ = static_cast<uint32_t>(std::min<uint64_t>(left, kWindowPieces));
      at_ = 0;
      if (!file_.ReadAt(kUndoHeaderSize + next_ * kUndoPieceSize, window_.data(),
                        inWindow_ * kUndoPieceSize)) {
        fault_ = UndoFault::kUnreadable;
        return false;
      }
      // Hashed once per window, in file order, before its entries are checked; the digest covers
      // the whole table only if the reader runs to its end.
      if (tableHash_ != nullptr) tableHash_->Update(window_.data(), inWindow_ * kUndoPieceSize);
    }
    fault_ = check_.Next(window_.data() + at_ * kUndoPieceSize, piece);
    ++at_;
    ++next_;
    return fault_ == UndoFault::kNone;
  }
  UndoFault fault() const { return fault_; }

 private:
  // Rounded down to whole entries, so that none is split between two windows.
  static constexpr uint32_t kWindowPieces = kToolWindowSize / kUndoPieceSize;
  PlainInput& file_;
  const UndoHeader& header_;
  UndoPieceCheck check_;
  StreamHasher* tableHash_;
  std::vector<uint8_t> window_;
  uint32_t inWindow_ = 0;
  uint32_t at_ = 0;
  uint64_t next_ = 0;
  UndoFault fault_ = UndoFault::kNone;
};

// Opens an undo file without ever blocking: a FIFO or device is refused; a
// link is followed once, to a file that must be a regular file itself.
bool OpenUndoFile(const char* path, PlainInput& file) {
  if (file.Open(path)) return true;
  std::string resolved;
  return file.kind() == PlainFileKind::kLink && ResolveFinalPath(path, &resolved) &&
         file.Open(resolved.c_str());
}

// Reads the header of an open undo file.
UndoFault ReadUndoHeader(PlainInput& file, UndoHeader* header) {
  uint8_t head[kUndoHeaderSize] = {};
  // A file too short for a header is no undo file, the same answer DecodeUndoHeader gives, and not
  // a failed read.
  if (file.size() < kUndoHeaderSize) return UndoFault::kNotUndoFile;
  if (!file.ReadAt(0, head, kUndoHeaderSize)) return UndoFault::kUnreadable;
  return DecodeUndoHeader(head, file.size(), header);
}

// Checks the pieces and the body hash of an open undo file whose header
// was read, in one pass.
UndoFault CheckUndoBody(PlainInput& file, const UndoHeader& header, PassProgress* progress) {
  StreamHasher body;
  // The reader feeds the table to body and the loop below adds the stored data: the same order in
  // which WriteUndoFile hashes them. Changing one side alone makes every undo file look damaged.
  UndoPieceReader pieces(file, header, &body);
  UndoPiece piece;
  // The pieces themselves are not needed here; each call checks one and has its window hashed, so
  // a long table takes no more memory than one window.
  while (pieces.Next(&piece)) {
  }
  if (pieces.fault() != UndoFault::kNone) return pieces.fault();
  std::vector<uint8_t> window(kToolWindowSize);
  PartProgress part(progress, header.storedLength);
  uint64_t done = 0;
  // The header's size check has established that the rest of the file is exactly storedLength
  // bytes, the total given to part.
  for (uint64_t at = kUndoHeaderSize + header.pieceCount * kUndoPieceSize; at < file.size();) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(file.size() - at, window.size()));
    if (!file.ReadAt(at, window.data(), n)) return UndoFault::kUnreadable;
    body.Update(window.data(), n);
    at += n;
    done += n;
    if (!part.Advance(done, 0)) return UndoFault::kStopped;
  }
  return body.Digest() == header.bodyHash ? UndoFault::kNone : UndoFault::kBodyDamaged;
}

}  // namespace

// With checkBody false only the header is read and progress is not used; the table and the stored
// bytes may still be damaged then.
UndoFault ReadUndoFile(const char* path, bool checkBody, UndoFile* undo, PassProgress* progress) {
  PlainInput file;
  if (!OpenUndoFile(path, file)) return UndoFault::kUnreadable;
  const UndoFault fault = ReadUndoHeader(file, &undo->header);
  if (fault != UndoFault::kNone || !checkBody) return fault;
  return CheckUndoBody(file, undo->header, progress);
}

// An upper bound, found without opening either package: it counts pieces that PieceList may join
// or drop as empty. For a copied entry, a replaced one of 500 bytes and a movie with one chunk of
// size 200 it counts 1 + 1 + 1 + 1 + 2 = 6 pieces, and stores the bytes before the first entry,
// 500, and kHeadSize + 200.
uint64_t UndoFileSizeBound(const PatchPlan& plan) {
  // The first piece is the stored block in front of the first entry.
  uint64_t pieces = 1;
  uint64_t stored = plan.entries.empty() ? plan.sourceSize : plan.entries[0].sourceOffset;
  for (const PlannedEntry& entry : plan.entries) {
    switch (entry.action) {
      case PlannedAction::kEmpty:
        break;
      case PlannedAction::kCopied:
        ++pieces;
        break;
      case PlannedAction::kReplaced:
        ++pieces;
        stored += entry.length;
        break;
      case PlannedAction::kMovie:
        ++pieces;  // the movie's tail
        break;
    }
  }
  for (const RewrittenChunkPlace& chunk : plan.rewrittenChunks) {
    pieces += 2;  // the bytes before it, copied, and the chunk, stored
    stored += usm::kHeadSize + uint64_t{chunk.size};
  }
  return kUndoHeaderSize + pieces * kUndoPieceSize + stored;
}

// result.ok is set only after the finished file has its final name; any earlier return carries an
// error, and stopped as well if the listener interrupted it.
UndoWriteResult WriteUndoFile(const std::string& undoPath, const UndoSources& sources,
                              PassProgress* progress) {
  UndoWriteResult result;
  InputFile original;
  InputFile patched;
  if (!original.Open(sources.originalPath)) {
    result.error = std::string(sources.originalPath) + ": cannot be opened";
    return result;
  }
  if (!patched.Open(sources.patchedPath)) {
    result.error = std::string(sources.patchedPath) + ": cannot be opened";
    return result;
  }
  PieceList list;
  if (!FindPieces(sources, original.size(), patched, list, &result.error)) return result;
  std::vector<UndoPiece>& pieces = list.pieces();

  UndoHeader& header = result.header;
  header.originalSize = original.size();
  header.patchedSize = patched.size();
  header.pieceCount = pieces.size();
  // Two lists from here on: pieces keeps offsets in the original, for reading, while encoded gets
  // offsets into the stored data, for the table. Stored pieces 0+4096 and 9000+500 are written
  // with offsets 0 and 4096, and storedLength becomes 4596.
  std::vector<UndoPiece> encoded = pieces;  // stored offsets into the stored data
  for (UndoPiece& piece : encoded) {
    if (piece.kind != UndoPieceKind::kStored) continue;
    piece.offset = header.storedLength;
    header.storedLength += piece.length;
  }
  const std::vector<uint8_t> table = EncodePieces(encoded);

  // Written under a scratch name in the same folder, so the final name appears only on a complete
  // file.
  const std::string temporary = ScratchPathBeside(undoPath, "tmp");
  OutputFile out;
  if (temporary.empty() || !out.Create(temporary)) {
    result.error = undoPath + ": no file can be created beside it: " + SystemError();
    return result;
  }
  // The header needs hashes known only after the pass below, so zeros keep its place until then.
  const uint8_t zeros[kUndoHeaderSize] = {};
  StreamHasher body;
  body.Update(table.data(), table.size());
  bool written = out.Write(zeros, kUndoHeaderSize);
  for (size_t done = 0; written && done < table.size();) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(table.size() - done, kToolWindowSize));
    written = out.Write(table.data() + done, n);
    done += n;
  }

  // One pass in the original's order: the patched package is read from start
  // to end (all of it into its hash, the copied pieces into the rebuilt
  // original's hash too), the stored pieces are read from the original.
  const uint64_t total = header.patchedSize + header.storedLength +
                         (sources.knownOriginalHash != nullptr ? 0 : header.originalSize);
  // With a patched package of 1000 bytes, 200 stored and an original of 900, the total is 2100:
  // the original is read a second time for its hash. With a known hash that reading falls away and
  // the total is 1200.
  PartProgress part(progress, total);
  uint64_t done = 0;
  StreamHasher patchedHash;
  StreamHasher rebuilt;
  std::vector<uint8_t> window(kToolWindowSize);
  // End of the patched bytes hashed so far.
  uint64_t patchedAt = 0;
  bool read = true;
  for (const UndoPiece& piece : pieces) {
    if (!written || !read) break;
    if (piece.kind == UndoPieceKind::kCopy) {
      // The patched hash takes the file's bytes in order, so a copy from before patchedAt cannot
      // be served in this single pass. It also means that entries must lie in the patched package
      // in the original's order.
      if (piece.offset < patchedAt) {
        result.error = "the patched package's pieces are out of order";
        return result;
      }
      // The bytes before the piece, such as the new table or replaced entries, belong to the
      // patched package alone and go only into its hash; the piece itself goes into both.
      read = HashRange(patched, patchedAt, piece.offset, window, patchedHash, nullptr, part, &done) &&
             HashRange(patched, piece.offset, piece.offset + piece.length, window, patchedHash,
                       &rebuilt, part, &done);
      patchedAt = piece.offset + piece.length;
      continue;
    }
    for (uint64_t at = piece.offset, end = piece.offset + piece.length; at < end && read && written;) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(end - at, window.size()));
      read = original.ReadAt(at, window.data(), n);
      if (!read) break;
      written = out.Write(window.data(), n);
      body.Update(window.data(), n);
      rebuilt.Update(window.data(), n);
      at += n;
      done += n;
      // A stop shares the flag of a failed read to end both loops; part.stopped() tells them apart
      // below.
      read = part.Advance(done, 0);
    }
  }
  if (read && written) {
    // What follows the last copied piece still belongs to the patched package's hash.
    read = HashRange(patched, patchedAt, header.patchedSize, window, patchedHash, nullptr, part, &done);
  }
  // Must be tested before read, which is false after a stop too.
  if (part.stopped()) {
    result.stopped = true;
    result.error = "interrupted";
    return result;
  }
  if (!read) {
    result.error = "a package could not be read completely";
    return result;
  }
  if (!written) {
    result.error = undoPath + ": could not be written: " + SystemError();
    return result;
  }
  header.patchedHash = patchedHash.Digest();
  header.bodyHash = body.Digest();
  // A hash given by the caller saves the second reading. If it is wrong, the comparison with
  // rebuilt below refuses the file.
  if (sources.knownOriginalHash != nullptr) {
    header.originalHash = *sources.knownOriginalHash;
  } else {
    part.StartPart(done);
    const FileDigest digest = HashFile(sources.originalPath, part.forPart());
    if (digest.stopped) {
      result.stopped = true;
      result.error = "interrupted";
      return result;
    }
    // Another size than at the start means that the original changed while it was being read.
    if (!digest.ok || digest.size != header.originalSize) {
      result.error = std::string(sources.originalPath) + ": could not be read completely";
      return result;
    }
    header.originalHash = digest.hash;
  }
  // rebuilt has taken the copied and stored bytes in piece order, exactly what a restore would
  // write. Any mistake in the plan or the pieces ends here, before an undo file exists under its
  // name.
  if (rebuilt.length() != header.originalSize || rebuilt.Digest() != header.originalHash) {
    result.error = "the undo file would not rebuild the original package; not written";
    return result;
  }
  uint8_t headerBytes[kUndoHeaderSize];
  EncodeHeader(header, headerBytes);
  // The real header replaces the zeros, and the file is flushed and closed before it is moved.
  if (!out.WriteAt(0, headerBytes, kUndoHeaderSize) || !out.FlushAndClose()) {
    result.error = undoPath + ": could not be written: " + SystemError();
    return result;
  }
  // Without the flag for replacing, the move fails if undoPath exists, so an earlier undo file is
  // not overwritten.
  if (MoveFileExA(temporary.c_str(), undoPath.c_str(), 0) == 0) {
    result.error = undoPath + ": could not be created (does it exist already?)";
    return result;
  }
  // Only now, with the file in place, is out told to keep it; the failing paths above return
  // without this call.
  out.Keep();
  result.ok = true;
  return result;
}

// Builds the original in a file beside the package and leaves the package itself alone.
// rebuiltPath is set only with kRestored; the caller then has to rename that file or remove it.
// progress sees up to three passes, each with a total of its own: the undo file's check, the
// package's hash and the rebuilding.
RestoreResult RebuildOriginal(const std::string& packagePath, const std::string& undoPath,
                              std::string* rebuiltPath, PassProgress* progress) {
  RestoreResult result;
  // Refusals up to the creation of the temporary file keep this status; failures after that report
  // kFailed, unless a later return sets another.
  result.status = RestoreStatus::kRefused;
  result.package = packagePath;
  const auto stopped = [&]() -> RestoreResult& {
    result.status = RestoreStatus::kStopped;
    result.message = "interrupted; " + packagePath + " is unchanged";
    return result;
  };
  PlainInput undoFile;
  UndoFault fault =
      OpenUndoFile(undoPath.c_str(), undoFile) ? UndoFault::kNone : UndoFault::kUnreadable;
  if (fault == UndoFault::kUnreadable && IsSpecialFile(undoFile.kind())) {
    result.message = undoPath + ": " + PlainFileKindText(undoFile.kind()) +
                     ", not an undo file; the package is unchanged";
    return result;
  }
  if (fault == UndoFault::kNone) fault = ReadUndoHeader(undoFile, &result.header);
  // The whole undo file is checked before the package is hashed, so a damaged one is reported
  // without that long reading.
  if (fault == UndoFault::kNone) fault = CheckUndoBody(undoFile, result.header, progress);
  if (fault == UndoFault::kStopped) return stopped();
  if (fault != UndoFault::kNone) {
    result.message = undoPath + ": " + UndoFaultText(fault) + "; the package is unchanged";
    return result;
  }
  const UndoHeader& header = result.header;
  const FileDigest found = HashFile(packagePath.c_str(), progress);
  if (found.stopped) return stopped();
  if (!found.ok) {
    result.message = packagePath + (found.opened ? ": could not be read completely"
                                                 : ": cannot be opened as a file");
    return result;
  }
  // Tested before the patched hash, so that repeating a finished restore is answered as done and
  // not as a wrong package.
  if (found.size == header.originalSize && found.hash == header.originalHash) {
    result.status = RestoreStatus::kAlreadyOriginal;
    result.message = packagePath + ": is the original package already; nothing was changed";
    return result;
  }
  if (found.size != header.patchedSize || found.hash != header.patchedHash) {
    result.message = packagePath + ": is not the patched package this undo file restores (expected " +
                     SizeAndHashText(header.patchedSize, header.patchedHash) + "; found " +
                     SizeAndHashText(found.size, found.hash) + "); the package is unchanged";
    return result;
  }
  // Asked before the rebuilding, which would be wasted if the package could not be replaced.
  if (QueryPath(packagePath.c_str(), true).readOnly) {
    result.message = packagePath + ": is read-only, so it cannot be replaced; it is unchanged";
    return result;
  }
  const std::string folder = FolderOfPath(packagePath);
  // Room for a full original is needed, because the patched package stays in place until the new
  // file is complete.
  const std::string space = CheckFreeSpace(folder, header.originalSize);
  if (!space.empty()) {
    result.message = space + "; the package is unchanged";
    return result;
  }
  // Read from the package while it still has its name, to be put on the rebuilt file below.
  FileKeeping keeping;
  if (!ReadFileKeeping(packagePath.c_str(), &keeping)) {
    result.message = packagePath + ": cannot be read: " + SystemError() + "; it is unchanged";
    return result;
  }

  result.status = RestoreStatus::kFailed;
  const std::string temporary = ScratchPathBeside(packagePath, "restore");
  OutputFile out;
  if (temporary.empty() || !out.Create(temporary)) {
    result.message = packagePath + ": no temporary file can be created beside it: " + SystemError() +
                     "; the package is unchanged";
    return result;
  }
  // Offsets of stored pieces count from the end of the table, so a piece with offset 4096 lies at
  // dataStart + 4096 in the undo file.
  const uint64_t dataStart = kUndoHeaderSize + header.pieceCount * kUndoPieceSize;
  StreamHasher rebuilt;
  std::vector<uint8_t> window(kToolWindowSize);
  PartProgress part(progress, header.originalSize);
  bool read = true;
  bool written = true;
  {
    InputFile package;
    read = package.Open(packagePath.c_str());
    // The table is read again window by window instead of being kept from the check. No hasher is
    // needed this time, but each entry is still checked against the header, so the offsets used
    // below stay within their bounds.
    UndoPieceReader pieces(undoFile, header, nullptr);
    UndoPiece piece;
    while (read && written && !part.stopped() && pieces.Next(&piece)) {
      const bool copy = piece.kind == UndoPieceKind::kCopy;
      uint64_t at = copy ? piece.offset : dataStart + piece.offset;
      for (uint64_t left = piece.length; left > 0;) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, window.size()));
        read = copy ? package.ReadAt(at, window.data(), n) : undoFile.ReadAt(at, window.data(), n);
        if (!read) break;
        written = out.Write(window.data(), n);
        if (!written) break;
        rebuilt.Update(window.data(), n);
        at += n;
        left -= n;
        // Leaves only the inner loop; the outer one then ends on part.stopped().
        if (!part.Advance(rebuilt.length(), 0)) break;
      }
    }
    // Next returns false at the end of the table as well as on a fault. A fault here, after the
    // earlier check passed, means that the undo file could not be read again or has changed, and
    // the output is incomplete.
    if (read && written && !part.stopped() && pieces.fault() != UndoFault::kNone) read = false;
  }  // the package is closed before it is replaced
  if (part.stopped()) return stopped();
  if (!read) {
    result.message = packagePath + ": could not be read completely; the package is unchanged";
    return result;
  }
  if (!written || !out.FlushAndClose()) {
    result.message = temporary + ": could not be written: " + SystemError() + "; the package is unchanged";
    return result;
  }
  // Compares what was really written with the header, which also catches a package that changed
  // after it was hashed above.
  if (rebuilt.length() != header.originalSize || rebuilt.Digest() != header.originalHash) {
    result.message = "the rebuilt package does not match the original's hash; the package is unchanged";
    return result;
  }
  // An undo file describes a package: one whose rebuilt bytes are no
  // package is not an undo file of this system, whatever its hashes say.
  PackageIndex index;
  if (ReadPackageHeader(temporary.c_str(), index) || ReadPackageTable(temporary.c_str(), index)) {
    result.message = undoPath +
                     ": does not rebuild a pc_rpkg package (a crafted or foreign undo "
                     "file?); the package is unchanged";
    return result;
  }
  // Done before the rename, so the package never stands under its own name with other settings
  // than it had.
  if (!ApplyFileKeeping(temporary.c_str(), keeping)) {
    result.message = packagePath +
                     ": the restored package could not keep the file's mode: " + SystemError() +
                     "; the package is unchanged";
    return result;
  }
  // From here on the file is the caller's, and RestorePackage removes it when its rename fails.
  out.Keep();
  *rebuiltPath = temporary;
  result.status = RestoreStatus::kRestored;
  return result;
}

RestoreResult RestorePackage(const std::string& packagePath, const std::string& undoPath,
                             PassProgress* progress) {
  // A link stays a link: the file it leads to is restored, beside itself.
  std::string target = packagePath;
  std::string resolved;
  // A link that cannot be resolved counts as no link, and the given path is used as it is.
  const bool viaLink =
      IsSymbolicLink(packagePath.c_str()) && ResolveFinalPath(packagePath.c_str(), &resolved);
  if (viaLink) target = resolved;
  // Runs before the rebuilding, so the space that leftovers took up is free again when
  // RebuildOriginal checks for room. The text is reported whatever the outcome of the restore.
  const std::string leftovers = LeftoverCleanupText(RemoveLeftovers(FolderOfPath(target)));
  std::string rebuilt;
  RestoreResult result = RebuildOriginal(target, undoPath, &rebuilt, progress);
  result.leftovers = leftovers;
  if (viaLink) result.link = packagePath;
  if (result.status != RestoreStatus::kRestored) return result;
  if (!RenameOver(rebuilt.c_str(), target.c_str())) {
    // The error is fetched before RemoveFile, which could replace the system's last error with its
    // own.
    const std::string error = SystemError();
    RemoveFile(rebuilt.c_str());
    result.status = RestoreStatus::kFailed;
    result.message = target + ": could not be replaced: " + error + "; it is unchanged";
    return result;
  }
  const UndoHeader& header = result.header;
  result.message =
      "restored " +
      (viaLink ? target + " (the file the link " + packagePath + " leads to)" : target) + " (" +
      SizeAndHashText(header.originalSize, header.originalHash) + ")";
  return result;
}

}  // namespace vemtra
