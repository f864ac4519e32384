/*
 * Serves a movie's bytes straight from memory; kept and replaced bytes both go through Put, so one
 * bounds check and one running offset cover them.
 */
#include "patch/MemoryMovieIo.h"

#include <cstring>

namespace vemtra {

MemoryMovieIo::MemoryMovieIo(const uint8_t* data, uint64_t size, ByteBuffer* rebuilt)
    : data_(data), size_(size), rebuilt_(rebuilt), written_(0), status_(TransferStatus::kOk) {}

const uint8_t* MemoryMovieIo::Peek(uint64_t at, uint32_t) { return data_ + at; }

bool MemoryMovieIo::Pass(uint64_t at, uint64_t n) { return Put(data_ + at, n); }

bool MemoryMovieIo::Put(const void* bytes, uint64_t n) {
  if (rebuilt_ == nullptr || n == 0) return true;
  // With 90 of 100 bytes written, n = 11 is refused; written_ + n could wrap for a huge n and
  // pass.
  if (n > rebuilt_->size - written_) {
    status_ = TransferStatus::kWriteFailed;
    return false;
  }
  std::memcpy(rebuilt_->At(written_), bytes, static_cast<size_t>(n));
  written_ += static_cast<uint32_t>(n);
  return true;
}

}  // namespace vemtra
