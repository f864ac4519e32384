// The checksum of packages, undo files and bundle files: XXH3-128, a fast
// non-cryptographic 128-bit hash made for checking large files. A file is
// hashed in one sequential pass through the tools' 1 MiB window.
#ifndef VEMTRA_TOOLS_FILEHASH_H_
#define VEMTRA_TOOLS_FILEHASH_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/base/ToolFile.h"

namespace vemtra {

// A 128-bit hash value. Its canonical form (in files and texts) is the
// 16 bytes big-endian, high half first; its text form 32 lowercase hex
// digits of that.
struct Hash128 {
  uint64_t high = 0;
  uint64_t low = 0;
  bool operator==(const Hash128& other) const { return high == other.high && low == other.low; }
  bool operator!=(const Hash128& other) const { return !(*this == other); }
};

constexpr uint32_t kHashBytes = 16;

void StoreHash(const Hash128& hash, uint8_t (&out)[kHashBytes]);
Hash128 LoadHash(const uint8_t* bytes);
std::string HashToHex(const Hash128& hash);

// "size N, hash H", as the messages about files and packages give them.
std::string SizeAndHashText(uint64_t size, const Hash128& hash);
// Reads exactly 32 hex digits (either case); false for anything else.
bool HashFromHex(const std::string& text, Hash128* hash);

// The hash of a byte sequence fed in pieces.
class StreamHasher {
 public:
  StreamHasher();
  ~StreamHasher();
  StreamHasher(const StreamHasher&) = delete;
  StreamHasher& operator=(const StreamHasher&) = delete;

  void Update(const void* data, size_t length);
  Hash128 Digest() const;
  uint64_t length() const { return length_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  uint64_t length_ = 0;
};

// The hash of one block in memory, and its 64-bit form (XXH3-64) for small
// checks inside a file's own header.
Hash128 HashBytes(const void* data, size_t length);
uint64_t HashBytes64(const void* data, size_t length);

// Told how far a pass has come: bytes done of total. Returning false stops
// the pass (for an interruption by the user); it then ends as stopped.
class PassProgress {
 public:
  virtual ~PassProgress() = default;
  virtual bool Advance(uint64_t done, uint64_t total) = 0;
};

// A whole file's size and hash.
struct FileDigest {
  bool ok = false;     // false: the file did not open or a read failed
  bool opened = false;  // it opened (so !ok after opening is a read failure)
  bool stopped = false;  // the progress stopped the pass
  uint64_t size = 0;
  Hash128 hash;
};

// Hashes the file at path in one pass, telling progress (when given) after
// each window.
FileDigest HashFile(const char* path, PassProgress* progress = nullptr);

// The same pass over a file already open: File has size() and
// ReadNext(buffer, length), which returns the bytes read, 0 at the end and
// a negative value on a read failure.
template <typename File>
FileDigest HashOpenFile(File& file, PassProgress* progress) {
  FileDigest digest;
  digest.opened = true;
  std::vector<uint8_t> window(kToolWindowSize);
  StreamHasher hasher;
  const uint64_t total = file.size();
  for (;;) {
    const int64_t read = file.ReadNext(window.data(), kToolWindowSize);
    if (read < 0) return digest;
    if (read == 0) break;
    hasher.Update(window.data(), static_cast<size_t>(read));
    if (progress != nullptr && !progress->Advance(hasher.length(), total)) {
      digest.stopped = true;
      return digest;
    }
  }
  digest.ok = true;
  digest.size = hasher.length();
  digest.hash = hasher.Digest();
  return digest;
}

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_FILEHASH_H_
