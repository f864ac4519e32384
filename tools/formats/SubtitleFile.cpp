/*
 * Cuts text into lines for the subtitle readers and for cues; the string_view results point into
 * the caller's buffer, which must outlive them, while CueLines returns copies.
 */
#include "tools/formats/SubtitleFile.h"


namespace vemtra {

std::string_view TrimTrailingBlanks(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

bool IsBlankLine(std::string_view line) { return TrimTrailingBlanks(line).empty(); }

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // Takes CR LF as one break, which would otherwise add an empty line between the two bytes.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Adds an unterminated last line; "a" followed by two LFs gives "a" and one empty line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> FileLines(std::string_view text) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  return SplitLines(text);
}

std::vector<std::string> CueLines(std::string_view utf8) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(utf8)) {
    line = TrimTrailingBlanks(line);
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

}  // namespace vemtra
