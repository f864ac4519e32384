/*
 * Computes XXH3 checksums for memory blocks, byte streams and whole files, and converts 128-bit
 * values to and from their stored and printed forms. The text forms go through the same 16
 * big-endian bytes as the stored form, so all of them agree on digit order. File hashing opens the
 * path here and leaves the reading loop to the template in the header.
 */
#include "tools/base/FileHash.h"

#include <vector>

// Header-only, every function inlined here: nothing to link, also in the
// cross build.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "tools/base/ToolFile.h"
#include "util/Coding.h"

namespace vemtra {

struct StreamHasher::State {
  XXH3_state_t xxh;
};

// The reset must come before the first Update, since new State leaves the xxHash state
// uninitialized.
StreamHasher::StreamHasher() : state_(new State) { XXH3_128bits_reset(&state_->xxh); }

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
StreamHasher::~StreamHasher() = default;

void StreamHasher::Update(const void* data, size_t length) {
  XXH3_128bits_update(&state_->xxh, data, length);
  length_ += length;
}

// Leaves the running state unchanged, so more data can be fed after a digest was taken.
Hash128 StreamHasher::Digest() const {
  const XXH128_hash_t value = XXH3_128bits_digest(&state_->xxh);
  return Hash128{value.high64, value.low64};
}

Hash128 HashBytes(const void* data, size_t length) {
  const XXH128_hash_t value = XXH3_128bits(data, length);
  return Hash128{value.high64, value.low64};
}

uint64_t HashBytes64(const void* data, size_t length) { return XXH3_64bits(data, length); }

void StoreHash(const Hash128& hash, uint8_t (&out)[kHashBytes]) {
  StoreBE64(out, hash.high);
  StoreBE64(out + 8, hash.low);
}

Hash128 LoadHash(const uint8_t* bytes) { return Hash128{LoadBE64(bytes), LoadBE64(bytes + 8)}; }

std::string HashToHex(const Hash128& hash) {
  static const char kDigits[] = "0123456789abcdef";
  uint8_t bytes[kHashBytes];
  StoreHash(hash, bytes);
  std::string text;
  for (uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

std::string SizeAndHashText(uint64_t size, const Hash128& hash) {
  return "size " + std::to_string(size) + ", hash " + HashToHex(hash);
}

bool HashFromHex(const std::string& text, Hash128* hash) {
  // With exactly 32 digits, the loop fills all 16 bytes; *hash is written only after every digit
  // was accepted.
  if (text.size() != 2 * kHashBytes) return false;
  uint8_t bytes[kHashBytes];
  for (uint32_t i = 0; i < 2 * kHashBytes; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    if (i % 2 == 0) {
      // An even position sets the high half and clears the low one, the odd position fills it in:
      // "a3" gives 0xA0, then 0xA3.
      bytes[i / 2] = static_cast<uint8_t>(digit << 4);
    } else {
      bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] | digit);
    }
  }
  *hash = LoadHash(bytes);
  return true;
}

FileDigest HashFile(const char* path, PassProgress* progress) {
  InputFile file;
  if (!file.Open(path)) return FileDigest();
  return HashOpenFile(file, progress);
}

}  // namespace vemtra
