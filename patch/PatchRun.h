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

// How a patch run ended. Every outcome but kPatched leaves the source
// package, the replacement directory with all its files and the dictionary
// file as they were, and no output file behind.
enum class PatchOutcome {
  kPatched,  // the source now holds the rebuilt package; inputs consumed

  // The header test.
  kBadMagic,       // the source's magic is not "GKPR" (or it cannot be read)
  kCountMismatch,  // the index size is not 20 x the sub-file count

  // Refused before anything was touched.
  kNoOutputPath,             // OutputPath null or empty
  kOutputIsSource,           // OutputPath names the source package
  kDictionaryIsSource,       // DictionaryPath names the source package
  kOutputIsDictionary,       // OutputPath names the dictionary file
  kSourceInReplacementDir,   // the source lies inside (or is) ReplacementDir
  kOutputInReplacementDir,   // OutputPath lies inside ReplacementDir
  kReplacementDirIsRoot,     // ReplacementDir is a filesystem root
  kReplacementDirWildcard,   // ReplacementDir holds '*' or '?'
  kReplacementDirTooLong,    // a replacement file name would not fit
  kTableBlockPastEnd,        // the table block runs past the end of the source
  kTableBlockTooLarge,       // the table block cannot be held in memory
  kBadDataOffsets,           // data offsets decrease or pass the end of the source

  // Failures during the run; the output is removed.
  kWriteFailed,             // the output could not be created, written or flushed
  kSourceReadFailed,        // the source delivered fewer bytes than an extent
  kReplacementReadFailed,   // a replacement file delivered fewer bytes than its size
  kReplacementTooLarge,     // a plain replacement file of 2^31 bytes or more
  kMoveFailed,              // the output could not be moved over the source
  kOutOfMemory,             // an allocation failed
  kUnexpectedError,         // any other exception inside the run
};

// The code page 936 fatal message the run prints for outcome (beginning
// with the words for "fatal error" and ending in a line feed), or null for
// kPatched. The texts are static.
const char* PatchOutcomeMessage(PatchOutcome outcome);

// One patch run with the export's five arguments (ReplacementDir and
// DictionaryPath may be null or empty for none). Prints the progress line
// for each entry and, on failure, the outcome's message to standard output;
// when the failure comes after a progress line, a line feed ends that line
// first. Never throws.
PatchOutcome PatchRun(const char* sourcePath, const char* replacementDir, const char* outputPath,
                      const char* dictionaryPath, ProgressCallback callback) noexcept;

}  // namespace vemtra

#endif  // VEMTRA_PATCH_PATCHRUN_H_
