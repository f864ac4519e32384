// Preloaded into a program under test, counts for each file whose path
// holds the text in VEMTRA_COUNT_READS how often it was opened and then
// read from, and how often it was opened at all (size and identity queries
// included), and writes "READS OPENS PATH" lines to the file
// VEMTRA_COUNT_READS_OUT when the program ends.
//
// Both the plain and the 64-bit names are defined here, so the build's
// large-file setting, which would make the one the other, is left out.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMaxFds = 1024;
constexpr int kMaxPaths = 256;
constexpr size_t kPathSize = 512;

char g_paths[kMaxPaths][kPathSize];
int g_reads[kMaxPaths];
int g_opens[kMaxPaths];
int g_pathCount = 0;
int g_fdPath[kMaxFds];  // index into g_paths plus one; 0: not counted
bool g_fdRead[kMaxFds];

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Track(int fd, const char* path) {
  if (fd < 0 || fd >= kMaxFds) return;
  g_fdPath[fd] = 0;
  g_fdRead[fd] = false;
  const char* watched = getenv("VEMTRA_COUNT_READS");
  if (path == nullptr || watched == nullptr || strstr(path, watched) == nullptr ||
      strlen(path) >= kPathSize) {
    return;
  }
  int i = 0;
  while (i < g_pathCount && strcmp(g_paths[i], path) != 0) ++i;
  if (i == g_pathCount) {
    if (g_pathCount == kMaxPaths) return;
    strcpy(g_paths[g_pathCount++], path);
  }
  g_fdPath[fd] = i + 1;
  ++g_opens[i];
}

void NoteRead(int fd, ssize_t n) {
  if (n <= 0 || fd < 0 || fd >= kMaxFds || g_fdPath[fd] == 0 || g_fdRead[fd]) return;
  g_fdRead[fd] = true;
  ++g_reads[g_fdPath[fd] - 1];
}

mode_t ModeOf(int flags, va_list args) {
  const bool takesMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return takesMode ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

__attribute__((destructor)) void WriteCounts() {
  const char* out = getenv("VEMTRA_COUNT_READS_OUT");
  if (out == nullptr) return;
  FILE* file = std::fopen(out, "w");
  if (file == nullptr) return;
  for (int i = 0; i < g_pathCount; ++i) {
    std::fprintf(file, "%d %d %s\n", g_reads[i], g_opens[i], g_paths[i]);
  }
  std::fclose(file);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  const int fd = Real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
  Track(fd, path);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  const int fd = Real<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
  Track(fd, path);
  return fd;
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  const int fd = Real<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
  Track(fd, path);
  return fd;
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  const int fd = Real<int (*)(int, const char*, int, ...)>("openat64")(dir, path, flags, mode);
  Track(fd, path);
  return fd;
}

ssize_t read(int fd, void* buffer, size_t size) {
  const ssize_t n = Real<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, size);
  NoteRead(fd, n);
  return n;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  const ssize_t n = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, buffer, size, offset);
  NoteRead(fd, n);
  return n;
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  const ssize_t n =
      Real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64")(fd, buffer, size, offset);
  NoteRead(fd, n);
  return n;
}

}  // extern "C"
