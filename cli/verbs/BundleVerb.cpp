// rpkgpatch bundle create [--title TEXT] [--notes TEXT] BUNDLE_DIR SOURCE
// REPLACEMENT_DIR DICTIONARY: writes the folder a translator publishes.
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

int RunBundleCreate(const Args& args) {
  BundleCreateRequest request;
  request.title = args.Value("--title");
  request.notes = args.Value("--notes");
  request.bundleDir = args.Operand("BUNDLE_DIR");
  request.source = args.Operand("SOURCE");
  request.replacementDir = args.Operand("REPLACEMENT_DIR");
  request.dictionary = args.Operand("DICTIONARY");

  InstallInterruptHandlers();
  request.progress = ProgressDisplayFor(args.Has("--progress"));
  HashProgress shown(request.progress);
  shown.Begin("hashing");
  // The request refers to shown by address, so shown is declared in this function and lives past
  // the CreateBundle call.
  request.hashProgress = &shown;
  const BundleCreateResult result = CreateBundle(request);
  shown.End();
  NoteInterruptHandled();
  // Only a failed run is put down to the interrupt. If the bundle was finished although an
  // interrupt came in meanwhile, the run is still reported as done.
  if (!result.ok && InterruptRequested()) {
    return Finish("bundle", Outcome::kInterrupted, "interrupted; no bundle was written");
  }
  if (!result.ok) return Finish("bundle", Outcome::kFailed, result.message);
  // The value returned by Finish is not passed on here, because the files left out are still to be
  // listed; the function returns kExitSuccess itself at the end.
  Finish("bundle", Outcome::kDone, result.message);
  // Files left out are a note and not a failure: the list goes to standard error and the exit code
  // stays that of success. Two names are joined as "a, b".
  if (!result.leftOut.empty()) {
    std::string names;
    for (const std::string& name : result.leftOut) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "rpkgpatch bundle: left out, as the patch does not use them: %s\n",
                 names.c_str());
  }
  return kExitSuccess;
}

// The names must match those RunBundleCreate asks for. Title and notes carry kEmptyAllowed, and
// the last two operands carry kNoneDash, unlike BUNDLE_DIR and SOURCE, which have no such mark.
// The help text lists what the manifest records, so it needs to change along with the manifest's
// contents.
const Form kBundleCreateForm = {
    "create",
    {
        {"--title", "TEXT", "the bundle's title, shown to players", kEmptyAllowed},
        {"--notes", "TEXT", "notes for players", kEmptyAllowed},
        {"--progress", nullptr, "show the progress also off a terminal"},
    },
    {},
    {{"BUNDLE_DIR"}, {"SOURCE"}, {"REPLACEMENT_DIR", kNoneDash}, {"DICTIONARY", kNoneDash}},
    "    Write a patch bundle into the new folder BUNDLE_DIR, to zip and publish:\n"
    "    manifest.json (the package it is for: name, size and XXH3-128 hash; the\n"
    "    patched result's size and hash; every file's size and hash; the title\n"
    "    and notes), the replacement files the patch uses and the dictionary.\n"
    "    The result is found by patching a hard link to (or a copy of) SOURCE;\n"
    "    none of the inputs changes.\n",
    RunBundleCreate};

}  // namespace

const Verb kBundleVerb = {"bundle", {&kBundleCreateForm}, true};

}  // namespace cli
}  // namespace vemtra
