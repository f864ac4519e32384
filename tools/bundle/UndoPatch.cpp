#include "tools/bundle/UndoPatch.h"

#include <vector>

#include "patch/FileIdentity.h"
#include "patch/RunDictionary.h"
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

std::string RestoreCommand(const std::string& package, const std::string& undoPath) {
  return "rpkgpatch restore " + QuotedForShell(package) + " " + QuotedForShell(undoPath);
}

std::string RestoreHint(const std::string& package, const std::string& undoPath) {
  return "restore with: " + RestoreCommand(package, undoPath);
}

SafePatchReport RunPatchWithUndo(SafePatchRequest request, const UndoPatchOptions& options,
                                 UndoHeader* undo) {
  bool written = false;
  const std::string dictionary = request.dictionary;
  request.beforeReplace = [&](const SafePatchHookInfo& info, std::string* error) {
    // The dictionary as the run loads it, for the movies' chunk walk.
    TBCStringDict dict;
    std::vector<char> text;
    ReadDictionaryText(dictionary.empty() ? nullptr : dictionary.c_str(), text);
    LoadRunDictionary(text, dict);
    const UndoWriteResult result =
        WriteUndoFile(options.undoPath,
                      UndoSources{info.source.c_str(), info.patched.c_str(), &info.plan, &dict,
                                  options.originalHash},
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
