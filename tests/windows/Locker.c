/* Holds a file open the way another program might, until told to let go.
 *
 *   vemtra_locker MODE FILE FLAG
 *
 * MODE "exclusive" opens FILE with no sharing at all, "no-read-sharing"
 * lets others write and delete it but not read it (an editor, say). Once
 * FILE is open, FLAG is created; the file is held until FLAG is deleted
 * (checked every 20 ms, for two minutes at most). Exit status: 0 after the
 * file was held and let go, 1 when it did not open, 2 for bad usage. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[1], "exclusive") != 0 && strcmp(argv[1], "no-read-sharing") != 0)) {
    fprintf(stderr, "usage: %s exclusive|no-read-sharing FILE FLAG\n", argv[0]);
    return 2;
  }
  const DWORD share = strcmp(argv[1], "exclusive") == 0 ? 0 : FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = CreateFileA(argv[2], GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "vemtra-locker: cannot open %s (Windows error %lu)\n", argv[2],
            (unsigned long)GetLastError());
    return 1;
  }
  HANDLE flag = CreateFileA(argv[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (flag != INVALID_HANDLE_VALUE) CloseHandle(flag);
  for (int wait = 0; wait < 6000 && GetFileAttributesA(argv[3]) != INVALID_FILE_ATTRIBUTES;
       ++wait) {
    Sleep(20);
  }
  CloseHandle(file);
  return 0;
}
