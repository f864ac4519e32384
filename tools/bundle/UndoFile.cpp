#include "tools/bundle/UndoFile.h"

#include <algorithm>
#include <cstring>

#include "patch/PackageIndex.h"
#include "patch/UsmChunk.h"
#include "platform/HostSystem.h"
#include "tools/base/ToolFile.h"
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
  PartProgress(PassProgress* whole, uint64_t total) : whole_(whole), total_(total) {}
  // The next pass starts after the bytes done so far.
  void StartPart(uint64_t doneBefore) { base_ = doneBefore; }
  bool Advance(uint64_t done, uint64_t /*total*/) override {
    if (whole_ != nullptr && !stopped_ && !whole_->Advance(base_ + done, total_)) stopped_ = true;
    return !stopped_;
  }
  PassProgress* forPart() { return whole_ != nullptr ? this : nullptr; }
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
  uint64_t inOriginal = 0;  // movie offsets in the original and in the patched movie
  uint64_t inPatched = 0;
  for (size_t i = 0; i < chunkCount; ++i) {
    const RewrittenChunkPlace& chunk = chunks[i];
    if (chunk.offset < inOriginal ||
        chunk.offset + usm::kHeadSize + uint64_t{chunk.size} > original.length) {
      *error = "the plan's chunks of entry " + std::to_string(index) + " are out of place";
      return false;
    }
    const uint64_t unchanged = chunk.offset - inOriginal;
    list.Add(UndoPieceKind::kCopy, patched.start + inPatched, unchanged);
    inPatched += unchanged;
    uint8_t head[usm::kHeadSize];
    if (inPatched + usm::kHeadSize > patched.length() ||
        !patchedFile.ReadAt(patched.start + inPatched, head, usm::kHeadSize) ||
        !usm::HasSignature(head, usm::kSubtitleSignature)) {
      *error = "the patched movie of entry " + std::to_string(index) +
               " does not have the chunks of the original";
      return false;
    }
    list.Add(UndoPieceKind::kStored, original.sourceOffset + chunk.offset,
             usm::kHeadSize + uint64_t{chunk.size});
    inOriginal = chunk.offset + usm::kHeadSize + chunk.size;
    inPatched += usm::kHeadSize + uint64_t{LoadBE32(head + usm::kSizeOffset)};
  }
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
  if (plan.sourceSize != originalSize) {
    *error = "the original package is not the one the plan read";
    return false;
  }
  PackageIndex patched;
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
  const std::vector<RewrittenChunkPlace>& chunks = plan.rewrittenChunks;
  size_t nextChunk = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const PlannedEntry& entry = plan.entries[i];
    const EntryExtent to = patched.Extent(i);
    size_t movieChunks = 0;
    while (nextChunk + movieChunks < chunks.size() && chunks[nextChunk + movieChunks].entryIndex == i) {
      ++movieChunks;
    }
    bool agrees = entry.action == PlannedAction::kMovie || movieChunks == 0;
    switch (entry.action) {
      case PlannedAction::kEmpty:
        agrees = agrees && to.length() == 0;
        break;
      case PlannedAction::kCopied:
        agrees = agrees && to.length() == entry.length;
        if (agrees) list.Add(UndoPieceKind::kCopy, to.start, to.length());
        break;
      case PlannedAction::kReplaced:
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
  if (nextChunk != chunks.size()) {
    *error = "the plan's rewritten chunks do not belong to its movies";
    return false;
  }
  return true;
}

// Feeds the bytes [from, to) of file to the hashers (second may be null).
bool HashRange(InputFile& file, uint64_t from, uint64_t to, std::vector<uint8_t>& window,
               StreamHasher& first, StreamHasher* second, PartProgress& progress,
               uint64_t* done) {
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
  return "cannot be read";
}

UndoFault DecodeUndoHeader(const uint8_t* bytes, uint64_t fileSize, UndoHeader* header) {
  if (fileSize < kUndoHeaderSize || std::memcmp(bytes + kUndoMagicOffset, kUndoMagic, sizeof kUndoMagic) != 0) {
    return UndoFault::kNotUndoFile;
  }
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
  if (header->pieceCount > body / kUndoPieceSize ||
      header->storedLength != body - header->pieceCount * kUndoPieceSize) {
    return UndoFault::kSizeMismatch;
  }
  return UndoFault::kNone;
}

