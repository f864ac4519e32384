#include "util/HookedFileIO.h"

#include <cstring>

namespace vemtra {

namespace {

template <typename Fn>
Fn OrPlatform(Fn hook, Fn platform) {
  return hook != nullptr ? hook : platform;
}

// Closes the handle on every way out once the file is open, also when a hook
// throws.
class HandleCloser {
 public:
  HandleCloser(HANDLE handle, CloseHandleHook close) : handle_(handle), close_(close) {}
  ~HandleCloser() {
    try {
      close_(handle_);
    } catch (...) {
    }
  }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;

 private:
  HANDLE handle_;
  CloseHandleHook close_;
};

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
  try {
    createFile = OrPlatform(createFile, &::CreateFileA);
    readFile = OrPlatform(readFile, &::ReadFile);
    getFileSize = OrPlatform(getFileSize, &::GetFileSize);
    setFilePointer = OrPlatform(setFilePointer, &::SetFilePointer);
    closeHandle = OrPlatform(closeHandle, &::CloseHandle);

    HANDLE file = createFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    HandleCloser closer(file, closeHandle);
    DWORD high = 0;
    const DWORD size = getFileSize(file, &high);
    SeekFromBegin(setFilePointer, file, offset);
    if (buffer == nullptr) return static_cast<int32_t>(size);
    DWORD got = 0;
    if (!readFile(file, buffer, static_cast<DWORD>(count), &got, nullptr)) return -1;
    return static_cast<int32_t>(got);
  } catch (...) {
    return -1;
  }
}

int32_t HookedFileWrite(const char* path, const void* buffer, int64_t offset, uint64_t count,
                        DWORD creationDisposition, CreateFileAHook createFile,
                        WriteFileHook writeFile, SetFileAttributesAHook setFileAttributes,
                        SetFilePointerHook setFilePointer, CloseHandleHook closeHandle) {
  if (path == nullptr || buffer == nullptr) return -1;
  try {
    createFile = OrPlatform(createFile, &::CreateFileA);
    writeFile = OrPlatform(writeFile, &::WriteFile);
    setFileAttributes = OrPlatform(setFileAttributes, &::SetFileAttributesA);
    setFilePointer = OrPlatform(setFilePointer, &::SetFilePointer);
    closeHandle = OrPlatform(closeHandle, &::CloseHandle);

    setFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
    HANDLE file = createFile(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, creationDisposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    HandleCloser closer(file, closeHandle);
    if (offset == -1) {
      setFilePointer(file, 0, nullptr, FILE_END);
    } else {
      SeekFromBegin(setFilePointer, file, offset);
    }
    const DWORD length = count == 0 ? static_cast<DWORD>(std::strlen(static_cast<const char*>(buffer)))
                                    : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!writeFile(file, buffer, length, &written, nullptr)) return -1;
    return static_cast<int32_t>(written);
  } catch (...) {
    return -1;
  }
}

}  // namespace vemtra
