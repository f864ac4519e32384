/*
 * Checks SubRip, WebVTT and ASS text line by line and reports the first broken rule as text, with
 * an empty result meaning that none was found. Each checker splits its input into lines, then
 * walks an index forward, and a finding names the line where the walk stopped. Times are matched
 * by a regular expression first, and the matched groups are then turned into numbers to compare
 * start with end. The checkers keep no state between calls apart from their constant patterns.
 */
#include "tests/support/StrictSubtitleCheck.h"

#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace vemtra {
namespace test {

namespace {

// Accepts LF and CR LF endings alike, taking one CR off each line. A final line break adds no
// empty last line, so "a\n" gives one line and "a\n\n" gives two.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Turns the zero-based index into the line number an editor shows. The index may lie one past the
// last line when the text ends too early.
std::string At(size_t index, const std::string& what) {
  return "line " + std::to_string(index + 1) + ": " + what;
}

// Reads four consecutive groups starting at first: hours, minutes, seconds and fraction. The
// fraction is added as it stands, so ASS times with two digits give values fit only for comparing
// with each other: 0:00:01.50 becomes 1050.
long long Ms(const std::smatch& m, int first) {
  return ((std::stoll(m[first]) * 60 + std::stoll(m[first + 1])) * 60 + std::stoll(m[first + 2])) *
             1000 +
         std::stoll(m[first + 3]);
}

// Stops splitting at count fields, so the last one keeps its commas: "a,b,c" with count 2 gives
// "a" and "b,c". Fewer commas give fewer fields, which callers detect by the size.
std::vector<std::string> SplitCommas(const std::string& text, size_t count) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() + 1 < count) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) break;
    fields.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  fields.push_back(text.substr(start));
  return fields;
}

}  // namespace

std::string StrictSrtProblem(const std::string& text) {
  static const std::regex timing(
      R"((\d\d):([0-5]\d):([0-5]\d),(\d\d\d) --> (\d\d):([0-5]\d):([0-5]\d),(\d\d\d))");
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty()) return "no cue";
  size_t i = 0;
  for (int number = 1; i < lines.size(); ++number) {
    // Compared as text, so "01" or a number with a trailing space is refused too.
    if (lines[i] != std::to_string(number)) return At(i, "expected cue number " + std::to_string(number));
    std::smatch m;
    // The increment comes first, so a file that ends after a cue number is reported here and
    // lines[i] is not read.
    if (++i >= lines.size() || !std::regex_match(lines[i], m, timing)) {
      return At(i, "expected HH:MM:SS,mmm --> HH:MM:SS,mmm");
    }
    if (Ms(m, 1) > Ms(m, 5)) return At(i, "cue ends before it starts");
    size_t textLines = 0;
    // An empty line ends the cue text. A line of only spaces or tabs looks the same to a reader
    // but does not end it, hence its own finding.
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
      if (lines[i].find_first_not_of(" \t") == std::string::npos) return At(i, "blank text line");
      ++textLines;
    }
    if (textLines == 0) return At(i, "empty cue");
    // The last cue may end with the file instead of a blank line. One trailing blank line is
    // accepted as well, while a second one is caught by the next check.
    if (i < lines.size()) ++i;  // the one blank line
    if (i < lines.size() && lines[i].empty()) return At(i, "more than one blank line");
  }
  return "";
}

std::string StrictVttProblem(const std::string& text) {
  static const std::regex timing(
      R"((\d\d):([0-5]\d):([0-5]\d)\.(\d\d\d) --> (\d\d):([0-5]\d):([0-5]\d)\.(\d\d\d)( .*)?)");
  static const std::regex reference(R"(&(amp|lt|gt|nbsp|lrm|rlm|#\d+|#x[0-9A-Fa-f]+);)");
  const std::vector<std::string> lines = Lines(text);
  // Text may follow the signature only after a space, so "WEBVTT - title" passes and "WEBVTTX"
  // does not.
  if (lines.empty() || (lines[0] != "WEBVTT" && lines[0].rfind("WEBVTT ", 0) != 0)) {
    return At(0, "expected WEBVTT");
  }
  if (lines.size() > 1 && !lines[1].empty()) return At(1, "expected a blank line after WEBVTT");
  size_t i = 2;
  while (i < lines.size()) {
    // Unlike the SubRip check, any number of blank lines may separate cues.
    if (lines[i].empty()) {
      ++i;
      continue;
    }
    // At most one line is skipped as identifier; the line after it has to be the timing.
    if (lines[i].find("-->") == std::string::npos) ++i;  // identifier
    std::smatch m;
    if (i >= lines.size() || !std::regex_match(lines[i], m, timing)) {
      return At(i, "expected HH:MM:SS.mmm --> HH:MM:SS.mmm");
    }
    if (Ms(m, 1) > Ms(m, 5)) return At(i, "cue ends before it starts");
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
      // Also catches a following cue whose separating blank line is missing, since its timing line
      // would be read as text here.
      if (lines[i].find("-->") != std::string::npos) return At(i, "--> in cue text");
      if (lines[i].find('<') != std::string::npos) return At(i, "'<' in cue text");
      // With the valid references taken out, any ampersand left is a bare one: "a &amp; b & c"
      // still holds one and is refused.
      const std::string stripped = std::regex_replace(lines[i], reference, "");
      if (stripped.find('&') != std::string::npos) return At(i, "bare '&' in cue text");
    }
  }
  return "";
}

