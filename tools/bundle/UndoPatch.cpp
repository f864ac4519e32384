#include "tools/bundle/UndoPatch.h"

#include "patch/FileIdentity.h"
#include "platform/HostSystem.h"

namespace vemtra {

std::string CheckUndoPath(const std::string& path) {
  const PathStatus status = QueryPath(path.c_str());
  if (status.exists) {
    return path + ": exists already; an undo file is never overwritten (name another with --undo)";
  }
  if (!CanCreateFilesIn(FolderOfPath(path).c_str())) {
    return path + ": no file can be created in its folder: " + SystemErrorText(LastSystemError());
  }
  return std::string();
}

std::string RestoreHint(const std::string& package, const std::string& undoPath) {
  return "restore with: rpkgpatch restore " + package + " " + undoPath;
}

SafePatchReport RunPatchWithUndo(SafePatchRequest request, const UndoPatchOptions& options,
                                 UndoHeader* undo) {
  bool written = false;
  request.beforeReplace = [&](const SafePatchHookInfo& info, std::string* error) {
    const UndoWriteResult result = WriteUndoFile(
        options.undoPath,
        UndoSources{info.source.c_str(), info.patched.c_str(), &info.plan, options.originalHash},
        options.progress);
    if (!result.ok) {
      *error = "the undo file was not written: " + result.error;
      return false;
    }
    written = true;
    if (undo != nullptr) *undo = result.header;
    if (options.expectedResultHash != nullptr &&
        (result.header.patchedSize != options.expectedResultSize ||
         result.header.patchedHash != *options.expectedResultHash)) {
      *error = "the patch did not give the bundle's result (expected " +
               SizeAndHashText(options.expectedResultSize, *options.expectedResultHash) + "; got " +
               SizeAndHashText(result.header.patchedSize, result.header.patchedHash) + ")";
      return false;
    }
    return true;
  };
  SafePatchReport report = RunSafePatch(request);
  if (written && report.outcome != SafePatchOutcome::kPatched) {
    RemoveFile(options.undoPath.c_str());
  }
  return report;
}

}  // namespace vemtra
