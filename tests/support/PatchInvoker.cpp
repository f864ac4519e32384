/*
 * Makes one call of the patch export for a test and gathers its progress calls and printed bytes.
 * When a Wine host path is set, the call goes to the DLL under Wine; otherwise it runs in this
 * process with file descriptor 1 pointed at a temporary file. The progress callback takes no
 * context argument, so in-process calls share one global pointer and must not overlap.
 * SnapshotTree stands apart and turns a directory into a comparable map.
 */
#include "tests/support/PatchInvoker.h"

#include <stdio.h>
#include <unistd.h>

#include <filesystem>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WineHostRun.h"

namespace vemtra {
namespace test {

namespace {

// The calls of the progress callback during the current in-process call.
std::vector<std::pair<uint32_t, uint32_t>>* g_recordedCalls = nullptr;

void VEMTRA_STDCALL RecordProgress(uint32_t index, uint32_t count) {
  if (g_recordedCalls != nullptr) g_recordedCalls->emplace_back(index, count);
}

// Everything written to file descriptor 1 while fn runs.
template <class Fn>
bool CaptureStdout(Fn fn, std::string* captured) {
  // Bytes already buffered must reach the old standard output first, or they would be flushed into
  // the sink and counted as output of fn.
  fflush(stdout);
  FILE* sink = tmpfile();
  if (sink == nullptr) return false;
  const int saved = dup(STDOUT_FILENO);
  if (saved < 0 || dup2(fileno(sink), STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    fclose(sink);
    return false;
  }
  fn();
  // Pushes out what fn left in the stdio buffer while descriptor 1 still points at the sink; after
  // the restore it would miss the capture.
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  // Descriptor 1 shared the sink's file offset, which now stands after the last byte written.
  rewind(sink);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, sink)) > 0) captured->append(buf, n);
  fclose(sink);
  return true;
}

}  // namespace

PatchResult InvokePatch(const char* sourcePath, const char* replacementDir, const char* outputPath,
                        const char* dictionaryPath, bool withCallback) {
  PatchResult result;
  const std::string wineHost = WineHostPath();
  if (!wineHost.empty()) {
    // The real DLL in the Windows test host, under Wine.
    WineHostResult run = RunPatchUnderWine(wineHost, sourcePath, replacementDir, outputPath,
                                           dictionaryPath, withCallback);
    result.callbacks = std::move(run.callbacks);
    result.stdoutBytes = std::move(run.stdoutBytes);
    result.returned = run.error.empty();
    EXPECT_TRUE(result.returned) << run.error;
    return result;
  }
  g_recordedCalls = &result.callbacks;
  result.returned = CaptureStdout(
      [&] {
        vemtra_function_12_win32_A(sourcePath, replacementDir, outputPath, dictionaryPath,
                                   withCallback ? &RecordProgress : nullptr);
      },
      &result.stdoutBytes);
  g_recordedCalls = nullptr;
  EXPECT_TRUE(result.returned) << "standard output could not be captured";
  return result;
}

PatchResult InvokePatch(const std::string& sourcePath, const std::string& replacementDir,
                        const std::string& outputPath, const std::string& dictionaryPath) {
  return InvokePatch(sourcePath.c_str(), replacementDir.c_str(), outputPath.c_str(),
                     dictionaryPath.c_str());
}

TreeSnapshot SnapshotTree(const std::string& dir) {
  namespace fs = std::filesystem;
  constexpr int64_t kLargestCompared = 1 << 20;
  TreeSnapshot snapshot;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string path = it->path().string();
    const std::string relative = fs::relative(it->path(), dir, ec).string();
    // Looks at the link itself, not its target, so a dangling link is still recorded as one.
    const fs::file_status status = it->symlink_status(ec);
    std::string value;
    if (fs::is_symlink(status)) {
      value = "l" + fs::read_symlink(it->path(), ec).string();
    } else if (fs::is_directory(status)) {
      value = "d";
    } else if (!fs::is_regular_file(status)) {
      value = "s";  // a FIFO or another special file: never opened
    } else {
      const int64_t size = FileSize(path);
      value = IsReadOnly(path) ? "r" : "w";
      // A writable file of 1048576 bytes is still read whole; one of 1048577 becomes "wF1048577",
      // so only its size and read-only state are compared.
      value += size > kLargestCompared ? "F" + std::to_string(size) : "f" + ReadText(path);
    }
    snapshot[relative] = value;
  }
  return snapshot;
}

}  // namespace test
}  // namespace vemtra
