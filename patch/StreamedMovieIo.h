// StreamedMovieIo: the movie chunk walk over a region of a file, read
// through the run's bounded copy window, with the rebuilt movie appended to
// the output as it is produced.
#ifndef VEMTRA_PATCH_STREAMEDMOVIEIO_H_
#define VEMTRA_PATCH_STREAMEDMOVIEIO_H_

#include <cstdint>
#include <memory>

#include "patch/Transfer.h"
#include "util/ByteBuffer.h"

namespace vemtra {

// The movie is the length bytes at offset of sourcePath. Movie bytes are
// read into window (not owned; resized to kCopyWindowSize when smaller), which
// caches one stretch of the movie at a time. What goes out, passed movie
// bytes and rewritten chunks alike, is gathered in a fixed output area of
// kOutputSize bytes and appended when it is full; a stretch of at least
// kDirectAppendSize passed bytes is appended straight from the window. So
// memory stays the same whatever the movie's size, and the output is opened
// about once per window filled with small chunks or per long stretch, not
// once per chunk. Every append is checked. With a null outputPath nothing
// is written and passed bytes are not even read.
//
// The walk calls Peek (n at most kCopyWindowSize) and Pass only for byte
// ranges within the movie, and Pass for consecutive ranges. Once an
// operation has failed, status() tells why; the walk then stops.
// Construction throws std::bad_alloc when the window cannot grow.
class StreamedMovieIo {
 public:
  StreamedMovieIo(const char* sourcePath, uint64_t offset, uint64_t length, ByteBuffer& window,
                  const char* outputPath);
  StreamedMovieIo(const StreamedMovieIo&) = delete;
  StreamedMovieIo& operator=(const StreamedMovieIo&) = delete;

  uint64_t size() const { return length_; }
  // The n bytes at offset at of the movie, valid until the next call; null
  // when they cannot be read (kSourceShort) or a pending write failed.
  const uint8_t* Peek(uint64_t at, uint32_t n);
  // Appends the n movie bytes at offset at unchanged.
  bool Pass(uint64_t at, uint64_t n);
  // Appends n bytes (copied or written before Put returns).
  bool Put(const void* bytes, uint32_t n);
  // Appends whatever is still held back.
  bool Finish();

  TransferStatus status() const { return status_; }

 private:
  // Bytes gathered before they are appended, and the size from which a
  // stretch is appended without being gathered.
  static constexpr uint32_t kOutputSize = kCopyWindowSize;
  static constexpr uint32_t kDirectAppendSize = kOutputSize / 4;

  bool InWindow(uint64_t at, uint64_t n) const;
  bool FillWindow(uint64_t at);
  bool FlushPassed();
  bool FlushGathered();
  bool Emit(const uint8_t* bytes, uint32_t n);
  bool Append(const void* bytes, uint32_t n);

  const char* sourcePath_;
  uint64_t offset_;
  uint64_t length_;
  ByteBuffer& window_;
  const char* outputPath_;
  uint64_t windowStart_;   // movie offset of window_.data[0]
  uint32_t windowLength_;  // movie bytes the window holds
  // Passed movie bytes not yet emitted; they follow the gathered bytes.
  uint64_t passedStart_;
  uint64_t passedLength_;
  std::unique_ptr<uint8_t[]> gathered_;  // emitted bytes not yet appended, in order
  uint32_t gatheredLength_;
  TransferStatus status_;
};

}  // namespace vemtra

#endif  // VEMTRA_PATCH_STREAMEDMOVIEIO_H_
