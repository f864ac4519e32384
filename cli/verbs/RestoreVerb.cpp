// rpkgpatch restore [--json] [--progress] PACKAGE UNDO_FILE: rebuilds the
// original package from the patched one and the undo file its patch wrote.
#include <cstdio>

#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "cli/render/BundleReport.h"
#include "cli/render/HashProgress.h"
#include "platform/HostSystem.h"
#include "tools/bundle/UndoFile.h"

namespace vemtra {
namespace cli {

namespace {

int RunRestore(const Args& args) {
  InstallInterruptHandlers();
  HashProgress shown(ProgressDisplayFor(args.Has("--progress")));
  shown.Begin("restoring");
  const std::string undo = args.Operand("UNDO_FILE");
  const RestoreResult result = RestorePackage(args.Operand("PACKAGE"), undo, &shown);
  shown.End();
  NoteInterruptHandled();
  Outcome outcome = Outcome::kFailed;
  switch (result.status) {
    case RestoreStatus::kRestored:
    case RestoreStatus::kAlreadyOriginal:
      outcome = Outcome::kDone;
      break;
    case RestoreStatus::kStopped:
      outcome = Outcome::kInterrupted;
      break;
    case RestoreStatus::kRefused:
    case RestoreStatus::kFailed:
      break;
  }
  if (!result.leftovers.empty())
    std::fprintf(stderr, "rpkgpatch restore: %s\n", result.leftovers.c_str());
  if (args.Has("--json")) {
    WriteRestoreJson(undo, result);
    return ExitStatus(outcome);
  }
  return Finish("restore", outcome, result.message);
}

const Form kRestoreForm = {
    nullptr,
    {
        {"--json", nullptr, "one JSON document on stdout instead"},
        {"--progress", nullptr, "show the progress also off a terminal"},
    },
    {},
    {{"PACKAGE"}, {"UNDO_FILE"}},
    "    Undo a patch: rebuild the original package byte for byte from the\n"
    "    patched PACKAGE and the UNDO_FILE its patch wrote. UNDO_FILE is checked\n"
    "    whole, and PACKAGE must be the patched package it describes (size and\n"
    "    hash), before anything is written; the volume must have room for the\n"
    "    original. The original is built into a temporary file beside PACKAGE,\n"
    "    checked (size, hash, a package's header) and moved over PACKAGE in one\n"
    "    step; it keeps PACKAGE's mode, owner and group (its attributes on\n"
    "    Windows). A PACKAGE that is a symbolic link restores the file it leads\n"
    "    to; the link stays. UNDO_FILE is kept. What killed runs left beside\n"
    "    PACKAGE is cleared first.\n",
    RunRestore};

}  // namespace

const Verb kRestoreVerb = {"restore", {&kRestoreForm}, true};

}  // namespace cli
}  // namespace vemtra
