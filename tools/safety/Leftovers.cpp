/*
 * Names scratch files and extraction folders after the running process, and finds, removes and
 * describes what ended runs left in a folder. FindLeftovers hands each listed name to Recognise,
 * which parses the name and asks the file system about it; RemoveLeftovers sorts the results into
 * kept, removed and failed, and the text functions turn those lists into a message. Only the names
 * link the making to the finding, so the formats written by ScratchPathBeside and
 * CreateExtractionFolder must stay in step with the parsing in Recognise.
 */
#include "tools/safety/Leftovers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/HostSystem.h"
#include "tools/base/CountText.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"

namespace vemtra {

namespace {

constexpr char kScratchMark[] = ".rpkgpatch-";
// What a staging folder holds (Staging.cpp): a folder of replacement
// files, the dictionary and a link to the package; an extracted bundle
// holds the same folder and dictionary names and its manifest.
constexpr char kStagedReplacements[] = "replacements";
constexpr char kStagedDictionary[] = "dictionary.txt";
constexpr char kStagedPackage[] = "package";
constexpr char kExtractedManifest[] = "manifest.json";

// Ten digits are enough for 4294967295, the largest 32-bit process id. Empty text is refused, so a
// bare ".restore" with no number is no match.
bool IsDigits(const std::string& text) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "PID-N" as a process id; false for anything else.
bool ParsePidAndNumber(const std::string& text, uint32_t* pid) {
  // The first dash splits the text, so a second one lands in the number part and fails there:
  // "12-3-4" leaves "3-4".
  const size_t dash = text.find('-');
  if (dash == std::string::npos || !IsDigits(text.substr(0, dash)) ||
      !IsDigits(text.substr(dash + 1))) {
    return false;
  }
  const unsigned long value = std::strtoul(text.substr(0, dash).c_str(), nullptr, 10);
  // Zero is refused because a Leftover with pid 0 means a name that carries no process.
  if (value == 0 || value > 0xFFFFFFFFul) return false;
  *pid = static_cast<uint32_t>(value);
  return true;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A name of an earlier version: TARGET + tag + digits beside an existing
// TARGET (for "tmp", a TARGET that is an undo file). Its bundle stand-in
// (TARGET.bundleN) is not taken: a hard link, it frees nothing, and the
// name is too near names of other programs' files.
bool IsEarlierLeftover(const std::string& folder, const std::string& name) {
  for (const char* tag : {".restore", ".tmp"}) {
    // For "game.rpkg.restore2" the tag is found at 9, "2" passes as digits, and the target to look
    // for is "game.rpkg".
    const size_t at = name.rfind(tag);
    if (at == std::string::npos || at == 0 || !IsDigits(name.substr(at + std::strlen(tag))))
      continue;
    const std::string target = name.substr(0, at);
    if (std::strcmp(tag, ".tmp") == 0 && !EndsWith(target, ".undo")) continue;
    if (QueryPath(JoinPath(folder, target).c_str()).isRegular) return true;
  }
  return false;
}

// Recognises name as a leftover; false when it is none.
bool Recognise(const std::string& folder, const std::string& name, Leftover* leftover) {
  // May fill part of leftover before returning false, and adds to bytes for a folder, so the
  // caller must pass a fresh one and use it only after true.
  const std::string path = JoinPath(folder, name);
  const char* folderPrefix = nullptr;
  for (const char* candidate : {kStagingFolderPrefix, kExtractedBundlePrefix}) {
    if (name.compare(0, std::strlen(candidate), candidate) == 0) folderPrefix = candidate;
  }
  if (folderPrefix != nullptr) {
    if (!ParsePidAndNumber(name.substr(std::strlen(folderPrefix)), &leftover->pid)) return false;
    // Comparing pointers is enough here, as folderPrefix was taken from one of these two arrays.
    leftover->extracted = folderPrefix == kExtractedBundlePrefix;
    const PathStatus status = QueryPath(path.c_str());
    if (!status.isDirectory) return false;
    leftover->folder = true;
  } else {
    const PathStatus status = QueryPath(path.c_str());
    if (!status.isRegular) return false;
    leftover->bytes = status.size;
    // For "game.rpkg.rpkgpatch-812-0.tmp" the mark is at 9, the rest is "812-0.tmp", the tag "tmp"
    // and the pid 812. The last mark counts, so a target may contain the mark itself.
    const size_t mark = name.rfind(kScratchMark);
    if (mark != std::string::npos && mark > 0) {
      const std::string rest = name.substr(mark + std::strlen(kScratchMark));
      const size_t dot = rest.rfind('.');
      if (dot == std::string::npos) return false;
      const std::string tag = rest.substr(dot + 1);
      if (tag != "tmp" && tag != "restore" && tag != "bundle") return false;
      if (!ParsePidAndNumber(rest.substr(0, dot), &leftover->pid)) return false;
    } else if (!IsEarlierLeftover(folder, name)) {
      return false;
    }
  }
  leftover->path = path;
  // A name without a process keeps pid 0 and counts as not running, so it can be removed. If the
  // system has given a dead run's id to another process, the leftover counts as running and is
  // kept.
  leftover->running =
      leftover->pid != 0 && (leftover->pid == ProcessId() || ProcessIsRunning(leftover->pid));
  if (leftover->folder) {
    bool listed = false;
    const std::string replacements = JoinPath(path, kStagedReplacements);
    for (const std::string& file : ListDirectory(replacements, &listed)) {
      leftover->bytes += QueryPath(JoinPath(replacements, file).c_str()).size;
    }
    leftover->bytes += QueryPath(JoinPath(path, kStagedDictionary).c_str()).size;
    leftover->bytes += QueryPath(JoinPath(path, kExtractedManifest).c_str()).size;
  }
  return true;
}

// Removes a staging folder the way Staging::Remove does (or an extracted
// bundle): its known contents, then the folder; anything else in it keeps
// it.
bool RemoveStagingFolder(const std::string& path) {
  // The single results are ignored: whatever could not be removed keeps its folder from being
  // empty, so the last call reports the failure.
  const std::string replacements = JoinPath(path, kStagedReplacements);
  bool listed = false;
  for (const std::string& name : ListDirectory(replacements, &listed)) {
    RemoveFile(JoinPath(replacements, name).c_str());
  }
  RemoveEmptyDirectory(replacements.c_str());
  RemoveFile(JoinPath(path, kStagedDictionary).c_str());
  // This is a link to the package or, if the run ended after its output replaced the link, a
  // patched package that never reached its place. Removing the name leaves the user's package as
  // it is.
  RemoveFile(JoinPath(path, kStagedPackage).c_str());
  RemoveFile(JoinPath(path, kExtractedManifest).c_str());
  return RemoveEmptyDirectory(path.c_str());
}

std::string LeafOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Only picks a name and creates nothing, so a second call before the file exists returns the same
// path.
std::string ScratchPathBeside(const std::string& target, const char* tag) {
  for (unsigned n = 0; n < 10000; ++n) {
    char suffix[64];
    // Recognise accepts only the tags tmp, restore and bundle. Mark, id, number and punctuation
    // take at most 27 characters, which leaves 36 for the tag.
    std::snprintf(suffix, sizeof suffix, "%s%u-%u.%s", kScratchMark, ProcessId(), n, tag);
    const std::string candidate = target + suffix;
    if (!QueryPath(candidate.c_str()).exists) return candidate;
  }
  return std::string();
}

std::string CreateExtractionFolder(const std::string& folder) {
  for (unsigned n = 0; n < 10000; ++n) {
    char leaf[64];
    std::snprintf(leaf, sizeof leaf, "%s%u-%u", kExtractedBundlePrefix, ProcessId(), n);
    const std::string path = JoinPath(folder, leaf);
    // Creating the folder is itself the test for a free name, so no gap lies between a check and
    // the creation.
    if (CreatePrivateDirectory(path.c_str())) return path;
    if (!QueryPath(path.c_str()).exists) return std::string();  // not a name clash
  }
  return std::string();
}

std::vector<Leftover> FindLeftovers(const std::string& folder) {
  std::vector<Leftover> found;
  bool listed = false;
  for (const std::string& name : ListDirectory(folder, &listed)) {
    Leftover leftover;
    // This process's own files (a bundle it extracted) are no leftovers.
    if (Recognise(folder, name, &leftover) && leftover.pid != ProcessId()) {
      found.push_back(leftover);
    }
  }
  return found;
}

LeftoverCleanup RemoveLeftovers(const std::string& folder) {
  LeftoverCleanup cleanup;
  const std::vector<Leftover> found = FindLeftovers(folder);
  if (found.empty()) return cleanup;
  uint64_t freeBefore = 0;
  // Space is measured on the volume rather than summed from bytes, since removing one of several
  // hard links frees nothing.
  const bool measured = QueryFreeSpace(folder.c_str(), &freeBefore);
  for (const Leftover& leftover : found) {
    if (leftover.running) {
      cleanup.kept.push_back(leftover);
      continue;
    }
    const bool removed =
        leftover.folder ? RemoveStagingFolder(leftover.path) : RemoveFile(leftover.path.c_str());
    (removed ? cleanup.removed : cleanup.failed).push_back(leftover);
  }
  uint64_t freeAfter = 0;
  // Other programs may use up space meanwhile; without the comparison the unsigned subtraction
  // would wrap. freedBytes then stays 0.
  if (measured && QueryFreeSpace(folder.c_str(), &freeAfter) && freeAfter > freeBefore) {
    cleanup.freedBytes = freeAfter - freeBefore;
  }
  return cleanup;
}

std::string LeftoverListText(const std::vector<Leftover>& leftovers) {
  std::string text;
  for (const Leftover& leftover : leftovers) {
    if (!text.empty()) text += ", ";
    // extracted is tested first because an extracted bundle has folder set as well.
    const char* kind = leftover.extracted ? " (an extracted bundle, "
                       : leftover.folder    ? " (a staging folder, "
                                            : " (";
    text += LeafOf(leftover.path) + kind + ByteCountText(leftover.bytes) + ")";
  }
  return text;
}

std::string LeftoverCleanupText(const LeftoverCleanup& cleanup) {
  std::string text;
  if (!cleanup.removed.empty()) {
    text = "removed " + CountOf(cleanup.removed.size(), "leftover", "leftovers") +
           " of an interrupted run: " + LeftoverListText(cleanup.removed) + "; " +
           ByteCountText(cleanup.freedBytes) + " freed";
  }
  if (!cleanup.kept.empty()) {
    // The std::string is needed, as two character pointers cannot be joined with +.
    text += (text.empty() ? "" : "; ") +
            std::string("left alone, as their run is still going on: ") +
            LeftoverListText(cleanup.kept);
  }
  if (!cleanup.failed.empty()) {
    text += (text.empty() ? "" : "; ") + std::string("could not remove: ") +
            LeftoverListText(cleanup.failed) + " (remove them by hand)";
  }
  return text;
}

}  // namespace vemtra
