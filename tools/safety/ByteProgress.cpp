/*
 * Turns the size of a growing output file into progress lines on standard error. Start sets the
 * clock, shows a first line and starts a ticker; each tick, like a direct Update call, queries the
 * file size and hands the largest seen to Show. Show decides whether a line is due and prints what
 * ByteProgressText builds. Finish stops the ticker before it shows the final state.
 */
#include "tools/safety/ByteProgress.h"

#include <cstdio>

#include "tools/base/CountText.h"

namespace vemtra {

namespace {

constexpr uint32_t kTickMs = 250;
constexpr uint64_t kLineIntervalMs = 1000;  // not on a terminal
// The rate means something after this long or this many bytes; before,
// a time left would be a guess from the first moments.
constexpr uint64_t kRateKnownMs = 1000;
constexpr uint64_t kRateKnownBytes = uint64_t{8} << 20;

// Hours appear only when needed: 65 gives "1:05" and 3725 gives "1:02:05".
std::string DurationText(uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
  }
  return text;
}

}  // namespace

std::string ByteProgressText(uint64_t written, uint64_t total, uint64_t elapsedMs) {
  if (written > total) written = total;
  // A total of zero counts as complete, which avoids dividing by zero.
  const double percent = total == 0 ? 100.0 : 100.0 * static_cast<double>(written) / total;
  char head[32];
  std::snprintf(head, sizeof head, "%5.1f %%", percent);
  std::string text =
      std::string(head) + "  " + ByteCountText(written) + " of " + ByteCountText(total);
  // The first test protects the division below when 8 MiB are written before the clock has moved.
  if (elapsedMs > 0 && (elapsedMs >= kRateKnownMs || written >= kRateKnownBytes)) {
    const double rate = static_cast<double>(written) * 1000.0 / static_cast<double>(elapsedMs);
    text += "  " + ByteCountText(static_cast<uint64_t>(rate)) + "/s";
    if (rate >= 1.0 && written < total) {
      // Adding 0.5 rounds to the nearest second: 300 MiB left at 10 MiB/s gives "0:30 left".
      text += "  " + DurationText(static_cast<uint64_t>((total - written) / rate + 0.5)) + " left";
    }
  }
  return text;
}

ByteProgress::ByteProgress(std::string outputPath, uint64_t total, bool terminal)
    : output_(std::move(outputPath)), total_(total), terminal_(terminal) {}

void ByteProgress::Start() {
  startMs_ = MonotonicMilliseconds();
  // Must be set before Update, which returns at once while it is false.
  started_ = true;
  Update();
  ticker_ = StartTicker(kTickMs, Tick, this);
}

void ByteProgress::Tick(void* self) { static_cast<ByteProgress*>(self)->Update(); }

void ByteProgress::Update() {
  if (finished_ || !started_) return;
  const PathStatus status = QueryPath(output_.c_str());
  if (status.exists && status.size > written_) written_ = status.size;
  Show(written_);
}

void ByteProgress::Show(uint64_t written) {
  // A caller that finds another Show under way drops its update instead of waiting.
  if (streamFailed_ || busy_.exchange(true)) return;
  const uint64_t now = MonotonicMilliseconds();
  const bool complete = written >= total_;
  // 100 % once: the ticker keeps running while the output is flushed.
  const bool due = terminal_ || !shown_ || now - lastLineMs_ >= kLineIntervalMs || complete;
  if (due && !(complete && shownComplete_)) {
    lastLineMs_ = now;
    shownComplete_ = complete;
    const std::string line = ByteProgressText(written, total_, now - startMs_);
    // Trailing spaces wipe what a longer previous line left.
    const int n = terminal_ ? std::fprintf(stderr, "\rprogress: %s   ", line.c_str())
                            : std::fprintf(stderr, "progress: %s\n", line.c_str());
    if (n < 0 || std::fflush(stderr) != 0) streamFailed_ = true;  // closed: stop writing
    shown_ = true;
  }
  busy_ = false;
}

void ByteProgress::Finish(bool complete) {
  if (finished_.exchange(true)) return;
  StopTicker(ticker_);
  ticker_ = nullptr;
  if (complete && started_) {
    finished_ = false;
    Show(total_);
    finished_ = true;
  }
  // The terminal line was written without a line end, so later output would continue on it.
  if (shown_ && terminal_ && !streamFailed_) {
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
}

}  // namespace vemtra
