// The one header through which the library reaches the Windows API.
//
// On Windows it includes the system headers. Elsewhere it declares the small
// subset of types, constants and functions the library uses and implements
// them over POSIX (platform/posix/), keeping the Windows behaviour the code
// relies on:
//  - a backslash in a path is a directory separator (as is a slash);
//  - file names stay case-sensitive, unlike on Windows;
//  - share modes are accepted but not enforced (DELETE access opens like
//    read access);
//  - a file without any write permission bit is "read-only": opening it for
//    writing, deleting it and replacing it with MoveFileExA fail, even for
//    root, until SetFileAttributesA(..., FILE_ATTRIBUTE_NORMAL) gives the
//    owner write permission back;
//  - CreateFileA on a directory fails, so a size query of a directory fails,
//    unless FILE_FLAG_BACKUP_SEMANTICS is given without GENERIC_WRITE: then
//    the handle serves GetFileInformationByHandle (file identity) only;
//  - GetFileInformationByHandle reports the device as the volume serial
//    number and the inode as the file index;
//  - 64-bit sizes and offsets: GetFileSize reports the high word,
//    SetFilePointer takes one, SetFilePointerEx moves by 64 bits;
//  - ReadFile and WriteFile move the whole count (they loop over short POSIX
//    transfers), ReadFile at end of file succeeds with 0 bytes, and a write
//    beyond the process's file-size limit fails (opening a file for writing
//    sets SIGXFSZ to ignored unless the host installed its own handler);
//  - WriteFile to a regular file starts the kernel's writeback of what was
//    written every few MiB, so a later FlushFileBuffers has little left to
//    do; a writeback failure the kernel reports then fails that WriteFile;
//  - FILE_FLAG_SEQUENTIAL_SCAN on a file opened for reading asks the kernel
//    to read further ahead;
//  - error codes from GetLastError are approximate; the library never
//    consults them.
#ifndef VEMTRA_PLATFORM_WINAPI_H_
#define VEMTRA_PLATFORM_WINAPI_H_

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#else  // POSIX

#include <stdint.h>

#define WINAPI
#define WINAPIV

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef void* HANDLE;
typedef void* HWND;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef WORD FILEOP_FLAGS;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  int64_t QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Overlapped I/O is never used; the type exists for the signatures.
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

typedef struct _SHFILEOPSTRUCTA {
  HWND hwnd;
  UINT wFunc;
  LPCSTR pFrom;
  LPCSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCSTR lpszProgressTitle;
} SHFILEOPSTRUCTA, *LPSHFILEOPSTRUCTA;

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

// FindFirstFileA's record of one directory entry (names up to MAX_PATH bytes).
typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[260];
  char cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

typedef struct _BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define MAX_PATH 260

#define DELETE 0x00010000u
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define FO_MOVE 0x0001u
#define FO_COPY 0x0002u
#define FO_DELETE 0x0003u
#define FO_RENAME 0x0004u
#define FOF_SILENT 0x0004u
#define FOF_NOCONFIRMATION 0x0010u
#define FOF_ALLOWUNDO 0x0040u
#define FOF_NOERRORUI 0x0400u

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_LOCK_VIOLATION 33u
#define ERROR_HANDLE_DISK_FULL 39u
#define ERROR_FILE_EXISTS 80u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_DISK_FULL 112u
#define ERROR_DIR_NOT_EMPTY 145u
#define ERROR_ALREADY_EXISTS 183u

// Files. Handles come from CreateFileA and are released by CloseHandle.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod);
BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                             PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);
BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                       LPBY_HANDLE_FILE_INFORMATION lpFileInformation);
BOOL WINAPI CloseHandle(HANDLE hObject);

// File system.
BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
// MOVEFILE_WRITE_THROUGH makes the rename durable before the call returns
// (the target's directory is flushed).
BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
// Writes the working directory and returns its length; with too small a
// buffer writes nothing and returns the size needed, terminator included.
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
// The absolute form of a path, resolved once by its text: a relative path is
// joined to the working directory, "." and ".." parts are taken out (".."
// by the text, not through a link; at the root it stays there), separators
// become '/', and a trailing separator stays. Returns the length like
// GetCurrentDirectoryA (too small a buffer: the size needed); *lpFilePart,
// when given, points at the last part, or is null after a separator. Unlike
// Windows, trailing dots and spaces of a part stay (POSIX names keep them).
DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                              LPSTR* lpFilePart);
// INVALID_FILE_ATTRIBUTES when nothing exists at the path. Otherwise
// FILE_ATTRIBUTE_DIRECTORY for a directory, FILE_ATTRIBUTE_READONLY (see
// "read-only" above) or FILE_ATTRIBUTE_NORMAL for a file; a symbolic link
// adds FILE_ATTRIBUTE_REPARSE_POINT to what it leads to, and one that leads
// nowhere has that attribute alone (it exists, as on Windows).
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
DWORD WINAPI GetLastError(void);
// The entries of one directory whose names match the last part of
// lpFileName ("*" and "?" as wildcards, "." and ".." included as on
// Windows). An entry's attributes are GetFileAttributesA's without following
// a symbolic link: a link has FILE_ATTRIBUTE_REPARSE_POINT, plus
// FILE_ATTRIBUTE_DIRECTORY when it leads to a directory. FindNextFileA fails
// with ERROR_NO_MORE_FILES after the last one; FindClose ends the search.
HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);

// Shell: only FO_DELETE of the paths in pFrom (each zero-terminated, the list
// ended by an empty one), each a directory tree or a file. Symbolic links are
// removed themselves, never followed, also when the path ends in a
// separator; a filesystem mounted inside a tree is not entered (it and the
// directories above it stay). An empty list and the filesystem root (however spelled) are
// refused. Returns 0 when every path was removed, non-zero otherwise.
int WINAPI SHFileOperationA(LPSHFILEOPSTRUCTA lpFileOp);

// Misc.
void WINAPI Sleep(DWORD dwMilliseconds);
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
// Formats like the C library for %s %c %d %i %u %x %X %% with flags, width
// and precision; writes at most 1024 bytes including the terminating zero and
// returns the number of characters stored, without the terminator. Size
// modifiers follow the host's C library (unlike Windows, "l" is 64-bit on
// LP64 hosts), so arguments are passed without them.
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);

#endif  // _WIN32

#endif  // VEMTRA_PLATFORM_WINAPI_H_
