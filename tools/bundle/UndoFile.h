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

// A read undo file.
struct UndoFile {
  UndoHeader header;
  std::vector<UndoPiece> pieces;
};

// The header's fields from its kUndoHeaderSize bytes; checks magic, version
// and the header check, and that the file size fileSize agrees.
UndoFault DecodeUndoHeader(const uint8_t* bytes, uint64_t fileSize, UndoHeader* header);

// The pieces from their header.pieceCount * kUndoPieceSize bytes: each must
// be of a known kind, at least one byte long, a copy within the patched
// package, a stored piece where the previous one ended; together they must
// be the original's size and the stored data's length.
UndoFault DecodeUndoPieces(const uint8_t* bytes, const UndoHeader& header,
                           std::vector<UndoPiece>* pieces);

// Reads and checks the undo file at path; with checkBody also hashes its
// pieces and stored data in one pass (progress told when given).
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
};

// Rebuilds the original package from packagePath (which must be the patched
// package the undo file describes, checked by size and hash before anything
// is written) and the undo file: into a temporary file beside the package,
// checked against the original's hash, then moved over the package in one
// step. The undo file is left as it is.
RestoreResult RestorePackage(const std::string& packagePath, const std::string& undoPath,
                             PassProgress* progress = nullptr);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_UNDOFILE_H_