std::string StrictAssProblem(const std::string& text) {
  static const std::string kEventFormat =
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text";
  static const std::regex time(R"((\d+):([0-5]\d):([0-5]\d)\.(\d\d))");
  const std::vector<std::string> lines = Lines(text);
  std::string section;
  std::set<std::string> sections, styles;
  bool scriptType = false, eventFormat = false;
  size_t styleFields = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == ';') continue;
    // The whole line is the section's name, so it has to match exactly. Sections other than the
    // three known ones are accepted once each, and their lines are not checked.
    if (line[0] == '[') {
      section = line;
      if (!sections.insert(section).second) return At(i, "section twice");
      // This order lets the event checks below rely on the styles gathered so far.
      if (section == "[Events]" && (!sections.count("[Script Info]") || !sections.count("[V4+ Styles]"))) {
        return At(i, "[Events] before [Script Info] and [V4+ Styles]");
      }
      continue;
    }
    if (section.empty()) return At(i, "text before the first section");
    if (section == "[Script Info]") {
      if (line == "ScriptType: v4.00+") scriptType = true;
    } else if (section == "[V4+ Styles]") {
      if (line.rfind("Format: ", 0) == 0) {
        // The limit of 100 lies well above 23, so surplus fields are counted rather than merged
        // into the last one.
        styleFields = SplitCommas(line.substr(8), 100).size();
        if (styleFields != 23) return At(i, "a V4+ style Format line has 23 fields");
      } else if (line.rfind("Style: ", 0) == 0) {
        const std::vector<std::string> fields = SplitCommas(line.substr(7), 100);
        // A zero count means that no Format line came before this Style line.
        if (styleFields == 0 || fields.size() != styleFields) return At(i, "Style fields");
        styles.insert(fields[0]);
      } else {
        return At(i, "unexpected line in [V4+ Styles]");
      }
    } else if (section == "[Events]") {
      // Matched without the space, so that a differently spaced Format line gets the finding meant
      // for it instead of being taken for an event.
      if (line.rfind("Format:", 0) == 0) {
        if (line != kEventFormat) return At(i, "unexpected event Format line");
        eventFormat = true;
        continue;
      }
      const size_t colon = line.find(": ");
      const std::string kind = line.substr(0, colon);
      if (colon == std::string::npos || (kind != "Dialogue" && kind != "Comment")) {
        return At(i, "expected a Dialogue or Comment event");
      }
      if (!eventFormat) return At(i, "event before the Format line");
      // Nine commas separate the fields, and later ones belong to the text: an event ending in
      // ",,Hi, you" keeps "Hi, you" whole as its tenth field.
      const std::vector<std::string> fields = SplitCommas(line.substr(colon + 2), 10);
      std::smatch start, end;
      if (fields.size() != 10 || !std::regex_match(fields[1], start, time) ||
          !std::regex_match(fields[2], end, time)) {
        return At(i, "event fields or times");
      }
      if (Ms(start, 1) > Ms(end, 1)) return At(i, "event ends before it starts");
      if (!styles.count(fields[3])) return At(i, "undefined style " + fields[3]);
    }
  }
  // What is missing altogether can only be known once every line has been read, so these findings
  // carry no line number.
  if (!scriptType) return "no ScriptType: v4.00+";
  if (!sections.count("[Events]") || !eventFormat) return "no [Events] with a Format line";
  return "";
}

}  // namespace test
}  // namespace vemtra
