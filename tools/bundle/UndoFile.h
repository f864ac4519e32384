// The undo file: what a patch changed in a package, enough to rebuild the
// original package byte for byte from the patched one.
//
// Layout (every number little-endian, hashes in their canonical 16-byte
// form, see FileHash.h):
//
//   offset  size  field
//        0     8  magic "RPKGUNDO"
//        8     4  format version (1)
//       12     4  reserved, 0
//       16     8  size of the original package
//       24    16  XXH3-128 of the original package
//       40     8  size of the patched package
//       48    16  XXH3-128 of the patched package
//       64     8  piece count P
//       72     8  length D of the stored data
//       80    16  XXH3-128 of everything after the header (pieces and data)
//       96     8  XXH3-64 of bytes 0..95 (the header's own check)
//      104  24*P  the pieces, in the original package's order:
//                   0  4  kind: 1 = copy from the patched package,
//                                2 = stored in this file
//                   4  4  reserved, 0
//                   8  8  copy: offset in the patched package;
//                         stored: offset in the stored data
//                  16  8  length (at least 1)
//  104+24P     D  the stored data, the stored pieces' bytes in order
//
// The original package is the pieces' bytes one after the other. Stored are
// the bytes the patch replaced: everything before the first sub-file's data
// (header, table block and any gap after it), the original data of every
// replaced sub-file, and the original subtitle chunks of every rewritten
// movie; the rest is copied from the patched package, where it lies in the
// same order. A reader accepts a file only when every field agrees with the
// others and with the file's size; see UndoFault.
#ifndef VEMTRA_TOOLS_UNDOFILE_H_
#define VEMTRA_TOOLS_UNDOFILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/package/PatchPlan.h"
#include "tools/base/FileHash.h"

namespace vemtra {

// The header's fields, as in the table above.
constexpr char kUndoMagic[8] = {'R', 'P', 'K', 'G', 'U', 'N', 'D', 'O'};
constexpr uint32_t kUndoVersion = 1;
constexpr uint32_t kUndoMagicOffset = 0;
constexpr uint32_t kUndoVersionOffset = 8;
constexpr uint32_t kUndoReservedOffset = 12;
constexpr uint32_t kUndoOriginalSizeOffset = 16;
constexpr uint32_t kUndoOriginalHashOffset = 24;
constexpr uint32_t kUndoPatchedSizeOffset = 40;
constexpr uint32_t kUndoPatchedHashOffset = 48;
constexpr uint32_t kUndoPieceCountOffset = 64;
constexpr uint32_t kUndoStoredLengthOffset = 72;
constexpr uint32_t kUndoBodyHashOffset = 80;
constexpr uint32_t kUndoHeaderCheckOffset = 96;
constexpr uint32_t kUndoHeaderSize = 104;

// A piece's fields.
constexpr uint32_t kUndoPieceKindOffset = 0;
constexpr uint32_t kUndoPieceReservedOffset = 4;
constexpr uint32_t kUndoPieceOffsetOffset = 8;
constexpr uint32_t kUndoPieceLengthOffset = 16;
constexpr uint32_t kUndoPieceSize = 24;

enum class UndoPieceKind : uint32_t { kCopy = 1, kStored = 2 };

struct UndoPiece {
  UndoPieceKind kind;
  uint64_t offset;
  uint64_t length;
};

struct UndoHeader {
  uint64_t originalSize = 0;
  Hash128 originalHash;
  uint64_t patchedSize = 0;
  Hash128 patchedHash;
  uint64_t pieceCount = 0;
  uint64_t storedLength = 0;
  Hash128 bodyHash;
};

// Why an undo file was refused.
enum class UndoFault {
  kNone,
  kUnreadable,     // does not open or a read failed
  kNotUndoFile,    // too short for the header or another magic
  kVersion,        // a format version this program does not know
  kHeaderDamaged,  // the header's check does not match
  kSizeMismatch,   // the file is shorter or longer than its header says
  kPiecesDamaged,  // a piece contradicts the header or the sizes
  kBodyDamaged,    // the pieces or the stored data do not match their hash
  kStopped,        // the check was stopped before its end (see PassProgress)
};

// One line for people, without the file's name ("is truncated ...").
const char* UndoFaultText(UndoFault fault);

// A read undo file: its header (the pieces are read as they are used, see
// UndoPieceReader).
struct UndoFile {
  UndoHeader header;
};

// The header's fields from its kUndoHeaderSize bytes; checks magic, version
// and the header check, and that the file size fileSize agrees.
UndoFault DecodeUndoHeader(const uint8_t* bytes, uint64_t fileSize, UndoHeader* header);

// The checks of the pieces, one at a time: each must be of a known kind, at
// least one byte long, a copy within the patched package and after the
// previous copy (the patched package is read once, from start to end, so
// the original is never more than the patched package and the stored
// data), a stored piece where the previous one ended; together they must
// tile the original exactly and use all of the stored data.
class UndoPieceCheck {
 public:
  explicit UndoPieceCheck(const UndoHeader& header) : header_(header) {}
  // Decodes and checks the next piece from its kUndoPieceSize bytes.
  UndoFault Next(const uint8_t* bytes, UndoPiece* piece);
  // After the last piece.
  UndoFault Finish() const;

