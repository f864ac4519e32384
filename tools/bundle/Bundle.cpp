#include "tools/bundle/Bundle.h"

#include <algorithm>
#include <set>

#include "tools/package/PatchPlan.h"
#include "platform/HostSystem.h"
#include "platform/HostText.h"
#include "tools/base/CountText.h"
#include "tools/base/Files.h"
#include "tools/base/PlainFiles.h"
#include "tools/base/HostPaths.h"
#include "tools/safety/Staging.h"
#include "tools/base/ToolFile.h"
#include "tools/bundle/UndoPatch.h"

namespace vemtra {

namespace {

std::string LeafOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A bundle file's path in the system's form.
std::string BundlePath(const std::string& bundleDir, const std::string& relative) {
  std::string path = bundleDir;
  size_t start = 0;
  for (size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
    path = JoinPath(path, relative.substr(start, slash - start));
  }
  return JoinPath(path, relative.substr(start));
}

// What CreateBundle made, removed again unless the bundle is complete.
class CreatedPaths {
 public:
  ~CreatedPaths() {
    if (keep_) return;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) RemoveFile(it->c_str());
    for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) RemoveEmptyDirectory(it->c_str());
  }
  void File(const std::string& path) { files_.push_back(path); }
  void Dir(const std::string& path) { dirs_.push_back(path); }
  void Forget(const std::string& path) { files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end()); }
  void Keep() { keep_ = true; }

 private:
  std::vector<std::string> files_;
  std::vector<std::string> dirs_;
  bool keep_ = false;
};

// Copies from to the new file to, flushed, and hashes the bytes on the way.
bool CopyAndHash(const std::string& from, const std::string& to, BundleFile* file,
                 std::string* error) {
  InputFile in;
  if (!in.Open(from.c_str())) {
    *error = from + ": cannot be opened: " + SystemErrorText(LastSystemError());
    return false;
  }
  OutputFile out;
  if (!out.Create(to)) {
    *error = to + ": cannot be created: " + SystemErrorText(LastSystemError());
    return false;
  }
  std::vector<uint8_t> window(kToolWindowSize);
  StreamHasher hasher;
  for (;;) {
    const int64_t n = in.ReadNext(window.data(), kToolWindowSize);
    if (n < 0) {
      *error = from + ": could not be read: " + SystemErrorText(LastSystemError());
      return false;
    }
    if (n == 0) break;
    if (!out.Write(window.data(), static_cast<uint32_t>(n))) {
      *error = to + ": could not be written: " + SystemErrorText(LastSystemError());
      return false;
    }
    hasher.Update(window.data(), static_cast<size_t>(n));
  }
  if (!out.FlushAndClose()) {
    *error = to + ": could not be written: " + SystemErrorText(LastSystemError());
    return false;
  }
  out.Keep();
  file->size = hasher.length();
  file->hash = hasher.Digest();
  return true;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
  OutputFile out;
  if (!out.Create(path) || !out.Write(text.data(), static_cast<uint32_t>(text.size())) ||
      !out.FlushAndClose()) {
    *error = path + ": could not be written: " + SystemErrorText(LastSystemError());
    return false;
  }
  out.Keep();
  return true;
}

// A patchable stand-in for the package: a hard link beside it, or a copy in
// the bundle folder. The run replaces the stand-in, never the package.
bool MakeStandIn(const std::string& source, const std::string& bundleDir, std::string* standIn,
                 std::string* error) {
  *standIn = UnusedPathBeside(source, "bundle");
  if (!standIn->empty() && CreateFileLink(source.c_str(), standIn->c_str())) return true;
  *standIn = UnusedPathBeside(JoinPath(bundleDir, LeafOf(source)), "work");
  if (!standIn->empty() && CopyFileToNew(source.c_str(), standIn->c_str())) return true;
  *error = source + ": no copy of it could be made to patch: " + SystemErrorText(LastSystemError());
  return false;
}

}  // namespace

