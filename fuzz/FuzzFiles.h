// File helpers and the check macro shared by the fuzz targets.
#ifndef VEMTRA_FUZZ_FUZZFILES_H_
#define VEMTRA_FUZZ_FUZZFILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vemtra {
namespace fuzz {

using Bytes = std::vector<uint8_t>;

// Reports a broken property on stderr and aborts, so that the fuzzer records
// the input as a crash.
[[noreturn]] void FailCheck(const char* file, int line, const char* what);

#define FUZZ_CHECK(cond) \
  ((cond) ? (void)0 : ::vemtra::fuzz::FailCheck(__FILE__, __LINE__, #cond))

// A private scratch directory for this process, made on first use under
// $TMPDIR (or /tmp) and removed with its contents when the process exits.
// The path uses slashes and has no trailing separator.
const std::string& ScratchDir();

// Removes everything inside dir, keeping dir itself. Links are removed,
// never followed.
void EmptyDirectory(const std::string& dir);

// Writes the bytes to path, replacing the file. Returns false on failure.
bool WriteFileBytes(const std::string& path, const uint8_t* data, size_t size);
inline bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  return WriteFileBytes(path, bytes.data(), bytes.size());
}

// The whole file into *out. Returns false when it cannot be read.
bool ReadFileBytes(const std::string& path, Bytes* out);

// True when something (a file, a directory, a link) exists at path.
bool PathExists(const std::string& path);

// Removes path when it is a file or link; nothing happens when it is missing.
void RemoveFile(const std::string& path);

// Sends the process's standard output to /dev/null (the patch run prints
// progress lines on it).
void SilenceStdout();

}  // namespace fuzz
}  // namespace vemtra

#endif  // VEMTRA_FUZZ_FUZZFILES_H_
