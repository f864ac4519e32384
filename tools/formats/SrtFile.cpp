/*
 * Writes cues as SubRip text and reads such text back, with times in milliseconds. The reader
 * walks the file's lines with one index, passes the timing line to ReadTimingLine, which consumes
 * it piece by piece through ReadClock, and then gathers text up to a blank line. A malformed cue
 * becomes a problem and is skipped, so one pass can report several.
 */
#include "tools/formats/SrtFile.h"

#include "tools/package/SubtitleTiming.h"

namespace vemtra {

namespace {

constexpr std::string_view kArrow = "-->";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipBlanks(std::string_view* text) {
  while (!text->empty() && (text->front() == ' ' || text->front() == '\t')) text->remove_prefix(1);
}

// Reads one or more digits (at most maxDigits) as a number.
bool ReadNumber(std::string_view* text, size_t minDigits, size_t maxDigits, uint64_t* value,
                size_t* digits) {
  size_t n = 0;
  uint64_t v = 0;
  while (n < text->size() && n < maxDigits && IsDigit((*text)[n])) {
    v = v * 10 + static_cast<uint64_t>((*text)[n] - '0');
    ++n;
  }
  // Too few digits consume nothing; digits beyond maxDigits stay in the text for the caller to
  // meet.
  if (n < minDigits) return false;
  text->remove_prefix(n);
  *value = v;
  if (digits != nullptr) *digits = n;
  return true;
}

bool IsCueNumber(std::string_view line) {
  line = TrimTrailingBlanks(line);
  SkipBlanks(&line);
  if (line.empty()) return false;
  for (char c : line) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

}  // namespace

bool ReadTimingLine(std::string_view line, bool hoursRequired, uint64_t* start, uint64_t* end) {
  SkipBlanks(&line);
  if (!ReadClock(&line, hoursRequired, start)) return false;
  SkipBlanks(&line);
  if (line.substr(0, kArrow.size()) != kArrow) return false;
  line.remove_prefix(kArrow.size());
  SkipBlanks(&line);
  if (!ReadClock(&line, hoursRequired, end)) return false;
  // Text may follow the end time only after a blank, so "00:00:02,5000" fails on its fourth
  // fraction digit.
  return line.empty() || line.front() == ' ' || line.front() == '\t';
}

bool ReadClock(std::string_view* text, bool hoursRequired, uint64_t* ms) {
  // Parsing runs on a copy, so a failure leaves *text and *ms untouched.
  std::string_view rest = *text;
  uint64_t first = 0, minutes = 0, seconds = 0, fraction = 0;
  size_t digits = 0;
  if (!ReadNumber(&rest, 1, 10, &first, &digits)) return false;
  if (rest.empty() || rest.front() != ':') return false;
  rest.remove_prefix(1);
  if (!ReadNumber(&rest, 2, 2, &minutes, nullptr)) return false;
  uint64_t hours = 0;
  if (!rest.empty() && rest.front() == ':') {
    rest.remove_prefix(1);
    hours = first;
    if (!ReadNumber(&rest, 2, 2, &seconds, nullptr)) return false;
  } else {
    // With a single colon the first number was the minutes, which need exactly two digits:
    // "01:02.5" is minute 1, second 2.
    if (hoursRequired || digits != 2) return false;
    seconds = minutes;
    minutes = first;
  }
  if (rest.empty() || (rest.front() != ',' && rest.front() != '.')) return false;
  rest.remove_prefix(1);
  if (!ReadNumber(&rest, 1, 3, &fraction, &digits)) return false;
  if (minutes > 59 || seconds > 59) return false;
  // Scales a short fraction to milliseconds: "5" becomes 500, "05" becomes 50.
  for (size_t i = digits; i < 3; ++i) fraction *= 10;
  *ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
  *text = rest;
  return true;
}

std::string WriteSrt(const std::vector<SubtitleCue>& cues) {
  std::string out;
  for (size_t i = 0; i < cues.size(); ++i) {
    const SubtitleCue& cue = cues[i];
    if (i > 0) out += '\n';
    out += std::to_string(i + 1) + '\n';
    out += FormatTimestamp(cue.start, ',') + " --> " + FormatTimestamp(cue.end, ',') + '\n';
    // Lines must not be blank here, since a blank line would end the cue when read back; CueLines
    // drops such lines.
    for (const std::string& line : cue.original) out += line + '\n';
    for (const std::string& line : cue.lines) out += line + '\n';
  }
  return out;
}

ReadSubtitles ReadSrt(std::string_view text) {
  ReadSubtitles result;
  const std::vector<std::string_view> lines = FileLines(text);
  size_t i = 0;
  while (i < lines.size()) {
    if (IsBlankLine(lines[i])) {
      ++i;
      continue;
    }
    // A cue: its number (which some files leave out), its timing line, its
    // text up to a blank line.
    if (IsCueNumber(lines[i]) && i + 1 < lines.size()) ++i;
    // Now i is at the timing line, and the stored line counts from 1. A number on the file's last
    // line is not stepped over, which keeps lines[i] in range.
    ReadCue cue{static_cast<uint32_t>(i + 1), 0, 0, {}};
    if (!ReadTimingLine(lines[i], true, &cue.start, &cue.end)) {
      // The rest of the block is skipped, so a bad cue yields one problem.
      result.problems.push_back(
          {cue.line, "expected a cue number or a timing line 'HH:MM:SS,mmm --> HH:MM:SS,mmm'"});
      while (i < lines.size() && !IsBlankLine(lines[i])) ++i;
      continue;
    }
    for (++i; i < lines.size() && !IsBlankLine(lines[i]); ++i) {
      cue.lines.emplace_back(TrimTrailingBlanks(lines[i]));
    }
    result.cues.push_back(std::move(cue));
  }
  return result;
}

namespace {

std::string WriteSrtFile(const std::string& /*title*/, const std::vector<SubtitleCue>& cues) {
  return WriteSrt(cues);
}

}  // namespace

const SubtitleFormat kSrtFormat = {"srt", "srt", 1000, ',', BilingualLayout::kLinesAbove, false, CueMarkup::kKept, WriteSrtFile, ReadSrt};

}  // namespace vemtra
