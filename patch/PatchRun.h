// The patch run: rebuilds a "pc_rpkg" package with replacement sub-files and
// translated movie subtitles, then replaces the source package with it.
#ifndef VEMTRA_PATCH_PATCHRUN_H_
#define VEMTRA_PATCH_PATCHRUN_H_

#include <cstdint>

#include "patch/PatchOutcome.h"
#include "platform/ExportAbi.h"

extern "C" {

// Told of each entry before it is processed: (zero-based index, entry count).
// Called with the Windows API convention (stdcall on 32-bit Windows).
typedef void(VEMTRA_STDCALL* ProgressCallback)(uint32_t index, uint32_t count);

// The library's only export: one patch run. Returns nothing; reports through
// the console and the file system.
VEMTRA_EXPORT void VEMTRA_CDECL vemtra_function_12_win32_A(const char* SourcePath,
                                                            const char* ReplacementDir,
                                                            const char* OutputPath,
                                                            const char* DictionaryPath,
                                                            ProgressCallback callback);
}

namespace vemtra {

// One patch run with the export's five arguments (ReplacementDir and
// DictionaryPath may be null or empty for none). Prints the progress line
// for each entry and, on failure, the outcome's message to standard output;
// when the failure comes after a progress line, a line feed ends that line
// first. Never throws.
PatchOutcome PatchRun(const char* sourcePath, const char* replacementDir, const char* outputPath,
                      const char* dictionaryPath, ProgressCallback callback) noexcept;

// For hosts (never the export): called once the output is complete, every
// entry and the table block written, before it is flushed and moved over
// the source, which is still as it was. It may throw to end the run: the run
// then removes its output, as after any failure (kUnexpectedError), and
// leaves every input as it was.
typedef void (*OutputCompleteHook)(void* context, const char* outputPath);

// PatchRun with that hook (null: none).
PatchOutcome PatchRun(const char* sourcePath, const char* replacementDir, const char* outputPath,
                      const char* dictionaryPath, ProgressCallback callback,
                      OutputCompleteHook hook, void* hookContext) noexcept;

}  // namespace vemtra

#endif  // VEMTRA_PATCH_PATCHRUN_H_
