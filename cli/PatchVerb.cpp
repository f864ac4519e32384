// rpkgpatch patch SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY: one patch run.
#include <cstdio>
#include <cstring>

#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "patch/PatchRun.h"

namespace vemtra {
namespace cli {

namespace {

// Set by the progress callback: a progress line is showing.
bool g_progressShown = false;

void VEMTRA_STDCALL NoteProgress(uint32_t, uint32_t) { g_progressShown = true; }

// "-" stands for "none".
const char* OrNone(const char* arg) { return std::strcmp(arg, "-") == 0 ? nullptr : arg; }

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
    std::fprintf(stderr, "rpkgpatch patch: %s: %s; nothing was changed\n", source, PatchOutcomeReason(outcome));
    return kExitFailure;
  }
  // The library leaves its last progress line open.
  std::printf("%spatched %s\n", g_progressShown ? "\n" : "", source);
  return kExitSuccess;
}

}  // namespace cli
}  // namespace vemtra
