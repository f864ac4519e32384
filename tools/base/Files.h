// Files: small file-system helpers of the tools, and whole-file reads and
// writes of their own files (PO files, subtitle files) through the same file
// functions as the library.
#ifndef VEMTRA_TOOLS_FILES_H_
#define VEMTRA_TOOLS_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

// True when something exists at path (a file, a directory or a link).
bool PathExists(const std::string& path);

// The names of the entries of directory dir, sorted; *exists tells whether
// dir is a directory that could be listed.
std::vector<std::string> ListDirectory(const std::string& dir, bool* exists);

// Creates the directory dir and those of its parents that are missing;
// true when dir is a directory afterwards (also when it was one already).
// Paths are in the ANSI code page, as everywhere in the tools.
bool CreateDirectories(const std::string& dir);

// A path in the system's temporary directory for a file that does not
// exist yet, for checks that save and load a dictionary.
std::string ScratchFilePath();

// Deletes the file at path when the object goes away.
class ScratchFile {
 public:
  ScratchFile() : path_(ScratchFilePath()) {}
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The largest file the tools read whole.
constexpr uint64_t kMaxToolFileBytes = 200000000;

enum class FileRead { kRead, kMissing, kTooLarge, kUnreadable, kDirectory };

// True when path names a directory (links followed).
bool IsDirectory(const std::string& path);

// What to say of a folder given where a file belongs: "PATH: a folder,
// not a file".
std::string FolderNotFileText(const std::string& path);

// Reads the whole file at path into *text. Throws std::bad_alloc.
FileRead ReadWholeFile(const std::string& path, std::string* text);

// Creates a new file at path (refused when a file is there) holding bytes.
// Returns false, leaving no file behind, when it cannot.
bool WriteNewFile(const std::string& path, std::string_view bytes);

// A name in path's folder for a file that does not exist yet, to write a
// file's new content under before it replaces path.
std::string ReplacementFilePath(const std::string& path);

// Moves the complete file written at temporary over path in one step
// (MoveFileExA with MOVEFILE_REPLACE_EXISTING): path holds either its old
// content or the new one, never part of it. temporary is deleted when the
// move fails.
bool ReplaceFileWith(const std::string& temporary, const std::string& path);

// True when the file at path begins with a package's magic "GKPR": given
// where another file belongs, the arguments are most likely swapped.
bool BeginsLikePackage(const std::string& path);

// True when path's name ends in ".po" or ".pot", in any case.
bool NamedLikePoFile(const std::string& path);

// Writes bytes to path, replacing a file that is there when replace is set
// (through ReplacementFilePath and ReplaceFileWith), else as WriteNewFile
// does. A directory at path is never replaced.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, bool replace);

// A new file written piece by piece, for output too large to hold whole:
// Open creates it (refused when a file is there), Write appends, Finish
// closes it. A failed write, a failed close, or a writer destroyed before
// Finish removes the file again.
class NewFileWriter {
 public:
  NewFileWriter() = default;
  NewFileWriter(const NewFileWriter&) = delete;
  NewFileWriter& operator=(const NewFileWriter&) = delete;
  ~NewFileWriter();

  bool Open(const std::string& path);
  bool Write(std::string_view bytes);
  // True when every write and the close succeeded.
  bool Finish();

 private:
  void Abandon();

  std::string path_;
  void* file_ = nullptr;  // the open handle, or null
  bool ok_ = false;
};

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_FILES_H_
