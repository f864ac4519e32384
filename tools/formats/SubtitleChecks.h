// Reading checks of translated subtitles: how fast a subtitle must be read,
// how long its lines are and how long it shows, against limits a subtitle
// translator sets. Findings are warnings: the patch applies the text all the
// same.
//
// A character is one character of code page 936 (a double-byte character
// counts once); line breaks are not counted. Reading speed is the
// characters of the whole text over its display time.
#ifndef VEMTRA_TOOLS_SUBTITLECHECKS_H_
#define VEMTRA_TOOLS_SUBTITLECHECKS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dict/TBCStringDict.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {

// Defaults suited to Chinese text: 9 characters per second, lines of 16
// characters, and 833 ms (20 frames at 24 per second) on screen at least.
// A limit of 0 switches its check off.
struct SubtitleLimits {
  double maxCps = 9.0;
  uint32_t maxLine = 16;
  uint32_t minDurationMs = 833;
};

enum class SubtitleWarningKind {
  kReadingSpeed,  // above maxCps
  kLineLength,    // a line longer than maxLine
  kShortDisplay,  // shown for less than minDurationMs
  kNoTimeBase,    // interval 0: speed and display time cannot be known
  kStaleSource,   // the record's remark holds another source text: the line changed since
};

// "reading-speed", "line-length", "short-display", "no-time-base" or
// "stale-source".
const char* SubtitleWarningName(SubtitleWarningKind kind);

struct SubtitleWarning {
  SubtitleWarningKind kind;
  std::string key;
  uint32_t dictIndex;  // the translation's entry in the dictionary
  std::string message;
  // What was measured: characters per second, the line's characters, or
  // milliseconds; and the line within the text (from 1) for kLineLength.
  double value;
  uint32_t textLine;
};

// Characters of a code page 936 text, line breaks left out.
uint32_t CountCharacters(std::string_view text);

// The warnings for every chunk of catalog that dict translates (the text
// it applies differs from the current text), in key order; a translation
// whose record's remark holds another source text (IsStaleRecord) is
// warned of whatever the limits.
std::vector<SubtitleWarning> CheckSubtitles(const SubtitleCatalog& catalog, TBCStringDict& dict,
                                            const SubtitleLimits& limits);

// File lines of a dictionary loaded from text (its pool then holds the
// file's bytes from the first on). Built once, asked many times.
class DictLines {
 public:
  explicit DictLines(const TBCStringDict& dict);
  // The line (from 1) on which entry index's translation starts; 0 when
  // that cannot be told.
  uint32_t TranslationLine(uint32_t index) const;
  // The same for its key.
  uint32_t KeyLine(uint32_t index) const;

 private:
  uint32_t LineOf(const char* text) const;

  const TBCStringDict& dict_;
  std::vector<uint32_t> lineFeeds_;  // pool offsets of the LF bytes
};

// Parses a limit given on the command line ("--max-cps 12.5", "0" for
// off); false for anything but a number of 0 or more (a whole one where
// whole is true).
bool ParseLimit(const std::string& text, bool whole, double* value);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBTITLECHECKS_H_
