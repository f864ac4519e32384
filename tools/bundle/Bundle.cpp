#include "tools/bundle/Bundle.h"

#include <algorithm>
#include <set>

#include "patch/FileIdentity.h"
#include "platform/HostSystem.h"
#include "platform/HostText.h"
#include "tools/base/CountText.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"
#include "tools/base/PlainFiles.h"
#include "tools/base/ShownText.h"
#include "tools/base/ToolFile.h"
#include "tools/bundle/PackageStatus.h"
#include "tools/bundle/UndoPatch.h"
#include "tools/package/PatchPlan.h"
#include "tools/safety/HostChecks.h"
#include "tools/safety/Leftovers.h"
#include "tools/safety/Staging.h"

namespace vemtra {

namespace {

std::string LeafOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A bundle file's path in the system's form.
std::string BundlePath(const std::string& bundleDir, const std::string& relative) {
  // Manifest paths use '/' on every system, so the path is cut there and joined again piece by
  // piece: "a/b" becomes JoinPath(JoinPath(bundleDir, "a"), "b"). A path without a slash skips the
  // loop and is joined whole.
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
  // Files go before folders, and both in reverse order of their making, because a folder can be
  // removed only once it is empty and the bundle folder was recorded before the replacement folder
  // inside it.
  ~CreatedPaths() {
    if (keep_) return;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) RemoveFile(it->c_str());
    for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) RemoveEmptyDirectory(it->c_str());
  }
  void File(const std::string& path) { files_.push_back(path); }
  void Dir(const std::string& path) { dirs_.push_back(path); }
  // For a file that was already removed on purpose, so that the destructor does not try the same
  // name again.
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
  // The hash is taken from the same window that was just written, so it describes the copy even if
  // the source changes later. A return before Keep lets OutputFile's destructor remove the partial
  // copy, and file is filled in only on success.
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
    // Zero is the end of the file, not an error. An empty source therefore gives an empty copy
    // with length 0 and the digest of no bytes.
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

// The length is passed on as 32 bits; CreateBundle compares the text with kManifestSizeLimit
// before it calls this. Keep comes after the flush, so a manifest that was not fully stored does
// not stay.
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
  *standIn = ScratchPathBeside(source, "bundle");
  // A hard link costs no copying, but it has to lie on the package's own volume and not every file
  // system offers one. When the link fails or no free name was found, the second attempt makes a
  // full copy in the bundle folder, which needs room for the whole package there.
  if (!standIn->empty() && CreateFileLink(source.c_str(), standIn->c_str())) return true;
  *standIn = ScratchPathBeside(JoinPath(bundleDir, LeafOf(source)), "bundle");
  if (!standIn->empty() && CopyFileToNew(source.c_str(), standIn->c_str())) return true;
  *error = source + ": no copy of it could be made to patch: " + SystemErrorText(LastSystemError());
  return false;
}

// Movies shown by entry at most.
constexpr size_t kShownMovies = 10;

// When a patch replaces nothing and translates nothing, what it still does
// and why, for people; empty otherwise.
std::string NothingOfSubstance(const SafePatchReport& report) {
  // One replaced sub-file or one translated subtitle is enough for an empty result. Both callers
  // append the text to a success message, hence the leading semicolon.
  if (report.replaced != 0 || report.translated != 0) return std::string();
  if (report.movies == 0) return "; it changes nothing";
  std::string entries;
  size_t shown = 0;
  for (uint32_t i = 0; i < report.plan.entries.size(); ++i) {
    if (report.plan.entries[i].action != PlannedAction::kMovie) continue;
    // The count is raised before the test, so with 12 movies ten entry numbers are listed and the
    // eleventh only adds ", ...". The total in the sentence comes from report.movies and still
    // says 12.
    if (++shown > kShownMovies) {
      entries += ", ...";
      break;
    }
    entries += (entries.empty() ? "" : ", ") + std::to_string(i);
  }
  return "; it replaces no sub-file and translates no subtitle (no record of the dictionary "
         "matches their texts): it only rebuilds the subtitle chunks of " +
         CountOf(report.movies, "movie", "movies") +
         (report.movies == 1 ? " (entry " : " (entries ") + entries +
         "), as every patch with a dictionary does";
}

}  // namespace

