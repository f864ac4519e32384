// ByteBuffer: an owned, growable, zero-filled byte block.
#ifndef VEMTRA_UTIL_BYTEBUFFER_H_
#define VEMTRA_UTIL_BYTEBUFFER_H_

#include <cstdint>

namespace vemtra {

// A heap block of `capacity` + 4 bytes whose first `size` bytes are the
// contents. A buffer constructed with size n holds a zero byte at data[n],
// so its contents can be handed on as a zero-terminated text.
//
// Growth sets `capacity` to 2n + 32 and zero-fills the new block's first
// `capacity` bytes; 2n + 36 must fit in 32 bits (n at most 2,147,483,629).
// A size beyond that throws std::bad_alloc instead of wrapping, as does a
// failed allocation. The buffer owns its block and is neither copied nor
// assigned; the destructor frees whatever Release did not.
class ByteBuffer {
 public:
  // Largest size a buffer can hold.
  static constexpr uint32_t kMaxSize = 2147483629u;

  // A buffer of size n, contents zero. Throws std::bad_alloc.
  explicit ByteBuffer(uint32_t n);
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Sets the size to n. Grows the block (keeping the contents) only when n
  // exceeds the capacity; never shrinks it or clears bytes otherwise.
  // Throws std::bad_alloc when n exceeds kMaxSize or allocation fails; the
  // buffer is then unchanged.
  void Resize(uint32_t n);

  // data + offset when offset <= size, else data itself.
  uint8_t* At(uint32_t offset);

  // Frees the block; data becomes null and size and capacity 0.
  void Release();

  uint8_t* data;
  uint32_t size;
  uint32_t capacity;
};

}  // namespace vemtra

#endif  // VEMTRA_UTIL_BYTEBUFFER_H_
