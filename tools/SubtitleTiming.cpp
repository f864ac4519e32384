/*
 * Converts the stored times of subtitle chunks between units, compares and prints them, and
 * collects the subtitles of a package. The package reader checks header and table, then walks each
 * movie entry; the walk hands every chunk to a callback that copies it into the movie being
 * filled. A failure on the way ends the reading with ok still false and an error text, while
 * movies collected so far stay in the result.
 */
#include "tools/SubtitleTiming.h"

#include <cstdio>

#include "patch/PackageIndex.h"

namespace vemtra {
namespace tools {

// Adding half the interval before the division rounds halves up: time 1001 at interval 2000 is
// 500.5 ms, and (1001000 + 1000) / 2000 gives 501.
uint64_t ConvertTime(uint64_t time, uint32_t interval, uint32_t unitsPerSecond) {
  // time < 2^33 and unitsPerSecond <= 1000, so the product cannot wrap.
  return (time * unitsPerSecond + interval / 2) / interval;
}

uint64_t ChunkTime::StartIn(uint32_t unitsPerSecond) const {
  return ConvertTime(start, interval, unitsPerSecond);
}

uint64_t ChunkTime::EndIn(uint32_t unitsPerSecond) const {
  // Start is widened first because the 32-bit sum could wrap. The sum is converted as a whole,
  // since rounding the parts can differ: start 1 and duration 1 at interval 3 end at 67
  // centiseconds, not 33 + 33.
  return ConvertTime(uint64_t{start} + duration, interval, unitsPerSecond);
}

uint64_t ChunkTime::DurationMs() const { return ConvertTime(duration, interval, kMilliseconds); }

bool ChunkTime::SameTimesAs(const ChunkTime& other) const {
  // Without a time base on both sides the raw words are compared, so a chunk with interval 0 never
  // equals one that has an interval.
  if (!HasTimeBase() || !other.HasTimeBase()) {
    return interval == other.interval && start == other.start && duration == other.duration;
  }
  // Cross-multiplying compares the fractions exactly, with no rounding: start 500 at interval 1000
  // equals 1000 at interval 2000, as both products are 1000000. Two 32-bit factors always fit in
  // 64 bits.
  return uint64_t{start} * other.interval == uint64_t{other.start} * interval &&
         uint64_t{duration} * other.interval == uint64_t{other.duration} * interval;
}

ChunkTime TimeOf(const SubtitleChunk& chunk) {
  return ChunkTime{chunk.words[kIntervalWord], chunk.words[kStartWord],
                   chunk.words[kDurationWord]};
}

// Hours are not wrapped or padded: 3723004 ms gives "1:02:03.004".
std::string ClockText(uint64_t ms) {
  char text[48];
  std::snprintf(text, sizeof text, "%llu:%02u:%02u.%03u",
                static_cast<unsigned long long>(ms / 3600000),
                static_cast<unsigned>(ms / 60000 % 60), static_cast<unsigned>(ms / 1000 % 60),
                static_cast<unsigned>(ms % 1000));
  return text;
}

std::string TimeRangeText(const ChunkTime& time) {
  if (!time.HasTimeBase()) return "no time (interval 0)";
  return ClockText(time.StartIn(kMilliseconds)) + " --> " + ClockText(time.EndIn(kMilliseconds));
}

namespace {

struct MovieCollector {
  PackageMovie* movie;
  TBCStringDict* dict;
};

void CollectSubtitle(void* context, const SubtitleChunk& chunk) {
  MovieCollector& collector = *static_cast<MovieCollector*>(context);
  PackageSubtitle subtitle;
  subtitle.key.assign(chunk.key, chunk.keyLength);
  subtitle.counter = chunk.counter;
  subtitle.time = TimeOf(chunk);
  subtitle.text.assign(reinterpret_cast<const char*>(chunk.text), chunk.textLength);
  subtitle.textCut = chunk.textLength == kMaxVisitedTextSize;
  subtitle.hasTranslation = chunk.translation != nullptr;
  subtitle.dictIndex = 0;
  if (chunk.translation != nullptr) {
    subtitle.translation.assign(chunk.translation->chi, chunk.translation->chiLen);
    // The index is a pointer difference, so the translation must point into the entries of the
    // same dict that was given to the walk.
    subtitle.dictIndex = static_cast<uint32_t>(chunk.translation - collector.dict->entries);
  }
  collector.movie->subtitles.push_back(std::move(subtitle));
}

}  // namespace

PackageSubtitles ReadPackageSubtitles(const std::string& path, TBCStringDict* dict) {
  PackageSubtitles result;
  PackageIndex index;
  PatchOutcome outcome = ReadPackageHeader(path.c_str(), index);
  if (outcome == PatchOutcome::kPatched) outcome = ReadPackageTable(path.c_str(), index);
  if (outcome != PatchOutcome::kPatched) {
    result.outcome = outcome;
    result.error = "not a package the run can patch";
    return result;
  }
  result.entryCount = index.count();
  ByteBuffer window(0);
  for (uint32_t i = 0; i < index.count(); ++i) {
    const EntryExtent extent = index.Extent(i);
    bool readFailed = false;
    if (!IsMovieExtent(path.c_str(), extent, &readFailed)) {
      if (readFailed) {
        result.error = "cannot be read";
        return result;
      }
      continue;
    }
    result.movies.push_back(PackageMovie{i, {}});
    // The pointer to the last movie stays valid during the walk because the next push_back to
    // movies comes only after it.
    MovieCollector collector{&result.movies.back(), dict};
    const TransferStatus status =
        WalkMovieSubtitles(i, MovieInFile(path.c_str(), extent.start, extent.length(), window),
                           dict, CollectSubtitle, &collector, nullptr);
    if (status != TransferStatus::kOk) {
      result.error = "cannot be read";
      return result;
    }
  }
  result.ok = true;
  return result;
}

}  // namespace tools
}  // namespace vemtra
