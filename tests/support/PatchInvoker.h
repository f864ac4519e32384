// The one way the integration suites call the library's export. Cases that
// go through InvokePatch are plain data in, data out: they prepare files,
// call, and look at the files, the progress calls and the printed bytes, so
// that the same cases can drive another build of the library (for example
// the Windows DLL in a host program) without change.
#ifndef VEMTRA_TESTS_SUPPORT_PATCHINVOKER_H_
#define VEMTRA_TESTS_SUPPORT_PATCHINVOKER_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vemtra {
namespace test {

// What one call of the export showed its host.
struct PatchResult {
  // (index, count) of every progress call, in order.
  std::vector<std::pair<uint32_t, uint32_t>> callbacks;
  // The exact bytes written to standard output during the call.
  std::string stdoutBytes;
  // False when the call could not be made or did not return.
  bool returned = false;
};

// Calls vemtra_function_12_win32_A once with the four paths (a null pointer
// is passed as null) and a recording progress callback, or a null callback
// when withCallback is false. In process, standard output (file descriptor
// 1) is captured around the call.
PatchResult InvokePatch(const char* sourcePath, const char* replacementDir, const char* outputPath,
                        const char* dictionaryPath, bool withCallback = true);

// Convenience for std::string paths; an empty string is passed as "".
PatchResult InvokePatch(const std::string& sourcePath, const std::string& replacementDir,
                        const std::string& outputPath, const std::string& dictionaryPath);

// Everything under a directory, for "nothing was touched" checks: relative
// path -> "d" for a directory, "l" + target for a link, "s" for a FIFO or
// another special file (never opened), "f" + contents for a
// file (for files above 1 MiB, "F" + size and read-only flag instead). The
// read-only state of every file is part of its value.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot SnapshotTree(const std::string& dir);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_SUPPORT_PATCHINVOKER_H_
