/* A C host for vemtra.dll, as a patcher written in C or another language's
 * runtime would be one. It loads the library at run time, calls the export
 * with a stdcall progress function and unloads the library again.
 *
 *   vemtra_c_host [OPTION...] SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY
 *
 *   --preload DLL   load DLL first and keep it loaded (a runtime the host
 *                   already has, such as libgcc_s_dw2-1.dll)
 *   --cd DIR        make DIR the working directory before the first call
 *   --cycles N      load, call and unload N times; reports a probe of the
 *                   process's handles, its free TLS slots and its private
 *                   memory after the first cycle and after the last
 *   --events FILE   write the event lines to FILE instead of standard error
 *                   (a GUI host has no console)
 *   --library DLL   the library to load (default vemtra.dll)
 *   --twin MS       make the call on two threads at once, the second started
 *                   MS milliseconds after the first (a GUI starting two
 *                   workers on one package)
 *   --after-line N  once every call returned, write a line of N bytes to
 *                   standard output, as a host's own report would be
 *
 * An argument of exactly "<null>" is passed as a null pointer. Standard
 * output is the library's alone. Event lines:
 *   "vemtra-host: callback INDEX COUNT"  for each progress call;
 *   "vemtra-host: returned"               after each call returned;
 *   "vemtra-host: cycles N handle A B free-tls A B private-kib A B"
 *   "vemtra-host: error TEXT"             when the host cannot do its job.
 * Exit status: 0 when every call returned, 2 for bad usage, 3 when a DLL does
 * not load, 4 when the export is missing.
 *
 * Built twice: as a console program and, with VEMTRA_GUI_HOST defined, as a
 * GUI-subsystem program (entry point WinMain, no console). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

typedef void(__cdecl* PatchFunction)(const char*, const char*, const char*, const char*,
                                     void(WINAPI*)(uint32_t, uint32_t));
static FILE* g_events;

static void WINAPI OnProgress(uint32_t index, uint32_t count) {
  fprintf(g_events, "vemtra-host: callback %u %u\n", (unsigned)index, (unsigned)count);
  fflush(g_events);
}

static int Fail(int status, const char* what, const char* name) {
  fprintf(g_events, "vemtra-host: error %s %s (Windows error %lu)\n", what, name,
          (unsigned long)GetLastError());
  return status;
}

static const char* OrNull(const char* arg) { return strcmp(arg, "<null>") == 0 ? NULL : arg; }

/* One call of the export on a thread of its own (--twin). */
typedef struct {
  PatchFunction patch;
  const char* args[4];
} TwinCall;

static DWORD WINAPI TwinThread(LPVOID parameter) {
  const TwinCall* call = (const TwinCall*)parameter;
  call->patch(call->args[0], call->args[1], call->args[2], call->args[3], OnProgress);
  return 0;
}

/* Both calls of --twin; 0 when both threads ran and returned. */
static int RunTwins(PatchFunction patch, char** args, long delayMs) {
  TwinCall call = {patch, {OrNull(args[0]), OrNull(args[1]), OrNull(args[2]), OrNull(args[3])}};
  HANDLE first = CreateThread(NULL, 0, TwinThread, &call, 0, NULL);
  if (first == NULL) return Fail(2, "cannot start", "a thread");
  Sleep((DWORD)delayMs);
  HANDLE second = CreateThread(NULL, 0, TwinThread, &call, 0, NULL);
  if (second == NULL) return Fail(2, "cannot start", "a second thread");
  HANDLE both[2] = {first, second};
  WaitForMultipleObjects(2, both, TRUE, INFINITE);
  CloseHandle(first);
  CloseHandle(second);
  return 0;
}

/* The state the cycles report compares: the value of a new handle (values
 * are handed out lowest free first, so it rises when handles are taken and
 * never given back), the number of free TLS slots (counted by taking them
 * all), and committed private memory summed over the whole address space. */
typedef struct {
  unsigned long handle;
  unsigned long freeTlsSlots;
  unsigned long privateKiB;
} ProcessState;