UndoFault DecodeUndoPieces(const uint8_t* bytes, const UndoHeader& header,
                           std::vector<UndoPiece>* pieces) {
  pieces->clear();
  pieces->reserve(static_cast<size_t>(header.pieceCount));
  uint64_t total = 0;
  uint64_t stored = 0;
  for (uint64_t i = 0; i < header.pieceCount; ++i) {
    const uint8_t* p = bytes + i * kUndoPieceSize;
    const uint32_t kind = LoadLE32(p + kUndoPieceKindOffset);
    const UndoPiece piece{static_cast<UndoPieceKind>(kind), LoadLE64(p + kUndoPieceOffsetOffset),
                          LoadLE64(p + kUndoPieceLengthOffset)};
    if (LoadLE32(p + kUndoPieceReservedOffset) != 0 || piece.length == 0 ||
        piece.length > header.originalSize - total) {
      return UndoFault::kPiecesDamaged;
    }
    if (piece.kind == UndoPieceKind::kCopy) {
      if (piece.offset > header.patchedSize || piece.length > header.patchedSize - piece.offset) {
        return UndoFault::kPiecesDamaged;
      }
    } else if (piece.kind == UndoPieceKind::kStored) {
      if (piece.offset != stored || piece.length > header.storedLength - stored) {
        return UndoFault::kPiecesDamaged;
      }
      stored += piece.length;
    } else {
      return UndoFault::kPiecesDamaged;
    }
    total += piece.length;
    pieces->push_back(piece);
  }
  if (total != header.originalSize || stored != header.storedLength) return UndoFault::kPiecesDamaged;
  return UndoFault::kNone;
}

UndoFault ReadUndoFile(const char* path, bool checkBody, UndoFile* undo, PassProgress* progress) {
  InputFile file;
  if (!file.Open(path)) return UndoFault::kUnreadable;
  uint8_t head[kUndoHeaderSize] = {};
  if (file.size() < kUndoHeaderSize) return UndoFault::kNotUndoFile;
  if (!file.ReadAt(0, head, kUndoHeaderSize)) return UndoFault::kUnreadable;
  UndoFault fault = DecodeUndoHeader(head, file.size(), &undo->header);
  if (fault != UndoFault::kNone) return fault;
  // The count is bounded by the file's size, so this allocation is too.
  std::vector<uint8_t> table(static_cast<size_t>(undo->header.pieceCount * kUndoPieceSize));
  uint64_t offset = kUndoHeaderSize;
  for (size_t done = 0; done < table.size();) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(table.size() - done, kToolWindowSize));
    if (!file.ReadAt(offset, table.data() + done, n)) return UndoFault::kUnreadable;
    done += n;
    offset += n;
  }
  fault = DecodeUndoPieces(table.data(), undo->header, &undo->pieces);
  if (fault != UndoFault::kNone) return fault;
  if (checkBody) {
    StreamHasher body;
    body.Update(table.data(), table.size());
    std::vector<uint8_t> window(kToolWindowSize);
    PartProgress part(progress, undo->header.storedLength);
    uint64_t done = 0;
    if (!HashRange(file, offset, file.size(), window, body, nullptr, part, &done)) {
      return part.stopped() ? UndoFault::kStopped : UndoFault::kUnreadable;
    }
    if (body.Digest() != undo->header.bodyHash) return UndoFault::kBodyDamaged;
  }
  return UndoFault::kNone;
}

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
  std::vector<UndoPiece> encoded = pieces;  // stored offsets into the stored data
  for (UndoPiece& piece : encoded) {
    if (piece.kind != UndoPieceKind::kStored) continue;
    piece.offset = header.storedLength;
    header.storedLength += piece.length;
  }
  const std::vector<uint8_t> table = EncodePieces(encoded);

  const std::string temporary = UnusedPathBeside(undoPath, "tmp");
  OutputFile out;
  if (temporary.empty() || !out.Create(temporary)) {
    result.error = undoPath + ": no file can be created beside it: " + SystemError();
    return result;
  }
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
  PartProgress part(progress, total);
  uint64_t done = 0;
  StreamHasher patchedHash;
  StreamHasher rebuilt;
  std::vector<uint8_t> window(kToolWindowSize);
  uint64_t patchedAt = 0;
  bool read = true;
  for (const UndoPiece& piece : pieces) {
    if (!written || !read) break;
    if (piece.kind == UndoPieceKind::kCopy) {
      if (piece.offset < patchedAt) {
        result.error = "the patched package's pieces are out of order";
        return result;
      }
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
      read = part.Advance(done, 0);
    }
  }
  if (read && written) {
    read = HashRange(patched, patchedAt, header.patchedSize, window, patchedHash, nullptr, part, &done);
  }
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
    if (!digest.ok || digest.size != header.originalSize) {
      result.error = std::string(sources.originalPath) + ": could not be read completely";
      return result;
    }
    header.originalHash = digest.hash;
  }
  if (rebuilt.length() != header.originalSize || rebuilt.Digest() != header.originalHash) {
    result.error = "the undo file would not rebuild the original package; not written";
    return result;
  }
  uint8_t headerBytes[kUndoHeaderSize];
  EncodeHeader(header, headerBytes);
  if (!out.WriteAt(0, headerBytes, kUndoHeaderSize) || !out.FlushAndClose()) {
    result.error = undoPath + ": could not be written: " + SystemError();
    return result;
  }
  if (MoveFileExA(temporary.c_str(), undoPath.c_str(), 0) == 0) {
    result.error = undoPath + ": could not be created (does it exist already?)";
    return result;
  }
  out.Keep();
  result.ok = true;
  return result;
}

