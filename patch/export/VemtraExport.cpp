// The library's one export: a patch run whose outcome the host never sees
// (the run has printed it). No exception leaves the call.
#include "patch/PatchRun.h"

extern "C" void VEMTRA_CDECL vemtra_function_12_win32_A(const char* SourcePath,
                                                         const char* ReplacementDir,
                                                         const char* OutputPath,
                                                         const char* DictionaryPath,
                                                         ProgressCallback callback) {
  try {
    vemtra::PatchRun(SourcePath, ReplacementDir, OutputPath, DictionaryPath, callback);
  } catch (...) {
  }
}
