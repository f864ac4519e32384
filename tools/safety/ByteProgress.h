// ByteProgress: a progress line by bytes for a patch run, fed by the size
// of the growing output (so it moves while one large sub-file is copied):
// bytes written of the planned total, rate and time left, on standard error.
// A background ticker updates it; Finish shows the last state and ends the
// line.
#ifndef VEMTRA_TOOLS_BYTEPROGRESS_H_
#define VEMTRA_TOOLS_BYTEPROGRESS_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/HostSystem.h"

namespace vemtra {

// The text of one progress state: percent, bytes of total, rate and time
// left (rate and time left only once the rate is known: after a second or
// a few MiB).
std::string ByteProgressText(uint64_t written, uint64_t total, uint64_t elapsedMs);

class ByteProgress {
 public:
  // terminal: rewrite one line in place ("\r"); otherwise a line per
  // update, at most one a second.
  ByteProgress(std::string outputPath, uint64_t total, bool terminal);
  ~ByteProgress() { Finish(false); }
  ByteProgress(const ByteProgress&) = delete;
  ByteProgress& operator=(const ByteProgress&) = delete;

  // Starts the ticker. Without a thread the line is still shown by Update.
  void Start();
  // Shows the current state now (the run calls it between entries).
  void Update();
  // Stops the ticker; complete: shows 100 % (once started). Ends the line.
  // Idempotent.
  void Finish(bool complete);

 private:
  static void Tick(void* self);
  void Show(uint64_t written);

  const std::string output_;
  const uint64_t total_;
  const bool terminal_;
  uint64_t startMs_ = 0;
  uint64_t lastLineMs_ = 0;
  std::atomic<uint64_t> written_{0};  // the most seen (the output goes once renamed)
  bool started_ = false;
  std::atomic<bool> shown_{false};
  bool shownComplete_ = false;  // 100 % was shown (only under busy_)
  std::atomic<bool> finished_{false};
  std::atomic<bool> streamFailed_{false};
  std::atomic<bool> busy_{false};  // a Show is under way (ticker or caller)
  Ticker* ticker_ = nullptr;
};

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_BYTEPROGRESS_H_
