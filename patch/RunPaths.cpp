#include "patch/RunPaths.h"

#include <cstring>

#include "patch/FileIdentity.h"
#include "patch/Package.h"

namespace vemtra {

namespace {

bool HasWildcard(const char* path) {
  return std::strchr(path, '*') != nullptr || std::strchr(path, '?') != nullptr;
}

// checkOutput false: output is ignored and none of its refusals applies.
PatchFailure CheckPaths(const char* source, const char* dir, bool checkOutput, const char* output,
                        const char* dictionary, uint32_t count) {
  const bool hasDictionary = !IsBlankPath(dictionary);
  if (checkOutput) {
    if (IsBlankPath(output)) return PatchOutcome::kNoOutputPath;
    if (IsSameFile(output, source)) return PatchOutcome::kOutputIsSource;
  }
  if (hasDictionary && IsSameFile(dictionary, source)) return PatchOutcome::kDictionaryIsSource;
  if (checkOutput && hasDictionary && IsSameFile(output, dictionary)) {
    return PatchOutcome::kOutputIsDictionary;
  }
  if (IsBlankPath(dir)) return std::nullopt;
  // A root holds everything, so it is named as such before the inside tests.
  if (HasWildcard(dir)) return PatchOutcome::kReplacementDirWildcard;
  if (IsFilesystemRoot(dir)) return PatchOutcome::kReplacementDirIsRoot;
  if (IsSameFile(dir, source) || LiesInside(source, dir)) {
    return PatchOutcome::kSourceInReplacementDir;
  }
  if (checkOutput && LiesInside(output, dir)) return PatchOutcome::kOutputInReplacementDir;
  if (!ReplacementNamesFit(dir, count)) return PatchOutcome::kReplacementDirTooLong;
  return std::nullopt;
}

}  // namespace

bool IsBlankPath(const char* path) { return path == nullptr || path[0] == '\0'; }

PatchFailure CheckRunPaths(const char* source, const char* replacementDir, const char* output,
                           const char* dictionary, uint32_t count) {
  return CheckPaths(source, replacementDir, true, output, dictionary, count);
}

PatchFailure CheckInputPaths(const char* source, const char* replacementDir,
                             const char* dictionary, uint32_t count) {
  return CheckPaths(source, replacementDir, false, nullptr, dictionary, count);
}

}  // namespace vemtra
