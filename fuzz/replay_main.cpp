// Replays files through a fuzz target without libFuzzer: every argument is
// a file or a directory whose regular files (in name order) are run through
// LLVMFuzzerTestOneInput one by one. A broken property aborts the process,
// so the exit status tells whether every input passed.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The regular files named by path: the file itself, or a directory's files.
std::vector<std::string> InputsOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode)) return {path};
  std::vector<std::string> files;
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string file = path + "/" + e->d_name;
      if (e->d_name[0] != '.' && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        files.push_back(file);
      }
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s FILE_OR_DIRECTORY...\n", argv[0]);
    return 2;
  }
  size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::vector<std::string> inputs = InputsOf(argv[i]);
    if (inputs.empty()) {
      fprintf(stderr, "%s: no input files in %s\n", argv[0], argv[i]);
      return 1;
    }
    for (const std::string& input : inputs) {
      vemtra::fuzz::Bytes bytes;
      if (!vemtra::fuzz::ReadFileBytes(input, &bytes)) {
        fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
        return 1;
      }
      fprintf(stderr, "replay %s (%zu bytes)\n", input.c_str(), bytes.size());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  fprintf(stderr, "%zu inputs replayed\n", replayed);
  return 0;
}
