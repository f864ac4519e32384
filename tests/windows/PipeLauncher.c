/* A launcher that redirects a child's standard output to a pipe and reads
 * the pipe only once the child has exited, the order many launchers use.
 *
 *   vemtra_pipe_launcher [--shared] TIMEOUT_MS COMMAND_LINE
 *
 * Starts COMMAND_LINE with standard output on the write end of an anonymous
 * pipe with a 4096-byte buffer (standard error is inherited, or with
 * --shared on the same pipe, as launchers that merge both streams do), waits
 * up to TIMEOUT_MS for it to exit without reading, then copies what the pipe
 * holds to its own standard output. Writes "vemtra-launcher: exited STATUS" or
 * "vemtra-launcher: hung" (the child is then ended) to standard error.
 * Exit status: 0 when the child exited in time, 1 when it hung, 2 for bad
 * usage or a failed start. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  int shared = 0;
  if (argc == 4 && strcmp(argv[1], "--shared") == 0) {
    shared = 1;
    --argc;
    ++argv;
  }
  if (argc != 3) {
    fprintf(stderr, "usage: %s [--shared] TIMEOUT_MS COMMAND_LINE\n", argv[0]);
    return 2;
  }
  const DWORD timeout = (DWORD)strtoul(argv[1], NULL, 10);
  _setmode(_fileno(stdout), _O_BINARY);

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  HANDLE readEnd = NULL;
  HANDLE writeEnd = NULL;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 4096)) return 2;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = shared ? writeEnd : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child;
  if (!CreateProcessA(NULL, argv[2], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child)) {
    fprintf(stderr, "vemtra-launcher: cannot start (Windows error %lu)\n",
            (unsigned long)GetLastError());
    return 2;
  }
  CloseHandle(writeEnd);

  int status = 0;
  if (WaitForSingleObject(child.hProcess, timeout) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    fprintf(stderr, "vemtra-launcher: exited %lu\n", (unsigned long)code);
  } else {
    fprintf(stderr, "vemtra-launcher: hung\n");
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
    status = 1;
  }
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, NULL) && got > 0) {
    fwrite(buffer, 1, got, stdout);
  }
  fflush(stdout);
  return status;
}
