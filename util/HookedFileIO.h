// Stateless file-region access for the dictionary, with replaceable file
// functions. Every call opens the file by path, performs one transfer and
// closes it again. Each trailing hook replaces the Windows function of the
// same name and has exactly its type, so the Windows function itself may be
// passed; a null hook means the platform function.
#ifndef VEMTRA_UTIL_HOOKEDFILEIO_H_
#define VEMTRA_UTIL_HOOKEDFILEIO_H_

#include <cstdint>

#include "platform/WinApi.h"

namespace vemtra {

using CreateFileAHook = decltype(&::CreateFileA);
using ReadFileHook = decltype(&::ReadFile);
using WriteFileHook = decltype(&::WriteFile);
using GetFileSizeHook = decltype(&::GetFileSize);
using SetFilePointerHook = decltype(&::SetFilePointer);
using SetFileAttributesAHook = decltype(&::SetFileAttributesA);
using CloseHandleHook = decltype(&::CloseHandle);

// Reads the low 32 bits of count bytes at offset into buffer and returns the
// number of bytes read (fewer when the file ends first). With a null buffer
// returns the low 32 bits of the file's size instead (the file is still
// positioned). Returns -1 for a null path, a failed open, a failed read or
// an exception thrown by a hook (the CloseHandle hook included); once the
// file is open the handle is closed on every path, also after a throw. The
// caller guarantees room for count bytes.
int32_t HookedFileRead(const char* path, void* buffer, int64_t offset, uint64_t count,
                       CreateFileAHook createFile = nullptr, ReadFileHook readFile = nullptr,
                       GetFileSizeHook getFileSize = nullptr,
                       SetFilePointerHook setFilePointer = nullptr,
                       CloseHandleHook closeHandle = nullptr);

// Clears the file's attributes, opens it with creationDisposition, moves to
// offset (the end for -1) and writes the low 32 bits of count bytes of
// buffer; a count of 0 (both halves) writes buffer's zero-terminated length.
// Returns the number of bytes written, or -1 for a null path or buffer, a
// failed open, a failed write or an exception thrown by a hook; once the file
// is open the handle is closed on every path, also after a throw. Never
// truncates by itself: whether an existing file is emptied is up to
// creationDisposition.
int32_t HookedFileWrite(const char* path, const void* buffer, int64_t offset, uint64_t count,
                        DWORD creationDisposition, CreateFileAHook createFile = nullptr,
                        WriteFileHook writeFile = nullptr,
                        SetFileAttributesAHook setFileAttributes = nullptr,
                        SetFilePointerHook setFilePointer = nullptr,
                        CloseHandleHook closeHandle = nullptr);

}  // namespace vemtra

#endif  // VEMTRA_UTIL_HOOKEDFILEIO_H_
