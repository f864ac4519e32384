// The host's system facilities on Windows.
#include "platform/HostSystem.h"

#include "platform/WinApi.h"

#include <cstdio>
#include <new>

namespace vemtra {

namespace {

// Holds 0 until a control event arrives, then the event's code plus one, since CTRL_C_EVENT is
// itself 0. Ctrl+C is thus kept as 1, Ctrl+Break as 2 and a console close as 3.
volatile LONG g_interruptSignal = 0;
// Set once the host has cleaned up after an interruption; a console-close
// handler waits for it, because the process ends when the handler returns.
HANDLE g_interruptHandled = nullptr;

constexpr DWORD kCloseCleanupWaitMs = 4000;

// Buffer of standard output on a device such as NUL.
constexpr size_t kDeviceOutputBufferSize = 64 << 10;

// The system calls this on a thread of its own, so it only records the event. The cleanup is left
// to the code that polls InterruptRequested and then calls NoteInterruptHandled.
BOOL WINAPI TakeControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The exchange succeeds only while the value is 0, so the first event wins: a close that
      // follows Ctrl+C leaves 1 in place.
      InterlockedCompareExchange(&g_interruptSignal, static_cast<LONG>(event) + 1, 0);
      // After Ctrl+C or Ctrl+Break the process lives on once TRUE is returned, so only the other
      // events have to hold this thread back.
      if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && g_interruptHandled != nullptr) {
        WaitForSingleObject(g_interruptHandled, kCloseCleanupWaitMs);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

PathStatus QueryPath(const char* path, bool) {
  PathStatus status;
  WIN32_FILE_ATTRIBUTE_DATA data;
  // An empty or null path is answered here with a fixed error, so the thread's last error is not
  // touched.
  if (path == nullptr || path[0] == '\0') {
    status.error = ERROR_FILE_NOT_FOUND;
    return status;
  }
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
    status.error = GetLastError();
    return status;
  }
  status.exists = true;
  status.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.isRegular = !status.isDirectory && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  status.readOnly = status.isRegular && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  // The size comes as two 32-bit halves. The high one is widened before the shift, so high 1 and
  // low 5 give 4294967301.
  status.size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return status;
}

bool ListDirectoryNames(const char* dir, std::vector<std::string>* names) {
  // "dir\*": a separator is added unless dir ends in one (a trail byte of a
  // double-byte character is no separator).
  std::string pattern(dir);
  char last = '\0';
  // Stepping with CharNextA leaves in last the first byte of the final character, so a trail byte
  // equal to a backslash is never looked at.
  for (const char* p = pattern.c_str(); *p != '\0'; p = CharNextA(p)) last = *p;
  // A colon counts as an end too: "C:" becomes "C:*", the current directory of that drive, where
  // "C:\*" would list its root.
  if (last != '\\' && last != '/' && last != ':') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  // The list is emptied only once the search has opened, so a directory that cannot be opened
  // leaves the caller's names as they were.
  names->clear();
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names->push_back(name);
  } while (FindNextFileA(search, &found));
  // FindNextFileA ends the loop both at the end of the listing and on a failure, and only this
  // code tells them apart. It is saved before FindClose can change it and put back for
  // LastSystemError. On a failure, names holds what was read so far.
  const DWORD error = GetLastError();
  FindClose(search);
  SetLastError(error);
  return error == ERROR_NO_MORE_FILES;
}

uint32_t LastSystemError() { return GetLastError(); }

std::string SystemErrorText(uint32_t code) {
  char buffer[512];
  // No insert arguments are passed, so placeholders such as %1 must stay in the text as they are.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  // System messages end in a full stop and a line break; "Access is denied.\r\n" becomes "Access
  // is denied", which can stand inside a longer sentence.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

bool CreatePrivateDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

bool CreateUserDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

std::string TemporaryDirectory() {
  char dir[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof dir, dir);
  // When the buffer is too small the call returns the size it needs, not 0, so both cases are
  // checked before dir is used.
  if (length == 0 || length >= sizeof dir) return std::string();
  return std::string(dir, length);
}

bool RemoveEmptyDirectory(const char* path) { return RemoveDirectoryA(path) != 0; }

// Deletes directly first, and clears the read-only attribute for a second try only when that
// attribute is set. Any other cause of failure is reported at once.
bool RemoveFile(const char* path) {
  if (DeleteFileA(path)) return true;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return false;
  }
  SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileA(path) != 0;
}

bool CreateFileLink(const char* target, const char* link) {
  // The system call takes the new name first and the existing file second, the reverse of this
  // function's order.
  return CreateHardLinkA(link, target, nullptr) != 0;
}

