// rpkgpatch apply [--undo FILE] [--force] [--progress] BUNDLE [PACKAGE]:
// what a player runs to install a published patch bundle (a folder or a
// one-file .zip); without PACKAGE the game is looked for.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/HashProgress.h"
#include "cli/PackageSearch.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "platform/HostSystem.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/ZipBundle.h"

namespace vemtra {
namespace cli {

// Collects options and operands into one request, has ApplyBundleAt do the work, and turns its
// outcome into a message on stderr and an exit code. Options and operands may be mixed in any
// order.
int RunApplyVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  BundleApplyRequest request;
  bool progress = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--force") {
      request.force = true;
    } else if (arg == "--progress") {
      progress = true;
    } else if (arg == "--undo") {
      // An empty FILE is refused like an absent one. Whatever follows is taken as the name, so
      // "--undo --force" sets undoPath to "--force" and leaves force unset.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return UsageError("apply", "--undo needs a FILE");
      request.undoPath = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to count as an option and becomes an operand.
      return UsageError("apply", ("unknown option " + arg).c_str());
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() != 1 && operands.size() != 2) {
    return UsageError("apply", "expected BUNDLE and PACKAGE");
  }
  request.bundleDir = operands[0];
  if (operands.size() == 2) {
    request.package = operands[1];
  } else {
    std::string error;
    if (!FindPackageOfBundle(request.bundleDir, &request.package, &error)) return Fail("apply", error);
    std::fprintf(stderr, "rpkgpatch apply: the package found: %s\n", request.package.c_str());
  }

  // Installed before hashing starts, so an interrupt during the long part is already handled by
  // the check below.
  InstallInterruptHandlers();
  request.progress = ProgressDisplayFor(progress);
  HashProgress shown(request.progress);
  shown.Begin("checking");
  // The request holds only the address of shown, which must therefore outlive the ApplyBundleAt
  // call.
  request.hashProgress = &shown;
  BundleApplyResult result = ApplyBundleAt(request);
  shown.End();
  NoteInterruptHandled();
  // An interrupt replaces only a refused or failed outcome. When the signal comes too late to stop
  // the patch, the result stays kPatched and the exit code reports success.
  if (InterruptRequested() && result.outcome != ApplyOutcome::kPatched &&
      result.outcome != ApplyOutcome::kAlreadyPatched) {
    result.outcome = ApplyOutcome::kInterrupted;
    result.message = "interrupted; " + request.package + " is unchanged";
  }
  switch (result.outcome) {
    case ApplyOutcome::kPatched:
    case ApplyOutcome::kAlreadyPatched:
      std::fprintf(stderr, "rpkgpatch apply: %s\n", result.message.c_str());
      return kExitSuccess;
    case ApplyOutcome::kInterrupted:
      std::fprintf(stderr, "rpkgpatch apply: %s\n", result.message.c_str());
      return kExitInterrupted;
    case ApplyOutcome::kRefused:
    case ApplyOutcome::kFailed:
      break;
  }
  // Refused and failed outcomes both end here, told apart only by their message.
  return Fail("apply", result.message);
}

}  // namespace cli
}  // namespace vemtra
