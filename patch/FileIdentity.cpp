#include "patch/FileIdentity.h"

#include <string>

#include "platform/AnsiText.h"
#include "platform/PathRules.h"
#include "platform/WinApi.h"

namespace vemtra {

namespace {

// Ancestor walks stop after this many levels; no real path is deeper.
constexpr int kMaxAncestorDepth = 512;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Offsets of the last separator character of path and of its last
// character, stepping over double-byte characters; npos when there is none.
void FindLastCharacters(const std::string& path, size_t* lastSeparator, size_t* lastChar) {
  *lastSeparator = std::string::npos;
  *lastChar = std::string::npos;
  const char* begin = path.c_str();
  for (const char* p = begin; *p != '\0'; p = NextChar(p)) {
    *lastChar = static_cast<size_t>(p - begin);
    if (IsSeparator(*p)) *lastSeparator = *lastChar;
  }
}

bool EndsWithSeparator(const std::string& path) {
  size_t separator, last;
  FindLastCharacters(path, &separator, &last);
  return last != std::string::npos && separator == last;
}

// "X:" at the start: a drive-relative or drive-rooted path.
bool HasDrivePrefix(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Strips trailing separators unless they are all that is left of a root
// ("/", "\", "X:\").
std::string WithoutTrailingSeparators(std::string path) {
  while (EndsWithSeparator(path)) {
    const size_t rootLength = HasDrivePrefix(path) ? 3 : 1;
    if (path.size() <= rootLength) break;
    path.pop_back();
  }
  return path;
}

// The directory that holds path, spelled from path itself: "a\b" for
// "a\b\c", "\" for "\c", "." for "c", "X:." for "X:c".
std::string ContainingDirectory(const std::string& path) {
  const std::string trimmed = WithoutTrailingSeparators(path);
  size_t separator, last;
  FindLastCharacters(trimmed, &separator, &last);
  if (separator == std::string::npos) return HasDrivePrefix(trimmed) ? trimmed.substr(0, 2) + "." : ".";
  const bool atRoot = separator == 0 || (separator == 2 && HasDrivePrefix(trimmed));
  return trimmed.substr(0, atRoot ? separator + 1 : separator);
}

}  // namespace

std::string FolderOfPath(const std::string& path) { return ContainingDirectory(path); }

bool QueryFileIdentity(const char* path, FileIdentity* identity, bool* isDirectory) {
  if (path == nullptr || path[0] == '\0') return false;
  // No access rights are needed for the query; backup semantics let the
  // open succeed on directories too.
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL ok = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!ok) return false;
  identity->volume = info.dwVolumeSerialNumber;
  identity->indexHigh = info.nFileIndexHigh;
  identity->indexLow = info.nFileIndexLow;
  if (isDirectory != nullptr) *isDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

bool IsExistingFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsSameFile(const char* a, const char* b) {
  FileIdentity first, second;
  return QueryFileIdentity(a, &first) && QueryFileIdentity(b, &second) && first == second;
}

bool LiesInside(const char* path, const char* dir) {
  if (path == nullptr || path[0] == '\0') return false;
  FileIdentity target;
  if (!QueryFileIdentity(dir, &target)) return false;
  std::string current = AncestorWalkStart(ContainingDirectory(path));
  FileIdentity here;
  if (!QueryFileIdentity(current.c_str(), &here)) return false;
  for (int depth = 0; depth < kMaxAncestorDepth; ++depth) {
    if (here == target) return true;
    std::string parent = AncestorWalkUp(current);
    FileIdentity above;
    if (!QueryFileIdentity(parent.c_str(), &above) || above == here) return false;
    current.swap(parent);
    here = above;
  }
  return false;
}

bool IsFilesystemRoot(const char* dir) {
  FileIdentity self;
  bool isDirectory = false;
  if (!QueryFileIdentity(dir, &self, &isDirectory) || !isDirectory) return false;
  // The parent as the system's path rules name it: by the text on Windows,
  // where ".." would not be taken out of a "\\?\" path.
  const std::string parentPath = AncestorWalkUp(WithoutTrailingSeparators(dir));
  if (parentPath.empty()) return true;  // a root by its spelling
  FileIdentity parent;
  // A directory whose parent cannot be reached is taken for a root.
  if (!QueryFileIdentity(parentPath.c_str(), &parent)) return true;
  return parent == self || parent.volume != self.volume;
}

bool OnOtherVolume(const char* path, const char* existingFile) {
  if (path == nullptr || path[0] == '\0') return false;
  FileIdentity file, holder;
  return QueryFileIdentity(existingFile, &file) &&
         QueryFileIdentity(ContainingDirectory(path).c_str(), &holder) &&
         holder.volume != file.volume;
}

}  // namespace vemtra
