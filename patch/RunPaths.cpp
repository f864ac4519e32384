#include "patch/RunPaths.h"

#include <cstring>

#include "patch/FileIdentity.h"
#include "patch/Package.h"
#include "platform/PathRules.h"

namespace vemtra {

namespace {

// The full spelling of path, or path itself when it does not resolve. A
// "\\.\X:" prefix is spelt as the drive ("X:"), which the shell reads too.
std::string FullPath(const char* path) {
  if (IsBlankPath(path)) return std::string();
  const std::string plain = WithoutDevicePrefix(path);
  std::string full = FullPathName(plain.c_str());
  return full.empty() ? plain : full;
}

bool HasWildcard(const char* path) {
  // The prefix itself contains a question mark: "\\?\D:\new" must pass, while "\\?\D:\n*w" must
  // not.
  path += LiteralPathPrefixLength(path);
  return std::strchr(path, '*') != nullptr || std::strchr(path, '?') != nullptr;
}

// checkOutput false: output is ignored and none of its refusals applies.
PatchFailure CheckPaths(const RunPaths& paths, bool checkOutput, uint32_t count) {
  const char* const source = paths.source();
  const char* const dir = paths.replacementDir();
  const char* const output = paths.output();
  const char* const dictionary = paths.dictionary();
  if (checkOutput) {
    if (output == nullptr) return PatchOutcome::kNoOutputPath;
    if (IsSameFile(output, source)) return PatchOutcome::kOutputIsSource;
  }
  // This holds without an output too, as both files are inputs.
  if (dictionary != nullptr && IsSameFile(dictionary, source)) {
    return PatchOutcome::kDictionaryIsSource;
  }
  if (checkOutput && dictionary != nullptr && IsSameFile(output, dictionary)) {
    return PatchOutcome::kOutputIsDictionary;
  }
  if (dir != nullptr) {
    if (HasWildcard(dir)) return PatchOutcome::kReplacementDirWildcard;
    // Before the root test: a path too long to open would pass for a root.
    if (!ReplacementNamesFit(dir, count)) return PatchOutcome::kReplacementDirTooLong;
    // A root holds everything, so it is named as such before the inside tests.
    if (IsFilesystemRoot(dir)) return PatchOutcome::kReplacementDirIsRoot;
    if (IsSameFile(dir, source) || LiesInside(source, dir)) {
      return PatchOutcome::kSourceInReplacementDir;
    }
    if (checkOutput && LiesInside(output, dir)) return PatchOutcome::kOutputInReplacementDir;
  }
  if (checkOutput && OnOtherVolume(output, source)) return PatchOutcome::kMoveFailed;
  return std::nullopt;
}

}  // namespace

bool IsBlankPath(const char* path) { return path == nullptr || path[0] == '\0'; }

// The backslash goes on before resolving: "F:" becomes "F:\", whereas "F:" alone could resolve to
// a folder such as "F:\work" and escape the root test.
RunPaths::RunPaths(const char* source, const char* replacementDir, const char* output,
                   const char* dictionary)
    : source_(FullPath(source)),
      replacementDir_(IsBareDrive(replacementDir)
                          ? FullPath((std::string(replacementDir) + "\\").c_str())
                          : FullPath(replacementDir)),
      output_(FullPath(output)),
      dictionary_(FullPath(dictionary)) {}

PatchFailure CheckRunPaths(const RunPaths& paths, uint32_t count) {
  return CheckPaths(paths, true, count);
}

PatchFailure CheckInputPaths(const RunPaths& paths, uint32_t count) {
  return CheckPaths(paths, false, count);
}

PatchFailure CheckRunPaths(const char* source, const char* replacementDir, const char* output,
                           const char* dictionary, uint32_t count) {
  // The temporary lives until the call returns, so the pointers CheckPaths takes from its strings
  // stay valid throughout.
  return CheckRunPaths(RunPaths(source, replacementDir, output, dictionary), count);
}

PatchFailure CheckInputPaths(const char* source, const char* replacementDir, const char* dictionary,
                             uint32_t count) {
  // The null output becomes an empty string, which no test looks at here.
  return CheckInputPaths(RunPaths(source, replacementDir, nullptr, dictionary), count);
}

}  // namespace vemtra
