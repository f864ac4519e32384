// A host program for vemtra.dll, as a game's patcher would be one: it loads
// the library with LoadLibraryA, resolves the export by name and by ordinal 1,
// and calls it once with a stdcall progress function.
//
//   vemtra_host [--no-callback] SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY [LIBRARY]
//
// An argument of exactly "<null>" is passed as a null pointer (no Windows
// path can hold '<'); --no-callback passes a null progress function. LIBRARY
// defaults to vemtra.dll, found beside the host.
//
// Standard output carries exactly the bytes the library prints: it is put in
// binary mode first, so the runtime adds no carriage returns. Standard error
// carries one line per event, each starting with kEventPrefix:
//   "<prefix>callback INDEX COUNT"  for each progress call, in order;
//   "<prefix>returned"               once the export has returned;
//   "<prefix>host exception caught"  after that, once the host has thrown
//                                    and caught a C++ exception of its own;
//   "<prefix>error TEXT"             when the host cannot do its job.
// Exit status: 0 after the call returned, kExitUsage, kExitLoad, kExitExport,
// kExitOrdinal or kExitCallingConvention otherwise.
#include <fcntl.h>
#include <io.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <stdexcept>

namespace {

constexpr const char kEventPrefix[] = "vemtra-host: ";
constexpr const char kNullArgument[] = "<null>";
constexpr const char kNoCallbackOption[] = "--no-callback";
constexpr const char kDefaultLibrary[] = "vemtra.dll";
constexpr const char kExportName[] = "vemtra_function_12_win32_A";
constexpr WORD kExportOrdinal = 1;

constexpr int kExitUsage = 2;
constexpr int kExitLoad = 3;
constexpr int kExitExport = 4;
constexpr int kExitOrdinal = 5;
constexpr int kExitCallingConvention = 6;

// The five arguments of the export, in call order.
struct ExportArguments {
  const char* sourcePath;
  const char* replacementDir;
  const char* outputPath;
  const char* dictionaryPath;
  void* progressCallback;
};

}  // namespace

// Calls fn(args) as a cdecl function of five 32-bit arguments and returns by
// how many bytes the stack pointer moved beyond what the caller itself pops:
// 0 for a cdecl callee, 20 for one that removed its own arguments.
extern "C" int32_t CallCdeclFiveChecked(void* fn, const ExportArguments* args);
asm(".text\n"
    ".globl _CallCdeclFiveChecked\n"
    "_CallCdeclFiveChecked:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 12(%ebp), %esi\n"
    "  movl %esp, %edi\n"
    "  pushl 16(%esi)\n"
    "  pushl 12(%esi)\n"
    "  pushl 8(%esi)\n"
    "  pushl 4(%esi)\n"
    "  pushl 0(%esi)\n"
    "  call *8(%ebp)\n"
    "  addl $20, %esp\n"
    "  movl %esp, %eax\n"
    "  subl %edi, %eax\n"
    "  movl %edi, %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

namespace {

void Event(const char* text) { fprintf(stderr, "%s%s\n", kEventPrefix, text); }

// Reports what went wrong, with the Windows error code of a failed API call.
int Fail(int status, const char* what, bool apiFailed = true) {
  const DWORD error = GetLastError();
  if (apiFailed) {
    fprintf(stderr, "%serror %s (Windows error %lu)\n", kEventPrefix, what,
            static_cast<unsigned long>(error));
  } else {
    fprintf(stderr, "%serror %s\n", kEventPrefix, what);
  }
  return status;
}

// The progress function the library calls before each entry.
void WINAPI OnProgress(uint32_t index, uint32_t count) {
  fprintf(stderr, "%scallback %u %u\n", kEventPrefix, static_cast<unsigned>(index),
          static_cast<unsigned>(count));
  fflush(stderr);
}

const char* ArgumentOrNull(const char* arg) {
  return strcmp(arg, kNullArgument) == 0 ? nullptr : arg;
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argv[0];
  bool withCallback = true;
  if (argc > 1 && strcmp(argv[1], kNoCallbackOption) == 0) {
    withCallback = false;
    --argc;
    ++argv;
  }
  if (argc != 5 && argc != 6) {
    fprintf(stderr,
            "usage: %s [%s] SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY [LIBRARY]\n"
            "  %s passes a null pointer\n",
            program, kNoCallbackOption, kNullArgument);
    return kExitUsage;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  const char* library = argc == 6 ? argv[5] : kDefaultLibrary;
  HMODULE module = LoadLibraryA(library);
  if (module == nullptr) return Fail(kExitLoad, "LoadLibraryA failed");
  FARPROC byName = GetProcAddress(module, kExportName);
  if (byName == nullptr) return Fail(kExitExport, "export not found by name");
  FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(kExportOrdinal));
  if (byOrdinal != byName) {
    return Fail(kExitOrdinal, "export by ordinal 1 differs from by name", byOrdinal == nullptr);
  }

  ExportArguments args;
  args.sourcePath = ArgumentOrNull(argv[1]);
  args.replacementDir = ArgumentOrNull(argv[2]);
  args.outputPath = ArgumentOrNull(argv[3]);
  args.dictionaryPath = ArgumentOrNull(argv[4]);
  args.progressCallback = withCallback ? reinterpret_cast<void*>(&OnProgress) : nullptr;
  const int32_t drift = CallCdeclFiveChecked(reinterpret_cast<void*>(byName), &args);
  fflush(stdout);
  if (drift != 0) return Fail(kExitCallingConvention, "export is not cdecl", false);
  Event("returned");
  // The host's own exceptions still work beside the library.
  try {
    throw std::runtime_error("host");
  } catch (const std::exception&) {
    Event("host exception caught");
  }
  FreeLibrary(module);
  return 0;
}
