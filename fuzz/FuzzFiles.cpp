/*
 * Gives the fuzz targets their files: a scratch directory made on first use, whole-file reads and
 * writes, and removal. The directory's path lives in g_scratch, and creating it also registers the
 * exit handler that empties and removes it. A failed check ends in abort, while failed reads and
 * writes are reported to the caller.
 */
#include "fuzz/FuzzFiles.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace vemtra {
namespace fuzz {

namespace {

std::string* g_scratch = nullptr;

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW* ftw) {
  if (ftw->level == 0) return 0;  // keep the root itself
  if (type == FTW_DP || type == FTW_D) {
    rmdir(path);
  } else {
    unlink(path);
  }
  // Zero keeps the walk going, so one entry that cannot be removed does not stop the rest.
  return 0;
}

void RemoveScratch() {
  if (g_scratch == nullptr) return;
  EmptyDirectory(*g_scratch);
  rmdir(g_scratch->c_str());
}

}  // namespace

void FailCheck(const char* file, int line, const char* what) {
  fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  fflush(stderr);
  abort();
}

const std::string& ScratchDir() {
  if (g_scratch == nullptr) {
    const char* base = getenv("TMPDIR");
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += "/vemtra-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable, zero-terminated
    // buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) FailCheck(__FILE__, __LINE__, "mkdtemp");
    g_scratch = new std::string(buf.data());
    atexit(RemoveScratch);
  }
  return *g_scratch;
}

void EmptyDirectory(const std::string& dir) {
  // Give every directory its permissions back first, so nothing resists removal.
  nftw(dir.c_str(), [](const char* p, const struct stat* st, int type, struct FTW*) {
    if (type == FTW_D || type == FTW_DNR) chmod(p, (st->st_mode & 07777) | S_IRWXU);
    return 0;
  }, 32, FTW_PHYS);
  // FTW_DEPTH visits the contents before their directory, which must be empty for rmdir.
  nftw(dir.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
}

bool WriteFileBytes(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    // write may take fewer bytes than asked, so the loop goes on from done.
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // close can still report a write error, so its result counts.
  return close(fd) == 0;
}

bool ReadFileBytes(const std::string& path, Bytes* out) {
  out->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    out->insert(out->end(), chunk, chunk + n);
  }
  close(fd);
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a link with a missing target counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

void SilenceStdout() {
  fflush(stdout);
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
}

}  // namespace fuzz
}  // namespace vemtra
