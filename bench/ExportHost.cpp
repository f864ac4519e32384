// vemtra_export_host: the native counterpart of the Windows test host. Loads
// the shared library and calls its export once, without a progress function,
// so the library's run can be timed apart from the rpkgpatch tool.
//
//   vemtra_export_host LIBRARY SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY
//
// The export's own progress line goes to standard output.
#include <dlfcn.h>

#include <cstdio>

namespace {

using Export = void (*)(const char*, const char*, const char*, const char*, void*);

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: vemtra_export_host LIBRARY SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "vemtra_export_host: %s\n", dlerror());
    return 1;
  }
  const auto run = reinterpret_cast<Export>(dlsym(library, "vemtra_function_12_win32_A"));
  if (run == nullptr) {
    std::fprintf(stderr, "vemtra_export_host: no export in %s\n", argv[1]);
    return 1;
  }
  run(argv[2], argv[3], argv[4], argv[5], nullptr);
  std::fflush(stdout);
  return 0;
}