bool RenameOver(const char* from, const char* to) {
  // Copying is not allowed by the flags, so a rename to another volume fails instead of turning
  // into a copy and a delete.
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

bool CopyFileToNew(const char* from, const char* to) {
  // TRUE makes the copy fail when the target already exists, so an existing file is never
  // overwritten.
  if (!CopyFileA(from, to, TRUE)) return false;
  // A copy of a read-only file is read-only too; the staged copy must not be.
  const DWORD attributes = GetFileAttributesA(to);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesA(to, attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return true;
}

void PrefetchFileRanges(const char*, const std::vector<FileRange>&) {}

bool QueryFreeSpace(const char* path, uint64_t* bytes) {
  ULARGE_INTEGER available;
  // The first figure is the space open to the calling user, which a disk quota can make smaller
  // than the volume's free space.
  if (!GetDiskFreeSpaceExA(path, &available, nullptr, nullptr)) return false;
  *bytes = available.QuadPart;
  return true;
}

// Tests only that dir exists and is a directory. Permissions are not looked at, so creating a file
// there can still fail.
bool CanCreateFilesIn(const char* dir) {
  const DWORD attributes = GetFileAttributesA(dir);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool SameFileName(const char* a, const char* b) {
  // The invariant locale keeps the outcome the same whatever language the user has set.
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

bool ResolveFinalPath(const char* path, std::string* resolved) {
  // Access 0 asks for no reading or writing, so files in use elsewhere can still be opened, and
  // the backup flag is what lets a directory be opened.
  const HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[MAX_PATH * 2];
  const DWORD length = GetFinalPathNameByHandleA(file, buffer, sizeof buffer, 0);
  // Saved before CloseHandle can replace it; it is used only when length is 0.
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (length == 0 || length >= sizeof buffer) {
    SetLastError(length == 0 ? error : ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::string text(buffer, length);
  // "\\?\C:\a" is "C:\a"; "\\?\UNC\server\share" is "\\server\share".
  if (text.compare(0, 8, "\\\\?\\UNC\\") == 0) {
    // The UNC form is tested first because it also begins with the shorter prefix. Position 7 is
    // the backslash after "UNC", so "\server\share" remains and one more backslash completes it.
    text = "\\" + text.substr(7);
  } else if (text.compare(0, 4, "\\\\?\\") == 0) {
    text = text.substr(4);
  }
  *resolved = text;
  return true;
}

bool IsSymbolicLink(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  // Every reparse point counts, so a junction is reported as a link as well.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool ReadFileKeeping(const char* path, FileKeeping* keeping) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  keeping->mode = attributes;
  return true;
}

bool ApplyFileKeeping(const char* path, const FileKeeping& keeping) {
  // The attributes a file may be given; the rest belong to the system.
  const DWORD settable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                         FILE_ATTRIBUTE_TEMPORARY;
  const DWORD wanted = keeping.mode & settable;
  // With no settable attribute left, FILE_ATTRIBUTE_NORMAL stands for "none". Archive plus
  // compressed, for example, is reduced to archive alone.
  return SetFileAttributesA(path, wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL) != 0;
}

char PathSeparator() { return '\\'; }

uint32_t ProcessId() { return GetCurrentProcessId(); }

uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

bool IsTerminalStream(int stream) {
  // Only 2 selects standard error; any other number means standard output. GetConsoleMode fails
  // for files and pipes, so redirected streams give false.
  const HANDLE handle = GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// ---- Plain files of folders the user did not make ----

struct PlainFile {
  HANDLE handle;
};

// Sets kind on every path, but size only when a file is returned. The caller owns the result and
// hands it to ClosePlainFile.
PlainFile* OpenPlainFile(const char* path, PlainFileKind* kind, uint64_t* size) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    *kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                ? PlainFileKind::kMissing
                : PlainFileKind::kUnreadable;
    return nullptr;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    *kind = PlainFileKind::kLink;
    return nullptr;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *kind = PlainFileKind::kDirectory;
    return nullptr;
  }
  // The reparse point itself is opened, never what it leads to; what opened
  // must be a file on a disk, not a pipe or a device.
  const HANDLE handle =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  // Only read sharing is offered, so a file that another process holds open for writing ends up
  // here.
  if (handle == INVALID_HANDLE_VALUE) {
    *kind = PlainFileKind::kUnreadable;
    return nullptr;
  }
  const DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION info;
  if (type != FILE_TYPE_DISK || GetFileInformationByHandle(handle, &info) == 0) {
    *kind = type == FILE_TYPE_PIPE ? PlainFileKind::kFifo : PlainFileKind::kDevice;
    CloseHandle(handle);
    return nullptr;
  }
  // The path may have come to name something else since its attributes were read, so the check is
  // repeated on the opened handle.
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    *kind = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? PlainFileKind::kLink
                                                                        : PlainFileKind::kDirectory;
    CloseHandle(handle);
    return nullptr;
  }
  PlainFile* file = new (std::nothrow) PlainFile{handle};
  if (file == nullptr) {
    CloseHandle(handle);
    *kind = PlainFileKind::kUnreadable;
    return nullptr;
  }
  *kind = PlainFileKind::kRegular;
  *size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  return file;
}

// Returns the bytes read, 0 at the end of the file and -1 on failure. The 64-bit result keeps the
// largest 32-bit count distinct from -1.
int64_t ReadPlainFile(PlainFile* file, void* buffer, uint32_t length) {
  DWORD read = 0;
  if (ReadFile(file->handle, buffer, length, &read, nullptr) == 0) return -1;
  return read;
}

// Moves the handle's one file position, so a later ReadPlainFile goes on from the end of this
// range.
bool ReadPlainFileAt(PlainFile* file, uint64_t offset, void* buffer, uint32_t length) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  if (SetFilePointerEx(file->handle, distance, nullptr, FILE_BEGIN) == 0) return false;
  uint8_t* to = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    DWORD read = 0;
    // A read may bring less than asked, so the loop goes on: 60 of 100 bytes leave 40 to fetch.
    // Reading 0 bytes means the file ended early, and the buffer may then be partly filled.
    if (ReadFile(file->handle, to, length, &read, nullptr) == 0 || read == 0) return false;
    to += read;
    length -= read;
  }
  return true;
}

void ClosePlainFile(PlainFile* file) {
  if (file == nullptr) return;
  CloseHandle(file->handle);
  delete file;
}

// ---- Command lines for people ----

std::string QuotedForShell(const std::string& arg) {
  // An empty argument starts as not plain, so that it is printed as "" and does not vanish from
  // the command line.
  bool plain = !arg.empty();
  for (const char c : arg) {
    const unsigned char b = static_cast<unsigned char>(c);
    plain = plain && (b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                      (b >= '0' && b <= '9') || c == '-' || c == '_' || c == '.' || c == '/' ||
                      c == ':' || c == '\\' || c == ',' || c == '+' || c == '@');
  }
  // No file name holds a double quote; inside the quotes cmd takes spaces,
  // parentheses, & and ^ as they are.
  return plain ? arg : "\"" + arg + "\"";
}

// ---- Processes of earlier runs ----

bool ProcessIsRunning(uint32_t pid) {
  if (pid == 0) return false;
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  // Being refused access shows that a process with this number exists; other errors count as not
  // running.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  // A process handle is signalled once the process has ended, so a wait of zero that times out
  // means it still runs. Opening alone proves nothing, as an ended process stays openable while
  // someone holds a handle to it.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// Has to run before anything is written to stdout, as setvbuf requires. A console is left alone so
// that its output still appears at once.
void BufferStandardOutputOnDevice() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) != 0)
    return;
  if (GetFileType(handle) != FILE_TYPE_CHAR) return;  // files and pipes are buffered already
  std::setvbuf(stdout, nullptr, _IOFBF, kDeviceOutputBufferSize);
}