bool ReadBundleManifest(const std::string& bundleDir, BundleManifest* manifest, std::string* error) {
  const std::string path = JoinPath(bundleDir, kManifestFileName);
  std::string text;
  PlainFileKind kind = PlainFileKind::kMissing;
  switch (ReadPlainText(path.c_str(), kManifestSizeLimit, &text, &kind)) {
    case PlainRead::kRead:
      break;
    case PlainRead::kNotPlain:
      *error = path + ": " + PlainFileKindText(kind) + "; a bundle holds plain files only";
      return false;
    case PlainRead::kTooLarge:
      *error = path + ": is larger than a manifest is (" + ByteCountText(kManifestSizeLimit) +
               " at most); not a patch bundle";
      return false;
    case PlainRead::kUnreadable:
      *error = path + ": cannot be opened (is " + bundleDir + " a patch bundle?): " +
               SystemErrorText(LastSystemError());
      return false;
  }
  if (!ManifestFromJson(text, manifest, error)) {
    *error = path + ": " + Utf8ToHostText(*error);
    return false;
  }
  return true;
}

bool CheckBundleFiles(const std::string& bundleDir, const BundleManifest& manifest,
                      PassProgress* progress, std::string* error) {
  const std::string replacements = JoinPath(bundleDir, kBundleReplacementDir);
  const PathStatus folder = QueryPath(replacements.c_str());
  if (folder.exists && !folder.isDirectory) {
    *error = replacements + ": " + (IsSymbolicLink(replacements.c_str()) ? "is a link" : "is a file") +
             "; a bundle holds plain files only, in a folder of its own";
    return false;
  }
  std::vector<std::string> listed;
  for (const BundleFile& file : manifest.files) {
    const std::string path = BundlePath(bundleDir, file.path);
    listed.push_back(LeafOf(file.path));
    PlainInput in;
    if (!in.Open(path.c_str())) {
      if (IsSpecialFile(in.kind())) {
        *error = path + ": " + PlainFileKindText(in.kind()) + "; a bundle holds plain files only";
      } else if (in.kind() == PlainFileKind::kMissing) {
        *error = path + ": is missing from the bundle (a damaged or incomplete download?)";
      } else {
        *error = path + ": cannot be opened: " + SystemErrorText(LastSystemError());
      }
      return false;
    }
    // A file of another size is damaged without reading it.
    FileDigest found;
    found.size = in.size();
    if (found.size == file.size) {
      found = HashPlainInput(in, progress);
      if (found.stopped) {
        *error = "interrupted";
        return false;
      }
      if (!found.ok) {
        *error = path + ": could not be read completely";
        return false;
      }
    }
    if (found.size != file.size || found.hash != file.hash) {
      *error = path + ": is damaged (expected " + SizeAndHashText(file.size, file.hash) + "; found " +
               (found.size != file.size ? "size " + std::to_string(found.size)
                                        : SizeAndHashText(found.size, found.hash)) +
               "); download the bundle again";
      return false;
    }
  }
  // The run takes every replacement file there: each must be listed, by the
  // system's rule for names.
  bool isDir = false;
  const std::vector<std::string> names = ListDirectory(replacements, &isDir);
  if (isDir) {
    for (const std::string& name : SelectReplacementFiles(replacements, names).staged) {
      bool found = false;
      for (const std::string& leaf : listed) found = found || SameFileName(name.c_str(), leaf.c_str());
      if (!found) {
        *error = JoinPath(replacements, name) +
                 ": is not listed in the bundle's manifest; the patch would take it";
        return false;
      }
    }
  }
  return true;
}

