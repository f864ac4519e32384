// The time of a subtitle chunk on screen, from the payload's own words:
// interval (time units per second) at chunk offset 0x24, start time at 0x28
// and duration at 0x2C, all in those units. They are the last three of the
// ten words that enter the subtitle key, and the patch keeps them as they
// are: a translation changes a chunk's text, never its times.
#ifndef VEMTRA_TOOLS_SUBTITLETIMING_H_
#define VEMTRA_TOOLS_SUBTITLETIMING_H_

#include <cstdint>
#include <string>

#include "patch/MovieSubtitles.h"
#include "patch/UsmChunk.h"

namespace vemtra {

// Chunk offsets of the payload's interval, start time and duration, and
// their positions in SubtitleChunk::words (the key words from 0x08).
constexpr uint32_t kSubtitleIntervalOffset = 0x24;
constexpr uint32_t kSubtitleStartOffset = 0x28;
constexpr uint32_t kSubtitleDurationOffset = 0x2C;
constexpr uint32_t kSubtitleIntervalWord = (kSubtitleIntervalOffset - usm::kKeyWordsOffset) / 4;
constexpr uint32_t kSubtitleStartWord = (kSubtitleStartOffset - usm::kKeyWordsOffset) / 4;
constexpr uint32_t kSubtitleDurationWord = (kSubtitleDurationOffset - usm::kKeyWordsOffset) / 4;

// Time units the tools count in.
constexpr uint32_t kMilliseconds = 1000;
constexpr uint32_t kCentiseconds = 100;

// A chunk's three time words as stored. Without an interval (0) the chunk
// has no time that can be shown.
struct ChunkTime {
  uint32_t interval;
  uint32_t start;
  uint32_t duration;

  bool HasTimeBase() const { return interval != 0; }
  // Start and end (start + duration) in units of 1/unitsPerSecond second,
  // rounded down. Only with a time base.
  uint64_t StartIn(uint32_t unitsPerSecond) const;
  uint64_t EndIn(uint32_t unitsPerSecond) const;
  // Display time in milliseconds, rounded down.
  uint64_t DurationMs() const;
  // True when both are the same instants: equal start and equal duration as
  // fractions of a second, whatever their intervals.
  bool SameTimesAs(const ChunkTime& other) const;
};

ChunkTime ChunkTimeOf(const uint32_t (&words)[kSubtitleKeyWordCount]);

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
