#include "cli/render/HashProgress.h"

#include <cstdio>

#include "platform/HostSystem.h"
#include "tools/safety/ByteProgress.h"

namespace vemtra {
namespace cli {

namespace {

// Lines to a log or pipe come at most this often.
constexpr uint64_t kLineIntervalMs = 1000;

}  // namespace

ProgressDisplay ProgressDisplayFor(bool asked) {
  if (IsTerminalStream(2)) return ProgressDisplay::kTerminal;
  return asked ? ProgressDisplay::kLines : ProgressDisplay::kNone;
}

void HashProgress::Begin(const std::string& label) {
  End();
  label_ = label;
  startMs_ = MonotonicMilliseconds();
  lastLineMs_ = 0;
}

bool HashProgress::Advance(uint64_t done, uint64_t total) {
  if (shown_ && !streamFailed_) {
    const uint64_t now = MonotonicMilliseconds();
    if (terminal_ || !open_ || now - lastLineMs_ >= kLineIntervalMs || done >= total) {
      lastLineMs_ = now;
      const std::string line = ByteProgressText(done, total, now - startMs_);
      // Trailing spaces wipe what a longer previous line left.
      const int n = terminal_ ? std::fprintf(stderr, "\r%s: %s   ", label_.c_str(), line.c_str())
                              : std::fprintf(stderr, "%s: %s\n", label_.c_str(), line.c_str());
      if (n < 0 || std::fflush(stderr) != 0) streamFailed_ = true;  // closed: stop writing
      open_ = true;
    }
  }
  return !InterruptRequested();
}

void HashProgress::End() {
  if (open_ && terminal_ && !streamFailed_) std::fputc('\n', stderr);
  open_ = false;
}

}  // namespace cli
}  // namespace vemtra