RestoreResult RestorePackage(const std::string& packagePath, const std::string& undoPath,
                             PassProgress* progress) {
  RestoreResult result;
  result.status = RestoreStatus::kRefused;
  UndoFile undo;
  const UndoFault fault = ReadUndoFile(undoPath.c_str(), true, &undo, progress);
  if (fault == UndoFault::kStopped) {
    result.status = RestoreStatus::kStopped;
    result.message = "interrupted; " + packagePath + " is unchanged";
    return result;
  }
  if (fault != UndoFault::kNone) {
    result.message = undoPath + ": " + UndoFaultText(fault) + "; the package is unchanged";
    return result;
  }
  const UndoHeader& header = undo.header;
  const FileDigest found = HashFile(packagePath.c_str(), progress);
  if (found.stopped) {
    result.status = RestoreStatus::kStopped;
    result.message = "interrupted; " + packagePath + " is unchanged";
    return result;
  }
  if (!found.ok) {
    result.message = packagePath + (found.opened ? ": could not be read completely"
                                                 : ": cannot be opened as a file");
    return result;
  }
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

  if (QueryPath(packagePath.c_str(), true).readOnly) {
    result.message = packagePath + ": is read-only, so it cannot be replaced; it is unchanged";
    return result;
  }
  result.status = RestoreStatus::kFailed;
  const std::string temporary = UnusedPathBeside(packagePath, "restore");
  OutputFile out;
  if (temporary.empty() || !out.Create(temporary)) {
    result.message = packagePath + ": no temporary file can be created beside it: " + SystemError() +
                     "; the package is unchanged";
    return result;
  }
  const uint64_t dataStart = kUndoHeaderSize + header.pieceCount * kUndoPieceSize;
  StreamHasher rebuilt;
  std::vector<uint8_t> window(kToolWindowSize);
  PartProgress part(progress, header.originalSize);
  bool read = true;
  bool written = true;
  {
    InputFile package;
    InputFile undoFile;
    read = package.Open(packagePath.c_str()) && undoFile.Open(undoPath.c_str());
    for (const UndoPiece& piece : undo.pieces) {
      InputFile& from = piece.kind == UndoPieceKind::kCopy ? package : undoFile;
      uint64_t at = piece.kind == UndoPieceKind::kCopy ? piece.offset : dataStart + piece.offset;
      for (uint64_t left = piece.length; left > 0 && read && written;) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, window.size()));
        read = from.ReadAt(at, window.data(), n);
        if (!read) break;
        written = out.Write(window.data(), n);
        rebuilt.Update(window.data(), n);
        at += n;
        left -= n;
        if (!part.Advance(rebuilt.length(), 0)) break;
      }
      if (part.stopped()) break;
      if (!read || !written) break;
    }
  }  // the inputs are closed before the package is replaced
  if (part.stopped()) {
    result.status = RestoreStatus::kStopped;
    result.message = "interrupted; " + packagePath + " is unchanged";
    return result;
  }
  if (!read) {
    result.message = packagePath + ": could not be read completely; the package is unchanged";
    return result;
  }
  if (!written || !out.FlushAndClose()) {
    result.message = temporary + ": could not be written: " + SystemError() + "; the package is unchanged";
    return result;
  }
  if (rebuilt.length() != header.originalSize || rebuilt.Digest() != header.originalHash) {
    result.message = "the rebuilt package does not match the original's hash; the package is unchanged";
    return result;
  }
  if (!RenameOver(temporary.c_str(), packagePath.c_str())) {
    result.message = packagePath + ": could not be replaced: " + SystemError() + "; it is unchanged";
    return result;
  }
  out.Keep();
  result.status = RestoreStatus::kRestored;
  result.message = "restored " + packagePath + " (" + SizeAndHashText(header.originalSize, header.originalHash) + ")";
  return result;
}

}  // namespace vemtra
