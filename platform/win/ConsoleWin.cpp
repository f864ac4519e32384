// Console output of code page 936 text on Windows. A console whose output
// code page is 936 receives the bytes unchanged through the C runtime; any
// other console is given the text as UTF-16, so that it shows the Chinese
// characters instead of the bytes read in its own code page.
//
// Redirected output (a file or a pipe) receives the bytes as the C runtime's
// standard output would have written them (a line feed becomes CR LF while
// that stream is in text mode), each text in one write of the runtime's
// descriptor. A Windows pipe is never waited on: a host may read it only
// after the call, so only what its buffer can take at once is written, and no
// more than leaves the host room for its own lines (WriteToPipe); the rest
// is dropped.
#include "platform/Console.h"
#include "platform/WinApi.h"

#include <io.h>
#include <stdio.h>

#include <atomic>
#include <string>

namespace vemtra {

namespace {

constexpr UINT kChineseCodePage = 936;

// Writes the text to the console behind handle as UTF-16. Returns false when
// it cannot be converted or written, so that the caller falls back to bytes.
bool WriteConsoleFromCp936(HANDLE handle, const char* text, size_t len) {
  if (len > 0x7FFFFFFF) return false;
  const int chars =
      MultiByteToWideChar(kChineseCodePage, 0, text, static_cast<int>(len), nullptr, 0);
  if (chars <= 0) return false;
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(kChineseCodePage, 0, text, static_cast<int>(len), &wide[0], chars);
  DWORD written = 0;
  return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(chars), &written, nullptr) != 0;
}

// The native API's view of a pipe end (NtQueryInformationFile with
// FilePipeLocalInformation), as documented for drivers.
struct PipeStatusBlock {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};
struct PipeLocalInformation {
  ULONG namedPipeType;
  ULONG namedPipeConfiguration;
  ULONG maximumInstances;
  ULONG currentInstances;
  ULONG inboundQuota;
  ULONG readDataAvailable;
  ULONG outboundQuota;
  ULONG writeQuotaAvailable;  // free room in the buffer this end writes to
  ULONG namedPipeState;
  ULONG namedPipeEnd;
};
constexpr int kFilePipeLocalInformation = 24;
typedef LONG(WINAPI* QueryInformationFileFunction)(HANDLE, PipeStatusBlock*, void*, ULONG, int);

// What the native API tells of the pipe buffer this end writes to: its size
// (quota) and its free room, each 0 when it cannot be told. The call is
// looked up at run time so that the DLL imports nothing from ntdll.
struct PipeBuffer {
  DWORD quota;
  DWORD room;
};

PipeBuffer QueryPipeBuffer(HANDLE handle) {
  static const QueryInformationFileFunction query =
      reinterpret_cast<QueryInformationFileFunction>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
  PipeBuffer buffer = {0, 0};
  if (query == nullptr) return buffer;
  PipeStatusBlock status;
  PipeLocalInformation info;
  ZeroMemory(&info, sizeof info);
  if (query(handle, &status, &info, sizeof info, kFilePipeLocalInformation) < 0) return buffer;
  // The client end (CreatePipe's write end) writes into the buffer that the
  // server end reads, its inbound one; the server end into its outbound one.
  constexpr ULONG kClientEnd = 0;
  buffer.quota = info.namedPipeEnd == kClientEnd ? info.inboundQuota : info.outboundQuota;
  buffer.room = info.writeQuotaAvailable;
  return buffer;
}

// The room a host keeps in a pipe it shares with the library (its own
// standard error on the same pipe, a line it writes after the call): half the
// pipe's buffer, at least kMinPipeReserve bytes. A buffer whose size cannot be
// told counts as kAssumedPipeQuota, the smallest a launcher is likely to make.
constexpr DWORD kMinPipeReserve = 1024;
constexpr DWORD kAssumedPipeQuota = 4096;

// Bytes written to the pipe behind g_countedPipe since it was first written
// to, for pipes whose free room cannot be read (Wine reports 0 always): the
// reader may not have taken any of them.
// Runs on several threads may print at once.
std::atomic<HANDLE> g_countedPipe{nullptr};
std::atomic<DWORD> g_countedBytes{0};

// Writes through the C runtime's descriptor fd, whose handle is a pipe,
// without waiting and without leaving the pipe less room than its reserve: a
// text is written whole or not at all. Where the pipe tells its free room, a
// text is written when room for it and the reserve is left. Otherwise (Wine,
// or a full buffer, which read alike) it is written while what the library
// has written to this pipe, the text included, stays within the buffer's size
// less the reserve, with the handle in non-blocking mode for that write, in
// which a byte-mode pipe takes what fits (Windows) or nothing (Wine). A pipe
// that is not a Windows pipe (Wine's pipes to Unix programs, whose wait mode
// cannot be read) is written to like a file.
void WriteToPipe(HANDLE handle, int fd, const char* text, unsigned len) {
  // In text mode each line feed gains a carriage return.
  DWORD needed = len;
  for (unsigned i = 0; i < len; ++i) needed += text[i] == '\n' ? 1 : 0;
  DWORD state = 0;
  if (!GetNamedPipeHandleStateA(handle, &state, nullptr, nullptr, nullptr, nullptr, 0) ||
      (state & PIPE_NOWAIT) != 0) {
    _write(fd, text, len);
    return;
  }
  const PipeBuffer buffer = QueryPipeBuffer(handle);
  const DWORD quota = buffer.quota != 0 ? buffer.quota : kAssumedPipeQuota;
  const DWORD reserve = quota / 2 > kMinPipeReserve ? quota / 2 : kMinPipeReserve;
  if (buffer.room != 0) {
    if (buffer.room >= needed && buffer.room - needed >= reserve) _write(fd, text, len);
    return;
  }
  if (g_countedPipe.exchange(handle) != handle) g_countedBytes = 0;
  const DWORD budget = quota > reserve ? quota - reserve : 0;
  const DWORD counted = g_countedBytes;
  if (counted > budget || needed > budget - counted) return;
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (!SetNamedPipeHandleState(handle, &mode, nullptr, nullptr)) return;
  if (_write(fd, text, len) > 0) g_countedBytes += needed;
  mode = PIPE_READMODE_BYTE | PIPE_WAIT;
  SetNamedPipeHandleState(handle, &mode, nullptr, nullptr);
}

// Writes to the file or pipe behind the C runtime's standard output
// descriptor with one call of its _write: the bytes, the line-feed
// translation in text mode and the appending are the runtime's, as they were
// when the text went through its stdout stream, without that stream's
// character-by-character writes to unbuffered devices (NUL).
void WriteRedirected(const char* text, size_t len) {
  const int fd = _fileno(stdout);
  const intptr_t osHandle = _get_osfhandle(fd);
  if (osHandle == -1 || osHandle == -2) return;       // no standard output: nothing to write to
  const unsigned count = static_cast<unsigned>(len);  // texts are short
  const HANDLE handle = reinterpret_cast<HANDLE>(osHandle);
  if (GetFileType(handle) == FILE_TYPE_PIPE) {
    WriteToPipe(handle, fd, text, count);
    return;
  }
  fflush(stdout);  // keep the stream's earlier buffered output first
  _write(fd, text, count);
}

}  // namespace

void ConsoleWriteCp936(const char* text, size_t len) {
  if (text == nullptr || len == 0) return;
  void* context = nullptr;
  if (const ConsoleSink sink = CurrentConsoleSink(&context)) {
    sink(context, text, len);
    return;
  }
  WriteCp936ForLocale(text, len);
}

void WriteCp936ForLocale(const char* text, size_t len) {
  if (text == nullptr || len == 0) return;
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    WriteRedirected(text, len);
    return;
  }
  if (GetConsoleOutputCP() != kChineseCodePage) {
    fflush(stdout);  // keep earlier buffered output first
    if (WriteConsoleFromCp936(handle, text, len)) return;
  }
  fwrite(text, 1, len, stdout);
  fflush(stdout);
}

}  // namespace vemtra
