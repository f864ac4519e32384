// Placeholder; the patch run fills this in.
#include "patch/PatchRun.h"

extern "C" void VEMTRA_CDECL vemtra_function_12_win32_A(const char*, const char*, const char*,
                                                         const char*, ProgressCallback) {}
