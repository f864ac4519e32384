/*
 * Looks up paths and folders with std::error_code, so file system errors come back as plain
 * results, and picks random names in the temporary folder for scratch files.
 */
#include "tools/Files.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/WinApi.h"

namespace vemtra {

namespace {

constexpr char kScratchPrefix[] = "rpkgpatch-scratch-";
constexpr int kScratchNameAttempts = 100;

}  // namespace

// symlink_status does not follow links, so a link whose target is gone still exists here. A path
// whose status gives an error counts as absent.
bool PathExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found && !error;
}

std::vector<std::string> ListDirectory(const std::string& dir, bool* exists) {
  std::vector<std::string> names;
  std::error_code error;
  *exists = std::filesystem::is_directory(dir, error) && !error;
  if (!*exists) return names;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScratchFilePath() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  if (error) dir = ".";
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < kScratchNameAttempts; ++attempt) {
    const std::filesystem::path candidate =
        dir / (kScratchPrefix + std::to_string(random()) + ".txt");
    // Only a free name is returned; nothing is created at it here.
    if (!PathExists(candidate.string())) return candidate.string();
  }
  return (dir / (std::string(kScratchPrefix) + "last.txt")).string();
}

ScratchFile::~ScratchFile() { DeleteFileA(path_.c_str()); }

}  // namespace vemtra
