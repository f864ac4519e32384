// FileIdentity: which file or directory a path names, independent of how the
// path spells it (relative or absolute, "." and ".." parts, links).
#ifndef VEMTRA_PATCH_FILEIDENTITY_H_
#define VEMTRA_PATCH_FILEIDENTITY_H_

#include <cstdint>
#include <string>

namespace vemtra {

// The volume and the file index of one file or directory.
struct FileIdentity {
  uint32_t volume;
  uint32_t indexHigh;
  uint32_t indexLow;

  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
  }
};

// Fills *identity for the existing file or directory at path, and
// *isDirectory when given. Returns false for a null or empty path or one
// that cannot be opened. Opens and closes the path once; reads and changes
// nothing.
bool QueryFileIdentity(const char* path, FileIdentity* identity, bool* isDirectory = nullptr);

// The directory that holds path, spelled from path itself: "a\b" for
// "a\b\c", "\" for "\c", "." for "c", "X:." for "X:c" (trailing separators
// of path are left out first).
std::string FolderOfPath(const std::string& path);

// True when something that is not a directory exists at path
// (GetFileAttributesA), whether or not it can be opened.
bool IsExistingFile(const char* path);

// True when both paths exist and name the same file or directory.
bool IsSameFile(const char* a, const char* b);

// True when the file or directory that path names (it need not exist) lies
// inside the existing directory dir, at any depth: dir is the directory that
// holds path, or one of that directory's ancestors. Ancestors are those of
// the directory a link or junction leads to (on POSIX through "..", on
// Windows from the directory's final path), so a path that reaches dir
// through a link counts.
bool LiesInside(const char* path, const char* dir);

// True when dir is an existing directory that is the root of a filesystem:
// it is spelled as one ("X:\", "\\?\X:\"), its parent is itself ("/"), its
// parent lies on another volume (a mount point), or its parent cannot be
// reached. False for anything that is not a directory. dir is best a full
// path (GetFullPathNameA), whose parent is named by its text on Windows.
bool IsFilesystemRoot(const char* dir);

// True when the directory that would hold path (it need not exist) and the
// existing file existingFile are both known and lie on different volumes, so
// that path cannot be renamed over existingFile.
bool OnOtherVolume(const char* path, const char* existingFile);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_FILEIDENTITY_H_
