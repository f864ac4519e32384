/*
 * Gives the tools their path queries, directory creation, whole-file reads and careful writes, all
 * on narrow ANSI paths. New output goes through NewFileWriter, which creates the file, appends
 * pieces and deletes the file again unless Finish succeeds. Replacing an existing file builds on
 * that: the content is written completely under an unused neighbouring name and then moved over
 * the target. A failure before the move therefore leaves the old file as it was.
 */
#include "tools/base/Files.h"

#include <algorithm>
#include <random>
#include <string>

#include "platform/AnsiText.h"
#include "platform/HostSystem.h"
#include "platform/WinApi.h"
#include "patch/Package.h"
#include "tools/base/HostPaths.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

constexpr char kScratchPrefix[] = "rpkgpatch-scratch-";
constexpr int kScratchNameAttempts = 100;

}  // namespace

// Through the system's own narrow functions, so that paths in the ANSI code
// page work on Windows too.
bool PathExists(const std::string& path) { return QueryPath(path.c_str()).exists; }

bool IsDirectory(const std::string& path) { return QueryPath(path.c_str(), true).isDirectory; }

std::string FolderNotFileText(const std::string& path) { return path + ": a folder, not a file"; }

// The names are sorted by byte value, so the result does not depend on the order the system lists
// them in.
std::vector<std::string> ListDirectory(const std::string& dir, bool* exists) {
  std::vector<std::string> names;
  *exists = QueryPath(dir.c_str(), true).isDirectory && ListDirectoryNames(dir.c_str(), &names);
  // A listing that fails partway may have added names already; the caller gets an empty list then.
  if (!*exists) names.clear();
  std::sort(names.begin(), names.end());
  return names;
}

// For "a/b/c" the loop takes care of "a" and "a/b", and the lines after it of the whole path.
// Results of the single creations are ignored, because only the final query decides.
bool CreateDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  // Each parent in turn: the path up to a separator, found character by
  // character (a trail byte of the code page may look like a backslash).
  for (const char* p = dir.c_str(); *p != '\0'; p = NextChar(p)) {
    // A separator at the very start is skipped, as the parent before it would be an empty path.
    if ((*p != '/' && *p != '\\') || p == dir.c_str()) continue;
    const std::string parent(dir.c_str(), static_cast<size_t>(p - dir.c_str()));
    if (!QueryPath(parent.c_str(), true).isDirectory) CreateUserDirectory(parent.c_str());
  }
  if (!QueryPath(dir.c_str(), true).isDirectory) CreateUserDirectory(dir.c_str());
  return QueryPath(dir.c_str(), true).isDirectory;
}

std::string ScratchFilePath() {
  // The system's own narrow name of the folder: a user name outside ASCII
  // is part of it on Windows.
  std::string dir = TemporaryDirectory();
  if (dir.empty()) dir = ".";
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < kScratchNameAttempts; ++attempt) {
    const std::string candidate = JoinPath(dir, kScratchPrefix + std::to_string(random()) + ".txt");
    if (!PathExists(candidate)) return candidate;
  }
  return JoinPath(dir, std::string(kScratchPrefix) + "last.txt");
}

// Runs whether or not the file was ever created; without a file the deletion just fails and
// nothing depends on it.
ScratchFile::~ScratchFile() { DeleteFileA(path_.c_str()); }

FileRead ReadWholeFile(const std::string& path, std::string* text) {
  text->clear();
  // A read of zero bytes with no buffer serves to learn the size, so the limit is checked before
  // memory is allocated.
  const uint64_t size = FileRegionRead(path.c_str(), 0, 0, nullptr);
  // A folder cannot be read as a file either, so the two cases are told apart only after the
  // failure.
  if (size == kFileRegionNoFile)
    return IsDirectory(path) ? FileRead::kDirectory : FileRead::kMissing;
  if (size > kMaxToolFileBytes) return FileRead::kTooLarge;
  if (size == 0) return FileRead::kRead;
  text->resize(static_cast<size_t>(size));
  uint32_t got = 0;
  FileRegionRead(path.c_str(), 0, size, &(*text)[0], &got);
  // Fewer bytes than the size announced, for instance because the file shrank in between, counts
  // as a failure and not as a shorter text.
  if (got != size) {
    text->clear();
    return FileRead::kUnreadable;
  }
  return FileRead::kRead;
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  NewFileWriter writer;
  // If Write fails, Finish is not reached and the writer's destructor closes and deletes the
  // partial file.
  return writer.Open(path) && writer.Write(bytes) && writer.Finish();
}

