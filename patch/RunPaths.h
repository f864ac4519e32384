// The patch run's refusals of paths: those that would make the run destroy
// one of its inputs or delete more than the replacement directory. The run
// checks them before it touches a file; a plan checks the ones that concern
// its inputs in the same order.
#ifndef VEMTRA_PATCH_RUNPATHS_H_
#define VEMTRA_PATCH_RUNPATHS_H_

#include <cstdint>

#include "patch/PatchOutcome.h"

namespace vemtra {

// True for a null or empty path: the argument names nothing.
bool IsBlankPath(const char* path);

// The run's refusals, first match wins: a blank output, the output naming the
// source, the dictionary naming the source, the output naming the dictionary;
// then, unless replacementDir is blank, a wildcard in it, a filesystem root,
// the source inside it (or it), the output inside it, and replacement names
// that would not fit for count entries. Returns the refusal, or nothing when
// none applies. A blank dictionary or replacementDir stands for none.
PatchFailure CheckRunPaths(const char* source, const char* replacementDir, const char* output,
                           const char* dictionary, uint32_t count);

// The same refusals, in the same order, without those that concern the
// output path.
PatchFailure CheckInputPaths(const char* source, const char* replacementDir,
                             const char* dictionary, uint32_t count);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_RUNPATHS_H_
