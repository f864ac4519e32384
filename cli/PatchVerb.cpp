// rpkgpatch patch SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY: one patch run.
#include <cstdio>
#include <cstring>

#include "cli/Verbs.h"
#include "patch/PatchRun.h"

namespace vemtra {
namespace cli {

namespace {

// Set by the progress callback: a progress line is showing.
bool g_progressShown = false;

void WINAPI NoteProgress(uint32_t, uint32_t) { g_progressShown = true; }

// "-" stands for "none".
const char* OrNone(const char* arg) { return std::strcmp(arg, "-") == 0 ? nullptr : arg; }

const char* Reason(PatchOutcome outcome) {
  switch (outcome) {
    case PatchOutcome::kPatched:
      return "patched";
    case PatchOutcome::kBadMagic:
      return "the source is not a pc_rpkg package (or cannot be read)";
    case PatchOutcome::kCountMismatch:
      return "the index size does not match the sub-file count";
    case PatchOutcome::kNoOutputPath:
      return "no output path given";
    case PatchOutcome::kOutputIsSource:
      return "the output is the source package itself";
    case PatchOutcome::kDictionaryIsSource:
      return "the dictionary is the source package itself";
    case PatchOutcome::kOutputIsDictionary:
      return "the output is the dictionary file itself";
    case PatchOutcome::kSourceInReplacementDir:
      return "the source package lies inside the replacement directory";
    case PatchOutcome::kOutputInReplacementDir:
      return "the output lies inside the replacement directory";
    case PatchOutcome::kReplacementDirIsRoot:
      return "the replacement directory is a filesystem root";
    case PatchOutcome::kReplacementDirWildcard:
      return "the replacement directory holds a wildcard character (* or ?)";
    case PatchOutcome::kReplacementDirTooLong:
      return "the replacement directory path is too long for the replacement file names";
    case PatchOutcome::kTableBlockPastEnd:
      return "the package's table block runs past the end of the file";
    case PatchOutcome::kTableBlockTooLarge:
      return "the package's table block is too large to hold in memory";
    case PatchOutcome::kBadDataOffsets:
      return "the package's data offsets decrease or point past the end of the file";
    case PatchOutcome::kWriteFailed:
      return "the output could not be written (disk full?)";
    case PatchOutcome::kSourceReadFailed:
      return "the source package could not be read completely";
    case PatchOutcome::kReplacementReadFailed:
      return "a replacement file could not be read completely";
    case PatchOutcome::kReplacementTooLarge:
      return "a plain replacement file is 2 GiB or larger";
    case PatchOutcome::kMoveFailed:
      return "the output could not be moved over the source (read-only, or another volume?)";
    case PatchOutcome::kOutOfMemory:
      return "out of memory";
    case PatchOutcome::kUnexpectedError:
      break;
  }
  return "unexpected internal error";
}

}  // namespace

int RunPatchVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc != 5) return UsageError("patch", "expected 4 arguments");
  const char* source = argv[1];
  g_progressShown = false;
  const PatchOutcome outcome =
      PatchRun(source, OrNone(argv[2]), argv[3], OrNone(argv[4]), NoteProgress);
  if (outcome != PatchOutcome::kPatched) {
    std::fflush(stdout);
    std::fprintf(stderr, "rpkgpatch patch: %s: %s; nothing was changed\n", source, Reason(outcome));
    return kExitFailure;
  }
  // The library leaves its last progress line open.
  std::printf("%spatched %s\n", g_progressShown ? "\n" : "", source);
  return kExitSuccess;
}

}  // namespace cli
}  // namespace vemtra
