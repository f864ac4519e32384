// Facilities of the system that the command-line host needs and the library
// never uses: links and copies for staging, free space, the system's own
// error texts, interruption by the user, terminal detection, a background
// ticker and a clock. Paths are narrow strings in the system's ANSI code
// page; on POSIX a backslash is a separator, as in platform/WinApi.h.
//
// Functions that can fail return false and leave the system's error code
// for LastSystemError (errno on POSIX, GetLastError on Windows).
#ifndef VEMTRA_PLATFORM_HOSTSYSTEM_H_
#define VEMTRA_PLATFORM_HOSTSYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vemtra {

// What is at a path, without following a final symbolic link on POSIX.
struct PathStatus {
  bool exists = false;
  bool isDirectory = false;
  bool isRegular = false;  // a regular file (not a directory, device or link)
  bool readOnly = false;   // a file without write permission / with the read-only attribute
  uint64_t size = 0;
  uint32_t error = 0;  // the system's error when !exists
};
// followLinks: report what a final symbolic link leads to (POSIX).
PathStatus QueryPath(const char* path, bool followLinks = false);

// The names of the entries of directory dir ("." and ".." left out), in the
// order the system gives them; false when dir cannot be listed.
bool ListDirectoryNames(const char* dir, std::vector<std::string>* names);

// The system's error code of the last failed call of this thread, and its
// text as the system words it (strerror, FormatMessage), without a final
// period or line break.
uint32_t LastSystemError();
std::string SystemErrorText(uint32_t code);

// Creates a new directory that only the user can enter (mode 0700 on POSIX).
bool CreatePrivateDirectory(const char* path);
// Creates a new directory for the user's files (on POSIX mode 0777 less the
// umask, as other programs make them).
bool CreateUserDirectory(const char* path);
// Removes an empty directory.
bool RemoveEmptyDirectory(const char* path);
// Removes a file (the read-only attribute does not stop it).
bool RemoveFile(const char* path);
// Creates link as a new hard link to the existing file target (to the file a
// symbolic link at target leads to); both must be on one volume.
bool CreateFileLink(const char* target, const char* link);
// Renames the file from to to in one step, replacing a file at to (both on
// one volume).
bool RenameOver(const char* from, const char* to);
// Copies the file from to the new file to (which must not exist).
bool CopyFileToNew(const char* from, const char* to);
// Byte ranges of one file that a pass is about to read, in the order it
// reads them: the system is asked to start reading them now (on POSIX
// posix_fadvise WILLNEED), so that a pass that jumps from place to place does
// not wait for each piece in turn. Only a hint: nothing is reported, and on
// Windows, whose cache reads ahead on its own, nothing is done.
struct FileRange {
  uint64_t offset;
  uint64_t length;
};
void PrefetchFileRanges(const char* path, const std::vector<FileRange>& ranges);

// Free bytes that the user can write on the volume that holds path.
bool QueryFreeSpace(const char* path, uint64_t* bytes);
// True when the user may create files in the existing directory dir.
bool CanCreateFilesIn(const char* dir);

// The system's folder for temporary files, in the ANSI code page (Windows:
// GetTempPathA; POSIX: TMPDIR, else /tmp); empty when the system names none.
std::string TemporaryDirectory();

// True when the two file names name one file in one folder by the system's
// rule: on Windows regardless of case ("no.00000001" opens "No.00000001"),
// on POSIX only when they are equal.
bool SameFileName(const char* a, const char* b);

// The final path of the file at path with every symbolic link followed;
// false (with the system's error) when it cannot be resolved. A path that
// leads through no link may come back in another but equal spelling.
bool ResolveFinalPath(const char* path, std::string* resolved);
// True when path itself is a symbolic link (a reparse point on Windows).
bool IsSymbolicLink(const char* path);

