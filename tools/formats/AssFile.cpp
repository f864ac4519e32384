/*
 * Converts between timed subtitle cues and the text of an ASS script. WriteAss puts the fixed
 * sections in front and formats each cue with AssClock and EventText. ReadAss goes line by line,
 * lets the latest Format line tell where the fields are, and takes Dialogue events apart with
 * SplitFields, ReadAssClock and TextLines. A bad line is recorded as a problem under its line
 * number and reading goes on, so one pass gathers the problems of the whole file. kAssFormat hands
 * both functions to other code.
 */
#include "tools/formats/AssFile.h"

#include <cstdio>

namespace vemtra {

namespace {

// A printf format: its one %s takes the title, and a literal percent sign added here would have to
// be doubled.
constexpr char kScriptInfo[] =
    "[Script Info]\n"
    "; Subtitles of one movie, for preview and text-only editing: keep the times.\n"
    "Title: %s\n"
    "ScriptType: v4.00+\n"
    "WrapStyle: 0\n"
    "ScaledBorderAndShadow: yes\n"
    "PlayResX: 1280\n"
    "PlayResY: 720\n"
    "\n";

constexpr char kStyles[] =
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,Sans,44,&H00FFFFFF,&H000000FF,&H00000000,&H80000000,0,0,0,0,100,100,0,0,"
    "1,2,1,2,40,40,30,1\n"
    "\n";

// WriteAss fills these ten fields by position, so a change here needs the same change in both
// event lines it builds.
constexpr char kEventsHead[] =
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

constexpr std::string_view kFormat = "Format:";
constexpr std::string_view kDialogue = "Dialogue:";

std::string AssClock(uint64_t cs) {
  // 372350 gives 1:02:03.50: 372350 / 360000 is 1 hour, 62 % 60 is 2 minutes, 3723 % 60 is 3
  // seconds, and 50 hundredths remain.
  char text[48];
  std::snprintf(text, sizeof text, "%llu:%02u:%02u.%02u",
                static_cast<unsigned long long>(cs / 360000), static_cast<unsigned>(cs / 6000 % 60),
                static_cast<unsigned>(cs / 100 % 60), static_cast<unsigned>(cs % 100));
  return text;
}

// A text's lines joined by \N; braces escaped so that they do not open an
// override block.
std::string EventText(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\\N";
    for (char c : lines[i]) {
      if (c == '{' || c == '}') text += '\\';
      text += c;
    }
  }
  return text;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return TrimTrailingBlanks(text);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// H:MM:SS.cc; hours of any width, one or two fraction digits.
bool ReadAssClock(std::string_view text, uint64_t* cs) {
  text = Trim(text);
  uint64_t parts[4] = {0, 0, 0, 0};
  const char separators[3] = {':', ':', '.'};
  for (int k = 0; k < 4; ++k) {
    size_t n = 0;
    // Stopping after ten digits keeps the sum below far inside 64 bits; an eleventh digit is then
    // refused, as a wrong separator or as a fraction that is too long.
    while (n < text.size() && IsDigit(text[n]) && n < 10) {
      parts[k] = parts[k] * 10 + static_cast<uint64_t>(text[n] - '0');
      ++n;
    }
    if (n == 0) return false;
    if (k == 3) {
      if (n > 2) return false;
      // A single digit counts tenths: "1:02:03.5" gives 50 here and 372350 in all.
      if (n == 1) parts[k] *= 10;
    } else if (k > 0 && n != 2) {
      return false;
    }
    text.remove_prefix(n);
    if (k < 3) {
      if (text.empty() || text.front() != separators[k]) return false;
      text.remove_prefix(1);
    }
  }
  if (!text.empty() || parts[1] > 59 || parts[2] > 59) return false;
  *cs = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 100 + parts[3];
  return true;
}

// The text of an event as lines, override blocks removed.
std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      const size_t close = text.find('}', i);
      // A brace that is never closed drops the rest of the event's text; the lines gathered so far
      // are kept.
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'N' || text[i + 1] == 'n')) {
      lines.emplace_back();
      ++i;
    } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) {
      lines.back() += text[i + 1];
      ++i;
    } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'h') {
      lines.back() += ' ';
      ++i;
    } else {
      lines.back() += c;
    }
  }
  for (std::string& line : lines) line = std::string(TrimTrailingBlanks(line));
  return lines;
}

