// Coding: the one home of fixed-width integer byte orders. Loads read from
// and stores write to raw bytes; appends add to the end of a byte container
// (std::vector<uint8_t>, std::string, ...). LE is little-endian (package
// fields, the binary dictionary, USM text fields), BE big-endian (USM chunk
// sizes).
#ifndef VEMTRA_UTIL_CODING_H_
#define VEMTRA_UTIL_CODING_H_

#include <cstdint>

namespace vemtra {

inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint16_t LoadBE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline uint32_t LoadBE32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

inline uint64_t LoadLE64(const uint8_t* p) {
  return uint64_t{LoadLE32(p)} | uint64_t{LoadLE32(p + 4)} << 32;
}

inline uint64_t LoadBE64(const uint8_t* p) {
  return uint64_t{LoadBE32(p)} << 32 | uint64_t{LoadBE32(p + 4)};
}

inline void StoreLE16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreBE16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

inline void StoreLE32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

inline void StoreBE32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

inline void StoreLE64(uint8_t* p, uint64_t value) {
  StoreLE32(p, static_cast<uint32_t>(value));
  StoreLE32(p + 4, static_cast<uint32_t>(value >> 32));
}

inline void StoreBE64(uint8_t* p, uint64_t value) {
  StoreBE32(p, static_cast<uint32_t>(value >> 32));
  StoreBE32(p + 4, static_cast<uint32_t>(value));
}

namespace internal {

// Appends value to out as store writes it, one element per byte.
template <typename Bytes, typename Value>
void Put(Bytes& out, Value value, void (*store)(uint8_t*, Value)) {
  uint8_t encoded[sizeof(Value)];
  store(encoded, value);
  for (uint8_t byte : encoded) out.push_back(static_cast<typename Bytes::value_type>(byte));
}

}  // namespace internal

// Appends to a byte container (std::vector<uint8_t>, std::string, ...).
// clang-format off
template <class B> void AppendLE16(B& out, uint16_t v) { internal::Put(out, v, StoreLE16); }
template <class B> void AppendBE16(B& out, uint16_t v) { internal::Put(out, v, StoreBE16); }
template <class B> void AppendLE32(B& out, uint32_t v) { internal::Put(out, v, StoreLE32); }
template <class B> void AppendBE32(B& out, uint32_t v) { internal::Put(out, v, StoreBE32); }
template <class B> void AppendLE64(B& out, uint64_t v) { internal::Put(out, v, StoreLE64); }
template <class B> void AppendBE64(B& out, uint64_t v) { internal::Put(out, v, StoreBE64); }
// clang-format on

}  // namespace vemtra

#endif  // VEMTRA_UTIL_CODING_H_
