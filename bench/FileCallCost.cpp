// vemtra_file_call_cost: the cost of each platform file call the patch run
// makes, and of the run's composed file operations, in microseconds per
// call. Built natively (the POSIX layer) and for Windows (run under Wine by
// scripts/bench), so the two platforms' costs stand side by side.
//
//   vemtra_file_call_cost DIR [ITERATIONS]
//
// Creates and removes a few small files in DIR. Prints one line per call:
//   <name> TAB <microseconds per call>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstdint>
#include <vector>

#include "platform/WinApi.h"
#include "util/FileRegion.h"

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds per call of body over iterations calls.
template <typename Body>
double PerCall(int iterations, Body body) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < iterations; ++i) body(i);
  const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
  return spent.count() / iterations;
}

void Report(const char* name, double microseconds) { std::printf("%s\t%.2f\n", name, microseconds); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vemtra_file_call_cost DIR [ITERATIONS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int n = argc > 2 ? std::atoi(argv[2]) : 2000;
  if (n <= 0) return 2;
  const std::string fileName = dir + "/call-cost.bin";
  const std::string outputName = dir + "/call-cost.out";
  const std::string missingName = dir + "/call-cost.missing";
  const char* file = fileName.c_str();
  const char* output = outputName.c_str();
  const char* missing = missingName.c_str();
  std::vector<char> block(4096, 'x');
  for (int i = 0; i < 16; ++i) {
    if (vemtra::FileRegionWrite(file, block.data(), vemtra::kFileRegionAppend, block.size(),
                                i == 0 ? CREATE_ALWAYS : OPEN_ALWAYS) != int64_t(block.size())) {
      std::fprintf(stderr, "vemtra_file_call_cost: cannot write %s\n", file);
      return 1;
    }
  }

  // The single calls.
  Report("CreateFileA+CloseHandle(read)", PerCall(n, [&](int) {
    CloseHandle(CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  }));
  Report("CreateFileA(missing)", PerCall(n, [&](int) {
    CreateFileA(missing, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  }));
  Report("CreateFileA+CloseHandle(write)", PerCall(n, [&](int) {
    CloseHandle(CreateFileA(file, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr));
  }));
  Report("SetFileAttributesA", PerCall(n, [&](int) { SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL); }));
  HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  Report("GetFileSize", PerCall(n, [&](int) {
    DWORD high = 0;
    GetFileSize(h, &high);
  }));
  Report("SetFilePointerEx", PerCall(n, [&](int i) {
    LARGE_INTEGER to;
    to.QuadPart = (i * 4096) % 65536;
    SetFilePointerEx(h, to, nullptr, FILE_BEGIN);
  }));
  char four[4];
  Report("ReadFile(4 bytes)", PerCall(n, [&](int i) {
    LARGE_INTEGER to;
    to.QuadPart = (i * 4096) % 65536;
    SetFilePointerEx(h, to, nullptr, FILE_BEGIN);
    DWORD got = 0;
    ReadFile(h, four, sizeof four, &got, nullptr);
  }));
  CloseHandle(h);

  // The run's composed operations: one open, transfer and close each.
  Report("run: size query", PerCall(n, [&](int) { vemtra::FileRegionRead(file, 0, 0, nullptr); }));
  Report("run: missing replacement probe",
         PerCall(n, [&](int) { vemtra::FileRegionRead(missing, 0, 0, nullptr); }));
  Report("run: read 4 KiB", PerCall(n, [&](int i) {
    vemtra::FileRegionRead(file, (i * 4096) % 61440, block.size(), block.data());
  }));
  vemtra::FileRegionWrite(output, block.data(), 0, block.size(), CREATE_ALWAYS);
  Report("run: append 4 KiB", PerCall(n, [&](int) {
    vemtra::FileRegionWrite(output, block.data(), vemtra::kFileRegionAppend, block.size(),
                            OPEN_ALWAYS);
  }));
  DeleteFileA(file);
  DeleteFileA(output);
  return 0;
}