static ProcessState MeasureProcess(void) {
  ProcessState state = {0, 0, 0};
  HANDLE probe = CreateEventA(NULL, TRUE, FALSE, NULL);
  state.handle = (unsigned long)(uintptr_t)probe;
  if (probe != NULL) CloseHandle(probe);
  static DWORD slots[2048];
  DWORD taken = 0;
  while (taken < 2048 && (slots[taken] = TlsAlloc()) != TLS_OUT_OF_INDEXES) ++taken;
  state.freeTlsSlots = taken;
  while (taken > 0) TlsFree(slots[--taken]);
  MEMORY_BASIC_INFORMATION region;
  const char* address = NULL;
  SIZE_T privateBytes = 0;
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) privateBytes += region.RegionSize;
    const char* next = (const char*)region.BaseAddress + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  state.privateKiB = (unsigned long)(privateBytes / 1024);
  return state;
}

static int Run(int argc, char** argv) {
  const char* library = "vemtra.dll";
  const char* eventsPath = NULL;
  long cycles = 1;
  long twinDelayMs = -1;
  long afterLine = 0;
  int i = 1;
  g_events = stderr;
  for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (strcmp(argv[i], "--preload") == 0) {
      if (LoadLibraryA(argv[i + 1]) == NULL) return Fail(3, "cannot load", argv[i + 1]);
    } else if (strcmp(argv[i], "--cd") == 0) {
      if (!SetCurrentDirectoryA(argv[i + 1])) return Fail(2, "cannot enter", argv[i + 1]);
    } else if (strcmp(argv[i], "--cycles") == 0) {
      cycles = atol(argv[i + 1]);
    } else if (strcmp(argv[i], "--events") == 0) {
      eventsPath = argv[i + 1];
    } else if (strcmp(argv[i], "--library") == 0) {
      library = argv[i + 1];
    } else if (strcmp(argv[i], "--twin") == 0) {
      twinDelayMs = atol(argv[i + 1]);
    } else if (strcmp(argv[i], "--after-line") == 0) {
      afterLine = atol(argv[i + 1]);
    } else {
      break;
    }
  }
  if (eventsPath != NULL) {
    g_events = fopen(eventsPath, "w");
    if (g_events == NULL) return 2;
  }
  if (argc - i != 4 || cycles < 1) {
    fprintf(g_events,
            "vemtra-host: error usage: [OPTION...] SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY\n");
    return 2;
  }
  ProcessState first = {0, 0, 0};
  for (long cycle = 0; cycle < cycles; ++cycle) {
    HMODULE module = LoadLibraryA(library);
    if (module == NULL) return Fail(3, "cannot load", library);
    PatchFunction patch =
        (PatchFunction)(void*)GetProcAddress(module, "vemtra_function_12_win32_A");
    if (patch == NULL) return Fail(4, "no export in", library);
    if (twinDelayMs >= 0) {
      const int status = RunTwins(patch, argv + i, twinDelayMs);
      if (status != 0) return status;
    } else {
      patch(OrNull(argv[i]), OrNull(argv[i + 1]), OrNull(argv[i + 2]), OrNull(argv[i + 3]),
            OnProgress);
    }
    if (cycles == 1) {
      fprintf(g_events, "vemtra-host: returned\n");
      fflush(g_events);
    }
    FreeLibrary(module);
    if (cycle == 0) first = MeasureProcess();
  }
  if (cycles > 1) {
    ProcessState last = MeasureProcess();
    fprintf(g_events, "vemtra-host: returned\n");
    fprintf(g_events,
            "vemtra-host: cycles %ld handle %lu %lu free-tls %lu %lu private-kib %lu %lu\n", cycles,
            first.handle, last.handle, first.freeTlsSlots, last.freeTlsSlots, first.privateKiB,
            last.privateKiB);
  }
  if (afterLine > 0) {
    for (long written = 0; written < afterLine - 1; ++written) fputc('x', stdout);
    fputc('\n', stdout);
    fflush(stdout);
    fprintf(g_events, "vemtra-host: wrote its line\n");
  }
  fflush(g_events);
  return 0;
}

#if defined(VEMTRA_GUI_HOST)
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  return Run(__argc, __argv);
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
