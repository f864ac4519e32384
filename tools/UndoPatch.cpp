/*
 * Runs a patch that first writes an undo file. The work sits in the beforeReplace hook given to
 * RunSafePatch: it writes the undo file, optionally compares the patched result with an expected
 * size and hash, and refuses by returning false with an error text. If the run does not end as
 * patched, an undo file written by the hook is removed again.
 */
#include "tools/UndoPatch.h"

#include <vector>

#include "patch/RunDictionary.h"
#include "platform/HostSystem.h"

namespace vemtra {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // The separator is kept so that a file in the root, such as "/a", gives "/" and not an empty
  // folder name.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string SizeAndHash(uint64_t size, const Hash128& hash) {
  return "size " + std::to_string(size) + ", hash " + HashToHex(hash);
}

}  // namespace

// An empty string means that the path can be used; otherwise the text says why not.
std::string CheckUndoPath(const std::string& path) {
  const PathStatus status = QueryPath(path.c_str());
  if (status.exists) {
    return path + ": exists already; an undo file is never overwritten (name another with --undo)";
  }
  if (!CanCreateFilesIn(FolderOf(path).c_str())) {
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
  const std::string dictionary = request.dictionary;
  // The hook captures locals by reference, so the request must not be used after this function
  // returns.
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
    // The header is handed out before the comparison below, so *undo can be filled even when the
    // patch is then refused.
    if (undo != nullptr) *undo = result.header;
    if (options.expectedResultHash != nullptr &&
        (result.header.patchedSize != options.expectedResultSize ||
         result.header.patchedHash != *options.expectedResultHash)) {
      *error = "the patch did not give the bundle's result (expected " +
               SizeAndHash(options.expectedResultSize, *options.expectedResultHash) + "; got " +
               SizeAndHash(result.header.patchedSize, result.header.patchedHash) + ")";
      return false;
    }
    return true;
  };
  SafePatchReport report = RunSafePatch(request);
  // written is set only after a successful write, so a file that this run did not write is never
  // removed here.
  if (written && report.outcome != SafePatchOutcome::kPatched) {
    RemoveFile(options.undoPath.c_str());
  }
  return report;
}

}  // namespace vemtra
