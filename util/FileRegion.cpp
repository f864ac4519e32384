#include "util/FileRegion.h"

#include <cstring>

namespace vemtra {

namespace {

// Reads at least this large are pieces of a longer sequential pass over the
// file (the copy windows): the open asks for read-ahead.
constexpr uint64_t kSequentialReadSize = uint64_t{256} << 10;

// An open refused because another program holds the file for a moment (a
// scanner looking at a new file, say) is tried again every kOpenRetryPauseMs,
// for about a second in all.
constexpr DWORD kOpenRetryPauseMs = 20;
constexpr int kOpenRetries = 50;

HANDLE OpenRidingOutLocks(const char* path, DWORD access, DWORD share, DWORD disposition,
                          DWORD flags) {
  for (int retry = 0;; ++retry) {
    HANDLE file = CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
    if (file != INVALID_HANDLE_VALUE || retry >= kOpenRetries) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return file;
    Sleep(kOpenRetryPauseMs);
  }
}

// A file being written is shared for reading and deletion too, so that a
// program that looks at new files (a scanner, an indexer) can open it.
constexpr DWORD kWriteShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

uint64_t FileRegionRead(const char* path, uint64_t offset, uint64_t length, void* destination,
                        uint32_t* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  if (path == nullptr) return kFileRegionNoFile;
  const DWORD hint =
      destination != nullptr && length >= kSequentialReadSize ? FILE_FLAG_SEQUENTIAL_SCAN : 0;
  HANDLE file = OpenRidingOutLocks(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, hint);
  if (file == INVALID_HANDLE_VALUE) return kFileRegionNoFile;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const uint64_t size = (uint64_t{high} << 32) | low;
  if (destination != nullptr && offset != 0) {  // a new handle is at offset 0
    LARGE_INTEGER position;
    position.QuadPart = static_cast<int64_t>(offset);
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
  }
  if (destination != nullptr) {
    DWORD got = 0;
    if (ReadFile(file, destination, static_cast<DWORD>(length), &got, nullptr) && bytesRead != nullptr) {
      *bytesRead = got;
    }
  }
  CloseHandle(file);
  return size;
}

int64_t FileRegionWrite(const char* path, const void* source, int64_t offset, uint64_t length,
                        DWORD disposition) {
  if (path == nullptr || source == nullptr) return -1;
  HANDLE file = OpenRidingOutLocks(path, GENERIC_WRITE, kWriteShare, disposition, 0);
  if (file == INVALID_HANDLE_VALUE) {
    // Attributes only ever stop the open (read-only; hidden or system for
    // CREATE_ALWAYS): they are cleared only then, and the open retried.
    // Clearing them first on every write cost a file open of its own.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    file = OpenRidingOutLocks(path, GENERIC_WRITE, kWriteShare, disposition, 0);
  }
  if (file == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER position;
  if (offset == kFileRegionAppend) {
    position.QuadPart = 0;
    SetFilePointerEx(file, position, nullptr, FILE_END);
  } else {
    position.QuadPart = offset;
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
  }
  if (length == 0) length = std::strlen(static_cast<const char*>(source));
  DWORD written = 0;
  const BOOL ok = WriteFile(file, source, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
  return ok ? int64_t{written} : -1;
}

}  // namespace vemtra
