// POSIX implementation of the Windows-API subset declared in platform/WinApi.h.
#include "platform/WinApi.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Implements Windows file, path, time and formatting calls on POSIX descriptors and paths.
// CreateFileA turns access and disposition into open flags and returns a heap-allocated
// PosixHandle, which the other handle functions take back through ToHandle until CloseHandle frees
// it. Calls that take a path convert it with NativePath first. Most failures pass through errno
// into a Windows code kept here per thread, where GetLastError reads it. Several functions leave
// the old code in place on success, so a caller must look at the return value first.
thread_local DWORD g_lastError = ERROR_SUCCESS;

// A handle owns one POSIX file descriptor. The file pointer lives in the
// handle (transfers use pread/pwrite at it), and so does the size: taken when
// the file is opened and kept up to date by the handle's own writes, it serves
// GetFileSize and FILE_END without a system call. The library keeps a handle
// for one operation only, so another process's change to the file while it
// is open is not seen, as if it had come a moment later.
struct PosixHandle {
  int fd;
  int64_t position;
  int64_t size;
  bool regular;  // a regular file: write-behind applies
};

// Folds null and INVALID_HANDLE_VALUE into null, so callers need one test. Any other value is cast
// unchecked and must be a live handle from CreateFileA.
PosixHandle* ToHandle(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<PosixHandle*>(h);
}