// What a file keeps when a new file takes its place: its permission bits,
// owner and group on POSIX, its attribute word on Windows.
struct FileKeeping {
  uint32_t mode = 0;  // the permission bits / the attribute word
  uint32_t owner = 0;
  uint32_t group = 0;
};
// Reads them from the file at path.
bool ReadFileKeeping(const char* path, FileKeeping* keeping);
// Gives them to the file at path: the permission bits or attributes always,
// the owner and group where the user may (a refusal of those is no
// failure).
bool ApplyFileKeeping(const char* path, const FileKeeping& keeping);

// The separator the system writes between a folder and a name.
char PathSeparator();

// The process id, for names of private files.
uint32_t ProcessId();
// Milliseconds on a clock that never goes back.
uint64_t MonotonicMilliseconds();

// True when standard output (stream 1) or standard error (stream 2) is a
// terminal or console.
bool IsTerminalStream(int stream);
// Standard output on a device that is not a terminal (NUL on Windows) gets a
// full buffer, as a file has: the C runtime otherwise leaves such a stream
// unbuffered and writes it a character at a time. Call before any output.
void BufferStandardOutputOnDevice();

// ---- Plain files of folders the user did not make (bundles, undo files) ----
// A file there is read only when it is a regular file of its own: a
// symbolic link (a reparse point on Windows) is never followed, and a FIFO
// or device is never opened for reading, so that a crafted folder can
// neither point outside itself nor block the host in open().

// What OpenPlainFile found at a path.
enum class PlainFileKind {
  kRegular,     // opened
  kMissing,     // nothing there
  kLink,        // a symbolic link / reparse point
  kFifo,        // a FIFO (named pipe)
  kDirectory,   // a folder
  kDevice,      // a device or socket
  kUnreadable,  // there, but it does not open (the system's error is left)
};
struct PlainFile;
// Opens path for reading when it is a regular file (*kind kRegular, *size its
// size); otherwise null with *kind telling what is there. Never blocks.
PlainFile* OpenPlainFile(const char* path, PlainFileKind* kind, uint64_t* size);
// Reads up to length bytes from the current position: the count read, 0 at
// the end, -1 on an error.
int64_t ReadPlainFile(PlainFile* file, void* buffer, uint32_t length);
// Reads exactly length bytes at offset; false when fewer arrive.
bool ReadPlainFileAt(PlainFile* file, uint64_t offset, void* buffer, uint32_t length);
void ClosePlainFile(PlainFile* file);

// ---- Command lines for people ----
// arg quoted for the system's own shell, so that a command shown to the
// user can be pasted as it is: as it is when it holds only letters, digits,
// bytes of 0x80 or more and -_./:,+@ (and \ on Windows); otherwise between
// double quotes for cmd on Windows, between single quotes (a quote in it as
// '\'') for a POSIX shell.
std::string QuotedForShell(const std::string& arg);

// ---- Processes of earlier runs ----
// True when a process with this id runs now (one of another user counts);
// false when none does. Ids are reused, so true may be another program.
bool ProcessIsRunning(uint32_t pid);

// Interruption: after InstallInterruptHandlers, SIGINT, SIGTERM and SIGHUP
// (on Windows Ctrl-C, Ctrl-Break and closing the console) no longer end the
// process but set a flag that InterruptRequested reports; SIGPIPE is
// ignored, so a write to a closed pipe fails instead of ending the process.
// InterruptSignal gives the number of the first signal taken (the control
// event + 1 on Windows), 0 when none. NoteInterruptHandled tells a
// console-close handler that waits for the host's cleanup that it may let
// the process end.
void InstallInterruptHandlers();
bool InterruptRequested();
int InterruptSignal();
void NoteInterruptHandled();

// A background thread that calls tick(context) every periodMs milliseconds
// until StopTicker, which waits for a running call to finish. Returns null
// when no thread could be started.
typedef void (*TickFunction)(void* context);
struct Ticker;
Ticker* StartTicker(uint32_t periodMs, TickFunction tick, void* context);
void StopTicker(Ticker* ticker);

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_HOSTSYSTEM_H_