void InstallInterruptHandlers() {
  // The event is made before the handler is installed, so the handler can find it. It is a
  // manual-reset event: once set it stays set, and a close event that comes after the cleanup does
  // not wait.
  if (g_interruptHandled == nullptr)
    g_interruptHandled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(TakeControlEvent, TRUE);
}

bool InterruptRequested() { return g_interruptSignal != 0; }

int InterruptSignal() { return static_cast<int>(g_interruptSignal); }

void NoteInterruptHandled() {
  if (g_interruptHandled != nullptr) SetEvent(g_interruptHandled);
}

struct Ticker {
  HANDLE thread;
  HANDLE stop;
  uint32_t periodMs;
  TickFunction tick;
  void* context;
};

namespace {

// The wait on stop doubles as the pause between ticks, so a stop request cuts the pause short. The
// first tick comes after one full period, and the period counts from the end of a tick: with 100
// ms and a tick of 30 ms, ticks start about 130 ms apart.
DWORD WINAPI RunTicker(LPVOID argument) {
  Ticker* ticker = static_cast<Ticker*>(argument);
  while (WaitForSingleObject(ticker->stop, ticker->periodMs) == WAIT_TIMEOUT) {
    ticker->tick(ticker->context);
  }
  return 0;
}

}  // namespace

Ticker* StartTicker(uint32_t periodMs, TickFunction tick, void* context) {
  Ticker* ticker = new (std::nothrow) Ticker;
  if (ticker == nullptr) return nullptr;
  ticker->stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ticker->periodMs = periodMs;
  ticker->tick = tick;
  ticker->context = context;
  // The new thread may run before this assignment is done, so the other fields are filled in first
  // and RunTicker never reads thread.
  ticker->thread =
      ticker->stop != nullptr ? CreateThread(nullptr, 0, RunTicker, ticker, 0, nullptr) : nullptr;
  if (ticker->thread == nullptr) {
    if (ticker->stop != nullptr) CloseHandle(ticker->stop);
    delete ticker;
    return nullptr;
  }
  return ticker;
}

void StopTicker(Ticker* ticker) {
  if (ticker == nullptr) return;
  SetEvent(ticker->stop);
  // Waits out a tick in progress, so after the return neither tick nor context is used again and
  // the ticker can be freed. Called from within the tick itself, this would wait for its own
  // thread forever.
  WaitForSingleObject(ticker->thread, INFINITE);
  CloseHandle(ticker->thread);
  CloseHandle(ticker->stop);
  delete ticker;
}

}  // namespace vemtra
