// Preloaded into a program under test, makes every hard link fail as on a
// volume that takes none (FAT, exFAT), so that the host's fallbacks for such
// volumes run on the test machine's own file system.
#include <errno.h>
#include <fcntl.h>

extern "C" {

int link(const char*, const char*) {
  errno = EPERM;
  return -1;
}

int linkat(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}

}  // extern "C"
