/*
 * Converts the time words of a subtitle key into milliseconds or other units and formats them as
 * text. TimingOfChunk checks HasTimeBase before converting, because ConvertTime divides by the
 * interval.
 */
#include "tools/package/SubtitleTiming.h"

#include <cstdio>

namespace vemtra {

namespace {

// time units of 1/interval second in units of 1/unitsPerSecond, rounded
// down. time < 2^33 and unitsPerSecond <= 1000: the product cannot wrap.
uint64_t ConvertTime(uint64_t time, uint32_t interval, uint32_t unitsPerSecond) {
  return time * unitsPerSecond / interval;
}

}  // namespace

uint64_t ChunkTime::StartIn(uint32_t unitsPerSecond) const {
  return ConvertTime(start, interval, unitsPerSecond);
}

uint64_t ChunkTime::EndIn(uint32_t unitsPerSecond) const {
  // Start and duration are added before converting, so rounding happens once: with interval 3,
  // start 2 and duration 2 the end is 1333 ms, not 666 + 666.
  return ConvertTime(uint64_t{start} + duration, interval, unitsPerSecond);
}

uint64_t ChunkTime::DurationMs() const { return ConvertTime(duration, interval, kMilliseconds); }

bool ChunkTime::SameTimesAs(const ChunkTime& other) const {
  if (!HasTimeBase() || !other.HasTimeBase()) {
    // Without a time base on both sides no ratio can be formed, so the raw words must match.
    return interval == other.interval && start == other.start && duration == other.duration;
  }
  // Cross-multiplying compares exactly, without rounding: start 1 at interval 2 equals start 500
  // at interval 1000.
  return uint64_t{start} * other.interval == uint64_t{other.start} * interval &&
         uint64_t{duration} * other.interval == uint64_t{other.duration} * interval;
}

ChunkTime ChunkTimeOf(const uint32_t (&words)[kSubtitleKeyWordCount]) {
  return ChunkTime{words[kSubtitleIntervalWord], words[kSubtitleStartWord],
                   words[kSubtitleDurationWord]};
}

SubtitleTiming TimingOfChunk(const uint32_t (&words)[kSubtitleKeyWordCount]) {
  const ChunkTime time = ChunkTimeOf(words);
  if (!time.HasTimeBase()) return SubtitleTiming{false, 0, 0};
  return SubtitleTiming{true, time.StartIn(kMilliseconds), time.EndIn(kMilliseconds)};
}

std::string FormatTimestamp(uint64_t ms, char fractionSeparator) {
  char text[48];
  // Hours are not wrapped, and grow past two digits when needed; 3661001 ms gives 01:01:01.001
  // with a dot as separator.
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
