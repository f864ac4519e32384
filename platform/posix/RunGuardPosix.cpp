// Run guards on POSIX: an exclusive flock on the file, taken without waiting.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/RunGuard.h"

namespace vemtra {

// Locks only if the path still leads to the file with the given identity. A lock held before is
// given up first, even when this call then fails.
bool RunGuard::Acquire(const char* path, uint32_t volume, uint32_t indexHigh, uint32_t indexLow) {
  Release();
  if (path == nullptr || path[0] == '\0') return false;
  std::string native(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The identity as GetFileInformationByHandle reports it (see WinApiPosix).
  struct stat st;
  bool same = fstat(fd, &st) == 0;
  if (same) {
    const uint64_t device = static_cast<uint64_t>(st.st_dev);
    const uint64_t inode = static_cast<uint64_t>(st.st_ino);
    // The device number is folded to 32 bits: 0x100000002 gives 2 ^ 1 = 3.
    same = static_cast<uint32_t>(device ^ (device >> 32)) == volume &&
           static_cast<uint32_t>(inode >> 32) == indexHigh &&
           static_cast<uint32_t>(inode) == indexLow;
  }
  int locked = -1;
  if (same) {
    do {
      // If someone else holds the lock, the error is not EINTR, so the loop ends and the call
      // fails.
      locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
  }
  if (locked != 0) {
    close(fd);
    return false;
  }
  // Descriptor 0 is valid but would look like no handle, so the value is stored one higher and
  // Release subtracts it again.
  handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
  return true;
}

void RunGuard::Release() {
  if (handle_ == nullptr) return;
  close(static_cast<int>(reinterpret_cast<intptr_t>(handle_) - 1));  // drops the lock
  handle_ = nullptr;
}

}  // namespace vemtra