NewFileWriter::~NewFileWriter() { Abandon(); }

bool NewFileWriter::Open(const std::string& path) {
  // Reusing a writer drops an unfinished earlier file, which is deleted.
  Abandon();
  // CREATE_NEW: a file that is there already is never touched.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // path_ is set only after the creation succeeded, so the later deletions can hit only a file
  // this writer made.
  path_ = path;
  file_ = file;
  ok_ = true;
  return true;
}

// ok_ stays false after the first failure, so later calls write nothing and Finish removes the
// file. Empty bytes succeed without a system call.
bool NewFileWriter::Write(std::string_view bytes) {
  if (file_ == nullptr || !ok_) return false;
  // One write per piece keeps each count within 32 bits.
  constexpr size_t kPiece = size_t{1} << 30;
  // 2.5 GiB, for example, goes out as two pieces of 1 GiB and one of 0.5 GiB.
  for (size_t at = 0; ok_ && at < bytes.size(); at += kPiece) {
    const DWORD n = static_cast<DWORD>(bytes.size() - at < kPiece ? bytes.size() - at : kPiece);
    DWORD written = 0;
    // A short write is a failure too, even when WriteFile itself reports success.
    ok_ = WriteFile(static_cast<HANDLE>(file_), bytes.data() + at, n, &written, nullptr) &&
          written == n;
  }
  return ok_;
}

bool NewFileWriter::Finish() {
  if (file_ == nullptr) return false;
  // CloseHandle stands first so that the handle is closed even when an earlier write has failed.
  ok_ = CloseHandle(static_cast<HANDLE>(file_)) && ok_;
  file_ = nullptr;
  if (!ok_) DeleteFileA(path_.c_str());
  return ok_;
}

// Does nothing after Finish, which has set file_ to null. The handle is closed before the deletion
// because it was opened without sharing, which would make Windows refuse to delete the file.
void NewFileWriter::Abandon() {
  if (file_ == nullptr) return;
  CloseHandle(static_cast<HANDLE>(file_));
  file_ = nullptr;
  DeleteFileA(path_.c_str());
}

bool BeginsLikePackage(const std::string& path) {
  uint8_t head[4] = {0, 0, 0, 0};
  uint32_t got = 0;
  if (IsDirectory(path)) return false;
  FileRegionRead(path.c_str(), 0, sizeof head, head, &got);
  // Assembled low byte first, so the result is the same on any host: the bytes "GKPR" give
  // 0x52504B47.
  const uint32_t magic = uint32_t{head[0]} | uint32_t{head[1]} << 8 | uint32_t{head[2]} << 16 |
                         uint32_t{head[3]} << 24;
  // A file shorter than four bytes is never taken for a package, whatever the zeros left in head
  // add up to.
  return got == sizeof head && magic == kPackageMagic;
}

bool NamedLikePoFile(const std::string& path) {
  // Suffixes must be given in lower case, as only the letters of the path are folded: "GAME.PO"
  // matches ".po". The folding is ASCII only and independent of the locale.
  auto endsWith = [&](const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
      char c = path[path.size() - n + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != suffix[i]) return false;
    }
    return true;
  };
  return endsWith(".po") || endsWith(".pot");
}

// Tries ".new", then ".new2" up to ".new999". Should all be taken, the last one is returned, and
// WriteNewFile then refuses it.
std::string ReplacementFilePath(const std::string& path) {
  std::string candidate = path + ".new";
  for (unsigned n = 2; PathExists(candidate) && n < 1000; ++n) {
    candidate = path + ".new" + std::to_string(n);
  }
  return candidate;
}

bool ReplaceFileWith(const std::string& temporary, const std::string& path) {
  if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(temporary.c_str());
  return false;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, bool replace) {
  // WriteNewFile refuses an existing file, which is what makes replace == false protect the
  // target.
  if (!replace || !PathExists(path)) return WriteNewFile(path, bytes);
  if (IsDirectory(path)) return false;
  const std::string temporary = ReplacementFilePath(path);
  // The move happens only after the temporary file was written and closed without error.
  return WriteNewFile(temporary, bytes) && ReplaceFileWith(temporary, path);
}

}  // namespace vemtra
