/*
 * Answers whether a file or the whole folder may be deleted, and deletes nothing itself. The
 * constructor records the folder's volume and final path once, and later questions compare entries
 * with that record. Both questions share one entry test; the tree question applies it in a
 * recursive walk that ends at the first refusal.
 */
#include "patch/ReplacementFolder.h"

#include <cstring>

#include "platform/PathRules.h"
#include "platform/WinApi.h"

namespace vemtra {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::string& dir, const char* name) {
  if (!dir.empty() && IsSeparator(dir.back())) return dir + name;
  return dir + "\\" + name;
}

// True when path lies below folder, both final paths of the same system.
bool IsBelow(const std::string& path, const std::string& folder) {
  // The separator check keeps out siblings sharing the prefix: with folder C:\rep, C:\rep2\a
  // matches six characters, but the next is '2'.
  return !folder.empty() && path.size() > folder.size() + 1 &&
         path.compare(0, folder.size(), folder) == 0 && IsSeparator(path[folder.size()]);
}

}  // namespace

ReplacementFolder::ReplacementFolder(const char* dir)
    : dir_(dir == nullptr ? "" : dir), identity_{0, 0, 0}, known_(false), isLink_(false) {
  if (dir_.empty()) return;
  const DWORD attributes = GetFileAttributesA(dir_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  isLink_ = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  bool isDirectory = false;
  known_ = QueryFileIdentity(dir_.c_str(), &identity_, &isDirectory) && isDirectory;
  // Without a final path to compare with, known_ goes back to false, and both questions then
  // answer no.
  if (known_ && FinalPathsKnown()) {
    finalPath_ = FinalPathOf(dir_.c_str());
    known_ = !finalPath_.empty();
  }
}

bool ReplacementFolder::MayDeleteEntry(const std::string& path, uint32_t attributes,
                                       bool* descend) const {
  *descend = false;
  // *descend is still false here, so the walk never enters a link's target.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return RemovesLinksThemselves();
  FileIdentity identity;
  bool isDirectory = false;
  if (!QueryFileIdentity(path.c_str(), &identity, &isDirectory) ||
      identity.volume != identity_.volume) {
    return false;
  }
  if (FinalPathsKnown() && !IsBelow(FinalPathOf(path.c_str()), finalPath_)) return false;
  *descend = isDirectory;
  return true;
}

bool ReplacementFolder::MayDeleteFile(const char* path) const {
  if (!known_ || path == nullptr) return false;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  bool descend = false;
  // A directory sets descend and is refused, so only a non-directory or a removable link passes.
  return MayDeleteEntry(path, attributes, &descend) && !descend;
}

bool ReplacementFolder::MayDeleteTree() const {
  if (!known_) return false;
  if (isLink_) return RemovesLinksThemselves();  // only the link goes
  uint32_t entries = 0;
  return MayDeleteEntries(dir_, 0, &entries);
}

bool ReplacementFolder::MayDeleteEntries(const std::string& dir, int depth,
                                         uint32_t* entries) const {
  if (depth > kMaxWalkDepth) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(Join(dir, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;  // every folder lists "." at least
  bool ok = true;
  do {
    const char* name = found.cFileName;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // The count is shared by all levels of the recursion, so the limit holds for the whole tree,
    // not for each folder.
    if (++*entries > kMaxWalkEntries) {
      ok = false;
      break;
    }
    // A name the ANSI code page cannot spell comes with '?' in it; its short
    // name, where the system has one, opens.
    if (std::strchr(name, '?') != nullptr && found.cAlternateFileName[0] != '\0') {
      name = found.cAlternateFileName;
    }
    const std::string path = Join(dir, name);
    bool descend = false;
    ok = MayDeleteEntry(path, found.dwFileAttributes, &descend) &&
         (!descend || MayDeleteEntries(path, depth + 1, entries));
  } while (ok && FindNextFileA(search, &found));
  // The error is read before FindClose can overwrite it. A listing that ended for another reason
  // may have left entries unchecked, so it counts as a refusal.
  const bool complete = !ok || GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return ok && complete;
}

}  // namespace vemtra
