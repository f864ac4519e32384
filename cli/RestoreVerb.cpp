// rpkgpatch restore PACKAGE UNDO_FILE: rebuilds the original package from the
// patched one and the undo file its patch wrote.
#include <cstdio>
#include <cstring>

#include "cli/HashProgress.h"
#include "cli/Verbs.h"
#include "platform/HostSystem.h"
#include "cli/VerbSupport.h"
#include "tools/bundle/UndoFile.h"

namespace vemtra {
namespace cli {

int RunRestoreVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  bool progress = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--progress") == 0) {
      progress = true;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      // A lone "-" passes as an operand because its second character is the terminator; "--" does
      // not end the options here but is refused as unknown.
      return UsageError("restore", (std::string("unknown option ") + argv[i]).c_str());
    } else {
      operands.push_back(argv[i]);
    }
  }
  if (operands.size() != 2) return UsageError("restore", "expected PACKAGE and UNDO_FILE");
  // Usage errors have returned by now, so the handlers are installed just for a run that starts
  // the restore.
  InstallInterruptHandlers();
  HashProgress shown(ProgressDisplayFor(progress));
  shown.Begin("restoring");
  const RestoreResult result = RestorePackage(operands[0], operands[1], &shown);
  // Ended for every status before a message is printed, so none of the paths below has to close
  // the display.
  shown.End();
  NoteInterruptHandled();
  switch (result.status) {
    case RestoreStatus::kRestored:
    case RestoreStatus::kAlreadyOriginal:
      std::fprintf(stderr, "rpkgpatch restore: %s\n", result.message.c_str());
      return kExitSuccess;
    case RestoreStatus::kStopped:
      std::fprintf(stderr, "rpkgpatch restore: %s\n", result.message.c_str());
      return kExitInterrupted;
    // Both leave the switch for Fail, which adds the same "rpkgpatch restore: " prefix and gives
    // status 1.
    case RestoreStatus::kRefused:
    case RestoreStatus::kFailed:
      break;
  }
  return Fail("restore", result.message);
}

}  // namespace cli
}  // namespace vemtra
