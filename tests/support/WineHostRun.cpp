#include "tests/support/WineHostRun.h"

#include <stdio.h>
#include <stdlib.h>

#include <sstream>

#include "platform/TextConversion.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {

namespace {

// The host's command line and report (tests/windows/WineHost.cpp).
constexpr const char kHostNullArgument[] = "<null>";
constexpr const char kHostNoCallbackOption[] = "--no-callback";
constexpr const char kHostEventPrefix[] = "vemtra-host: ";
constexpr const char kHostCallbackEvent[] = "callback ";
constexpr const char kHostReturnedEvent[] = "returned";

constexpr const char kDefaultWine[] = "wine";

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = getenv(name);
  return value != nullptr && value[0] != '\0' ? value : fallback;
}

std::string HostArgument(const char* path) {
  return path == nullptr ? kHostNullArgument : ToWinePath(path);
}

// Collects the host's events from its standard error; other lines (Wine's
// own messages) are ignored. Returns whether the export returned.
bool ParseHostEvents(const std::string& err, WineHostResult* result) {
  const std::string prefix = kHostEventPrefix;
  const std::string callback = prefix + kHostCallbackEvent;
  bool returned = false;
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, callback.size(), callback) == 0) {
      unsigned long index = 0;
      unsigned long count = 0;
      if (sscanf(line.c_str() + callback.size(), "%lu %lu", &index, &count) == 2) {
        result->callbacks.emplace_back(static_cast<uint32_t>(index), static_cast<uint32_t>(count));
      }
    } else if (line == prefix + kHostReturnedEvent) {
      returned = true;
    }
  }
  return returned;
}

// The locale a child process sees, by the usual precedence.
std::string LocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

// text converted from UTF-8 to the code page; unconvertible bytes pass as '?'
// (as Wine passes them to an ANSI program).
std::string FromUtf8(const std::string& text, const char* codePage) {
  ConvertedText converted{text, true};
  ConvertText(text, kEncodingUtf8, codePage, "?", &converted);
  return converted.text;
}

}  // namespace

std::string WineHostPath() { return EnvOr("VEMTRA_WINE_HOST", ""); }

std::string ToWinePath(const std::string& path) {
  std::string out = !path.empty() && path[0] == '/' ? "Z:" + path : path;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

std::string PathSeenByLibrary(const std::string& path) {
  if (WineHostPath().empty()) return path;
  const bool chinese = LocaleName().compare(0, 5, "zh_CN") == 0;
  return FromUtf8(ToWinePath(path), chinese ? "CP936" : "CP1252");
}

WineHostResult RunPatchUnderWine(const std::string& host, const char* sourcePath,
                                 const char* replacementDir, const char* outputPath,
                                 const char* dictionaryPath, bool withCallback) {
  WineHostResult result;
  // Never fall back to the user's own prefix (~/.wine): Wine would create
  // and boot one there.
  if (EnvOr("WINEPREFIX", "").empty()) {
    result.error = "WINEPREFIX is not set (scripts/test-windows uses build-win/wine-prefix)";
    return result;
  }
  ScopedTempDir capture;
  std::vector<std::string> args = {EnvOr("VEMTRA_WINE", kDefaultWine), host};
  if (!withCallback) args.push_back(kHostNoCallbackOption);
  args.push_back(HostArgument(sourcePath));
  args.push_back(HostArgument(replacementDir));
  args.push_back(HostArgument(outputPath));
  args.push_back(HostArgument(dictionaryPath));

  const ProgramRun run = RunProgram(capture, args);
  result.stdoutBytes = run.out;
  const bool returned = ParseHostEvents(run.err, &result);
  if (run.status != 0 || !returned) {
    result.error = "Windows host exited with status " + std::to_string(run.status) +
                   (returned ? "" : " before the export returned") + "; its standard error:\n" +
                   run.err;
  }
  return result;
}

}  // namespace test
}  // namespace vemtra
