/*
 * Measures the translations a dictionary applies to subtitle chunks and warns where they miss the
 * limits. CheckSubtitles finds each chunk's entry by key, passes over chunks that are not
 * translated, and tests for a changed source, long lines and, given a time base, short display and
 * reading speed. A warning carries the entry's index, which DictLines can turn into a file line
 * from line-feed offsets gathered once.
 */
#include "tools/formats/SubtitleChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/formats/SubtitleFile.h"
#include "tools/package/TranslationStatus.h"

namespace vemtra {

namespace {

bool IsLeadByte(uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

const char* SubtitleWarningName(SubtitleWarningKind kind) {
  switch (kind) {
    case SubtitleWarningKind::kReadingSpeed:
      return "reading-speed";
    case SubtitleWarningKind::kLineLength:
      return "line-length";
    case SubtitleWarningKind::kShortDisplay:
      return "short-display";
    case SubtitleWarningKind::kStaleSource:
      return "stale-source";
    case SubtitleWarningKind::kNoTimeBase:
      break;
  }
  return "no-time-base";
}

uint32_t CountCharacters(std::string_view text) {
  uint32_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte == '\r' || byte == '\n') continue;
    // Steps over the second byte of a pair, so the bytes C4 E3 41 0D 0A count as 2. A lead byte at
    // the very end has no partner and counts alone.
    if (IsLeadByte(byte) && i + 1 < text.size()) ++i;
    ++count;
  }
  return count;
}

std::vector<SubtitleWarning> CheckSubtitles(const SubtitleCatalog& catalog, TBCStringDict& dict,
                                            const SubtitleLimits& limits) {
  std::vector<SubtitleWarning> warnings;
  for (const CatalogChunk& chunk : catalog.chunks) {
    const DictEntry* entry = dict.FindByKey(chunk.key.c_str());
    // The lines below dereference entry, so kTranslated has to imply that an entry was found.
    if (StatusOfChunk(chunk.text, entry) != ChunkStatus::kTranslated) continue;
    const std::string_view text(entry->chi, entry->chiLen);
    // The pointer difference is the index only because entry points into dict.entries.
    const uint32_t dictIndex = static_cast<uint32_t>(entry - dict.entries);
    const ChunkTime time = ChunkTimeOf(chunk.words);
    auto warn = [&](SubtitleWarningKind kind, const std::string& message, double value,
                    uint32_t textLine) {
      warnings.push_back(SubtitleWarning{kind, chunk.key, dictIndex, message, value, textLine});
    };
    std::string oldSource;
    if (entry->remark != nullptr && IsStaleRecord(std::string_view(entry->remark, entry->remarkLen),
                                                  chunk.text, chunk.cut, &oldSource)) {
      warn(SubtitleWarningKind::kStaleSource, StaleRecordMessage(oldSource, chunk.text), 0, 0);
    }
    const std::vector<std::string_view> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
      const uint32_t length = CountCharacters(lines[i]);
      if (limits.maxLine == 0 || length <= limits.maxLine) continue;
      warn(SubtitleWarningKind::kLineLength,
           "line " + std::to_string(i + 1) + " has " + std::to_string(length) +
               " characters, more than " + std::to_string(limits.maxLine),
           length, static_cast<uint32_t>(i + 1));
    }
    if (!time.HasTimeBase()) {
      // With both timed checks off there is nothing the missing time base prevents, so no warning
      // is given.
      if (limits.maxCps == 0 && limits.minDurationMs == 0) continue;
      warn(SubtitleWarningKind::kNoTimeBase,
           "interval 0: reading speed and display time cannot be checked", 0, 0);
      continue;
    }
    const uint64_t ms = time.DurationMs();
    if (limits.minDurationMs > 0 && ms < limits.minDurationMs) {
      warn(SubtitleWarningKind::kShortDisplay,
           "shown for " + std::to_string(ms) + " ms, less than " +
               std::to_string(limits.minDurationMs) + " ms",
           static_cast<double>(ms), 0);
    }
    const uint32_t characters = CountCharacters(text);
    if (characters == 0) continue;
    // The duration is in ticks, interval of them to a second: 48 ticks at interval 24 last 2
    // seconds, so 20 characters read at 10.0 per second, above the default 9.0.
    const double seconds = static_cast<double>(time.duration) / time.interval;
    // A display time of zero gives infinity, which exceeds any finite limit; the warning then says
    // "unbounded" and carries the value 0.
    const double cps = seconds > 0 ? characters / seconds : INFINITY;
    if (limits.maxCps > 0 && cps > limits.maxCps) {
      warn(SubtitleWarningKind::kReadingSpeed,
           "reading speed " + (seconds > 0 ? Number(cps) : std::string("unbounded")) +
               " characters per second, more than " + Number(limits.maxCps) + " (" +
               std::to_string(characters) + " characters in " + std::to_string(ms) + " ms)",
           seconds > 0 ? cps : 0, 0);
    }
  }
  return warnings;
}

// Only a reference is kept: the dictionary must outlive this object, and its pool must not change
// once the offsets are taken. They are gathered in ascending order, as the binary search in LineOf
// needs.
DictLines::DictLines(const TBCStringDict& dict) : dict_(dict) {
  if (dict.textPool == nullptr) return;
  for (uint32_t i = 0; i < dict.textLength; ++i) {
    if (dict.textPool[i] == '\n') lineFeeds_.push_back(i);
  }
}

uint32_t DictLines::TranslationLine(uint32_t index) const {
  if (dict_.entries == nullptr || index >= dict_.entryCount) return 0;
  return LineOf(dict_.entries[index].chi);
}

uint32_t DictLines::KeyLine(uint32_t index) const {
  if (dict_.entries == nullptr || index >= dict_.entryCount) return 0;
  return LineOf(dict_.entries[index].eng);
}

uint32_t DictLines::LineOf(const char* text) const {
  const char* pool = dict_.textPool;
  // Text that does not point into the pool has no file line, hence 0.
  if (pool == nullptr || text == nullptr || text < pool || text > pool + dict_.textLength) return 0;
  const uint32_t offset = static_cast<uint32_t>(text - pool);
  return 1 + static_cast<uint32_t>(std::lower_bound(lineFeeds_.begin(), lineFeeds_.end(), offset) -
                                   lineFeeds_.begin());
}

bool ParseLimit(const std::string& text, bool whole, double* value) {
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // along with negative numbers.
  if (*end != '\0' || !(parsed >= 0) || !std::isfinite(parsed)) return false;
  // The upper bound is the largest uint32_t, the type of the whole-number limits in
  // SubtitleLimits.
  if (whole && (parsed != std::floor(parsed) || parsed > 4294967295.0)) return false;
  *value = parsed;
  return true;
}

}  // namespace vemtra