// Windows paths may use backslashes; POSIX needs slashes.
std::string NativePath(LPCSTR path) {
  // A std::string cannot be built from a null pointer, so callers test for null first.
  std::string p(path);
  // Only the separators change: "C:\x" becomes "C:/x", which POSIX takes as a relative path.
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

// ENOENT also covers a missing parent directory, so that case reads as ERROR_FILE_NOT_FOUND too.
// Codes not listed, such as EMFILE or EIO, end as ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    // Reached when a write passes the file size limit, once IgnoreFileSizeSignal has kept the
    // signal from ending the process.
    case EFBIG:
      return ERROR_DISK_FULL;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// Returns FALSE so that a BOOL function can record the code and leave in one statement. Functions
// with another failure value call it for its effect and return their own.
BOOL FailWith(DWORD error) {
  g_lastError = error;
  return FALSE;
}

// Must run before any other call that may change errno.
BOOL FailErrno() { return FailWith(ErrorFromErrno(errno)); }

// Windows' read-only attribute: a regular file without any write permission bit.
bool IsReadOnly(const struct stat& st) {
  // Only the mode bits count, not who is running: 0444 is read-only, while 0464 is not, because
  // the group may write. Directories and links never count as read-only.
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Largest count handed to one read() or write(); ReadFile and WriteFile loop
// over chunks, so a 32-bit host never passes a count above SSIZE_MAX.
constexpr DWORD kMaxChunk = DWORD{1} << 30;

// Write-behind: whenever a write crosses a multiple of kWriteBehindBlock,
// writeback of the block it completed is started without waiting for it, so
// the disk works while the copy goes on and the final flush finds almost
// nothing left to write. A failure the kernel reports here fails the write;
// a failure of the writeback itself is reported by the final flush, which
// still runs (no one else has looked at the file's error state by then).
constexpr int64_t kWriteBehindBlock = int64_t{8} << 20;

// Applies write-behind for a write that has just covered [start, end) of fd.
// False, with errno set, when the kernel reports a failure; filesystems and
// files without range syncing are left to the final flush.
bool WriteBehind(int fd, int64_t start, int64_t end) {
  for (int64_t boundary = start / kWriteBehindBlock + 1; boundary <= end / kWriteBehindBlock;
       ++boundary) {
    const off_t completed = static_cast<off_t>((boundary - 1) * kWriteBehindBlock);
    if (sync_file_range(fd, completed, kWriteBehindBlock, SYNC_FILE_RANGE_WRITE) != 0) {
      return errno == EINVAL || errno == ESPIPE || errno == ENOSYS;
    }
  }
  return true;
}

// A write past RLIMIT_FSIZE must fail with EFBIG, as a full disk does on
// Windows, instead of killing the process. A handler the host installed is
// left alone; only the default action (terminate) is replaced.
void IgnoreFileSizeSignal() {
  struct sigaction current;
  // With a null new action, sigaction only reads the current one. After the first successful
  // change the action is SIG_IGN, so later calls return here.
  if (sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // The setting holds for the whole process, and programs started through exec inherit it.
  sigaction(SIGXFSZ, &ignore, nullptr);
}

// Sets *ok to false for requests that cannot be carried out; the returned flags must then not be
// used. Read and write access with CREATE_ALWAYS gives O_CLOEXEC | O_RDWR | O_CREAT | O_TRUNC.
int OpenFlags(DWORD access, DWORD disposition, bool* ok) {
  *ok = true;
  // Keeps the descriptor from leaking into programs the process starts through exec.
  int flags = O_CLOEXEC;
  const bool wantRead = (access & GENERIC_READ) != 0;
  const bool wantWrite = (access & GENERIC_WRITE) != 0;
  if (wantRead && wantWrite) {
    flags |= O_RDWR;
  } else if (wantWrite) {
    flags |= O_WRONLY;
  } else {
    // Access 0, a pure query, lands here as well, because open needs an access mode. Such a query
    // therefore needs read permission on the file.
    flags |= O_RDONLY;
  }
  switch (disposition) {
    case CREATE_NEW:
      // O_EXCL makes the existence test and the creation one step; an existing file gives EEXIST,
      // which becomes ERROR_ALREADY_EXISTS.
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      // Without O_TRUNC an existing file keeps its contents.
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      flags |= O_TRUNC;
      break;
    default:
      *ok = false;
  }
  // POSIX leaves O_TRUNC on a read-only open undefined, so CREATE_ALWAYS and TRUNCATE_EXISTING are
  // refused without GENERIC_WRITE.
  if ((flags & O_TRUNC) && !wantWrite) *ok = false;
  return flags;
}

// The path without trailing separators ("/" stays "/"), so that a trailing
// slash never makes lstat follow a symbolic link.
std::string WithoutTrailingSeparators(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // "dir//" ends as "dir" and "///" as "/"; an empty string passes through unchanged.
  return p;
}

// True when p names the filesystem root, also through "." or ".." parts or a
// relative path from "/". A symbolic link is not the root: removing it
// removes only the link.
bool IsFilesystemRoot(const std::string& p) {
  struct stat st;
  // A missing path gives false here, and RemoveTree then fails on its own lstat.
  if (lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  char* resolved = realpath(p.c_str(), nullptr);
  if (resolved == nullptr) return true;  // cannot tell: refuse
  const bool root = strcmp(resolved, "/") == 0;
  // realpath allocated the string because it was given a null buffer.
  free(resolved);
  return root;
}

// Called by nftw for each entry. A nonzero result stops the walk, and what was removed before that
// stays removed. An unreadable directory arrives as another type, so it goes to unlink and fails
// there.
int RemoveTreeEntry(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP || type == FTW_D) return rmdir(path) == 0 ? 0 : -1;
  return unlink(path) == 0 ? 0 : -1;
}

// Removes a file, a link or a whole directory tree, never following links
// and never entering another filesystem mounted inside it (its mount point
// stays, and with it the directories above).
bool RemoveTree(const std::string& p) {
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return unlink(p.c_str()) == 0;
  return nftw(p.c_str(), RemoveTreeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0;
}

// Flushes the directory that holds p, so that a rename into it is durable.
bool SyncParentDirectory(const std::string& p) {
  const size_t slash = p.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  close(fd);
  return ok;
}

// A FindFirstFileA search: the open directory and the pattern its names
// must match.
struct PosixFind {
  DIR* dir;
  std::string folder;   // with a trailing '/'
  std::string pattern;  // the last part of the path
};

// Windows' name patterns: '*' matches any run of bytes, '?' any one byte;
// every other byte (brackets and backslashes too) stands for itself.
bool MatchesWildcards(const char* pattern, const char* name) {
  const char* star = nullptr;  // the last '*' seen, and where its run ends in name
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern != '\0' && (*pattern == '?' || *pattern == *name)) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// Attributes as GetFileAttributesA gives them, for an entry that lstat saw.
DWORD AttributesOf(const std::string& path, const struct stat& linkStat) {
  struct stat st = linkStat;
  DWORD link = 0;
  if (S_ISLNK(linkStat.st_mode)) {
    link = FILE_ATTRIBUTE_REPARSE_POINT;
    if (stat(path.c_str(), &st) != 0) return link;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | link;
  if (IsReadOnly(st)) return FILE_ATTRIBUTE_READONLY | link;
  return link != 0 ? link : FILE_ATTRIBUTE_NORMAL;
}

// The next entry of the search that matches its pattern, into *data.
BOOL NextMatch(PosixFind* find, LPWIN32_FIND_DATAA data) {
  for (;;) {
    errno = 0;
    const struct dirent* entry = readdir(find->dir);
    if (entry == nullptr) return FailWith(errno == 0 ? ERROR_NO_MORE_FILES : ErrorFromErrno(errno));
    if (!MatchesWildcards(find->pattern.c_str(), entry->d_name)) continue;
    const size_t length = strlen(entry->d_name);
    if (length >= sizeof data->cFileName) continue;  // a name Windows could not hold
    const std::string path = find->folder + entry->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;  // gone since readdir
    memset(data, 0, sizeof *data);
    data->dwFileAttributes = AttributesOf(path, st);
    const uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    memcpy(data->cFileName, entry->d_name, length + 1);
    g_lastError = ERROR_SUCCESS;
    return TRUE;
  }
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                          HANDLE /*hTemplateFile*/) {
  if (lpFileName == nullptr || lpFileName[0] == '\0') {
    g_lastError = ERROR_PATH_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  bool ok = false;
  const int flags = OpenFlags(dwDesiredAccess, dwCreationDisposition, &ok);
  if (!ok) {
    g_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = NativePath(lpFileName);
  // Directories open only for identity queries, as with backup semantics.
  const bool directoryAllowed = (dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0 &&
                                (dwDesiredAccess & GENERIC_WRITE) == 0;
  const bool forWriting = (dwDesiredAccess & GENERIC_WRITE) != 0;
  struct stat st;
  // Emptying happens in open itself, so a read-only file must be refused
  // before it; every other case is checked on the open file below.
  if ((flags & O_TRUNC) && stat(path.c_str(), &st) == 0 &&
      (S_ISDIR(st.st_mode) || IsReadOnly(st))) {
    g_lastError = ERROR_ACCESS_DENIED;
    return INVALID_HANDLE_VALUE;
  }
  if (forWriting) IgnoreFileSizeSignal();
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    FailErrno();
    return INVALID_HANDLE_VALUE;
  }
  // A directory opens read-only on POSIX, and root may open a read-only file
  // for writing: both are refused here, before anything was changed.
  if (fstat(fd, &st) != 0 || (S_ISDIR(st.st_mode) && !directoryAllowed) ||
      (forWriting && IsReadOnly(st))) {
    close(fd);
    g_lastError = ERROR_ACCESS_DENIED;
    return INVALID_HANDLE_VALUE;
  }
  const bool regular = S_ISREG(st.st_mode);
  // The Windows hint for a file read from start to end: the kernel reads
  // ahead further.
  if (regular && !forWriting && (dwFlagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN) != 0) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  PosixHandle* h = new (std::nothrow) PosixHandle{fd, 0, static_cast<int64_t>(st.st_size), regular};
  if (h == nullptr) {
    close(fd);
    g_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  g_lastError = ERROR_SUCCESS;
  return h;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED /*lpOverlapped*/) {
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  PosixHandle* h = ToHandle(hFile);
  if (h == nullptr) return FailWith(ERROR_INVALID_HANDLE);
  if (nNumberOfBytesToRead > 0 && lpBuffer == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  char* dst = static_cast<char*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToRead) {
    const DWORD want = std::min(nNumberOfBytesToRead - done, kMaxChunk);
    const ssize_t n = pread(h->fd, dst + done, want, static_cast<off_t>(h->position));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
      return FailErrno();
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
    h->position += n;
  }
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED /*lpOverlapped*/) {
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  PosixHandle* h = ToHandle(hFile);
  if (h == nullptr) return FailWith(ERROR_INVALID_HANDLE);
  if (nNumberOfBytesToWrite > 0 && lpBuffer == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const char* src = static_cast<const char*>(lpBuffer);
  const int64_t start = h->position;
  DWORD done = 0;
  while (done < nNumberOfBytesToWrite) {
    const DWORD want = std::min(nNumberOfBytesToWrite - done, kMaxChunk);
    const ssize_t n = pwrite(h->fd, src + done, want, static_cast<off_t>(h->position));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
      return FailErrno();
    }
    if (n == 0) {
      if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
      return FailWith(ERROR_DISK_FULL);
    }
    done += static_cast<DWORD>(n);
    h->position += n;
    h->size = std::max(h->size, h->position);
  }
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
  if (h->regular && !WriteBehind(h->fd, start, h->position)) return FailErrno();
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  PosixHandle* h = ToHandle(hFile);
  if (h == nullptr) {
    g_lastError = ERROR_INVALID_HANDLE;
    return INVALID_FILE_SIZE;
  }
  const uint64_t size = static_cast<uint64_t>(h->size);
  if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  g_lastError = ERROR_SUCCESS;
  return static_cast<DWORD>(size);
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod) {
  int64_t distance;
  if (lpDistanceToMoveHigh != nullptr) {
    // The low half goes through uint32_t so that its sign does not spill into the high half: high
    // 1 and low -1 give 0x1FFFFFFFF, and -1 in both gives -1.
    distance = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                    static_cast<uint32_t>(lDistanceToMove));
  } else {
    // Without a high part the 32-bit distance keeps its sign, so a negative value moves backwards.
    distance = lDistanceToMove;
  }
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER now;
  if (!SetFilePointerEx(hFile, move, &now, dwMoveMethod)) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh != nullptr) *lpDistanceToMoveHigh = now.HighPart;
  return now.LowPart;
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                             PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) {
  PosixHandle* h = ToHandle(hFile);
  if (h == nullptr) return FailWith(ERROR_INVALID_HANDLE);
  int64_t base;
  switch (dwMoveMethod) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = h->position;
      break;
    case FILE_END:
      base = h->size;
      break;
    default:
      return FailWith(ERROR_INVALID_PARAMETER);
  }
  const int64_t distance = liDistanceToMove.QuadPart;
  // A position before the start (or beyond what a 64-bit offset holds) fails
  // and leaves the pointer where it was.
  if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance)) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  h->position = base + distance;
  if (lpNewFilePointer != nullptr) lpNewFilePointer->QuadPart = h->position;
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  PosixHandle* h = ToHandle(hFile);
  if (h == nullptr) return FailWith(ERROR_INVALID_HANDLE);
  // EINVAL and EROFS mean that this descriptor does not support syncing, as with a pipe, so they
  // count as success.
  if (fsync(h->fd) != 0 && errno != EINVAL && errno != EROFS) return FailErrno();
  return TRUE;
}

// The volume number together with both index halves identifies a file, so two handles can be
// compared to see whether they refer to the same one.
BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                       LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  PosixHandle* h = ToHandle(hFile);
  struct stat st;
  if (h == nullptr || lpFileInformation == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  if (fstat(h->fd, &st) != 0) return FailErrno();
  // Fields not filled below, such as the times, read as zero.
  memset(lpFileInformation, 0, sizeof *lpFileInformation);
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (IsReadOnly(st)) attributes |= FILE_ATTRIBUTE_READONLY;
  // FILE_ATTRIBUTE_NORMAL is valid only when no other attribute is set.
  lpFileInformation->dwFileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  const uint64_t device = static_cast<uint64_t>(st.st_dev);
  const uint64_t inode = static_cast<uint64_t>(st.st_ino);
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // Folds a device number wider than 32 bits by XOR of its halves: 0x100000002 becomes 3.
  lpFileInformation->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  lpFileInformation->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  lpFileInformation->nFileSizeLow = static_cast<DWORD>(size);
  lpFileInformation->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  lpFileInformation->nFileIndexHigh = static_cast<DWORD>(inode >> 32);
  lpFileInformation->nFileIndexLow = static_cast<DWORD>(inode);
  g_lastError = ERROR_SUCCESS;
  return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
  PosixHandle* h = ToHandle(hObject);
  if (h == nullptr) return FailWith(ERROR_INVALID_HANDLE);
  const int rc = close(h->fd);
  // The handle is gone whatever close returned, so it must not be used or closed again even after
  // FALSE.
  delete h;
  return rc == 0 ? TRUE : FailErrno();
}

// Of the attributes only FILE_ATTRIBUTE_READONLY has an effect; the rest are accepted and ignored.
BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  if (lpFileName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string path = NativePath(lpFileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FailErrno();
  // Drops the file type and keeps the permission, set-id and sticky bits, which chmod would
  // otherwise clear.
  mode_t mode = st.st_mode & 07777;
  if (dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  } else {
    // Only the owner gets write permission back: 0664 made read-only is 0444, and clearing the
    // attribute then gives 0644.
    mode |= S_IWUSR;
  }
  // An unchanged mode skips chmod, so the call also succeeds on a file whose mode the process may
  // not change.
  if (mode != (st.st_mode & 07777) && chmod(path.c_str(), mode) != 0) return FailErrno();
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  if (lpFileName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const std::string path = NativePath(lpFileName);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return FailErrno();
  // unlink looks at the directory's permissions, not the file's, so the read-only rule has to be
  // enforced here. A link itself is never read-only, whatever its target is.
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return FailWith(ERROR_ACCESS_DENIED);
  if (unlink(path.c_str()) != 0) return FailErrno();
  return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  if (lpPathName == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  // A directory with contents is refused and normally gives ERROR_DIR_NOT_EMPTY.
  if (rmdir(NativePath(lpPathName).c_str()) != 0) return FailErrno();
  return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (lpExistingFileName == nullptr || lpNewFileName == nullptr) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  const std::string from = NativePath(lpExistingFileName);
  const std::string to = NativePath(lpNewFileName);
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return FailErrno();
  if (lstat(to.c_str(), &st) == 0) {
    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return FailWith(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return FailWith(ERROR_ACCESS_DENIED);
  }
  int rc;
  if (dwFlags & MOVEFILE_REPLACE_EXISTING) {
    rc = rename(from.c_str(), to.c_str());
  } else {
    rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // Filesystems without RENAME_NOREPLACE: link then unlink keeps "no replace".
      rc = link(from.c_str(), to.c_str());
      if (rc == 0) unlink(from.c_str());
    }
  }
  if (rc != 0) return FailErrno();
  // The rename is done: a folder that cannot be flushed (one the caller may
  // write but not read, say) must not report the move as failed, or the
  // caller would retry a move that already happened.
  if ((dwFlags & MOVEFILE_WRITE_THROUGH) != 0) SyncParentDirectory(to);
  return TRUE;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) {
    FailErrno();
    return 0;
  }
  const DWORD len = static_cast<DWORD>(strlen(buf));
  // The result has two meanings: the needed size with terminator when the buffer is too small,
  // else the length without it. For "/home" a buffer of 5 returns 6 and a buffer of 6 returns 5.
  if (lpBuffer == nullptr || nBufferLength < len + 1) return len + 1;
  memcpy(lpBuffer, buf, len + 1);
  return len;
}

// Works on text alone, so the path need not exist and links are not resolved. From "/a/b",
// "..\c.txt" becomes "/a/b/../c.txt"; the loop builds "/a", "/a/b", cuts back to "/a" and ends
// with "/a/c.txt".
DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                              LPSTR* lpFilePart) {
  if (lpFileName == nullptr || lpFileName[0] == '\0') {
    FailWith(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name = NativePath(lpFileName);
  if (name[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      FailErrno();
      return 0;
    }
    name = std::string(cwd) + "/" + name;
  }
  // "." and ".." by the text, as Windows does; ".." stops at the root.
  std::string full;
  size_t start = 0;
  // The bound includes name.size(), where a trailing slash leaves one last empty part; start then
  // passes the size and the loop ends.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") {
      const size_t cut = full.rfind('/');
      // Cuts the last part off, "/a/b" to "/a"; an empty string has no slash and stays empty.
      full.erase(cut == std::string::npos ? 0 : cut);
    } else if (!part.empty() && part != ".") {
      full += "/" + part;
    }
    start = end + 1;
  }
  // Taken from name, because the loop drops empty parts and with them the trailing slash.
  const bool endsWithSeparator = name.back() == '/';
  if (full.empty() || endsWithSeparator) full += "/";
  const DWORD length = static_cast<DWORD>(full.size());
  if (lpBuffer == nullptr || nBufferLength < length + 1) return length + 1;
  memcpy(lpBuffer, full.c_str(), length + 1);
  // The file part points into lpBuffer and lives only as long as that buffer. It is not set when
  // the buffer was too small.
  if (lpFilePart != nullptr) {
    *lpFilePart = full.back() == '/' ? nullptr : lpBuffer + full.rfind('/') + 1;
  }
  return length;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  struct stat st;
  const std::string path = lpFileName == nullptr ? std::string() : NativePath(lpFileName);
  if (path.empty() || lstat(path.c_str(), &st) != 0) {
    FailErrno();
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(path, st);  // a link that leads nowhere: the link's attribute alone
}

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (lpFileName == nullptr || lpFileName[0] == '\0' || lpFindFileData == nullptr) {
    g_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = NativePath(lpFileName);
  const size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (pattern.empty()) {
    g_lastError = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    FailErrno();
    return INVALID_HANDLE_VALUE;
  }
  PosixFind* find = new (std::nothrow) PosixFind{dir, folder, pattern};
  if (find == nullptr) {
    closedir(dir);
    g_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  if (!NextMatch(find, lpFindFileData)) {
    closedir(dir);
    delete find;
    g_lastError = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  return find;
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  if (hFindFile == nullptr || hFindFile == INVALID_HANDLE_VALUE || lpFindFileData == nullptr) {
    return FailWith(ERROR_INVALID_HANDLE);
  }
  return NextMatch(static_cast<PosixFind*>(hFindFile), lpFindFileData);
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (hFindFile == nullptr || hFindFile == INVALID_HANDLE_VALUE)
    return FailWith(ERROR_INVALID_HANDLE);
  PosixFind* find = static_cast<PosixFind*>(hFindFile);
  closedir(find->dir);
  delete find;
  return TRUE;
}

// Reading does not clear the code, so after a successful ReadFile it may still stem from an
// earlier call.
DWORD WINAPI GetLastError(void) { return g_lastError; }

// Supports deletion only, and permanently: no flag of the structure is consulted. The outcome is
// the return value; GetLastError is not set.
int WINAPI SHFileOperationA(LPSHFILEOPSTRUCTA lpFileOp) {
  constexpr int kFailure = 0x7C;  // the shell's "invalid path" code
  if (lpFileOp == nullptr || lpFileOp->wFunc != FO_DELETE || lpFileOp->pFrom == nullptr) {
    return kFailure;
  }
  // pFrom is a list of zero-terminated paths ended by an empty one; an empty
  // list is refused.
  if (lpFileOp->pFrom[0] == '\0') return kFailure;
  int result = 0;
  // "a\0b\0\0" yields "a" and then "b". The list must end in two zero bytes, or the loop reads on
  // past it.
  for (const char* item = lpFileOp->pFrom; *item != '\0'; item += strlen(item) + 1) {
    const std::string path = WithoutTrailingSeparators(NativePath(item));
    // A failure does not stop the loop: the remaining items are still removed and the result stays
    // nonzero.
    if (IsFilesystemRoot(path) || !RemoveTree(path)) result = kFailure;
  }
  return result;
}

void WINAPI Sleep(DWORD dwMilliseconds) {
  struct timespec ts;
  ts.tv_sec = dwMilliseconds / 1000;
  // 1500 ms becomes 1 s and 500000000 ns; the remainder keeps tv_nsec below one second, as
  // nanosleep requires.
  ts.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000L;
  // nanosleep stores the time left in ts, so a signal does not lengthen or shorten the total
  // sleep.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime == nullptr) return;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  // The result is UTC, and the milliseconds below come from the same clock reading, so they belong
  // to this second.
  gmtime_r(&ts.tv_sec, &tm);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. The weekday needs no
  // shift, as both sides start with Sunday as 0.
  lpSystemTime->wYear = static_cast<WORD>(tm.tm_year + 1900);
  lpSystemTime->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  lpSystemTime->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  lpSystemTime->wDay = static_cast<WORD>(tm.tm_mday);
  lpSystemTime->wHour = static_cast<WORD>(tm.tm_hour);
  lpSystemTime->wMinute = static_cast<WORD>(tm.tm_min);
  lpSystemTime->wSecond = static_cast<WORD>(tm.tm_sec);
  lpSystemTime->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000L);
}

// lpOut must have room for the whole result, up to 1024 bytes, since its real size is not known
// here.
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  constexpr int kLimit = 1024;  // bytes, terminator included
  if (lpOut == nullptr || lpFmt == nullptr) return 0;
  va_list ap;
  va_start(ap, lpFmt);
  const int n = vsnprintf(lpOut, kLimit, lpFmt, ap);
  va_end(ap);
  if (n < 0) {
    lpOut[0] = '\0';
    return 0;
  }
  // vsnprintf returns the length the full text would have had. For 2000 it stored 1023 characters
  // and the terminator, so 1023 is returned.
  return n < kLimit ? n : kLimit - 1;
}
