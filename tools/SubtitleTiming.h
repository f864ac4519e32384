// The time of a subtitle chunk on screen, from the payload's own words:
// interval (time units per second), start time and duration, all in those
// units.
#ifndef VEMTRA_TOOLS_SUBTITLETIMING_H_
#define VEMTRA_TOOLS_SUBTITLETIMING_H_

#include <cstdint>
#include <string>

#include "patch/MovieSubtitles.h"

namespace vemtra {

// Positions in SubtitleChunk::words (chunk offsets 0x24, 0x28 and 0x2C) of
// the payload's interval, start time and duration.
constexpr uint32_t kSubtitleIntervalWord = 7;
constexpr uint32_t kSubtitleStartWord = 8;
constexpr uint32_t kSubtitleDurationWord = 9;

// Start and end in milliseconds, rounded down; known is false when the
// interval is 0 (the times then mean nothing).
struct SubtitleTiming {
  bool known;
  uint64_t startMs;
  uint64_t endMs;
};

SubtitleTiming TimingOfChunk(const uint32_t (&words)[kSubtitleKeyWordCount]);

// "HH:MM:SS" followed by fractionSeparator and three digits of
// milliseconds; hours grow beyond two digits when needed.
std::string FormatTimestamp(uint64_t ms, char fractionSeparator);

// "HH:MM:SS.mmm --> HH:MM:SS.mmm", or "unknown (interval 0)".
std::string FormatTimeSpan(const SubtitleTiming& timing);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBTITLETIMING_H_
