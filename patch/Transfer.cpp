/*
 * Moves byte ranges between files named by path and turns each outcome into a TransferStatus.
 * CopyExtent alternates ReadExact and AppendToOutput through one reused window and stops at the
 * first failure. FlushOutput is a separate last step for the caller, since no append here flushes
 * to the device.
 */
#include "patch/Transfer.h"

#include <algorithm>

#include "platform/WinApi.h"
#include "util/FileRegion.h"

namespace vemtra {

TransferStatus AppendToOutput(const char* outputPath, const void* data, uint32_t length) {
  // FileRegionWrite reads a length of 0 as "zero-terminated text": an empty
  // append must not reach it.
  if (length == 0) return TransferStatus::kOk;
  const int64_t written = FileRegionWrite(outputPath, data, kFileRegionAppend, length, OPEN_ALWAYS);
  return written == int64_t{length} ? TransferStatus::kOk : TransferStatus::kWriteFailed;
}

TransferStatus ReadExact(const char* sourcePath, uint64_t offset, uint32_t length, void* destination) {
  uint32_t got = 0;
  const uint64_t size = FileRegionRead(sourcePath, offset, length, destination, &got);
  // The file can open and still end before the range does, so the byte count is checked too.
  if (size == kFileRegionNoFile || got != length) return TransferStatus::kSourceShort;
  return TransferStatus::kOk;
}

TransferStatus CopyExtent(const char* sourcePath, uint64_t offset, uint64_t length,
                          const char* outputPath, ByteBuffer& window) {
  // For 2.5 MiB the window is 1 MiB and the pieces are 1, 1 and 0.5 MiB. A length of 0 touches
  // neither window nor output.
  const uint32_t largest = static_cast<uint32_t>(std::min<uint64_t>(length, kCopyWindowSize));
  if (window.size < largest) window.Resize(largest);
  while (length > 0) {
    const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(length, largest));
    TransferStatus status = ReadExact(sourcePath, offset, piece, window.data);
    if (status == TransferStatus::kOk) status = AppendToOutput(outputPath, window.data, piece);
    // Pieces appended before a failure stay in the output.
    if (status != TransferStatus::kOk) return status;
    offset += piece;
    length -= piece;
  }
  return TransferStatus::kOk;
}

TransferStatus FlushOutput(const char* outputPath) {
  if (outputPath == nullptr) return TransferStatus::kWriteFailed;
  HANDLE file =
      CreateFileA(outputPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return TransferStatus::kWriteFailed;
  const BOOL flushed = FlushFileBuffers(file);
  // The handle is closed even when the flush failed.
  const BOOL closed = CloseHandle(file);
  return flushed && closed ? TransferStatus::kOk : TransferStatus::kWriteFailed;
}

}  // namespace vemtra
