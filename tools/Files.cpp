#include "tools/Files.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/HostSystem.h"
#include "platform/WinApi.h"

namespace vemtra {

namespace {

constexpr char kScratchPrefix[] = "rpkgpatch-scratch-";
constexpr int kScratchNameAttempts = 100;

}  // namespace

// Through the system's own narrow functions, so that paths in the ANSI code
// page work on Windows too.
bool PathExists(const std::string& path) { return QueryPath(path.c_str()).exists; }

std::vector<std::string> ListDirectory(const std::string& dir, bool* exists) {
  std::vector<std::string> names;
  *exists = QueryPath(dir.c_str(), true).isDirectory && ListDirectoryNames(dir.c_str(), &names);
  if (!*exists) names.clear();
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
    if (!PathExists(candidate.string())) return candidate.string();
  }
  return (dir / (std::string(kScratchPrefix) + "last.txt")).string();
}

ScratchFile::~ScratchFile() { DeleteFileA(path_.c_str()); }

}  // namespace vemtra
