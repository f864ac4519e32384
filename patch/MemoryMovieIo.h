// MemoryMovieIo: the movie chunk walk over a sub-file held in memory, with
// the rebuilt movie written into a buffer.
#ifndef VEMTRA_PATCH_MEMORYMOVIEIO_H_
#define VEMTRA_PATCH_MEMORYMOVIEIO_H_

#include <cstdint>

#include "patch/Transfer.h"
#include "util/ByteBuffer.h"

namespace vemtra {

// Reads the size bytes at data (not owned) and writes the rebuilt movie from
// offset 0 of rebuilt (not owned) on, never beyond rebuilt->size; a write
// that would go beyond fails with kWriteFailed and writes nothing. With a
// null rebuilt nothing is written and every write succeeds.
//
// The walk calls Peek and Pass only for byte ranges within the size bytes.
class MemoryMovieIo {
 public:
  MemoryMovieIo(const uint8_t* data, uint64_t size, ByteBuffer* rebuilt);
  MemoryMovieIo(const MemoryMovieIo&) = delete;
  MemoryMovieIo& operator=(const MemoryMovieIo&) = delete;

  uint64_t size() const { return size_; }
  // The n bytes at offset at of the movie; valid while the data is.
  const uint8_t* Peek(uint64_t at, uint32_t n);
  // Writes the n movie bytes at offset at unchanged.
  bool Pass(uint64_t at, uint64_t n);
  // Writes n bytes.
  bool Put(const void* bytes, uint64_t n);
  // Nothing is held back; always true.
  bool Finish() { return true; }

  // kOk, or kWriteFailed after a write that did not fit.
  TransferStatus status() const { return status_; }
  // Bytes written into rebuilt so far.
  uint32_t written() const { return written_; }

 private:
  const uint8_t* data_;
  uint64_t size_;
  ByteBuffer* rebuilt_;
  uint32_t written_;
  TransferStatus status_;
};

}  // namespace vemtra

#endif  // VEMTRA_PATCH_MEMORYMOVIEIO_H_