 private:
  const UndoHeader& header_;
  uint64_t total_ = 0;
  uint64_t stored_ = 0;
  uint64_t copiedEnd_ = 0;
};

// The pieces from their header.pieceCount * kUndoPieceSize bytes in memory
// (for tests and the fuzzer), checked as above.
UndoFault DecodeUndoPieces(const uint8_t* bytes, const UndoHeader& header,
                           std::vector<UndoPiece>* pieces);

// Reads and checks the undo file at path: its header, and with checkBody
// its pieces and the hash of pieces and stored data, in one pass that
// holds one window of the table at a time (progress told when given). The
// file is opened without blocking: a FIFO or device is unreadable.
UndoFault ReadUndoFile(const char* path, bool checkBody, UndoFile* undo,
                       PassProgress* progress = nullptr);

// What a patch run did, as the undo writer needs it: the original package
// (still in place), the complete patched output and the plan of the run
// that produced it (its entries' places and the rewritten chunks' places in
// the original; neither the movies nor the dictionary are read again).
struct UndoSources {
  const char* originalPath;
  const char* patchedPath;
  const PatchPlan* plan;
  // The original's hash when the caller already has it (it is then not
  // hashed again); null to hash the original here.
  const Hash128* knownOriginalHash;
};

// The size of the undo file a run with this plan writes at most (exactly,
// unless neighbouring pieces merge), from the plan's entries and rewritten
// chunks: known before anything is written, for the free-space check.
uint64_t UndoFileSizeBound(const PatchPlan& plan);

struct UndoWriteResult {
  bool ok = false;
  bool stopped = false;  // the progress stopped it
  std::string error;     // why not, for people
  UndoHeader header;
};

// Writes the undo file for sources to undoPath, which must not exist. Checks
// on the way that the patched output has the layout the plan predicts and
// that the pieces rebuild the original's hash; writes through a temporary
// file beside undoPath, flushed, then moved to undoPath. On failure nothing
// is left behind.
UndoWriteResult WriteUndoFile(const std::string& undoPath, const UndoSources& sources,
                              PassProgress* progress = nullptr);

// How a restore ended.
enum class RestoreStatus {
  kRestored,         // the package is the original again
  kAlreadyOriginal,  // it was the original already; nothing was written
  kRefused,          // nothing was written: the undo file or the package is not right
  kFailed,           // writing the original failed; the package is as it was
  kStopped,          // the progress stopped it; the package is as it was
};

struct RestoreResult {
  RestoreStatus status = RestoreStatus::kFailed;
  std::string message;  // what was found, for people
  std::string package;  // the file restored (a link at the given path resolved)
  std::string link;     // the given path, when it was a link; empty otherwise
  UndoHeader header;    // the undo file's, once it was read
  std::string leftovers;  // what was cleared beside the package first (LeftoverCleanupText)
};

// Rebuilds the original package that the undo file at undoPath describes
// from the patched package at package (a regular file, no link) into a new
// file beside it, *rebuilt, without touching the package. Before anything
// is written: the undo file is checked whole, the package must be its
// patched package by size and hash (kAlreadyOriginal when it is the
// original), and the volume must have room for the original. Before the
// file is handed back: its size, hash and package header must be the
// original's, and it has the package's mode, owner and group (attributes on
// Windows). On any failure nothing is left behind.
RestoreResult RebuildOriginal(const std::string& package, const std::string& undoPath,
                              std::string* rebuilt, PassProgress* progress = nullptr);

// Restores the package at packagePath: clears the leftovers of killed runs
// beside it, rebuilds the original (RebuildOriginal) and moves it over the
// package in one step. A symbolic link at packagePath stays: the file it
// leads to is restored. The undo file is left as it is.
RestoreResult RestorePackage(const std::string& packagePath, const std::string& undoPath,
                             PassProgress* progress = nullptr);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_UNDOFILE_H_
