/*
 * Keeps all growth in Resize, which the constructor also uses; Release leaves an empty buffer that
 * Resize can grow again.
 */
#include "util/ByteBuffer.h"

#include <cstring>
#include <new>

namespace vemtra {

namespace {
// Every block carries four bytes beyond its capacity.
constexpr uint32_t kBlockSlack = 4;
}  // namespace

ByteBuffer::ByteBuffer(uint32_t n) : data(nullptr), size(0), capacity(0) {
  // Resize(0) allocates nothing, so this block supplies the zero byte at data[0] for an empty
  // buffer.
  data = static_cast<uint8_t*>(::operator new(kBlockSlack));
  std::memset(data, 0, kBlockSlack);
  try {
    Resize(n);
  } catch (...) {
    // The destructor does not run when the constructor throws.
    Release();
    throw;
  }
}

ByteBuffer::~ByteBuffer() { Release(); }

void ByteBuffer::Resize(uint32_t n) {
  if (n > capacity) {
    if (n > kMaxSize) throw std::bad_alloc();
    const uint32_t newCapacity = 2 * n + 32;
    // Allocated before the old block is touched, so a throw here changes nothing.
    uint8_t* block = static_cast<uint8_t*>(::operator new(size_t{newCapacity} + kBlockSlack));
    std::memset(block, 0, newCapacity);
    if (data != nullptr) {
      std::memcpy(block, data, size);
      ::operator delete(data);
    }
    data = block;
    capacity = newCapacity;
  }
  size = n;
}

uint8_t* ByteBuffer::At(uint32_t offset) { return offset <= size ? data + offset : data; }

void ByteBuffer::Release() {
  if (data != nullptr) ::operator delete(data);
  data = nullptr;
  size = 0;
  capacity = 0;
}

}  // namespace vemtra