BundleCreateResult CreateBundle(const BundleCreateRequest& request) {
  BundleCreateResult result;
  const std::string& dir = request.bundleDir;
  if (QueryPath(dir.c_str()).exists) {
    result.message = dir + ": exists already; a bundle is written into a new folder";
    return result;
  }
  const PathStatus source = QueryPath(request.source.c_str(), true);
  if (!source.isRegular) {
    result.message = request.source + ": is not a file";
    return result;
  }
  CreatedPaths created;
  if (!CreateUserDirectory(dir.c_str())) {
    result.message = dir + ": cannot be created: " + SystemErrorText(LastSystemError());
    return result;
  }
  created.Dir(dir);

  // The inputs, copied into the bundle; the patch below runs on the copies,
  // so the result's hash is the one these files give.
  BundleManifest& manifest = result.manifest;
  manifest.title = request.title;
  manifest.notes = request.notes;
  manifest.packageName = LeafOf(request.source);
  std::vector<std::string> copied;
  const std::string replacements = JoinPath(dir, kBundleReplacementDir);
  if (!request.replacementDir.empty()) {
    bool listed = false;
    const std::vector<std::string> names = ListDirectory(request.replacementDir, &listed);
    if (!listed) {
      result.message = request.replacementDir + ": is not a directory that can be listed";
      return result;
    }
    copied = SelectReplacementFiles(request.replacementDir, names).staged;
    if (!copied.empty()) {
      if (!CreateUserDirectory(replacements.c_str())) {
        result.message = replacements + ": cannot be created: " + SystemErrorText(LastSystemError());
        return result;
      }
      created.Dir(replacements);
    }
    for (const std::string& name : copied) {
      BundleFile file;
      file.path = std::string(kBundleReplacementDir) + "/" + name;
      const std::string to = JoinPath(replacements, name);
      created.File(to);
      if (!CopyAndHash(JoinPath(request.replacementDir, name), to, &file, &result.message)) {
        return result;
      }
      manifest.files.push_back(file);
    }
  }
  const std::string dictionary = JoinPath(dir, kBundleDictionaryName);
  if (!request.dictionary.empty()) {
    BundleFile file;
    file.path = kBundleDictionaryName;
    created.File(dictionary);
    if (!CopyAndHash(request.dictionary, dictionary, &file, &result.message)) return result;
    manifest.files.insert(manifest.files.begin(), file);
  }

  const FileDigest package = HashFile(request.source.c_str(), request.hashProgress);
  if (!package.ok) {
    result.message = request.source + ": could not be read completely";
    return result;
  }
  manifest.packageSize = package.size;
  manifest.packageHash = package.hash;

  std::string standIn;
  if (!MakeStandIn(request.source, dir, &standIn, &result.message)) return result;
  created.File(standIn);
  SafePatchRequest patch;
  patch.source = standIn;
  patch.replacementDir = copied.empty() ? std::string() : replacements;
  patch.dictionary = request.dictionary.empty() ? std::string() : dictionary;
  patch.progress = request.progress;
  const SafePatchReport report = RunSafePatch(patch);
  if (report.outcome != SafePatchOutcome::kPatched) {
    result.message = report.message;
    return result;
  }
  const FileDigest patched = HashFile(standIn.c_str(), request.hashProgress);
  if (!patched.ok) {
    result.message = standIn + ": the patched copy could not be read completely";
    return result;
  }
  manifest.resultSize = patched.size;
  manifest.resultHash = patched.hash;
  RemoveFile(standIn.c_str());
  created.Forget(standIn);

  // Files the run did not take stay out of the bundle.
  std::set<std::string> used;
  for (uint32_t i = 0; i < report.plan.entries.size(); ++i) {
    const PlannedEntry& entry = report.plan.entries[i];
    if (entry.action == PlannedAction::kReplaced) used.insert(ReplacementLeafName(i, entry.kind));
  }
  std::vector<BundleFile> kept;
  for (const BundleFile& file : manifest.files) {
    const std::string leaf = LeafOf(file.path);
    if (file.path == kBundleDictionaryName || used.count(leaf) != 0) {
      kept.push_back(file);
      continue;
    }
    const std::string path = JoinPath(replacements, leaf);
    RemoveFile(path.c_str());
    created.Forget(path);
    result.leftOut.push_back(leaf);
  }
  manifest.files = kept;
  if (!copied.empty() && !manifest.HasReplacements()) RemoveEmptyDirectory(replacements.c_str());

  const std::string manifestPath = JoinPath(dir, kManifestFileName);
  created.File(manifestPath);
  if (!WriteTextFile(manifestPath, ManifestToJson(manifest), &result.message)) return result;
  created.Keep();
  result.ok = true;
  result.message = "bundle " + dir + " written: " + std::to_string(used.size()) +
                   " replacement files" + (manifest.HasDictionary() ? ", the dictionary" : "") +
                   "; for " + manifest.packageName + " (" +
                   SizeAndHashText(manifest.packageSize, manifest.packageHash) + "), result " +
                   SizeAndHashText(manifest.resultSize, manifest.resultHash);
  return result;
}

