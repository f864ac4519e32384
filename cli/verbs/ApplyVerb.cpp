// rpkgpatch apply [--undo FILE] [--force] [--progress] BUNDLE_DIR PACKAGE:
// what a player runs to install a published patch bundle.
#include <cstdio>
#include <string>

#include "cli/render/HashProgress.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "platform/HostSystem.h"
#include "tools/bundle/Bundle.h"

namespace vemtra {
namespace cli {

namespace {

int RunApply(const Args& args) {
  BundleApplyRequest request;
  request.force = args.Has("--force");
  request.undoPath = args.Value("--undo");
  request.bundleDir = args.Operand("BUNDLE_DIR");
  request.package = args.Operand("PACKAGE");

  // Comes before ApplyBundle so that an interrupt during the run is seen by the InterruptRequested
  // test below.
  InstallInterruptHandlers();
  request.progress = ProgressDisplayFor(args.Has("--progress"));
  HashProgress shown(request.progress);
  shown.Begin("checking");
  // The request holds only the address, so shown must outlive the ApplyBundle call.
  request.hashProgress = &shown;
  BundleApplyResult result = ApplyBundle(request);
  shown.End();
  NoteInterruptHandled();
  // An interrupt that arrives too late to stop the work does not hide a success: kPatched and
  // kAlreadyPatched keep their outcome and message. Any other outcome, a refusal included, is
  // reported as interrupted, and its own message is replaced.
  if (InterruptRequested() && result.outcome != ApplyOutcome::kPatched &&
      result.outcome != ApplyOutcome::kAlreadyPatched) {
    result.outcome = ApplyOutcome::kInterrupted;
    result.message = "interrupted; " + request.package + " is unchanged";
  }
  switch (result.outcome) {
    case ApplyOutcome::kPatched:
    case ApplyOutcome::kAlreadyPatched:
      return Finish("apply", Outcome::kDone, result.message);
    case ApplyOutcome::kInterrupted:
      return Finish("apply", Outcome::kInterrupted, result.message);
    // A refusal and a failure share one outcome for the caller and differ only in the message.
    case ApplyOutcome::kRefused:
    case ApplyOutcome::kFailed:
      break;
  }
  return Finish("apply", Outcome::kFailed, result.message);
}

// RunApply fetches options and operands by these exact names, so a name changed here must change
// there too. The null first field stands where the form of "bundle" has its word "create", as
// "apply" takes no such word. The help text promises exit codes and an undo file name, so it has
// to follow any change in that behaviour.
const Form kApplyForm = {
    nullptr,
    {
        {"--undo", "FILE", "the undo file instead of PACKAGE.undo (a new file)"},
        {"--force", nullptr, "patch a PACKAGE of another version too"},
        {"--progress", nullptr, "show the progress also off a terminal"},
    },
    {},
    {{"BUNDLE_DIR"}, {"PACKAGE"}},
    "    Install a patch bundle: check every file of BUNDLE_DIR against its\n"
    "    manifest, then PACKAGE's size and hash (a package already patched with\n"
    "    the bundle: exit 0, nothing changed; another version: exit 1, unless\n"
    "    --force), then patch it as 'patch' does, writing the undo file\n"
    "    PACKAGE.undo (or FILE; never overwritten) and checking the result\n"
    "    against the manifest before PACKAGE is replaced. The bundle is kept.\n",
    RunApply};

}  // namespace

const Verb kApplyVerb = {"apply", {&kApplyForm}, true};

}  // namespace cli
}  // namespace vemtra
