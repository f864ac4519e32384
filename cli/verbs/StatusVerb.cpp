// rpkgpatch status [--undo FILE] [--json] [--progress] [BUNDLE] PACKAGE, or
// status BUNDLE: what state a player's package is in, and the next step;
// without PACKAGE the bundle's game is looked for.
#include <cstdio>
#include <string>

#include "cli/PackageSearch.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "cli/render/BundleReport.h"
#include "cli/render/HashProgress.h"
#include "platform/HostSystem.h"
#include "tools/base/HostPaths.h"
#include "tools/bundle/BundleManifest.h"
#include "tools/bundle/PackageStatus.h"
#include "tools/bundle/ZipBundle.h"

namespace vemtra {
namespace cli {

namespace {

// Settles which package to look at, queries its state and reports it as JSON or as text. A single
// operand that is a zip file or a folder with a manifest is taken as the bundle, and the package
// is searched for. Remarks go to stderr and a successful answer to stdout. The interrupt handlers
// and the progress display are set up before QueryPackageStatus, and the display is ended before
// any result is printed.
int RunStatus(const Args& args) {
  PackageStatusRequest request;
  request.bundleDir = args.Operand("BUNDLE");
  request.package = args.Operand("PACKAGE");
  // One operand that is a bundle: its package is looked for.
  if (request.bundleDir.empty() &&
      (IsZipFile(request.package) ||
       QueryPath(JoinPath(request.package, kManifestFileName).c_str(), true).isRegular)) {
    // The operand arrived as PACKAGE, so it has to be moved to bundleDir before the search writes
    // the package it found into the same field.
    request.bundleDir = request.package;
    std::string error;
    if (!FindPackageOfBundle(request.bundleDir, &request.package, &error)) {
      return Finish("status", Outcome::kFailed, error);
    }
    // Sent to stderr so that stdout carries nothing but the answer, which matters to a reader of
    // the --json document.
    std::fprintf(stderr, "rpkgpatch status: the package found: %s\n", request.package.c_str());
  }
  request.undoPath = args.Value("--undo");
  // This makes the query more than a read: leftovers beside the package are removed, and the
  // cleanup text below tells of it.
  request.removeLeftovers = true;
  InstallInterruptHandlers();
  HashProgress shown(ProgressDisplayFor(args.Has("--progress")));
  shown.Begin("checking");
  request.progress = &shown;
  const PackageStatus status = QueryPackageStatus(request);
  shown.End();
  NoteInterruptHandled();
  // ok is tested first, so a query that reached an answer counts as done even if stopped were set
  // as well.
  const Outcome outcome = status.ok        ? Outcome::kDone
                          : status.stopped ? Outcome::kInterrupted
                                           : Outcome::kFailed;
  const std::string cleared = LeftoverCleanupText(status.cleanup);
  if (!cleared.empty()) std::fprintf(stderr, "rpkgpatch status: %s\n", cleared.c_str());
  if (!status.settled.empty())
    std::fprintf(stderr, "rpkgpatch status: %s\n", status.settled.c_str());
  // Comes before the test of status.ok, so a failed or stopped query also yields a JSON document,
  // with the exit status still taken from the outcome.
  if (args.Has("--json")) {
    WriteStatusJson(request, status);
    return ExitStatus(outcome);
  }
  if (!status.ok) return Finish("status", outcome, status.message);
  std::printf("%s\n", status.message.c_str());
  std::fflush(stdout);
  return ExitStatus(outcome);
}

const Form kStatusForm = {
    nullptr,
    {
        {"--undo", "FILE", "look at this undo file too"},
        {"--json", nullptr, "one JSON document on stdout instead"},
        {"--progress", nullptr, "show the progress also off a terminal"},
    },
    {},
    {{"BUNDLE", kOptional}, {"PACKAGE"}},
    "    Tell what state PACKAGE is in, with the next step, from its size and\n"
    "    hash, the manifest of BUNDLE (a folder or a .zip; when given) and the headers of the\n"
    "    undo files beside it: original (the package the bundle is for: apply\n"
    "    it); patched with this bundle (restorable with the undo file named, if\n"
    "    one was found); patched, restorable with an undo file found beside it\n"
    "    (restore, or apply --replace); another version or unknown (the game has\n"
    "    updated or the files are damaged: verify them in the launcher, then\n"
    "    apply). Leftovers of killed runs beside PACKAGE are named and removed.\n"
    "    The answer goes to stdout (exit 0 whatever the state); --json gives it\n"
    "    as one JSON document. Given only a BUNDLE, the package is looked for as\n"
    "    'apply' looks for it.\n",
    RunStatus};

}  // namespace

// Its answer on stdout is its result (a failed write fails the verb).
const Verb kStatusVerb = {"status", {&kStatusForm}, false};

}  // namespace cli
}  // namespace vemtra