BundleApplyResult ApplyBundle(const BundleApplyRequest& request) {
  BundleApplyResult result;
  BundleManifest manifest;
  if (!ReadBundleManifest(request.bundleDir, &manifest, &result.message) ||
      !CheckBundleFiles(request.bundleDir, manifest, request.hashProgress, &result.message)) {
    result.message += "; nothing was changed";
    return result;
  }
  const PathStatus status = QueryPath(request.package.c_str(), true);
  if (!status.isRegular) {
    result.message = request.package + ": " +
                     (status.exists ? std::string("is not a file")
                                    : "cannot be found: " + SystemErrorText(status.error)) +
                     "; nothing was changed";
    return result;
  }
  const FileDigest found = HashFile(request.package.c_str(), request.hashProgress);
  if (!found.ok) {
    result.message = request.package + ": could not be read completely; nothing was changed";
    return result;
  }
  if (found.size == manifest.resultSize && found.hash == manifest.resultHash) {
    result.outcome = ApplyOutcome::kAlreadyPatched;
    result.message = request.package + ": already patched with this bundle; nothing was changed";
    return result;
  }
  const bool forPackage = found.size == manifest.packageSize && found.hash == manifest.packageHash;
  if (!forPackage && !request.force) {
    result.message = request.package + ": the patch was made for another version of " +
                     manifest.packageName + " (expected " +
                     SizeAndHashText(manifest.packageSize, manifest.packageHash) + "; found " +
                     SizeAndHashText(found.size, found.hash) +
                     "); nothing was changed (--force patches it all the same)";
    return result;
  }
  result.undoPath = request.undoPath.empty() ? request.package + ".undo" : request.undoPath;
  const std::string undoProblem = CheckUndoPath(result.undoPath);
  if (!undoProblem.empty()) {
    result.message = undoProblem + "; nothing was changed";
    return result;
  }

  SafePatchRequest patch;
  patch.source = request.package;
  patch.replacementDir =
      manifest.HasReplacements() ? JoinPath(request.bundleDir, kBundleReplacementDir) : std::string();
  patch.dictionary =
      manifest.HasDictionary() ? JoinPath(request.bundleDir, kBundleDictionaryName) : std::string();
  patch.progress = request.progress;
  UndoPatchOptions options;
  options.undoPath = result.undoPath;
  options.originalHash = &found.hash;
  options.progress = request.hashProgress;
  if (forPackage) {
    options.expectedResultHash = &manifest.resultHash;
    options.expectedResultSize = manifest.resultSize;
  }
  const SafePatchReport report = RunPatchWithUndo(patch, options);
  switch (report.outcome) {
    case SafePatchOutcome::kPatched:
      result.outcome = ApplyOutcome::kPatched;
      result.message = SafePatchSummary(report) + "; undo file " + result.undoPath + " (" +
                       RestoreHint(request.package, result.undoPath) + ")" +
                       (forPackage ? "" : "; forced: the result was not checked against the bundle");
      return result;
    case SafePatchOutcome::kRefused:
      result.outcome = ApplyOutcome::kRefused;
      break;
    case SafePatchOutcome::kFailed:
      result.outcome = ApplyOutcome::kFailed;
      break;
    case SafePatchOutcome::kInterrupted:
      result.outcome = ApplyOutcome::kInterrupted;
      break;
  }
  result.message = report.message;
  return result;
}

}  // namespace vemtra
