// The times a subtitle chunk carries, and the subtitles of a whole package
// read with them for the subtitle-file tools.
//
// A subtitle chunk's payload holds three little-endian time words: the
// interval (time units per second, often 1000) at chunk offset 0x24, the
// start at 0x28 and the duration at 0x2C. They are the last three of the
// ten words that enter the subtitle key, and the patch keeps them as they
// are: a translation changes a chunk's text, never its times.
#ifndef VEMTRA_TOOLS_SUBTITLETIMING_H_
#define VEMTRA_TOOLS_SUBTITLETIMING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "patch/MovieSubtitles.h"
#include "patch/PatchRun.h"

namespace vemtra {
namespace tools {

// Positions of the time words in SubtitleChunk::words (words from 0x08).
constexpr uint32_t kIntervalWord = (0x24 - 0x08) / 4;
constexpr uint32_t kStartWord = (0x28 - 0x08) / 4;
constexpr uint32_t kDurationWord = (0x2C - 0x08) / 4;

// Time units a subtitle file counts in.
constexpr uint32_t kMilliseconds = 1000;
constexpr uint32_t kCentiseconds = 100;

// A chunk's times as stored. Without an interval (0) the chunk has no time
// that can be shown.
struct ChunkTime {
  uint32_t interval;
  uint32_t start;
  uint32_t duration;

  bool HasTimeBase() const { return interval != 0; }
  // Start and end (start + duration) in units of 1/unitsPerSecond second,
  // rounded to the nearest unit (halves up). Only with a time base.
  uint64_t StartIn(uint32_t unitsPerSecond) const;
  uint64_t EndIn(uint32_t unitsPerSecond) const;
  // Display time in whole milliseconds, rounded as above.
  uint64_t DurationMs() const;
  // True when both are the same instants on the time line: equal start and
  // equal duration as fractions of a second, whatever their intervals.
  bool SameTimesAs(const ChunkTime& other) const;
};

ChunkTime TimeOf(const SubtitleChunk& chunk);

// time units of 1/interval second in units of 1/unitsPerSecond, rounded to
// nearest; interval must not be 0.
uint64_t ConvertTime(uint64_t time, uint32_t interval, uint32_t unitsPerSecond);

// "H:MM:SS.mmm" style clock text for people (remarks, messages): hours,
// minutes, seconds and milliseconds of ms.
std::string ClockText(uint64_t ms);
// "start --> end" of a chunk, or "no time (interval 0)".
std::string TimeRangeText(const ChunkTime& time);

// One selected subtitle chunk of a package, as the subtitle tools need it.
struct PackageSubtitle {
  std::string key;
  uint32_t counter;  // the chunk's number among its movie's selected chunks
  ChunkTime time;
  std::string text;         // current text, code page 936 bytes
  bool hasTranslation;      // the dictionary's entry the patch applies
  std::string translation;  // its text, when hasTranslation
  uint32_t dictIndex;       // its index in the dictionary, when hasTranslation
  bool textCut;             // the text is longer than the walk hands out
};

// The selected chunks of one movie sub-file, in chunk order.
struct PackageMovie {
  uint32_t entryIndex;
  std::vector<PackageSubtitle> subtitles;
};

struct PackageSubtitles {
  bool ok = false;
  std::string error;  // when not ok: why, for "PACKAGE: error"
  // kPatched, or the run's refusal of the package (its message shows why).
  PatchOutcome outcome = PatchOutcome::kPatched;
  uint32_t entryCount = 0;
  std::vector<PackageMovie> movies;  // in entry order
};

// Reads every movie of the package at path the way the patch run walks
// them, with the translations dict (may be null) would apply.
PackageSubtitles ReadPackageSubtitles(const std::string& path, TBCStringDict* dict);

}  // namespace tools
}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBTITLETIMING_H_
