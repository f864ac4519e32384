// Stateless file-region access for the patch run: every call opens the file
// by path, performs one transfer or size query and closes it again.
#ifndef VEMTRA_UTIL_FILEREGION_H_
#define VEMTRA_UTIL_FILEREGION_H_

#include <cstdint>

#include "platform/WinApi.h"

namespace vemtra {

// Result of FileRegionRead when the file cannot be opened.
constexpr uint64_t kFileRegionNoFile = ~uint64_t{0};

// Offset that makes FileRegionWrite append at the end of the file.
constexpr int64_t kFileRegionAppend = -1;

// Both open the file anew on every call; an open refused for sharing (another
// program holds the file for a moment) is tried again for about a second.
//
// Opens path for reading (FILE_SHARE_READ, OPEN_EXISTING) and returns the
// file's 64-bit size, or kFileRegionNoFile when it cannot be opened (a null
// path included). When destination is not null, first reads the low 32 bits
// of length from offset into it with one read call; bytes that do not arrive
// leave the destination as it was. A null destination makes this a size
// query. When bytesRead is given it receives the number of bytes the read
// delivered (0 for a size query or a failed open or read).
uint64_t FileRegionRead(const char* path, uint64_t offset, uint64_t length, void* destination,
                        uint32_t* bytesRead = nullptr);

// Opens the file for writing (sharing reading, writing and deletion, so that
// a scanner can look at it) with the given creation
// disposition, clearing its attributes and trying once more when they stop
// the open (a read-only file, say), moves to offset (or to the end when offset
// is -1) and writes the low 32 bits of length bytes of source with one write
// call; a length of 0 means source is a zero-terminated text, written
// without its terminator. Returns the number of bytes written, or -1 for a
// null path or source, a failed open or a failed write.
int64_t FileRegionWrite(const char* path, const void* source, int64_t offset, uint64_t length,
                        DWORD disposition);

}  // namespace vemtra

#endif  // VEMTRA_UTIL_FILEREGION_H_
