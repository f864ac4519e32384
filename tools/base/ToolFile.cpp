/*
 * Reads and writes large files by handle, with 64-bit offsets. InputFile offers reads at an offset
 * and sequential reads, which share one file position. OutputFile appends at written_ and can
 * overwrite earlier parts; its destructor deletes the file unless keep_ is set.
 */
#include "tools/base/ToolFile.h"

#include <cstdio>

#include "platform/HostSystem.h"

namespace vemtra {

namespace {

bool SeekTo(HANDLE handle, uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<int64_t>(offset);
  return SetFilePointerEx(handle, distance, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

bool InputFile::Open(const char* path) {
  Close();
  handle_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  const DWORD low = GetFileSize(handle_, &high);
  // 0xFFFFFFFF can also be the true low half of a large size, so only the last error tells a
  // failure apart.
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    Close();
    return false;
  }
  // With high = 1 and low = 0 the size is 4294967296 bytes.
  size_ = uint64_t{high} << 32 | low;
  return true;
}

// Moves the file position, so a following ReadNext continues after this block. Fewer bytes than
// asked for count as a failure.
bool InputFile::ReadAt(uint64_t offset, void* destination, uint32_t length) {
  if (!SeekTo(handle_, offset)) return false;
  DWORD read = 0;
  return ReadFile(handle_, destination, length, &read, nullptr) != 0 && read == length;
}

int64_t InputFile::ReadNext(void* destination, uint32_t length) {
  DWORD read = 0;
  if (ReadFile(handle_, destination, length, &read, nullptr) == 0) return -1;
  // At the end of the file the read succeeds with 0 bytes, which keeps the end distinct from the
  // -1 of a failure.
  return read;
}

void InputFile::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  size_ = 0;
}

OutputFile::~OutputFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  // path_ is empty when Create was refused, so a file that was there before is not deleted. The
  // handle is closed first, since it was opened without sharing.
  if (!path_.empty() && !keep_) DeleteFileA(path_.c_str());
}

bool OutputFile::Create(const std::string& path) {
  handle_ = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  path_ = path;
  return true;
}

bool OutputFile::Write(const void* data, uint32_t length) {
  // Seeks each time because WriteAt may have moved the position. written_ grows only after a full
  // write, so a retry starts at the same place.
  if (handle_ == INVALID_HANDLE_VALUE || !SeekTo(handle_, written_)) return false;
  DWORD done = 0;
  if (WriteFile(handle_, data, length, &done, nullptr) == 0 || done != length) return false;
  written_ += length;
  return true;
}

bool OutputFile::WriteAt(uint64_t offset, const void* data, uint32_t length) {
  // Only bytes already written can be overwritten; the file never grows here and written_ stays as
  // it is.
  if (handle_ == INVALID_HANDLE_VALUE || offset + length > written_ || !SeekTo(handle_, offset)) {
    return false;
  }
  DWORD done = 0;
  return WriteFile(handle_, data, length, &done, nullptr) != 0 && done == length;
}

bool OutputFile::FlushAndClose() {
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(handle_) != 0;
  // Closes even when the flush failed, so the handle is not leaked, and both results count.
  const bool closed = CloseHandle(handle_) != 0;
  handle_ = INVALID_HANDLE_VALUE;
  return flushed && closed;
}

// Tries ".tag0" to ".tag9999" after the target's name, with tag replaced by the argument; an empty
// result means that all were taken.
std::string UnusedPathBeside(const std::string& target, const char* tag) {
  for (unsigned n = 0; n < 10000; ++n) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%s%u", tag, n);
    const std::string candidate = target + suffix;
    if (!QueryPath(candidate.c_str()).exists) return candidate;
  }
  return std::string();
}

}  // namespace vemtra
