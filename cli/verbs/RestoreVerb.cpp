// rpkgpatch restore PACKAGE UNDO_FILE: rebuilds the original package from the
// patched one and the undo file its patch wrote.
#include <cstdio>

#include "cli/render/HashProgress.h"
#include "cli/Verbs.h"
#include "platform/HostSystem.h"
#include "cli/VerbSupport.h"
#include "tools/bundle/UndoFile.h"

namespace vemtra {
namespace cli {

namespace {

// Runs RestorePackage under a progress display and turns its status into an outcome for Finish,
// which gives the exit status. The interrupt handlers are installed before the work starts, and
// the display is ended before the result message is printed. A stopped run is reported as
// interrupted, apart from a failed one.
int RunRestore(const Args& args) {
  InstallInterruptHandlers();
  HashProgress shown(ProgressDisplayFor(args.Has("--progress")));
  shown.Begin("restoring");
  const RestoreResult result = RestorePackage(args.Operand("PACKAGE"), args.Operand("UNDO_FILE"), &shown);
  shown.End();
  NoteInterruptHandled();
  switch (result.status) {
    // A package that is already the original counts as done, so repeating a restore that succeeded
    // is no error.
    case RestoreStatus::kRestored:
    case RestoreStatus::kAlreadyOriginal:
      return Finish("restore", Outcome::kDone, result.message);
    case RestoreStatus::kStopped:
      return Finish("restore", Outcome::kInterrupted, result.message);
    case RestoreStatus::kRefused:
    case RestoreStatus::kFailed:
      break;
  }
  // Reached by the refused and failed cases. The switch has no default, so a compiler can warn
  // when a new RestoreStatus is not handled.
  return Finish("restore", Outcome::kFailed, result.message);
}

const Form kRestoreForm = {
    nullptr,
    {{"--progress", nullptr, "show the progress also off a terminal"}},
    {},
    {{"PACKAGE"}, {"UNDO_FILE"}},
    "    Undo a patch: rebuild the original package byte for byte from the\n"
    "    patched PACKAGE and the UNDO_FILE its patch wrote. PACKAGE must be that\n"
    "    patched package (its size and hash are checked before anything is\n"
    "    written); the original is built into a temporary file beside it,\n"
    "    checked against the original's hash and moved over PACKAGE in one\n"
    "    step. UNDO_FILE is kept.\n",
    RunRestore};

}  // namespace

const Verb kRestoreVerb = {"restore", {&kRestoreForm}, true};

}  // namespace cli
}  // namespace vemtra
