/*
 * Gives tests temporary directories, whole-file reading and writing, permission and link helpers,
 * a forked child runner and explicit byte-order coding. A test usually makes a ScopedTempDir,
 * builds paths with File and hands them to the free functions; the destructor then clears the tree
 * whatever permissions the test left behind. Helpers that return void report errors as gtest
 * failures, while the others mostly signal them through their result. The byte coders work by
 * shifts, so their output does not depend on the host's byte order.
 */
#include "tests/support/TestFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gtest/gtest.h"

namespace vemtra {
namespace test {

namespace {
// Directories need rmdir and everything else, links included, is unlinked. A nonzero result makes
// nftw stop the walk.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP || type == FTW_D) return rmdir(path);
  return unlink(path);
}
}  // namespace

// On failure path_ stays empty, which the destructor takes as nothing to remove.
ScopedTempDir::ScopedTempDir() {
  std::string base = testing::TempDir();
  if (base.empty()) base = "/tmp/";
  if (base.back() != '/') base += '/';
  std::string pattern = base + "vemtra-XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  path_ = buf.data();
}

ScopedTempDir::~ScopedTempDir() {
  if (path_.empty()) return;
  // Make everything writable again, then remove the tree without following links.
  nftw(path_.c_str(), [](const char* p, const struct stat* st, int type, struct FTW*) {
    // chmod follows links and would change a target outside the tree, so links are left out. Its
    // result is ignored, and returning 0 keeps the walk going.
    if (type != FTW_SL && type != FTW_SLN) chmod(p, (st->st_mode & 07777) | S_IWUSR | S_IRUSR | S_IXUSR);
    return 0;
  }, 32, FTW_PHYS);
  // FTW_DEPTH visits a directory after its contents, as rmdir accepts only an empty one.
  nftw(path_.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
}

std::string ScopedTempDir::File(const std::string& name) const { return path_ + "/" + name; }

// A failed ASSERT returns from this function only; the calling test goes on unless it checks for
// the failure.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out.good()) << path;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, B(text)); }

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.good()) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
  const Bytes b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// lstat looks at the entry itself, so a link whose target is gone still counts as existing.
bool FileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A link to a directory gives false, again because of lstat.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeDirectory(const std::string& path) { ASSERT_EQ(0, mkdir(path.c_str(), 0755)) << path; }

std::vector<std::string> ListNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overload gives an empty range instead of throwing when dir cannot be opened.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void MakeReadOnly(const std::string& path) { ASSERT_EQ(0, chmod(path.c_str(), 0444)) << path; }

// Follows links, unlike FileExists: a dangling link exists there but gives -1 here.
int64_t FileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Looks at the mode bits rather than trying to write, so the answer is the same for root. False
// also when stat fails.
bool IsReadOnly(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void MakeSymlink(const std::string& target, const std::string& link) {
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str())) << link;
}

bool MakeSparseFile(const std::string& path, uint64_t size, uint64_t offset, const Bytes& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Sets the length without writing data; the part never written reads as zeros. An existing file
  // keeps its bytes up to size, as it is opened without truncation.
  bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
  if (ok && !bytes.empty()) {
    ok = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
         static_cast<ssize_t>(bytes.size());
  }
  close(fd);
  return ok;
}

int RunInChildProcess(const std::function<int()>& body) {
  // Output still buffered here would be copied into the child, where a flush by body would print
  // it a second time.
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return -1;
  }
  // _exit skips destructors and exit handlers, so the child does not remove the parent's temporary
  // directories. Only the low 8 bits of the result reach the parent: 256 arrives as 0.
  if (pid == 0) _exit(body());
  int status = 0;
  // A signal handled while waiting interrupts waitpid without the child having ended, so the wait
  // is repeated.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid failed";
      return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Lowest byte first: 0x11223344 appends 44 33 22 11.
void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU64(Bytes& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU32BE(Bytes& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU16BE(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Overwrites four bytes in place; the caller makes sure that they exist.
void StoreU32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void StoreU32BE(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t LoadU32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift, as a promoted int could overflow when
  // shifted by 24.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t LoadU32BE(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint64_t LoadU64(const uint8_t* p) { return uint64_t{LoadU32(p)} | uint64_t{LoadU32(p + 4)} << 32; }

}  // namespace test
}  // namespace vemtra
