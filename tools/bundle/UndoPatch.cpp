/*
 * Runs a package patch that leaves an undo file behind when, and only when, the patch succeeds.
 * RunPatchWithUndo hangs two hooks on RunSafePatch: beforeWriting refuses early on a wrong result
 * size or too little space, beforeReplace writes the undo file and compares the result's hash. A
 * flag shared by the hook and the code after the run decides whether the undo file is removed
 * again.
 */
#include "tools/bundle/UndoPatch.h"

#include "patch/FileIdentity.h"
#include "platform/HostSystem.h"
#include "tools/base/CountText.h"

namespace vemtra {

// Tells only how things stand at the time of the call; the undo file itself is created much later,
// in the beforeReplace hook.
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

std::string RestoreCommand(const std::string& package, const std::string& undoPath) {
  return "rpkgpatch restore " + QuotedForShell(package) + " " + QuotedForShell(undoPath);
}

std::string RestoreHint(const std::string& package, const std::string& undoPath) {
  return "restore with: " + RestoreCommand(package, undoPath);
}

namespace {

// Before anything is written: a result the bundle cannot have, and room for
// the patched package and the undo file.
bool CheckBeforeWriting(const SafePatchRequest& request, const UndoPatchOptions& options,
                        const PatchPlan& plan, uint64_t* alsoNeeded, std::string* error) {
  // The plan already knows the output size, so a wrong result is refused before the long work.
  // expectedResultSize counts only when expectedResultHash is set.
  if (options.expectedResultHash != nullptr && plan.outputSize != options.expectedResultSize) {
    *error = request.source + ": the patch would give " + ByteCountText(plan.outputSize) + " (" +
             std::to_string(plan.outputSize) + " bytes), the bundle's result has " +
             std::to_string(options.expectedResultSize) +
             " bytes; download the bundle again; if it persists the bundle is broken";
    return false;
  }
  const uint64_t bound = UndoFileSizeBound(plan);
  const std::string packageFolder = FolderOfPath(request.source);
  const std::string undoFolder = FolderOfPath(options.undoPath);
  FileIdentity packageVolume, undoVolume;
  // When either volume cannot be identified, both files are counted against the package's volume.
  // With an output of 10 GB and a bound of 1 GB, one volume must have 11 GB free, two volumes 10
  // GB and 1 GB.
  const bool sameVolume = !QueryFileIdentity(packageFolder.c_str(), &packageVolume) ||
                          !QueryFileIdentity(undoFolder.c_str(), &undoVolume) ||
                          packageVolume.volume == undoVolume.volume;
  uint64_t free = 0;
  const uint64_t needed = plan.outputSize + (sameVolume ? bound : 0);
  // A failed query of the free space does not refuse the patch; only a known shortage does.
  if (QueryFreeSpace(packageFolder.c_str(), &free) && free < needed) {
    *error = packageFolder + ": not enough free space: the patched package (" +
             ByteCountText(plan.outputSize) + ")" +
             (sameVolume ? " and the undo file (up to " + ByteCountText(bound) + ") need " +
                               ByteCountText(needed)
                         : std::string(" needs it")) +
             ", the volume has " + ByteCountText(free) + " free";
    return false;
  }
  if (!sameVolume && QueryFreeSpace(undoFolder.c_str(), &free) && free < bound) {
    *error = undoFolder + ": not enough free space for the undo file (up to " +
             ByteCountText(bound) + "), the volume has " + ByteCountText(free) + " free";
    return false;
  }
  *alsoNeeded = sameVolume ? bound : 0;
  return true;
}

}  // namespace

// Takes request by value because it sets both hooks on its own copy, replacing what the caller had
// there. The hooks refer to locals of this function, so they must not be called after it returns.
SafePatchReport RunPatchWithUndo(SafePatchRequest request, const UndoPatchOptions& options,
                                 UndoHeader* undo) {
  bool written = false;
  request.beforeWriting = [&](const PatchPlan& plan, uint64_t* alsoNeeded, std::string* error) {
    return CheckBeforeWriting(request, options, plan, alsoNeeded, error);
  };
  request.beforeReplace = [&](const SafePatchHookInfo& info, std::string* error) {
    const UndoWriteResult result = WriteUndoFile(
        options.undoPath,
        UndoSources{info.source.c_str(), info.patched.c_str(), &info.plan, options.originalHash},
        options.progress);
    if (!result.ok) {
      *error = "the undo file was not written: " + result.error;
      return false;
    }
    // Set before the result is compared, so that the undo file of a refused result is removed
    // below. It stays false when WriteUndoFile fails, and then nothing at undoPath is touched.
    written = true;
    if (undo != nullptr) *undo = result.header;
    if (options.expectedResultHash != nullptr &&
        (result.header.patchedSize != options.expectedResultSize ||
         result.header.patchedHash != *options.expectedResultHash)) {
      *error = "the patch did not give the bundle's result (expected " +
               SizeAndHashText(options.expectedResultSize, *options.expectedResultHash) + "; got " +
               SizeAndHashText(result.header.patchedSize, result.header.patchedHash) +
               "); download the bundle again; if it persists the bundle is broken";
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
