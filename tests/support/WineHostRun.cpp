#include "tests/support/WineHostRun.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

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

// Runs argv with standard output and error sent to the two files; returns
// the exit status, 128 + the signal for a killed child, or -1.
int RunRedirected(const std::vector<std::string>& args, const std::string& outPath,
                  const std::string& errPath) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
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
  iconv_t cd = iconv_open(codePage, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char buf[256];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, sizeof buf - oLeft);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back('?');
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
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
  const std::string outPath = capture.File("stdout");
  const std::string errPath = capture.File("stderr");

  std::vector<std::string> args = {EnvOr("VEMTRA_WINE", kDefaultWine), host};
  if (!withCallback) args.push_back(kHostNoCallbackOption);
  args.push_back(HostArgument(sourcePath));
  args.push_back(HostArgument(replacementDir));
  args.push_back(HostArgument(outputPath));
  args.push_back(HostArgument(dictionaryPath));

  const int status = RunRedirected(args, outPath, errPath);
  result.stdoutBytes = ReadText(outPath);
  const std::string err = ReadText(errPath);
  const bool returned = ParseHostEvents(err, &result);
  if (status != 0 || !returned) {
    result.error = "Windows host exited with status " + std::to_string(status) +
                   (returned ? "" : " before the export returned") + "; its standard error:\n" + err;
  }
  return result;
}

}  // namespace test
}  // namespace vemtra
