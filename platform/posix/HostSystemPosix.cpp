// The host's system facilities on POSIX.
#include "platform/HostSystem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace vemtra {

namespace {

// Holds 0 for no interrupt, a signal number from TakeInterrupt, or -1 from RequestInterrupt. The
// first value stays until ClearInterrupt, because both writers only replace 0.
std::atomic<int> g_interruptSignal{0};

// Windows paths may use backslashes; POSIX needs slashes.
std::string NativePath(const char* path) {
  std::string p(path != nullptr ? path : "");
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

bool HasNoWriteBit(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Runs as a signal handler, so it does no more than one atomic exchange. SIGINT (2) followed by
// SIGTERM (15) leaves 2.
void TakeInterrupt(int signal) {
  int none = 0;
  g_interruptSignal.compare_exchange_strong(none, signal);
}

}  // namespace

// With followLinks false a link is described by its own entry, so it is neither a directory nor a
// regular file. Failures come back as an errno value in status.error.
PathStatus QueryPath(const char* path, bool followLinks) {
  PathStatus status;
  struct stat st;
  if (path == nullptr || path[0] == '\0') {
    status.error = ENOENT;
    return status;
  }
  const std::string native = NativePath(path);
  if ((followLinks ? stat(native.c_str(), &st) : lstat(native.c_str(), &st)) != 0) {
    status.error = static_cast<uint32_t>(errno);
    return status;
  }
  status.exists = true;
  status.isDirectory = S_ISDIR(st.st_mode);
  status.isRegular = S_ISREG(st.st_mode);
  // Judges the permission bits alone: 0444 is read-only, 0644 is not, and a directory never is.
  status.readOnly = status.isRegular && HasNoWriteBit(st);
  status.size = static_cast<uint64_t>(st.st_size);
  return status;
}

// A folder that cannot be opened leaves *names untouched; a failure while reading leaves the names
// found so far and returns false.
bool ListDirectoryNames(const char* dir, std::vector<std::string>* names) {
  DIR* listing = opendir(NativePath(dir).c_str());
  if (listing == nullptr) return false;
  names->clear();
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it
  // must start at zero.
  errno = 0;
  while (const struct dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  // closedir may change errno, so the reading's result is kept across it for LastSystemError.
  const int e = errno;
  closedir(listing);
  errno = e;
  return e == 0;
}

// Ask straight after the failed call, on the same thread: a later library call may overwrite
// errno.
uint32_t LastSystemError() { return static_cast<uint32_t>(errno); }

std::string SystemErrorText(uint32_t code) {
  char buffer[256];
  // The GNU form returns the text (possibly a static one); the XSI form
  // fills the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return strerror_r(static_cast<int>(code), buffer, sizeof buffer);
#else
  if (strerror_r(static_cast<int>(code), buffer, sizeof buffer) != 0)
    return "error " + std::to_string(code);
  return buffer;
#endif
}

bool CreatePrivateDirectory(const char* path) { return mkdir(NativePath(path).c_str(), 0700) == 0; }

// The umask decides the final mode: with 022 the folder gets 0755.
bool CreateUserDirectory(const char* path) { return mkdir(NativePath(path).c_str(), 0777) == 0; }

std::string TemporaryDirectory() {
  const char* dir = getenv("TMPDIR");
  return dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
}

bool RemoveEmptyDirectory(const char* path) { return rmdir(NativePath(path).c_str()) == 0; }

bool RemoveFile(const char* path) { return unlink(NativePath(path).c_str()) == 0; }

bool CreateFileLink(const char* target, const char* link) {
  // A symbolic link is followed: the new name must reach the file from any
  // folder (a relative link would not).
  return linkat(AT_FDCWD, NativePath(target).c_str(), AT_FDCWD, NativePath(link).c_str(),
                AT_SYMLINK_FOLLOW) == 0;
}

bool RenameOver(const char* from, const char* to) {
  return rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

// Fails if the target name exists. The copy gets mode 0600 at most, not the source's mode; a
// failure after creation removes the partial copy, and errno still tells the first cause.
bool CopyFileToNew(const char* from, const char* to) {
  const int in = open(NativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // O_EXCL guarantees that this call made the file, which is what entitles the cleanup below to
  // unlink it.
  const int out = open(NativePath(to).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int e = errno;
    close(in);
    errno = e;
    return false;
  }
  static constexpr size_t kChunk = 1 << 20;
  char* buffer = new (std::nothrow) char[kChunk];
  bool ok = buffer != nullptr;
  if (!ok) errno = ENOMEM;
  while (ok) {
    const ssize_t n = read(in, buffer, kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // write may take less than asked: if it takes 4096 of 10000 bytes, the next call offers the
    // remaining 5904.
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      // A write of 0 bytes counts as failure, or this loop would spin.
      ok = w > 0;
      if (ok) done += w;
    }
  }
  delete[] buffer;
  int e = errno;
  // close can report a write error that was delayed until then. It counts only if the copy had
  // succeeded so far, so an earlier error is not replaced.
  if (close(out) != 0 && ok) {
    ok = false;
    e = errno;
  }
  close(in);
  if (!ok) unlink(NativePath(to).c_str());
  errno = e;
  return ok;
}

void PrefetchFileRanges(const char* path, const std::vector<FileRange>& ranges) {
  if (ranges.empty()) return;
  // A hint only: never wait on a FIFO or follow a link for it.
  const int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return;
  // Results are ignored, since a missed hint costs only speed. A length of 0 means up to the end
  // of the file.
  for (const FileRange& r : ranges) {
    posix_fadvise(fd, static_cast<off_t>(r.offset), static_cast<off_t>(r.length),
                  POSIX_FADV_WILLNEED);
  }
  close(fd);
}

// f_bavail leaves out blocks reserved for root, and f_frsize is its unit: 1000 blocks of 4096
// bytes give 4096000. On failure *bytes is not written.
bool QueryFreeSpace(const char* path, uint64_t* bytes) {
  struct statvfs vfs;
  if (statvfs(NativePath(path).c_str(), &vfs) != 0) return false;
  *bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
  return true;
}

// Adding an entry to a folder takes both write and search permission.
bool CanCreateFilesIn(const char* dir) { return access(NativePath(dir).c_str(), W_OK | X_OK) == 0; }

// Compares bytes, so case matters and '\\' differs from '/'; neither argument may be null.
bool SameFileName(const char* a, const char* b) { return strcmp(a, b) == 0; }

// realpath needs every part of the path to exist. It allocates the result, which is freed here
// after copying.
bool ResolveFinalPath(const char* path, std::string* resolved) {
  char* real = realpath(NativePath(path).c_str(), nullptr);
  if (real == nullptr) return false;
  *resolved = real;
  free(real);
  return true;
}

bool IsSymbolicLink(const char* path) {
  struct stat st;
  return lstat(NativePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Follows links, so the values are the target's. The mask drops the file type and keeps the set-id
// and sticky bits: 0100644 becomes 0644.
bool ReadFileKeeping(const char* path, FileKeeping* keeping) {
  struct stat st;
  if (stat(NativePath(path).c_str(), &st) != 0) return false;
  keeping->mode = static_cast<uint32_t>(st.st_mode & 07777);
  keeping->owner = static_cast<uint32_t>(st.st_uid);
  keeping->group = static_cast<uint32_t>(st.st_gid);
  return true;
}

bool ApplyFileKeeping(const char* path, const FileKeeping& keeping) {
  const std::string native = NativePath(path);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return false;
  // The owner first: a change of owner may clear the set-id bits.
  if (st.st_uid != keeping.owner || st.st_gid != keeping.group) {
    // An ordinary user may not give a file away but may set a group they belong to, so the second
    // try passes -1 to leave the owner alone.
    if (chown(native.c_str(), keeping.owner, keeping.group) != 0 &&
        chown(native.c_str(), static_cast<uid_t>(-1), keeping.group) != 0) {
      // Not permitted: the file stays the user's, as a new file is.
    }
  }
  return chmod(native.c_str(), static_cast<mode_t>(keeping.mode)) == 0;
}

char PathSeparator() { return '/'; }

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

// Setting the system clock does not disturb this count, and only differences between two readings
// mean something. 2 s and 345678901 ns give 2345.
uint64_t MonotonicMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

bool IsTerminalStream(int stream) { return isatty(stream) == 1; }

// ---- Plain files of folders the user did not make ----

struct PlainFile {
  int fd;
};

namespace {

// Sockets, which have no kind of their own here, also end up as kDevice.
PlainFileKind KindOfStat(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return PlainFileKind::kRegular;
  if (S_ISLNK(st.st_mode)) return PlainFileKind::kLink;
  if (S_ISFIFO(st.st_mode)) return PlainFileKind::kFifo;
  if (S_ISDIR(st.st_mode)) return PlainFileKind::kDirectory;
  return PlainFileKind::kDevice;
}

}  // namespace

// On success the caller owns the result and must pass it to ClosePlainFile. On null, *kind holds
// the reason and *size is not written.
PlainFile* OpenPlainFile(const char* path, PlainFileKind* kind, uint64_t* size) {
  const std::string native = NativePath(path);
  struct stat named;
  // Only what is a regular file by its own entry is opened at all; the open
  // then follows no link and does not wait for a writer, so an entry
  // swapped in between cannot block it, and the two must be one file.
  if (lstat(native.c_str(), &named) != 0) {
    *kind =
        errno == ENOENT || errno == ENOTDIR ? PlainFileKind::kMissing : PlainFileKind::kUnreadable;
    return nullptr;
  }
  *kind = KindOfStat(named);
  if (*kind != PlainFileKind::kRegular) return nullptr;
  int fd;
  do {
    fd = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // With O_NOFOLLOW, ELOOP here usually means that a link took the entry's place after lstat.
  if (fd < 0) {
    *kind = errno == ELOOP ? PlainFileKind::kLink : PlainFileKind::kUnreadable;
    return nullptr;
  }
  struct stat opened;
  // Device and inode together identify a file, so a mismatch means the name now leads to another
  // one.
  if (fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino ||
      !S_ISREG(opened.st_mode)) {
    *kind = fstat(fd, &opened) == 0 ? KindOfStat(opened) : PlainFileKind::kUnreadable;
    // The replacement may itself be a regular file; kRegular would then look like success, so it
    // becomes kUnreadable.
    if (*kind == PlainFileKind::kRegular) *kind = PlainFileKind::kUnreadable;
    close(fd);
    return nullptr;
  }
  PlainFile* file = new (std::nothrow) PlainFile{fd};
  if (file == nullptr) {
    close(fd);
    *kind = PlainFileKind::kUnreadable;
    return nullptr;
  }
  *size = static_cast<uint64_t>(opened.st_size);
  return file;
}

// May return fewer bytes than asked, 0 at the end and -1 on failure. It advances the descriptor's
// own offset, which ReadPlainFileAt neither uses nor moves.
int64_t ReadPlainFile(PlainFile* file, void* buffer, uint32_t length) {
  ssize_t n;
  do {
    n = read(file->fd, buffer, length);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<int64_t>(n);
}

// Succeeds only if the whole range is read. Asking for 10 bytes at offset 95 of a 100-byte file
// gets 5, then 0, and returns false with the buffer partly filled.
bool ReadPlainFileAt(PlainFile* file, uint64_t offset, void* buffer, uint32_t length) {
  uint8_t* to = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    const ssize_t n = pread(file->fd, to, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    to += n;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<uint32_t>(n);
  }
  return true;
}

void ClosePlainFile(PlainFile* file) {
  if (file == nullptr) return;
  close(file->fd);
  delete file;
}

// ---- Command lines for people ----

namespace {

// Bytes from 0x80 up are accepted so that UTF-8 names stay readable without quotes.
bool IsShellWordByte(unsigned char c) {
  return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c == '.' || c == '/' || c == ':' || c == ',' || c == '+' ||
         c == '@';
}

}  // namespace

std::string QuotedForShell(const std::string& arg) {
  // An empty argument needs quotes, or it would vanish from the command line.
  bool plain = !arg.empty();
  for (const char c : arg) plain = plain && IsShellWordByte(static_cast<unsigned char>(c));
  if (plain) return arg;
  std::string quoted = "'";
  for (const char c : arg) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// ---- Processes of earlier runs ----

bool ProcessIsRunning(uint32_t pid) {
  // kill takes 0 as the caller's own process group, which would always seem to be running.
  if (pid == 0) return false;
  // Signal 0 only tests for existence; EPERM means the process exists but may not be signalled. A
  // number reused by a newer process also gives true.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The C library already buffers fully whatever is not a terminal.
void BufferStandardOutputOnDevice() {}

// The handlers only record the signal, so the program goes on until its code polls
// InterruptRequested.
void InstallInterruptHandlers() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = TakeInterrupt;
  // Reads and writes under way resume after the handler.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // Writing to a closed pipe then fails with EPIPE instead of ending the process.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

bool InterruptRequested() { return g_interruptSignal.load() != 0; }

// Gives -1 when the interrupt came from RequestInterrupt rather than from a signal.
int InterruptSignal() { return g_interruptSignal.load(); }

void NoteInterruptHandled() {}

// The mutex guards stop. periodMs, tick and context are set before the thread starts and never
// change, so the thread reads them without it.
struct Ticker {
  pthread_t thread;
  pthread_mutex_t mutex;
  pthread_cond_t wake;
  bool stop;
  uint32_t periodMs;
  TickFunction tick;
  void* context;
};

namespace {

// The first tick comes one period after the start. Each wait is measured from the end of the
// previous tick, so slow ticks delay later ones instead of piling up.
void* RunTicker(void* argument) {
  Ticker* ticker = static_cast<Ticker*>(argument);
  pthread_mutex_lock(&ticker->mutex);
  while (!ticker->stop) {
    struct timespec until;
    // A condition variable with default attributes measures its deadline on CLOCK_REALTIME, so the
    // deadline must come from the same clock.
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += ticker->periodMs / 1000;
    until.tv_nsec += static_cast<long>(ticker->periodMs % 1000) * 1000000L;
    // pthread_cond_timedwait rejects nanoseconds of a full second or more. 1500 ms after 10.7 s
    // gives 11 s and 1200000000 ns, carried to 12 s and 200000000 ns.
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    // A result of 0 is a wake-up, possibly a spurious one, so the wait resumes with the same
    // deadline until it passes or stop is set.
    while (!ticker->stop && pthread_cond_timedwait(&ticker->wake, &ticker->mutex, &until) == 0) {
    }
    if (ticker->stop) break;
    // The tick runs unlocked so that StopTicker can set stop meanwhile; the loop condition sees it
    // afterwards.
    pthread_mutex_unlock(&ticker->mutex);
    ticker->tick(ticker->context);
    pthread_mutex_lock(&ticker->mutex);
  }
  pthread_mutex_unlock(&ticker->mutex);
  return nullptr;
}

}  // namespace

// Returns null if memory or a thread cannot be had. context must stay valid until StopTicker
// returns.
Ticker* StartTicker(uint32_t periodMs, TickFunction tick, void* context) {
  Ticker* ticker = new (std::nothrow) Ticker;
  if (ticker == nullptr) return nullptr;
  pthread_mutex_init(&ticker->mutex, nullptr);
  pthread_cond_init(&ticker->wake, nullptr);
  ticker->stop = false;
  ticker->periodMs = periodMs;
  ticker->tick = tick;
  ticker->context = context;
  // The ticker takes none of the host's signals: they reach the main thread.
  sigset_t all, previous;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so signals are blocked before it exists and the
  // caller's mask is restored afterwards, on failure too.
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const int started = pthread_create(&ticker->thread, nullptr, RunTicker, ticker);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (started != 0) {
    pthread_cond_destroy(&ticker->wake);
    pthread_mutex_destroy(&ticker->mutex);
    delete ticker;
    return nullptr;
  }
  return ticker;
}

// Waits for a tick under way, so none runs after the return. Calling it from the tick itself would
// make the thread wait for itself.
void StopTicker(Ticker* ticker) {
  if (ticker == nullptr) return;
  pthread_mutex_lock(&ticker->mutex);
  // Setting stop under the mutex keeps the wake-up from falling between the thread's check and its
  // wait.
  ticker->stop = true;
  pthread_cond_signal(&ticker->wake);
  pthread_mutex_unlock(&ticker->mutex);
  pthread_join(ticker->thread, nullptr);
  pthread_cond_destroy(&ticker->wake);
  pthread_mutex_destroy(&ticker->mutex);
  delete ticker;
}

void RequestInterrupt() {
  int none = 0;
  g_interruptSignal.compare_exchange_strong(none, -1);
}

void ClearInterrupt() { g_interruptSignal.store(0); }

}  // namespace vemtra
