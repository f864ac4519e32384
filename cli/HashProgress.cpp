/*
 * Keeps one stderr line up to date: Begin closes the line before it, Advance repaints when the
 * percentage changes, and End adds the line feed if a line is open.
 */
#include "cli/HashProgress.h"

#include <cstdio>

namespace vemtra {
namespace cli {

void HashProgress::Begin(const std::string& label) {
  End();
  label_ = label;
  lastPercent_ = -1;
}

void HashProgress::Advance(uint64_t done, uint64_t total) {
  if (!shown_) return;
  // An empty pass counts as 100 %, which avoids dividing by zero.
  const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  std::fprintf(stderr, "\r%s: %3d %% (%llu of %llu MiB)", label_.c_str(), percent,
               static_cast<unsigned long long>(done >> 20),
               static_cast<unsigned long long>(total >> 20));
  std::fflush(stderr);
  open_ = true;
}

void HashProgress::End() {
  if (!open_) return;
  std::fputc('\n', stderr);
  open_ = false;
}

}  // namespace cli
}  // namespace vemtra
