// Whole-file sequential access for the tools (hashing, undo files, bundles):
// one handle held for one pass, 64-bit offsets, reads and writes of a
// bounded window at a time. The patch run itself keeps its own stateless
// file-region access; these classes are for the tools only.
#ifndef VEMTRA_TOOLS_TOOLFILE_H_
#define VEMTRA_TOOLS_TOOLFILE_H_

#include <cstdint>
#include <string>

#include "platform/WinApi.h"

namespace vemtra {

// The window every tool pass moves bytes through, the same as the run's.
constexpr uint32_t kToolWindowSize = 1u << 20;

// A file opened for reading (shared for reading). Closed by the destructor.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile() { Close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens path; false when it does not open as a regular file.
  bool Open(const char* path);
  // The size the file had when it was opened.
  uint64_t size() const { return size_; }
  // Reads exactly length bytes at offset; false when fewer arrive.
  bool ReadAt(uint64_t offset, void* destination, uint32_t length);
  // Reads up to length bytes from the current position; the count read, or
  // -1 on a read error (0 at the end of the file).
  int64_t ReadNext(void* destination, uint32_t length);
  void Close();

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  uint64_t size_ = 0;
};

// A new file opened for writing. Removed by the destructor unless Keep was
// called, so that a pass that fails leaves nothing behind.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates path, which must not exist yet.
  bool Create(const std::string& path);
  // Writes all length bytes at the end of what was written.
  bool Write(const void* data, uint32_t length);
  // Writes length bytes at offset (for fields filled in once known).
  bool WriteAt(uint64_t offset, const void* data, uint32_t length);
  // Flushes to the storage device and closes the file.
  bool FlushAndClose();
  // From now on the file stays when the object goes away.
  void Keep() { keep_ = true; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string path_;
  uint64_t written_ = 0;
  bool keep_ = false;
};

// A path beside target (in its folder, hence on its volume) that names no
// file yet: target + "." + tag + a number. Empty when none could be found.
std::string UnusedPathBeside(const std::string& target, const char* tag);


}  // namespace vemtra

#endif  // VEMTRA_TOOLS_TOOLFILE_H_
