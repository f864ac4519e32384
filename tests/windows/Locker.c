/* Holds a file open the way another program might, until told to let go.
 *
 *   vemtra_locker MODE FILE FLAG
 *
 * MODE says how FILE is held:
 *   exclusive        open with no sharing at all, the whole time;
 *   no-read-sharing  others may write and delete it but not read it (an
 *                    editor, say), the whole time;
 *   read-sharing     others may read it but not write or delete it (the
 *                    game with its package open), the whole time;
 *   scan             a scanner: whenever FILE exists it is opened for
 *                    reading with every kind of sharing, held 50 ms, let go
 *                    for 5 ms, and opened again;
 *   intermittent     a program that looks at FILE now and then: opened for
 *                    reading, sharing reading only, for 50 ms in every 150;
 *   intermittent-exclusive  the same, sharing nothing.
 * Once FILE is held (at once for scan and intermittent), FLAG is created;
 * the locker goes on until FLAG is deleted (checked every 5 to 20 ms, for two
 * minutes at most). The repeating modes write "vemtra-locker: held N" to
 * standard error, N the number of holds. Exit status: 0 after the file was held and let go,
 * 1 when it did not open, 2 for bad usage. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int FlagExists(const char* flag) {
  return GetFileAttributesA(flag) != INVALID_FILE_ATTRIBUTES;
}

static void MakeFlag(const char* flag) {
  HANDLE h = CreateFileA(flag, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

/* Opens and holds FILE for holdMs, then lets it go for gapMs, until FLAG is
 * deleted. */
static int HoldRepeatedly(const char* file, const char* flag, DWORD share, DWORD holdMs,
                          DWORD gapMs) {
  unsigned long holds = 0;
  MakeFlag(flag);
  DWORD start = GetTickCount();
  while (FlagExists(flag) && GetTickCount() - start < 120000) {
    HANDLE h = CreateFileA(file, GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL);
    if (h != INVALID_HANDLE_VALUE) {
      ++holds;
      Sleep(holdMs);
      CloseHandle(h);
    }
    Sleep(gapMs);
  }
  fprintf(stderr, "vemtra-locker: held %lu\n", holds);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr,
            "usage: %s exclusive|no-read-sharing|read-sharing|scan|intermittent"
            "|intermittent-exclusive FILE FLAG\n",
            argv[0]);
    return 2;
  }
  const char* mode = argv[1];
  if (strcmp(mode, "scan") == 0) {
    return HoldRepeatedly(argv[2], argv[3], FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          50, 5);
  }
  if (strcmp(mode, "intermittent") == 0) {
    return HoldRepeatedly(argv[2], argv[3], FILE_SHARE_READ, 50, 100);
  }
  if (strcmp(mode, "intermittent-exclusive") == 0)
    return HoldRepeatedly(argv[2], argv[3], 0, 50, 100);
  DWORD share;
  if (strcmp(mode, "exclusive") == 0) {
    share = 0;
  } else if (strcmp(mode, "no-read-sharing") == 0) {
    share = FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  } else if (strcmp(mode, "read-sharing") == 0) {
    share = FILE_SHARE_READ;
  } else {
    fprintf(stderr, "vemtra-locker: unknown mode %s\n", mode);
    return 2;
  }
  HANDLE file = CreateFileA(argv[2], GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "vemtra-locker: cannot open %s (Windows error %lu)\n", argv[2],
            (unsigned long)GetLastError());
    return 1;
  }
  MakeFlag(argv[3]);
  for (int wait = 0; wait < 6000 && FlagExists(argv[3]); ++wait) Sleep(20);
  CloseHandle(file);
  return 0;
}