bool ReadBundleManifest(const std::string& bundleDir, BundleManifest* manifest,
                        std::string* error) {
  const std::string path = JoinPath(bundleDir, kManifestFileName);
  std::string text;
  PlainFileKind kind = PlainFileKind::kMissing;
  // The four outcomes are kept apart so that the message fits the cause. The size limit is applied
  // during reading, before any JSON is parsed, so a huge file under the manifest's name is not
  // taken for one.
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
      *error = path + ": cannot be opened (is " + bundleDir +
               " a patch bundle?): " + SystemErrorText(LastSystemError());
      return false;
  }
  // The parser leaves its reason in *error as UTF-8. It is converted to the host's text before the
  // path, which is in that form already, is put in front.
  if (!ManifestFromJson(text, manifest, error)) {
    *error = path + ": " + Utf8ToHostText(*error);
    return false;
  }
  return true;
}

bool CheckBundleFiles(const std::string& bundleDir, const BundleManifest& manifest,
                      PassProgress* progress, std::string* error) {
  const std::string replacements = JoinPath(bundleDir, kBundleReplacementDir);
  // The folder itself must not lead elsewhere (a symbolic link, a junction).
  const PathStatus folder = QueryPath(replacements.c_str());
  const bool link = IsSymbolicLink(replacements.c_str());
  // A folder that does not exist passes here: a bundle with just a dictionary has none. If the
  // manifest does list files in it, the loop below reports them as missing.
  if (link || (folder.exists && !folder.isDirectory)) {
    *error = replacements + ": " + (link ? "is a link" : "is a file") +
             "; a bundle holds plain files only, in a folder of its own";
    return false;
  }
  std::vector<std::string> listed;
  for (const BundleFile& file : manifest.files) {
    const std::string path = BundlePath(bundleDir, file.path);
    // Just the leaf is kept, since the directory listing it is compared with below holds bare
    // names.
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
    // When the sizes differ nothing was hashed, so found.hash means nothing; the size test comes
    // first and the message then gives the size alone. A file of the right size reaches the hash
    // comparison with a real digest.
    if (found.size != file.size || found.hash != file.hash) {
      *error = path + ": is damaged (expected " + SizeAndHashText(file.size, file.hash) +
               "; found " +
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
    // Only names that SelectReplacementFiles would hand to a run count. Other stray files in the
    // folder do not make the bundle fail, because the patch would not pick them up.
    for (const std::string& name : SelectReplacementFiles(replacements, names).staged) {
      bool found = false;
      for (const std::string& leaf : listed)
        found = found || SameFileName(name.c_str(), leaf.c_str());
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
  // Refusing an existing path keeps the cleanup simple: whatever lies in the folder later was put
  // there by this call, so CreatedPaths may remove it on failure.
  if (QueryPath(dir.c_str()).exists) {
    result.message = dir + ": exists already; a bundle is written into a new folder";
    return result;
  }
  const PathStatus source = QueryPath(request.source.c_str(), true);
  if (!source.isRegular) {
    result.message = request.source + ": is not a file";
    return result;
  }
  result.leftovers = LeftoverCleanupText(RemoveLeftovers(FolderOfPath(request.source)));
  CreatedPaths created;
  if (!CreateUserDirectory(dir.c_str())) {
    result.message = dir + ": cannot be created: " + SystemErrorText(LastSystemError());
    return result;
  }
  // Recorded after the folder was made, not before, so a failed creation cannot lead to the
  // removal of a folder that somebody else made in the meantime.
  created.Dir(dir);

  // The inputs, copied into the bundle; the patch below runs on the copies,
  // so the result's hash is the one these files give.
  BundleManifest& manifest = result.manifest;
  manifest.title = request.title;
  manifest.notes = request.notes;
  manifest.packagePath = request.packagePath;
  manifest.steamApp = request.steamApp;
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
    // The folder is made only when there is something to put in it. Without this test a
    // dictionary-only bundle would carry an empty one.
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
      // Recorded before the copy starts, so the file is covered from the first byte. If the copy
      // fails, OutputFile has removed it already and the later attempt simply finds nothing.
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
    // Put at the front although it is copied last, so the manifest lists the dictionary first and
    // the replacements after it.
    manifest.files.insert(manifest.files.begin(), file);
  }

  // The original's size and hash must be taken from the source before the patch. BundleApply later
  // compares a user's package with them to decide whether the bundle is for it.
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
  // An empty string stands for no replacements. The path cannot be passed in that case, since the
  // folder was not created.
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
  // The entry's number and kind give the leaf name its replacement file has, so the plan tells
  // which copies were really used. A copy whose name is not in the set had no effect on the result
  // hash.
  for (uint32_t i = 0; i < report.plan.entries.size(); ++i) {
    const PlannedEntry& entry = report.plan.entries[i];
    if (entry.action == PlannedAction::kReplaced) used.insert(ReplacementLeafName(i, entry.kind));
  }
  std::vector<BundleFile> kept;
  for (const BundleFile& file : manifest.files) {
    const std::string leaf = LeafOf(file.path);
    // The dictionary stays even when it matched nothing: the run was given it and may have rebuilt
    // subtitle chunks because of it, so the result hash depends on it.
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
  // Asked after the list was cut down, so the folder goes when each copy in it was left out. With
  // three copies and one used, it stays.
  if (!copied.empty() && !manifest.HasReplacements()) RemoveEmptyDirectory(replacements.c_str());

  const std::string manifestPath = JoinPath(dir, kManifestFileName);
  const std::string manifestText = ManifestToJson(manifest);
  // ReadBundleManifest refuses anything above the same limit, so a larger manifest would make a
  // bundle that nobody could apply.
  if (manifestText.size() > kManifestSizeLimit) {
    result.message = manifestPath + ": would be larger than a manifest may be (" +
                     ByteCountText(kManifestSizeLimit) + "; " +
                     CountOf(manifest.files.size(), "file", "files") + ")";
    return result;
  }
  created.File(manifestPath);
  if (!WriteTextFile(manifestPath, manifestText, &result.message)) return result;
  // The point where the bundle becomes permanent. Any return before it, including a failed
  // manifest write, removes the files and folders recorded so far.
  created.Keep();
  result.ok = true;
  result.message =
      "bundle " + dir + " written: " + std::to_string(used.size()) + " replacement files" +
      (manifest.HasDictionary() ? ", the dictionary" : "") + "; for " + manifest.packageName +
      " (" + SizeAndHashText(manifest.packageSize, manifest.packageHash) + "), result " +
      SizeAndHashText(manifest.resultSize, manifest.resultHash) + NothingOfSubstance(report);
  return result;
}

const char* ApplyOutcomeName(ApplyOutcome outcome) {
  switch (outcome) {
    case ApplyOutcome::kPatched:
      return "patched";
    case ApplyOutcome::kAlreadyPatched:
      return "already-patched";
    case ApplyOutcome::kRefused:
      return "refused";
    case ApplyOutcome::kFailed:
      return "failed";
    // The last outcome shares the return after the switch, so the function has a value on every
    // path without a default label that would hide a newly added outcome from compiler checks.
    case ApplyOutcome::kInterrupted:
      break;
  }
  return "interrupted";
}

namespace {

constexpr char kForceRisk[] =
    "--force patches it all the same, at a risk: the result is then not the bundle's and is "
    "not checked, and a package patched already gets a second patch on top of the first";

ApplyOutcome OutcomeOf(SafePatchOutcome outcome) {
  switch (outcome) {
    case SafePatchOutcome::kPatched:
      return ApplyOutcome::kPatched;
    case SafePatchOutcome::kRefused:
      return ApplyOutcome::kRefused;
    case SafePatchOutcome::kFailed:
      return ApplyOutcome::kFailed;
    case SafePatchOutcome::kInterrupted:
      break;
  }
  return ApplyOutcome::kInterrupted;
}

// What an undo file is, for a message about it.
std::string UndoDescription(const UndoHeader& header) {
  return "restores a package of " + SizeAndHashText(header.originalSize, header.originalHash) +
         " from one of " + SizeAndHashText(header.patchedSize, header.patchedHash);
}

// One apply, its steps in order.
class BundleApply {
 public:
  // Both references must outlive the object. Each step writes its outcome and message straight
  // into result, so a step that returns early has to set them first.
  BundleApply(const BundleApplyRequest& request, BundleApplyResult& result)
      : request_(request), result_(result) {}
  void Run();

 private:
  // For use before the package is touched, because the text promises that nothing was changed.
  // Callers return with it at once, which ends the whole apply.
  void Refuse(const std::string& message) {
    result_.outcome = ApplyOutcome::kRefused;
    result_.message = message + "; nothing was changed";
  }
  SafePatchRequest PatchRequest(const std::string& source) const;
  UndoPatchOptions UndoOptions(const std::string& undoPath, const Hash128* originalHash) const;
  void Patch(const Hash128& originalHash, bool keepUndo);
  void Replace(const FoundUndo& old);
  void Summarise(const SafePatchReport& report);

  const BundleApplyRequest& request_;
  BundleApplyResult& result_;
  BundleManifest manifest_;
  std::string target_;  // the package file (a link at the given path resolved)
  bool forPackage_ = false;
};

SafePatchRequest BundleApply::PatchRequest(const std::string& source) const {
  SafePatchRequest patch;
  patch.source = source;
  patch.replacementDir = manifest_.HasReplacements()
                             ? JoinPath(request_.bundleDir, kBundleReplacementDir)
                             : std::string();
  patch.dictionary = manifest_.HasDictionary() ? JoinPath(request_.bundleDir, kBundleDictionaryName)
                                               : std::string();
  patch.progress = request_.progress;
  patch.output = request_.output;
  return patch;
}

UndoPatchOptions BundleApply::UndoOptions(const std::string& undoPath,
                                          const Hash128* originalHash) const {
  UndoPatchOptions options;
  options.undoPath = undoPath;
  options.originalHash = originalHash;
  options.progress = request_.hashProgress;
  // forPackage_ has to be settled before this is called. For a forced patch the expected result
  // stays unset, since the manifest's result hash holds only for the package the bundle was made
  // from. The options keep pointers to manifest_ and to the caller's hash, so both must live until
  // the run is over.
  if (forPackage_) {
    options.expectedResultHash = &manifest_.resultHash;
    options.expectedResultSize = manifest_.resultSize;
  }
  return options;
}

void BundleApply::Summarise(const SafePatchReport& report) {
  result_.report = report;
  result_.outcome = OutcomeOf(report.outcome);
  if (result_.outcome != ApplyOutcome::kPatched) {
    result_.message = report.message;
    return;
  }
  SafePatchReport shown = report;
  // The run may have worked on a scratch file (see Replace), so the source shown is set to the
  // real package. givenSource is filled only when the path given was a link that led elsewhere.
  shown.source = target_;
  shown.givenSource = target_ == request_.package ? std::string() : request_.package;
  result_.report.source = shown.source;
  result_.report.givenSource = shown.givenSource;
  // Reads undoPath and keptUndo from the result, so callers have to bring both up to date first.
  // The restore hint uses the path the user gave, not the resolved one.
  result_.message = SafePatchSummary(shown) + "; undo file " + result_.undoPath + " (" +
                    (result_.keptUndo ? "kept: it describes this package and bundle; " : "") +
                    RestoreHint(request_.package, result_.undoPath) + ")" +
                    (forPackage_ ? "" : "; forced: the result was not checked against the bundle");
  result_.message += NothingOfSubstance(report);
}

// The usual patch; keepUndo: the undo file at the undo path describes this
// patch already, so the one the run writes goes to a scratch name and is
// removed again.
void BundleApply::Patch(const Hash128& originalHash, bool keepUndo) {
  // With keepUndo the run still needs somewhere to write its undo file, but the existing one must
  // not be overwritten. The scratch file is removed whatever the outcome, and the result goes on
  // naming the existing file.
  const std::string undoPath =
      keepUndo ? ScratchPathBeside(result_.undoPath, "tmp") : result_.undoPath;
  if (undoPath.empty()) return Refuse(result_.undoPath + ": no file can be created beside it");
  const SafePatchReport report =
      RunPatchWithUndo(PatchRequest(request_.package), UndoOptions(undoPath, &originalHash));
  if (keepUndo) RemoveFile(undoPath.c_str());
  result_.keptUndo = keepUndo;
  Summarise(report);
}

// Restores with the old undo file and patches, as one step: the original
// is rebuilt beside the package, patched there, and moved over the package;
// the new undo file waits under a name of its own until then.
void BundleApply::Replace(const FoundUndo& old) {
  result_.replacedUndo = old.path;
  // The rebuilt original and the patched result exist beside the package at the same time, so both
  // sizes are added. An original of 3 GB and a result of 4 GB need 7 GB free, although little of
  // it stays in use afterwards.
  std::string error =
      CheckFreeSpace(FolderOfPath(target_), old.header.originalSize + manifest_.resultSize);
  if (!error.empty()) return Refuse(error);
  std::string original;
  const RestoreResult rebuilt =
      RebuildOriginal(target_, old.path, &original, request_.hashProgress);
  if (rebuilt.status != RestoreStatus::kRestored) {
    result_.outcome = rebuilt.status == RestoreStatus::kStopped ? ApplyOutcome::kInterrupted
                                                                : ApplyOutcome::kRefused;
    result_.message = rebuilt.message;
    return;
  }
  // The final undo path may be that of the old undo file, which is still the only way back from
  // the present package. Writing under another name keeps the old pair usable until the new
  // package is in place.
  const std::string pending = ScratchPathBeside(result_.undoPath, "undo");
  const SafePatchReport report =
      RunPatchWithUndo(PatchRequest(original), UndoOptions(pending, &old.header.originalHash));
  if (report.outcome != SafePatchOutcome::kPatched) {
    RemoveFile(original.c_str());
    SafePatchReport shown = report;
    shown.message = report.message;
    // The run knows only the scratch file and names it in its message. The first mention is
    // exchanged for the package path, because the scratch file has just been removed and would
    // mean nothing to the user.
    const size_t at = shown.message.find(original);
    if (at != std::string::npos) shown.message.replace(at, original.size(), request_.package);
    return Summarise(shown);
  }
  // The package is moved first and the undo file second. If this move fails, the old package and
  // its old undo file still match, and both new files are thrown away. In the opposite order a
  // failure could leave the old package with an undo file made for the new one.
  if (!RenameOver(original.c_str(), target_.c_str())) {
    const std::string system = SystemErrorText(LastSystemError());
    RemoveFile(original.c_str());
    RemoveFile(pending.c_str());
    result_.outcome = ApplyOutcome::kFailed;
    result_.message =
        target_ + ": the patched package could not replace it: " + system + "; it is unchanged";
    return;
  }
  if (!RenameOver(pending.c_str(), result_.undoPath.c_str())) {
    // The package is the new result; its undo file stays under the name it
    // was written to.
    result_.undoPath = pending;
  }
  // Called after both renames, because the message names the undo file under the path it ended up
  // at.
  Summarise(report);
  result_.message += "; the earlier patch, which " + old.path + " restored, is replaced";
}

void BundleApply::Run() {
  std::string resolved;
  // Hashing and renaming go to the resolved file, since renaming over a link would replace the
  // link and leave the real package as it was. Messages keep the path the user gave.
  target_ = request_.package;
  if (IsSymbolicLink(request_.package.c_str()) &&
      ResolveFinalPath(request_.package.c_str(), &resolved)) {
    target_ = resolved;
  }
  result_.undoPath = request_.undoPath.empty() ? request_.package + ".undo" : request_.undoPath;
  LeftoverCleanup cleanup = RemoveLeftovers(FolderOfPath(target_));
  // With --undo the undo file may lie in another folder, which then gets its own cleanup, merged
  // into one report. The test avoids going through the same folder twice.
  if (FolderOfPath(result_.undoPath) != FolderOfPath(target_)) {
    const LeftoverCleanup beside = RemoveLeftovers(FolderOfPath(result_.undoPath));
    cleanup.removed.insert(cleanup.removed.end(), beside.removed.begin(), beside.removed.end());
    cleanup.kept.insert(cleanup.kept.end(), beside.kept.begin(), beside.kept.end());
    cleanup.failed.insert(cleanup.failed.end(), beside.failed.begin(), beside.failed.end());
    cleanup.freedBytes += beside.freedBytes;
  }
  result_.leftovers = LeftoverCleanupText(cleanup);

  std::string error;
  // The manifest is read first, as the file check needs its list. Both come before the package is
  // hashed, so a damaged bundle is refused without reading a file that may be very large.
  if (!ReadBundleManifest(request_.bundleDir, &manifest_, &error) ||
      !CheckBundleFiles(request_.bundleDir, manifest_, request_.hashProgress, &error)) {
    return Refuse(error);
  }
  const PathStatus status = QueryPath(target_.c_str(), true);
  if (!status.isRegular) {
    return Refuse(request_.package + ": " +
                  (status.exists ? std::string("is not a file")
                                 : "cannot be found: " + SystemErrorText(status.error)));
  }
  const FileDigest found = HashFile(target_.c_str(), request_.hashProgress);
  if (found.stopped) {
    result_.outcome = ApplyOutcome::kInterrupted;
    result_.message = "interrupted; " + request_.package + " is unchanged";
    return;
  }
  if (!found.ok) return Refuse(request_.package + ": could not be read completely");
  // Runs before the search, so that FindUndoFiles sees the undo files as this step leaves them.
  SettlePendingUndoFiles(target_, found.size, found.hash);
  const std::vector<FoundUndo> undoFiles = FindUndoFiles(request_.package, result_.undoPath);
  // Tested before anything else about the package, so applying the same bundle twice ends here,
  // also with --force or --replace. The undo path is then set to a file that really restores this
  // package, or emptied when there is none.
  if (found.size == manifest_.resultSize && found.hash == manifest_.resultHash) {
    result_.outcome = ApplyOutcome::kAlreadyPatched;
    const FoundUndo* undo = UndoRestoring(undoFiles, found.size, found.hash);
    result_.undoPath = undo != nullptr ? undo->path : std::string();
    result_.message =
        request_.package + ": already patched with this bundle; nothing was changed" +
        (undo != nullptr ? " (" + RestoreHint(request_.package, undo->path) + ")" : std::string());
    return;
  }
  // Size and hash must both match. The flag later decides whether the result is checked and
  // whether a patch without --force is allowed.
  forPackage_ = found.size == manifest_.packageSize && found.hash == manifest_.packageHash;
  const FoundUndo* restoring = UndoRestoring(undoFiles, found.size, found.hash);
  // Handles a package that another patch made and that an undo file can take back. Without
  // --replace it is refused with advice; with it, the restored original must also be the one in
  // the manifest. For example, an undo file leading back to an older game version is refused, as
  // the bundle's result hash could not be reached from it.
  if (!forPackage_ && restoring != nullptr && !request_.force) {
    const bool forOriginal = restoring->header.originalSize == manifest_.packageSize &&
                             restoring->header.originalHash == manifest_.packageHash;
    if (!request_.replace) {
      return Refuse(
          request_.package + ": is patched already (" + SizeAndHashText(found.size, found.hash) +
          "), and " + restoring->path + " restores it" +
          (forOriginal ? " to the package this bundle is for; restore it and apply "
                         "this bundle in one safe step: " +
                             ApplyCommand(request_.bundleDir, request_.package, "--replace")
                       : " to " +
                             SizeAndHashText(restoring->header.originalSize,
                                             restoring->header.originalHash) +
                             ", which is not the package this bundle is for (" +
                             SizeAndHashText(manifest_.packageSize, manifest_.packageHash) +
                             "); the game has updated or the files are damaged: verify "
                             "them in the launcher, then apply"));
    }
    if (!forOriginal) {
      return Refuse(restoring->path + ": " + UndoDescription(restoring->header) +
                    ", not to the package this bundle is for (" +
                    SizeAndHashText(manifest_.packageSize, manifest_.packageHash) +
                    "); verify the game files in the launcher, then apply");
    }
    // The package as found is not the original, but the one Replace rebuilds is. Setting the flag
    // makes UndoOptions demand the bundle's result and keeps the "forced" remark out of the
    // summary.
    forPackage_ = true;
    // An existing file at the undo path is acceptable only when it is the one being replaced,
    // since the new undo file is renamed over that path at the end.
    if (restoring->path != result_.undoPath && QueryPath(result_.undoPath.c_str()).exists) {
      return Refuse(result_.undoPath + ": exists already and is not the undo file " +
                    restoring->path + " that --replace replaces; name another with --undo");
    }
    return Replace(*restoring);
  }
  if (request_.replace) {
    return Refuse(request_.package +
                  ": --replace restores a package that another patch made, "
                  "with the undo file beside it, but " +
                  (forPackage_ ? std::string("it is the original this bundle is for already "
                                             "(apply it without --replace)")
                               : std::string("no undo file beside it restores it")));
  }
  if (!forPackage_ && !request_.force) {
    return Refuse(request_.package + ": the patch was made for another version of " +
                  Utf8ToHostText(ShownText(manifest_.packageName)) + " (expected " +
                  SizeAndHashText(manifest_.packageSize, manifest_.packageHash) + "; found " +
                  SizeAndHashText(found.size, found.hash) +
                  "): the game has updated or its files are damaged: verify them in the "
                  "launcher, then apply again (" +
                  kForceRisk + ")");
  }
  // An undo file there already: the same file when it describes this patch.
  bool keepUndo = false;
  if (QueryPath(result_.undoPath.c_str()).exists) {
    UndoFile existing;
    const UndoFault fault =
        ReadUndoFile(result_.undoPath.c_str(), true, &existing, request_.hashProgress);
    if (fault == UndoFault::kStopped) {
      result_.outcome = ApplyOutcome::kInterrupted;
      result_.message = "interrupted; " + request_.package + " is unchanged";
      return;
    }
    const UndoHeader& h = existing.header;
    // The file is kept only if it can be read without fault and leads from exactly the bundle's
    // result to exactly the package found. This happens when a package was restored and the same
    // bundle is applied again. The fault is tested first, so the header fields count only when the
    // file was read properly.
    keepUndo = fault == UndoFault::kNone && forPackage_ && h.originalSize == found.size &&
               h.originalHash == found.hash && h.patchedSize == manifest_.resultSize &&
               h.patchedHash == manifest_.resultHash;
    if (!keepUndo) {
      return Refuse(
          result_.undoPath + ": exists already and " +
          (fault == UndoFault::kNone ? UndoDescription(h) : std::string(UndoFaultText(fault))) +
          "; an undo file is never overwritten (name another with --undo)");
    }
  } else if (!(error = CheckUndoPath(result_.undoPath)).empty()) {
    return Refuse(error);
  }
  // What gets here is either the bundle's own package or one patched by force. The hash passed on
  // is the one measured above, so the original need not be identified anew.
  Patch(found.hash, keepUndo);
}

}  // namespace

// The BundleApply object lives for this one statement and writes into result, which outlives it.
// Nothing is carried over to a later apply.
BundleApplyResult ApplyBundle(const BundleApplyRequest& request) {
  BundleApplyResult result;
  BundleApply(request, result).Run();
  return result;
}

}  // namespace vemtra
