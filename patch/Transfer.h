// Checked, bounded-memory transfers of sub-file data between files.
#ifndef VEMTRA_PATCH_TRANSFER_H_
#define VEMTRA_PATCH_TRANSFER_H_

#include <cstdint>

#include "util/ByteBuffer.h"

namespace vemtra {

// Outcome of a checked transfer.
enum class TransferStatus {
  kOk,
  kSourceShort,  // the source delivered fewer bytes than asked
  kWriteFailed,  // the output could not be opened or took fewer bytes
};

// Size of the one copy window through which sub-file data moves.
constexpr uint32_t kCopyWindowSize = 1u << 20;

// Appends length bytes of data to the end of outputPath (OPEN_ALWAYS).
// kOk only when every byte was written.
TransferStatus AppendToOutput(const char* outputPath, const void* data, uint32_t length);

// Reads exactly length bytes at offset of sourcePath into destination.
// kSourceShort when fewer arrive or the file cannot be opened.
TransferStatus ReadExact(const char* sourcePath, uint64_t offset, uint32_t length, void* destination);

// Appends the length bytes at offset of sourcePath to outputPath, moving them
// through window (resized to at most kCopyWindowSize), so memory does not
// grow with length.
TransferStatus CopyExtent(const char* sourcePath, uint64_t offset, uint64_t length,
                          const char* outputPath, ByteBuffer& window);

// Flushes what has been written to outputPath to the storage device.
// kWriteFailed when the file cannot be opened for writing or flushed.
TransferStatus FlushOutput(const char* outputPath);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_TRANSFER_H_
