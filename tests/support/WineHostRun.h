// Runs one patch through the real Windows library: the Windows test host
// (tests/windows/WineHost.cpp) under Wine loads vemtra.dll and calls its
// export with the given paths. The native suites switch to this when the
// environment variable VEMTRA_WINE_HOST names the host program.
#ifndef VEMTRA_TESTS_SUPPORT_WINEHOSTRUN_H_
#define VEMTRA_TESTS_SUPPORT_WINEHOSTRUN_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vemtra {
namespace test {

// What the host reported for one call of the export.
struct WineHostResult {
  // (index, count) of each progress call, in call order.
  std::vector<std::pair<uint32_t, uint32_t>> callbacks;
  // Exactly the bytes the library wrote to standard output.
  std::string stdoutBytes;
  // Empty when the export was called and returned; otherwise why not (the
  // host's exit status and its standard error).
  std::string error;
};

// The host program named by VEMTRA_WINE_HOST, or an empty string when the
// suites call the export natively.
std::string WineHostPath();

// The Windows form of a POSIX path under Wine: an absolute path goes to drive
// Z: ("/tmp/a" gives "Z:\tmp\a"); a relative one, resolved against the same
// working directory, only has its slashes turned into backslashes.
std::string ToWinePath(const std::string& path);

// The bytes the export receives for path: path itself when the suites call
// the export natively; under Wine its Windows form (ToWinePath) in the ANSI
// code page that Wine derives from the locale (936 for zh_CN, else 1252).
// Tests whose expectations depend on a path's length in bytes measure this.
std::string PathSeenByLibrary(const std::string& path);

// Runs "wine HOST SOURCE REPLACEMENT_DIR OUTPUT DICTIONARY" (the Wine
// program from VEMTRA_WINE, default "wine"), with each path in Windows form
// and a null path as the host's null marker; withCallback false passes a
// null progress function. Waits for the host and returns its report. Wine
// and its prefix come from the environment (LANG, ...); WINEPREFIX must be
// set, or nothing runs and the result names the error.
WineHostResult RunPatchUnderWine(const std::string& host, const char* sourcePath,
                                 const char* replacementDir, const char* outputPath,
                                 const char* dictionaryPath, bool withCallback);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_SUPPORT_WINEHOSTRUN_H_
