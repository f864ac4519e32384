// rpkgpatch apply [--undo FILE] [--force | --replace] [--json] [--progress]
// BUNDLE [PACKAGE]: what a player runs to install a published patch bundle
// (a folder or a one-file .zip); without PACKAGE the game is looked for.
#include <cstdio>
#include <string>

#include "cli/PackageSearch.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "cli/render/BundleReport.h"
#include "cli/render/HashProgress.h"
#include "platform/HostSystem.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/ZipBundle.h"

namespace vemtra {
namespace cli {

namespace {

int RunApply(const Args& args) {
  BundleApplyRequest request;
  request.force = args.Has("--force");
  request.replace = args.Has("--replace");
  if (request.force && request.replace)
    return args.UsageError("--force and --replace exclude each other");
  request.undoPath = args.Value("--undo");
  request.bundleDir = args.Operand("BUNDLE");
  request.package = args.Operand("PACKAGE");
  if (request.package.empty()) {
    std::string error;
    if (!FindPackageOfBundle(request.bundleDir, &request.package, &error)) {
      return Finish("apply", Outcome::kFailed, error);
    }
    std::fprintf(stderr, "rpkgpatch apply: the package found: %s\n", request.package.c_str());
  }

  InstallInterruptHandlers();
  request.progress = ProgressDisplayFor(args.Has("--progress"));
  HashProgress shown(request.progress);
  shown.Begin("checking");
  request.hashProgress = &shown;
  BundleApplyResult result = ApplyBundleAt(request);
  shown.End();
  NoteInterruptHandled();
  if (InterruptRequested() && result.outcome != ApplyOutcome::kPatched &&
      result.outcome != ApplyOutcome::kAlreadyPatched) {
    result.outcome = ApplyOutcome::kInterrupted;
    result.message = "interrupted; " + request.package + " is unchanged";
  }
  Outcome outcome = Outcome::kFailed;
  switch (result.outcome) {
    case ApplyOutcome::kPatched:
    case ApplyOutcome::kAlreadyPatched:
      outcome = Outcome::kDone;
      break;
    case ApplyOutcome::kInterrupted:
      outcome = Outcome::kInterrupted;
      break;
    case ApplyOutcome::kRefused:
    case ApplyOutcome::kFailed:
      break;
  }
  if (!result.leftovers.empty())
    std::fprintf(stderr, "rpkgpatch apply: %s\n", result.leftovers.c_str());
  if (args.Has("--json")) {
    WriteApplyJson(request, result);
    return ExitStatus(outcome);
  }
  for (const std::string& warning : result.report.warnings) {
    std::fprintf(stderr, "rpkgpatch apply: warning: %s\n", warning.c_str());
  }
  return Finish("apply", outcome, result.message);
}

const Form kApplyForm = {
    nullptr,
    {
        {"--undo", "FILE", "the undo file instead of PACKAGE.undo"},
        {"--replace", nullptr,
         "restore a package another patch made (its undo file beside it) and apply"},
        {"--force", nullptr,
         "patch a PACKAGE the bundle is not for; risky: the result is not checked, a patched "
         "package gets a second patch on top"},
        {"--json", nullptr, "one JSON document on stdout instead"},
        {"--progress", nullptr, "show the progress also off a terminal"},
    },
    {},
    {{"BUNDLE"}, {"PACKAGE", kOptional}},
    "    Install a patch bundle, a folder or a one-file .zip (whose entries are\n"
    "    checked and extracted beside PACKAGE first): clear what killed runs\n"
    "    left beside PACKAGE, check every file of BUNDLE against its manifest\n"
    "    (each must be a plain file of the bundle folder: no link, FIFO or\n"
    "    folder), then PACKAGE's size and\n"
    "    hash, then patch it as 'patch' does, writing the undo file PACKAGE.undo\n"
    "    (or FILE) and checking the result against the manifest before PACKAGE\n"
    "    is replaced. The bundle is kept. The result's size and the free space\n"
    "    for the patched package and the undo file are checked before anything\n"
    "    is written.\n"
    "    A package already patched with the bundle: exit 0, nothing changed. An\n"
    "    undo file there that describes this package and bundle (a package\n"
    "    restored and patched again) is kept; any other is refused, named with\n"
    "    what it restores. A package another bundle or patch made, whose undo\n"
    "    file lies beside it: refused with the way on, --replace, which restores\n"
    "    it and applies this bundle in one step (the package is always the old\n"
    "    result or the new one; the new undo file replaces the old one once the\n"
    "    new patch is in place). Another version: exit 1 (verify the game files\n"
    "    in the launcher, then apply); --force patches it all the same, at the\n"
    "    risk its help line names.\n"
    "    Without PACKAGE the package is looked for in the Steam libraries (by the\n"
    "    bundle's --steam-app and --package-path) and in the working directory\n"
    "    and the folders above it.\n",
    RunApply};

}  // namespace

const Verb kApplyVerb = {"apply", {&kApplyForm}, true};

}  // namespace cli
}  // namespace vemtra