// Splits at no more than count - 1 commas, so the last field keeps its own: "0,1,a,b" with count 3
// gives "0", "1" and "a,b". Too few commas give fewer fields, which the caller must check before
// indexing.
std::vector<std::string_view> SplitFields(std::string_view text, size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) break;
    fields.push_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  fields.push_back(text);
  return fields;
}

}  // namespace

std::string WriteAss(const std::string& title, const std::vector<SubtitleCue>& cues) {
  // The 256 spare bytes take the title, cut to 200 bytes, so the closing lines of the section are
  // not truncated.
  char info[sizeof kScriptInfo + 256];
  std::snprintf(info, sizeof info, kScriptInfo, title.substr(0, 200).c_str());
  std::string out = std::string(info) + kStyles + kEventsHead;
  for (const SubtitleCue& cue : cues) {
    const std::string times = AssClock(cue.start) + "," + AssClock(cue.end);
    // ReadAss passes over Comment events, so the original does not come back as a cue of its own.
    if (!cue.original.empty()) {
      out += "Comment: 0," + times + ",Default,original,0,0,0,," + EventText(cue.original) + "\n";
    }
    out += "Dialogue: 0," + times + ",Default,,0,0,0,," + EventText(cue.lines) + "\n";
  }
  return out;
}

ReadSubtitles ReadAss(std::string_view text) {
  ReadSubtitles result;
  const std::vector<std::string_view> lines = FileLines(text);
  bool inEvents = false;
  bool sawEvents = false;
  std::vector<std::string> format;
  size_t startField = 0, endField = 0, textField = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const uint32_t lineNumber = static_cast<uint32_t>(i + 1);
    const std::string_view line = Trim(lines[i]);
    if (!line.empty() && line.front() == '[') {
      inEvents = line == "[Events]";
      sawEvents = sawEvents || inEvents;
      continue;
    }
    if (!inEvents) continue;
    if (line.substr(0, kFormat.size()) == kFormat) {
      format.clear();
      for (std::string_view field : SplitFields(line.substr(kFormat.size()), 64)) {
        format.emplace_back(Trim(field));
      }
      // The field count, one past the last index, stands for "not found". A missing Text then
      // fails the test below too, as textField + 1 is not the count.
      startField = endField = textField = format.size();
      for (size_t k = 0; k < format.size(); ++k) {
        if (format[k] == "Start") startField = k;
        if (format[k] == "End") endField = k;
        if (format[k] == "Text") textField = k;
      }
      if (startField == format.size() || endField == format.size() ||
          textField + 1 != format.size()) {
        result.problems.push_back(
            {lineNumber, "the Format line must name Start and End, and Text last"});
        // With no format left, the Dialogue events that follow are reported instead of being read
        // by wrong positions.
        format.clear();
      }
      continue;
    }
    if (line.substr(0, kDialogue.size()) != kDialogue) continue;
    if (format.empty()) {
      result.problems.push_back({lineNumber, "a Dialogue event before the [Events] Format line"});
      continue;
    }
    // Text may begin with blanks of its own; only the head before the
    // first field is trimmed.
    std::string_view rest = lines[i].substr(lines[i].find(':') + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const std::vector<std::string_view> fields = SplitFields(rest, format.size());
    ReadCue cue{lineNumber, 0, 0, {}};
    // The count is tested first: startField and endField are valid indexes only when the event has
    // as many fields as the Format line.
    if (fields.size() != format.size() || !ReadAssClock(fields[startField], &cue.start) ||
        !ReadAssClock(fields[endField], &cue.end)) {
      result.problems.push_back(
          {lineNumber, "expected a Dialogue event with the Format line's fields and times "
                       "H:MM:SS.cc"});
      continue;
    }
    cue.lines = TextLines(fields[textField]);
    // Searches the raw field, because TextLines has already taken the blocks out of cue.lines. A
    // brace after a backslash is literal text and does not count as markup.
    const std::string_view eventText = fields[textField];
    for (size_t k = 0; k < eventText.size(); ++k) {
      if (eventText[k] == '{' && (k == 0 || eventText[k - 1] != '\\')) cue.markupDropped = true;
    }
    result.cues.push_back(std::move(cue));
  }
  if (!sawEvents) result.problems.push_back({1, "no [Events] section"});
  return result;
}

// kSeparateEvent goes with the Comment event WriteAss puts before a Dialogue, and kBlocksDropped
// with the {...} blocks TextLines removes; a change to either function must keep these in step.
const SubtitleFormat kAssFormat = {"ass", "ass", 100, '.', BilingualLayout::kSeparateEvent, true, CueMarkup::kBlocksDropped, WriteAss, ReadAss};

}  // namespace vemtra
