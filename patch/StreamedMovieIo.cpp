#include "patch/StreamedMovieIo.h"

#include <algorithm>
#include <cstring>

namespace vemtra {

StreamedMovieIo::StreamedMovieIo(const char* sourcePath, uint64_t offset, uint64_t length,
                                 ByteBuffer& window, const char* outputPath)
    : sourcePath_(sourcePath),
      offset_(offset),
      length_(length),
      window_(window),
      outputPath_(outputPath),
      windowStart_(0),
      windowLength_(0),
      passedStart_(0),
      passedLength_(0),
      gatheredLength_(0),
      status_(TransferStatus::kOk) {
  if (window_.size < kCopyWindowSize) window_.Resize(kCopyWindowSize);
  if (outputPath_ != nullptr) gathered_.reset(new uint8_t[kOutputSize]);
}

bool StreamedMovieIo::InWindow(uint64_t at, uint64_t n) const {
  return at >= windowStart_ && at - windowStart_ <= windowLength_ &&
         n <= windowLength_ - (at - windowStart_);
}

bool StreamedMovieIo::FillWindow(uint64_t at) {
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kCopyWindowSize, length_ - at));
  windowStart_ = at;
  windowLength_ = 0;
  status_ = ReadExact(sourcePath_, offset_ + at, n, window_.data);
  if (status_ != TransferStatus::kOk) return false;
  windowLength_ = n;
  return true;
}

bool StreamedMovieIo::Append(const void* bytes, uint32_t n) {
  if (n == 0) return true;
  status_ = AppendToOutput(outputPath_, bytes, n);
  return status_ == TransferStatus::kOk;
}

// Hands the n bytes on in output order: gathered, or appended at once when
// they are a long stretch (after what was gathered before them).
bool StreamedMovieIo::Emit(const uint8_t* bytes, uint32_t n) {
  if (n >= kDirectAppendSize || n > kOutputSize - gatheredLength_) {
    if (!FlushGathered()) return false;
    if (n >= kDirectAppendSize) return Append(bytes, n);
  }
  std::memcpy(gathered_.get() + gatheredLength_, bytes, n);
  gatheredLength_ += n;
  return true;
}

// Emits the passed bytes, from the window where it holds them and through
// fresh fills of it for the rest (a chunk larger than the window).
bool StreamedMovieIo::FlushPassed() {
  while (passedLength_ > 0) {
    if (!InWindow(passedStart_, 1) && !FillWindow(passedStart_)) return false;
    const uint64_t inWindow = windowLength_ - (passedStart_ - windowStart_);
    const uint32_t n = static_cast<uint32_t>(std::min(passedLength_, inWindow));
    if (!Emit(window_.data + (passedStart_ - windowStart_), n)) return false;
    passedStart_ += n;
    passedLength_ -= n;
  }
  return true;
}

bool StreamedMovieIo::FlushGathered() {
  const uint32_t n = gatheredLength_;
  gatheredLength_ = 0;
  return Append(gathered_.get(), n);
}

const uint8_t* StreamedMovieIo::Peek(uint64_t at, uint32_t n) {
  if (status_ != TransferStatus::kOk) return nullptr;
  if (!InWindow(at, n)) {
    // The window is about to move on: what it holds of the passed bytes
    // goes out first.
    if (!FlushPassed()) return nullptr;
    if (!InWindow(at, n) && !FillWindow(at)) return nullptr;
  }
  return window_.data + (at - windowStart_);
}

bool StreamedMovieIo::Pass(uint64_t at, uint64_t n) {
  if (status_ != TransferStatus::kOk) return false;
  if (outputPath_ == nullptr || n == 0) return true;
  if (passedLength_ > 0 && passedStart_ + passedLength_ != at && !FlushPassed()) return false;
  if (passedLength_ == 0) passedStart_ = at;
  passedLength_ += n;
  return true;
}

bool StreamedMovieIo::Put(const void* bytes, uint32_t n) {
  if (status_ != TransferStatus::kOk) return false;
  if (outputPath_ == nullptr || n == 0) return true;
  if (passedLength_ > 0 && !FlushPassed()) return false;
  return Emit(static_cast<const uint8_t*>(bytes), n);
}

bool StreamedMovieIo::Finish() {
  if (status_ != TransferStatus::kOk) return false;
  if (outputPath_ == nullptr) return true;
  return FlushPassed() && FlushGathered();
}

}  // namespace vemtra
