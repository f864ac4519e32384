/*
 * Writes cues as WebVTT text and reads such text back. The writer escapes markup signs line by
 * line; the reader splits the file into blocks at blank lines, skips those that are no cues, and
 * turns each remaining block into times and plain text. A bad block is noted as a problem and
 * reading goes on, so one pass reports them all. kVttFormat ties both directions together for
 * callers that work with any format.
 */
#include "tools/formats/VttFile.h"

#include "tools/base/TextEncoding.h"
#include "tools/formats/SrtFile.h"
#include "tools/package/SubtitleTiming.h"

namespace vemtra {

namespace {

constexpr std::string_view kSignature = "WEBVTT";
constexpr std::string_view kArrow = "-->";

// The word must end the line or be followed by a space or tab, so "NOTE x" starts a note but
// "NOTES" does not.
bool StartsBlock(std::string_view line, std::string_view word) {
  if (line.substr(0, word.size()) != word) return false;
  return line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t';
}

// Escaping '>' also keeps a text line with "-->" from looking like a timing line: "a --> b" is
// written as "a --&gt; b".
std::string Escape(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

void AppendCharacter(uint32_t code, std::string* out) {
  // Surrogates and numbers above 0x10FFFF are no characters UTF-8 can carry, so a reference such
  // as &#xD800; gives U+FFFD.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  AppendUtf8(*out, code);
}

// The character a reference (the text between '&' and ';') stands for;
// false for a name this reader does not know, which then stays as written.
bool DecodeReference(std::string_view name, std::string* out) {
  static const struct {
    std::string_view name;
    uint32_t code;
  } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"nbsp", 0xA0}, {"lrm", 0x200E},
                {"rlm", 0x200F}};
  for (const auto& named : kNamed) {
    if (name == named.name) {
      AppendCharacter(named.code, out);
      return true;
    }
  }
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  // Eight digits at most keep code within 32 bits: the largest hexadecimal value is FFFFFFFF, the
  // largest decimal one 99999999.
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t code = 0;
  for (char c : digits) {
    // 16 marks a character that is no digit in either base. For "#x41" the loop gives 4, then 4 *
    // 16 + 1 = 65, the letter A.
    uint32_t digit = 16;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    if (hex && c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    if (hex && c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    if (digit >= (hex ? 16u : 10u)) return false;
    code = code * (hex ? 16 : 10) + digit;
  }
  // A control character (a line break among them) has no place in a line of
  // cue text; such a reference stays as written.
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;
  AppendCharacter(code, out);
  return true;
}

// Cue text without its tags and with its references decoded.
std::string PlainText(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '<') {
      const size_t close = line.find('>', i);
      // A '<' that is never closed ends the line's text: what follows it is dropped.
      if (close == std::string_view::npos) break;
      i = close;
    } else if (line[i] == '&') {
      const size_t semicolon = line.find(';', i);
      if (semicolon != std::string_view::npos &&
          DecodeReference(line.substr(i + 1, semicolon - i - 1), &out)) {
        i = semicolon;
      } else {
        // Only the '&' itself is copied, and the loop goes on with the next character. In "a & b;
        // c" the name " b" is unknown, so the whole text stays as written.
        out += '&';
      }
    } else {
      out += line[i];
    }
  }
  return std::string(TrimTrailingBlanks(out));
}

}  // namespace

std::string WriteVtt(const std::vector<SubtitleCue>& cues) {
  std::string out = std::string(kSignature) + "\n";
  for (const SubtitleCue& cue : cues) {
    // The blank line before each cue ends the header or the cue before it.
    out += '\n';
    if (!cue.id.empty()) out += cue.id + '\n';
    out += FormatTimestamp(cue.start, '.') + " --> " + FormatTimestamp(cue.end, '.') + '\n';
    for (const std::string& line : cue.original) out += Escape(line) + '\n';
    for (const std::string& line : cue.lines) out += Escape(line) + '\n';
  }
  return out;
}

ReadSubtitles ReadVtt(std::string_view text) {
  ReadSubtitles result;
  const std::vector<std::string_view> lines = FileLines(text);
  if (lines.empty() || !StartsBlock(lines[0], kSignature)) {
    result.problems.push_back({1, "not a WebVTT file: the first line must be WEBVTT"});
    return result;
  }
  // The header block runs to the first blank line.
  size_t i = 1;
  while (i < lines.size() && !IsBlankLine(lines[i])) ++i;
  while (i < lines.size()) {
    if (IsBlankLine(lines[i])) {
      ++i;
      continue;
    }
    const size_t blockStart = i;
    size_t blockEnd = i;
    while (blockEnd < lines.size() && !IsBlankLine(lines[blockEnd])) ++blockEnd;
    i = blockEnd;
    const std::string_view first = lines[blockStart];
    const bool firstIsTiming = first.find(kArrow) != std::string_view::npos;
    if (!firstIsTiming &&
        (StartsBlock(first, "NOTE") || StartsBlock(first, "STYLE") || StartsBlock(first, "REGION"))) {
      continue;
    }
    // An identifier line, when the first line holds no "-->".
    const size_t timing = firstIsTiming ? blockStart : blockStart + 1;
    ReadCue cue{static_cast<uint32_t>(timing + 1), 0, 0, {}};
    if (timing >= blockEnd || !ReadTimingLine(lines[timing], false, &cue.start, &cue.end)) {
      // Names the line that should have been the timing line, or the block's first line if the
      // block ends before it.
      result.problems.push_back(
          {static_cast<uint32_t>((timing < blockEnd ? timing : blockStart) + 1),
           "expected a cue timing line 'HH:MM:SS.mmm --> HH:MM:SS.mmm'"});
      continue;
    }
    for (size_t k = timing + 1; k < blockEnd; ++k) {
      cue.lines.push_back(PlainText(lines[k]));
      // Looks at the raw line, because in the plain text a '<' can only come from a reference such
      // as &lt;, which is no markup.
      if (lines[k].find('<') != std::string_view::npos) cue.markupDropped = true;
    }
    result.cues.push_back(std::move(cue));
  }
  return result;
}

namespace {

std::string WriteVttFile(const std::string& /*title*/, const std::vector<SubtitleCue>& cues) {
  return WriteVtt(cues);
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be private to this source file.
const SubtitleFormat kVttFormat = {"vtt", "vtt", 1000, '.', BilingualLayout::kLinesAbove, false, CueMarkup::kTagsDropped, WriteVttFile, ReadVtt};

}  // namespace vemtra
