#include "tools/SubtitleTiming.h"

#include <cstdio>

namespace vemtra {

SubtitleTiming TimingOfChunk(const uint32_t (&words)[kSubtitleKeyWordCount]) {
  const uint64_t interval = words[kSubtitleIntervalWord];
  if (interval == 0) return SubtitleTiming{false, 0, 0};
  const uint64_t start = words[kSubtitleStartWord];
  const uint64_t end = start + words[kSubtitleDurationWord];
  return SubtitleTiming{true, start * 1000 / interval, end * 1000 / interval};
}

std::string FormatTimestamp(uint64_t ms, char fractionSeparator) {
  char text[48];
  std::snprintf(text, sizeof text, "%02llu:%02u:%02u%c%03u",
                static_cast<unsigned long long>(ms / 3600000),
                static_cast<unsigned>(ms / 60000 % 60), static_cast<unsigned>(ms / 1000 % 60),
                fractionSeparator, static_cast<unsigned>(ms % 1000));
  return text;
}

std::string FormatTimeSpan(const SubtitleTiming& timing) {
  if (!timing.known) return "unknown (interval 0)";
  return FormatTimestamp(timing.startMs, '.') + " --> " + FormatTimestamp(timing.endMs, '.');
}

}  // namespace vemtra
