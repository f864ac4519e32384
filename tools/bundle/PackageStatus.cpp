#include "tools/bundle/PackageStatus.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "patch/FileIdentity.h"
#include "platform/HostSystem.h"
#include "platform/HostText.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"
#include "tools/base/ShownText.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/UndoPatch.h"
#include "tools/bundle/ZipBundle.h"

namespace vemtra {

namespace {

bool HasUndoExtension(const std::string& name) {
  if (name.size() <= 5) return false;
  std::string end = name.substr(name.size() - 5);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".undo";
}

void AddIfUndo(const std::string& path, std::vector<FoundUndo>& found) {
  for (const FoundUndo& seen : found) {
    if (seen.path == path) return;
  }
  FoundUndo undo;
  UndoFile read;
  if (ReadUndoFile(path.c_str(), false, &read) != UndoFault::kNone) return;
  undo.path = path;
  undo.header = read.header;
  found.push_back(undo);
}

// A manifest's text for a message in the system's encoding.
std::string Shown(const std::string& utf8) { return Utf8ToHostText(ShownText(utf8)); }

std::string ForBundle(const PackageStatus& status) {
  return Shown(status.manifest.packageName) + " (" +
         SizeAndHashText(status.manifest.packageSize, status.manifest.packageHash) + ")";
}

// The answer for people, by state.
std::string Answer(const PackageStatusRequest& request, const PackageStatus& status) {
  const std::string& package = request.package;
  const std::string found = SizeAndHashText(status.size, status.hash);
  switch (status.state) {
    case PackageState::kOriginal:
      if (status.hasBundle) {
        return package + ": original, the package this bundle is for (" + found +
               "); apply it: " + ApplyCommand(request.bundleDir, package);
      }
      return package + ": original (" + found + "), as the undo file " + status.undoPath +
             " says; give a bundle to see whether it is for this package";
    case PackageState::kPatched:
      return package + ": patched with this bundle (" + found + "); " +
             (status.undoPath.empty()
                  ? std::string("no undo file for it was found beside it (verify the game files "
                                "in the launcher to get the original back)")
                  : "restorable with " + status.undoPath + ": " +
                        RestoreCommand(package, status.undoPath));
    case PackageState::kRestorable:
      return package + ": patched" + (status.hasBundle ? " (not with this bundle)" : "") + " (" +
             found + "), restorable with " + status.undoPath + " (it restores a package of " +
             SizeAndHashText(status.undo.originalSize, status.undo.originalHash) +
             "): " + RestoreCommand(package, status.undoPath) +
             (status.hasBundle ? "; or restore and apply this bundle in one step: " +
                                     ApplyCommand(request.bundleDir, package, "--replace")
                               : std::string());
    case PackageState::kUnknown:
      break;
  }
  return package + ": another version or unknown (" + found +
         (status.hasBundle ? "; the bundle is for " + ForBundle(status)
                           : std::string("; no undo file beside it describes it")) +
         "): the game has updated or the files are damaged: verify them in the launcher, then "
         "apply";
}

}  // namespace

const char* PackageStateName(PackageState state) {
  switch (state) {
    case PackageState::kOriginal:
      return "original";
    case PackageState::kPatched:
      return "patched";
    case PackageState::kRestorable:
      return "restorable";
    case PackageState::kUnknown:
      break;
  }
  return "unknown";
}

std::vector<FoundUndo> FindUndoFiles(const std::string& package, const std::string& alsoLook) {
  std::vector<FoundUndo> found;
  if (!alsoLook.empty()) AddIfUndo(alsoLook, found);
  AddIfUndo(package + ".undo", found);
  const std::string folder = FolderOfPath(package);
  bool listed = false;
  size_t looked = 0;
  for (const std::string& name : ListDirectory(folder, &listed)) {
    if (!HasUndoExtension(name)) continue;
    if (++looked > kUndoFilesLooked) break;
    AddIfUndo(JoinPath(folder, name), found);
  }
  return found;
}

const FoundUndo* UndoRestoring(const std::vector<FoundUndo>& undoFiles, uint64_t size,
                               const Hash128& hash) {
  for (const FoundUndo& undo : undoFiles) {
    if (undo.header.patchedSize == size && undo.header.patchedHash == hash) return &undo;
  }
  return nullptr;
}

std::string ApplyCommand(const std::string& bundleDir, const std::string& package,
                         const char* option) {
  return std::string("rpkgpatch apply ") + (option != nullptr ? std::string(option) + " " : "") +
         QuotedForShell(bundleDir) + " " + QuotedForShell(package);
}

std::string SettlePendingUndoFiles(const std::string& package, uint64_t size, const Hash128& hash) {
  const std::string folder = FolderOfPath(package);
  std::string done;
  bool listed = false;
  for (const std::string& name : ListDirectory(folder, &listed)) {
    const size_t mark = name.rfind(".rpkgpatch-");
    if (mark == std::string::npos || mark == 0 || !HasUndoExtension(name)) continue;
    const std::string middle = name.substr(mark + 11, name.size() - mark - 11 - 5);
    const size_t dash = middle.find('-');
    if (dash == std::string::npos || dash == 0 ||
        middle.find_first_not_of("0123456789-") != std::string::npos) {
      continue;
    }
    const uint32_t pid =
        static_cast<uint32_t>(std::strtoul(middle.substr(0, dash).c_str(), nullptr, 10));
    if (pid == ProcessId() || ProcessIsRunning(pid)) continue;
    const std::string path = JoinPath(folder, name);
    const std::string finalPath = JoinPath(folder, name.substr(0, mark));
    UndoFile pending;
    UndoFile placed;
    const bool restores = ReadUndoFile(path.c_str(), true, &pending) == UndoFault::kNone &&
                          pending.header.patchedSize == size && pending.header.patchedHash == hash;
    const bool placedRestores =
        ReadUndoFile(finalPath.c_str(), false, &placed) == UndoFault::kNone &&
        placed.header.patchedSize == size && placed.header.patchedHash == hash;
    if (restores && !placedRestores && RenameOver(path.c_str(), finalPath.c_str())) {
      done += (done.empty() ? "" : "; ") + finalPath +
              ": the undo file an interrupted apply "
              "--replace wrote is in place";
    } else if (RemoveFile(path.c_str())) {
      done += (done.empty() ? "" : "; ") + std::string("removed ") + path +
              ", an undo file an interrupted apply --replace did not need";
    }
  }
  return done;
}

PackageStatus QueryPackageStatus(const PackageStatusRequest& request) {
  PackageStatus status;
  status.package = request.package;
  std::string resolved;
  if (IsSymbolicLink(request.package.c_str()) &&
      ResolveFinalPath(request.package.c_str(), &resolved)) {
    status.link = request.package;
    status.package = resolved;
  }
  const std::string folder = FolderOfPath(status.package);
  status.leftovers = FindLeftovers(folder);
  if (request.removeLeftovers && !status.leftovers.empty())
    status.cleanup = RemoveLeftovers(folder);

  if (!request.bundleDir.empty()) {
    if (!ReadBundleManifestAt(request.bundleDir, &status.manifest, &status.message)) return status;
    status.hasBundle = true;
  }
  const PathStatus path = QueryPath(status.package.c_str(), true);
  if (!path.isRegular) {
    status.message = request.package + ": " +
                     (path.exists ? std::string("is not a file")
                                  : "cannot be found: " + SystemErrorText(path.error));
    return status;
  }
  const FileDigest digest = HashFile(status.package.c_str(), request.progress);
  if (digest.stopped) {
    status.stopped = true;
    status.message = "interrupted";
    return status;
  }
  if (!digest.ok) {
    status.message = request.package + ": could not be read completely";
    return status;
  }
  status.size = digest.size;
  status.hash = digest.hash;
  if (request.removeLeftovers)
    status.settled = SettlePendingUndoFiles(status.package, status.size, status.hash);
  // Undo files beside the link too, where a player keeps them.
  status.undoFiles = FindUndoFiles(request.package, request.undoPath);
  if (!status.link.empty()) {
    for (const FoundUndo& undo : FindUndoFiles(status.package)) {
      bool seen = false;
      for (const FoundUndo& had : status.undoFiles) seen = seen || had.path == undo.path;
      if (!seen) status.undoFiles.push_back(undo);
    }
  }
  const FoundUndo* restoring = UndoRestoring(status.undoFiles, status.size, status.hash);
  const FoundUndo* madeFrom = nullptr;
  for (const FoundUndo& undo : status.undoFiles) {
    if (madeFrom == nullptr && undo.header.originalSize == status.size &&
        undo.header.originalHash == status.hash) {
      madeFrom = &undo;
    }
  }
  const BundleManifest& m = status.manifest;
  if (status.hasBundle && status.size == m.packageSize && status.hash == m.packageHash) {
    status.state = PackageState::kOriginal;
  } else if (status.hasBundle && status.size == m.resultSize && status.hash == m.resultHash) {
    status.state = PackageState::kPatched;
  } else if (restoring != nullptr) {
    status.state = PackageState::kRestorable;
  } else if (!status.hasBundle && madeFrom != nullptr) {
    status.state = PackageState::kOriginal;
  }
  const FoundUndo* named = status.state == PackageState::kOriginal ? madeFrom : restoring;
  if (status.state != PackageState::kUnknown && named != nullptr) {
    status.undoPath = named->path;
    status.undo = named->header;
  }
  status.ok = true;
  status.message = Answer(request, status);
  return status;
}

}  // namespace vemtra
