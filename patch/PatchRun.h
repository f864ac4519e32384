// The patch run: rebuilds a "pc_rpkg" package with replacement sub-files and
// translated movie subtitles, then replaces the source package with it.
#ifndef VEMTRA_PATCH_PATCHRUN_H_
#define VEMTRA_PATCH_PATCHRUN_H_

#include <cstdint>

#include "platform/WinApi.h"

#if defined(_WIN32)
#define VEMTRA_CDECL __cdecl
#define VEMTRA_EXPORT
#else
#define VEMTRA_CDECL
#define VEMTRA_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Told of each entry before it is processed: (zero-based index, entry count).
// Called with the Windows API convention (stdcall on 32-bit Windows).
typedef void(WINAPI* ProgressCallback)(uint32_t index, uint32_t count);

// The library's only export: one patch run. Returns nothing; reports through
// the console and the file system.
VEMTRA_EXPORT void VEMTRA_CDECL vemtra_function_12_win32_A(const char* SourcePath,
                                                            const char* ReplacementDir,
                                                            const char* OutputPath,
                                                            const char* DictionaryPath,
                                                            ProgressCallback callback);
}

namespace vemtra {

// How a patch run ended (filled in by the patch run).
enum class PatchOutcome;

}  // namespace vemtra

#endif  // VEMTRA_PATCH_PATCHRUN_H_
