#include "util/HookedFileIO.h"

#include <cstring>

namespace vemtra {

namespace {

// The offset that asks a write to append at the end of the file.
constexpr int64_t kAppendOffset = -1;

template <typename Fn>
Fn OrPlatform(Fn hook, Fn platform) {
  return hook != nullptr ? hook : platform;
}

// Closes a handle on the way out of a failure, when an exception has already
// decided the result; a second exception from the close is dropped.
void CloseAfterFailure(CloseHandleHook closeHandle, HANDLE file) {
  try {
    closeHandle(file);
  } catch (...) {
  }
}

// Positions the file at offset from its beginning with a 32-bit low part and
// a 32-bit high part; a failed seek leaves the position where it was.
void SeekFromBegin(SetFilePointerHook setFilePointer, HANDLE file, int64_t offset) {
  LONG high = static_cast<LONG>(static_cast<uint64_t>(offset) >> 32);
  setFilePointer(file, static_cast<LONG>(static_cast<uint32_t>(offset)), &high, FILE_BEGIN);
}

}  // namespace

int32_t HookedFileRead(const char* path, void* buffer, int64_t offset, uint64_t count,
                       CreateFileAHook createFile, ReadFileHook readFile,
                       GetFileSizeHook getFileSize, SetFilePointerHook setFilePointer,
                       CloseHandleHook closeHandle) {
  if (path == nullptr) return -1;
  createFile = OrPlatform(createFile, &::CreateFileA);
  readFile = OrPlatform(readFile, &::ReadFile);
  getFileSize = OrPlatform(getFileSize, &::GetFileSize);
  setFilePointer = OrPlatform(setFilePointer, &::SetFilePointer);
  closeHandle = OrPlatform(closeHandle, &::CloseHandle);

  HANDLE file = INVALID_HANDLE_VALUE;
  try {
    file = createFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    DWORD high = 0;
    const DWORD size = getFileSize(file, &high);
    SeekFromBegin(setFilePointer, file, offset);
    int32_t result = static_cast<int32_t>(size);
    if (buffer != nullptr) {
      DWORD got = 0;
      result = readFile(file, buffer, static_cast<DWORD>(count), &got, nullptr)
                   ? static_cast<int32_t>(got)
                   : -1;
    }
    HANDLE open = file;
    file = INVALID_HANDLE_VALUE;  // closed below, whether or not the close throws
    closeHandle(open);
    return result;
  } catch (...) {
    if (file != INVALID_HANDLE_VALUE) CloseAfterFailure(closeHandle, file);
    return -1;
  }
}

int32_t HookedFileWrite(const char* path, const void* buffer, int64_t offset, uint64_t count,
                        DWORD creationDisposition, CreateFileAHook createFile,
                        WriteFileHook writeFile, SetFileAttributesAHook setFileAttributes,
                        SetFilePointerHook setFilePointer, CloseHandleHook closeHandle) {
  if (path == nullptr || buffer == nullptr) return -1;
  createFile = OrPlatform(createFile, &::CreateFileA);
  writeFile = OrPlatform(writeFile, &::WriteFile);
  setFileAttributes = OrPlatform(setFileAttributes, &::SetFileAttributesA);
  setFilePointer = OrPlatform(setFilePointer, &::SetFilePointer);
  closeHandle = OrPlatform(closeHandle, &::CloseHandle);

  HANDLE file = INVALID_HANDLE_VALUE;
  try {
    setFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
    file = createFile(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, creationDisposition,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    if (offset == kAppendOffset) {
      setFilePointer(file, 0, nullptr, FILE_END);
    } else {
      SeekFromBegin(setFilePointer, file, offset);
    }
    const DWORD length = count == 0 ? static_cast<DWORD>(std::strlen(static_cast<const char*>(buffer)))
                                    : static_cast<DWORD>(count);
    DWORD written = 0;
    const int32_t result =
        writeFile(file, buffer, length, &written, nullptr) ? static_cast<int32_t>(written) : -1;
    HANDLE open = file;
    file = INVALID_HANDLE_VALUE;  // closed below, whether or not the close throws
    closeHandle(open);
    return result;
  } catch (...) {
    if (file != INVALID_HANDLE_VALUE) CloseAfterFailure(closeHandle, file);
    return -1;
  }
}

}  // namespace vemtra
