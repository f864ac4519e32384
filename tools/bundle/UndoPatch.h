// A safe patch that first writes an undo file: once the patched package is
// complete and before it replaces the package, the undo file is written
// (and, for a bundle, the result's hash compared with the one expected).
// When the package is not replaced in the end, the undo file is removed
// again, so an undo file always belongs to the package beside it.
#ifndef VEMTRA_TOOLS_UNDOPATCH_H_
#define VEMTRA_TOOLS_UNDOPATCH_H_

#include <cstdint>
#include <string>

#include "tools/base/FileHash.h"
#include "tools/safety/SafePatch.h"
#include "tools/bundle/UndoFile.h"

namespace vemtra {

struct UndoPatchOptions {
  std::string undoPath;  // must not exist yet
  // The package's hash when the caller already took it; null: hashed here.
  const Hash128* originalHash = nullptr;
  // The result the patch must give (size and hash); null: any. A patch that
  // gives another result is ended before the package is replaced.
  const Hash128* expectedResultHash = nullptr;
  uint64_t expectedResultSize = 0;
  PassProgress* progress = nullptr;  // of the undo file's passes
};

// Checks that an undo file can be written at path: it must not exist and
// its folder must take new files. Empty when it can, the reason otherwise.
std::string CheckUndoPath(const std::string& path);

// RunSafePatch(request) with the undo step. *undo, when given, receives the
// undo file's header once it was written.
SafePatchReport RunPatchWithUndo(SafePatchRequest request, const UndoPatchOptions& options,
                                 UndoHeader* undo = nullptr);

// "rpkgpatch restore PACKAGE UNDO", its paths quoted for the system's shell
// (QuotedForShell), so that it can be pasted as it is.
std::string RestoreCommand(const std::string& package, const std::string& undoPath);

// How to undo: "restore with: " and the RestoreCommand.
std::string RestoreHint(const std::string& package, const std::string& undoPath);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_UNDOPATCH_H_
