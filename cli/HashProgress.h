// The progress line of the tool passes (hashing, undo, restore): on stderr,
// "LABEL: 45 % (912 of 2048 MiB)", redrawn in place, ended by a line feed.
#ifndef VEMTRA_CLI_HASHPROGRESS_H_
#define VEMTRA_CLI_HASHPROGRESS_H_

#include <cstdint>
#include <string>

#include "tools/FileHash.h"

namespace vemtra {
namespace cli {

class HashProgress : public PassProgress {
 public:
  // shown: whether anything is printed at all.
  explicit HashProgress(bool shown) : shown_(shown) {}
  ~HashProgress() override { End(); }

  // Names the pass the next figures belong to (ends the previous line).
  void Begin(const std::string& label);
  void Advance(uint64_t done, uint64_t total) override;
  // Ends the line, if one is showing.
  void End();
  // For callers that hand it on only when shown.
  PassProgress* sink() { return shown_ ? this : nullptr; }

 private:
  bool shown_;
  bool open_ = false;
  int lastPercent_ = -1;
  std::string label_;
};

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_HASHPROGRESS_H_
