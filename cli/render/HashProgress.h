// The progress of the tool passes (hashing, writing an undo file,
// restoring) on stderr, in the words of the run's progress line:
// "LABEL: 45.0 %  912.0 MiB of 2.00 GiB  ...". On a terminal one line
// rewritten in place; elsewhere, when asked for, a line at most each second.
// Whether shown or not, it stops the pass once the user interrupts.
#ifndef VEMTRA_CLI_RENDER_HASHPROGRESS_H_
#define VEMTRA_CLI_RENDER_HASHPROGRESS_H_

#include <cstdint>
#include <string>

#include "tools/base/FileHash.h"
#include "tools/safety/SafePatch.h"

namespace vemtra {
namespace cli {

// How a verb shows progress: on a terminal always, one line rewritten in
// place; elsewhere only when asked (--progress), a line at a time.
ProgressDisplay ProgressDisplayFor(bool asked);

class HashProgress : public PassProgress {
 public:
  explicit HashProgress(ProgressDisplay display)
      : shown_(display != ProgressDisplay::kNone), terminal_(display == ProgressDisplay::kTerminal) {}
  ~HashProgress() override { End(); }

  // Names the pass the next figures belong to (ends the previous line).
  void Begin(const std::string& label);
  // False once an interruption was asked for (InterruptRequested).
  bool Advance(uint64_t done, uint64_t total) override;
  // Ends the line, if one is showing.
  void End();

 private:
  const bool shown_;
  const bool terminal_;
  bool open_ = false;
  bool streamFailed_ = false;
  uint64_t startMs_ = 0;
  uint64_t lastLineMs_ = 0;
  std::string label_;
};

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_RENDER_HASHPROGRESS_H_
