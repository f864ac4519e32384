// File helpers shared by the test suites.
#ifndef VEMTRA_TESTS_SUPPORT_TESTFILES_H_
#define VEMTRA_TESTS_SUPPORT_TESTFILES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vemtra {
namespace test {

using Bytes = std::vector<uint8_t>;

// A fresh directory under the test temporary directory, removed with all its
// contents (links removed, never followed) when the object goes away.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// Writes bytes to path, replacing the file. Fails the test on error.
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
// The whole file; an empty vector when it does not exist.
Bytes ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
void MakeDirectory(const std::string& path);
// The names of the entries of directory dir, sorted; empty when it is none.
std::vector<std::string> ListNames(const std::string& dir);
// Removes write permission (the platform layer's read-only attribute).
void MakeReadOnly(const std::string& path);
// Size of the file in bytes, or -1 when it does not exist.
int64_t FileSize(const std::string& path);
// True when the file has no write permission bit left.
bool IsReadOnly(const std::string& path);
// Creates a symbolic link at link pointing to target. Fails the test on error.
void MakeSymlink(const std::string& target, const std::string& link);
// Creates (or resizes) path as a sparse file of size bytes, with the given
// bytes written at offset. False when the filesystem cannot hold it.
bool MakeSparseFile(const std::string& path, uint64_t size, uint64_t offset = 0,
                    const Bytes& bytes = {});
// Runs body in a forked child process and waits for it. Returns the child's
// exit code (body's result), or 128 + the signal number that killed it. Use
// it for tests that change process-wide state (limits, signals, root); body
// must not use gtest assertions.
int RunInChildProcess(const std::function<int()>& body);
// Bytes from a string literal, e.g. B("GKPR").
Bytes B(const std::string& text);
// The tests' own byte coding, apart from the library's: little-endian (and
// BE: big-endian) encodings appended to a byte vector, stored at p, or read
// from p.
void PutU32(Bytes& out, uint32_t value);
void PutU64(Bytes& out, uint64_t value);
void PutU32BE(Bytes& out, uint32_t value);
void PutU16BE(Bytes& out, uint16_t value);
void StoreU32(uint8_t* p, uint32_t value);
void StoreU32BE(uint8_t* p, uint32_t value);
uint32_t LoadU32(const uint8_t* p);
uint32_t LoadU32BE(const uint8_t* p);
uint64_t LoadU64(const uint8_t* p);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_SUPPORT_TESTFILES_H_
