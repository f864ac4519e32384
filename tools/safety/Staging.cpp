#include "tools/safety/Staging.h"

#include <algorithm>
#include <cstdio>

#include "platform/HostSystem.h"
#include "tools/base/CountText.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"
#include "tools/package/PatchPlan.h"
#include "tools/safety/HostChecks.h"
#include "tools/safety/Leftovers.h"

namespace vemtra {

namespace {

constexpr char kReplacementFolder[] = "replacements";
constexpr char kDictionaryName[] = "dictionary.txt";
constexpr char kSourceName[] = "package";
// Attempts at a new staging name before giving up.
constexpr int kNameAttempts = 100;

}  // namespace

ReplacementSelection SelectReplacementFiles(const std::string& dir,
                                            const std::vector<std::string>& names) {
  ReplacementSelection selection;
  std::vector<std::string> stagedNames;  // the names the run looks for
  for (const std::string& name : names) {
    uint32_t index = 0;
    ReplacementKind kind = ReplacementKind::kPlain;
    const bool named = ParseReplacementLeafName(name, &index, &kind);
    // Where names ignore case two spellings may name one replacement (the
    // system then shows only one; a second is left alone).
    const std::string stagedAs = named ? ReplacementLeafName(index, kind) : std::string();
    const bool taken =
        named && std::find(stagedNames.begin(), stagedNames.end(), stagedAs) != stagedNames.end();
    if (named && !taken && QueryPath(JoinPath(dir, name).c_str(), true).isRegular) {
      selection.staged.push_back(name);
      stagedNames.push_back(stagedAs);
    } else {
      selection.leftAlone.push_back(name);
    }
  }
  std::sort(selection.staged.begin(), selection.staged.end());
  std::sort(selection.leftAlone.begin(), selection.leftAlone.end());
  return selection;
}

bool Staging::Create(const std::string& folder, std::string* error) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char leaf[64];
    std::snprintf(leaf, sizeof leaf, "%s%u-%d", kStagingFolderPrefix, ProcessId(), attempt);
    const std::string path = JoinPath(folder, leaf);
    if (CreatePrivateDirectory(path.c_str())) {
      folder_ = path;
      return true;
    }
    const uint32_t code = LastSystemError();
    if (QueryPath(path.c_str()).exists) continue;  // taken: try the next name
    *error = WithSystemError("cannot create a staging folder in " + folder, code);
    return false;
  }
  *error = "cannot find a free staging folder name in " + folder;
  return false;
}

bool Staging::StageFile(const std::string& from, const std::string& to, std::string* error) {
  const PathStatus status = QueryPath(from.c_str(), true);
  // A link shares the file's attributes, and the run's deletion of a
  // read-only file would have to clear them for the original too: copy.
  if (!copying_ && !status.readOnly) {
    if (CreateFileLink(from.c_str(), to.c_str())) {
      bytesLeft_ -= std::min(bytesLeft_, status.size);
      return true;
    }
    copying_ = true;  // the volume takes no links here: copy from now on
  }
  if (copiedFiles_ == 0) {
    uint64_t free = 0;
    if (QueryFreeSpace(folder_.c_str(), &free) && free < bytesLeft_ + alsoNeeded_) {
      *error =
          "not enough free space: copying the inputs (the volume takes no hard links) "
          "and writing the output need " +
          ByteCountText(bytesLeft_ + alsoNeeded_) + ", " + ByteCountText(free) + " are free";
      return false;
    }
  }
  if (!CopyFileToNew(from.c_str(), to.c_str())) {
    *error = WithSystemError("cannot stage " + from, LastSystemError());
    return false;
  }
  bytesLeft_ -= std::min(bytesLeft_, status.size);
  ++copiedFiles_;
  copiedBytes_ += status.size;
  return true;
}

bool Staging::Stage(const std::string& dir, const std::vector<std::string>& names,
                    const std::string& dictionary, uint64_t alsoNeeded, std::string* error) {
  alsoNeeded_ = alsoNeeded;
  bytesLeft_ = 0;
  for (const std::string& name : names)
    bytesLeft_ += QueryPath(JoinPath(dir, name).c_str(), true).size;
  if (!dictionary.empty()) bytesLeft_ += QueryPath(dictionary.c_str(), true).size;

  if (!dictionary.empty()) {
    const std::string staged = JoinPath(folder_, kDictionaryName);
    if (!StageFile(dictionary, staged, error)) return false;
    dictionary_ = staged;
  }
  if (!dir.empty()) {
    const std::string staged = JoinPath(folder_, kReplacementFolder);
    if (!CreatePrivateDirectory(staged.c_str())) {
      *error = WithSystemError("cannot create " + staged, LastSystemError());
      return false;
    }
    replacementDir_ = staged;
    for (const std::string& name : names) {
      // Staged under the exact name the run looks for (on a system whose
      // names ignore case the user's spelling may differ).
      uint32_t index = 0;
      ReplacementKind kind = ReplacementKind::kPlain;
      const std::string as =
          ParseReplacementLeafName(name, &index, &kind) ? ReplacementLeafName(index, kind) : name;
      if (!StageFile(JoinPath(dir, name), JoinPath(staged, as), error)) return false;
    }
  }
  return true;
}

bool Staging::LinkSource(const std::string& source) {
  const std::string staged = JoinPath(folder_, kSourceName);
  if (!CreateFileLink(source.c_str(), staged.c_str())) return false;
  source_ = staged;
  return true;
}

void Staging::Remove() {
  if (folder_.empty()) return;
  const std::string replacements = JoinPath(folder_, kReplacementFolder);
  bool listed = false;
  for (const std::string& name : ListDirectory(replacements, &listed)) {
    RemoveFile(JoinPath(replacements, name).c_str());
  }
  RemoveEmptyDirectory(replacements.c_str());
  RemoveFile(JoinPath(folder_, kDictionaryName).c_str());
  RemoveFile(JoinPath(folder_, kSourceName).c_str());
  RemoveEmptyDirectory(folder_.c_str());
  folder_.clear();
  replacementDir_.clear();
  dictionary_.clear();
  source_.clear();
}

}  // namespace vemtra
