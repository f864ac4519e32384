// The patch run's paths: each resolved once to one full spelling, which the
// checks, the replacement names and the deletion all use; and the refusals of
// paths that would make the run destroy one of its inputs or delete more than
// the replacement directory. The run checks them before it touches a file; a
// plan checks the ones that concern its inputs in the same order.
#ifndef VEMTRA_PATCH_RUNPATHS_H_
#define VEMTRA_PATCH_RUNPATHS_H_

#include <cstdint>
#include <string>

#include "patch/PatchOutcome.h"

namespace vemtra {

// True for a null or empty path: the argument names nothing.
bool IsBlankPath(const char* path);

// The run's four paths, each resolved with GetFullPathNameA against the
// working directory at the start (a path that does not resolve keeps its
// spelling). A bare drive ("F:", which Windows reads as that drive's working
// directory while the shell deletion reads it as the drive) stands for the
// drive's root as replacement directory, so that it is refused as one, also
// behind a "\\?\" or "\\.\" prefix; a "\\.\X:\" prefix is spelt "X:\"
// (the shell deletion would not take it).
// Each accessor gives null for a blank argument.
class RunPaths {
 public:
  RunPaths(const char* source, const char* replacementDir, const char* output,
           const char* dictionary);

  const char* source() const { return Or(source_); }
  const char* replacementDir() const { return Or(replacementDir_); }
  const char* output() const { return Or(output_); }
  const char* dictionary() const { return Or(dictionary_); }

 private:
  static const char* Or(const std::string& path) { return path.empty() ? nullptr : path.c_str(); }

  std::string source_;
  std::string replacementDir_;
  std::string output_;
  std::string dictionary_;
};

// The run's refusals, first match wins: a blank output, the output naming the
// source, the dictionary naming the source, the output naming the dictionary;
// then, unless there is no replacement directory, a wildcard in it (after a
// "\\?\" prefix), replacement names that would be too long for count entries,
// a filesystem root, the source inside it (or it), the output inside it; last
// the output on another volume than the source (the closing move could not
// succeed: refused with kMoveFailed before the rebuild). Returns the refusal,
// or nothing when none applies.
PatchFailure CheckRunPaths(const RunPaths& paths, uint32_t count);

// The same refusals, in the same order, without those that concern the
// output path.
PatchFailure CheckInputPaths(const RunPaths& paths, uint32_t count);

// Both for the paths as given (resolved here); a blank dictionary or
// replacementDir stands for none.
PatchFailure CheckRunPaths(const char* source, const char* replacementDir, const char* output,
                           const char* dictionary, uint32_t count);
PatchFailure CheckInputPaths(const char* source, const char* replacementDir, const char* dictionary,
                             uint32_t count);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_RUNPATHS_H_
