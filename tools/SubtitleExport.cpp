/*
 * Turns the subtitles read from a package into subtitle files, one for each movie that has
 * something to show. Each text goes from code page 936 to UTF-8 lines, becomes a timed cue, and
 * the movie's cues are then written in the chosen format. Whatever is left out or shown with loss
 * is recorded as a note under the movie's file name, which can also be parsed back to its entry
 * index.
 */
#include "tools/SubtitleExport.h"

#include <cstdio>

#include "platform/TextConversion.h"

namespace vemtra {
namespace tools {

namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string SubtitleFileName(uint32_t entryIndex, SubtitleFormat format) {
  char name[64];
  std::snprintf(name, sizeof name, "No.%08u.%s", entryIndex, SubtitleFormatName(format));
  return name;
}

// Accepts exactly 3 + 8 + 4 = 15 characters: "No.", eight digits, a dot and a three-character
// format name. Eight digits give at most 99999999, so index cannot overflow. *entryIndex is
// written only once the whole name has been accepted.
bool ParseSubtitleFileName(std::string_view name, uint32_t* entryIndex, SubtitleFormat* format) {
  constexpr size_t kDigits = 8;
  if (name.size() != 3 + kDigits + 4 || name.substr(0, 3) != "No." || name[3 + kDigits] != '.') {
    return false;
  }
  uint32_t index = 0;
  for (size_t i = 3; i < 3 + kDigits; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    index = index * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  if (!ParseSubtitleFormat(name.substr(3 + kDigits + 1), format)) return false;
  *entryIndex = index;
  return true;
}

ShownText ShowCp936(std::string_view text) {
  ConvertedText converted{std::string(), true};
  if (!ConvertText(text, kEncodingCp936, kEncodingUtf8, kReplacementCharacter, &converted)) {
    // No converter: ASCII shows, every other byte is lost.
    converted.text.clear();
    // Bytes are judged one at a time, so a two-byte character is not kept together: 0x81 0x41
    // shows as U+FFFD followed by "A".
    for (char c : text) {
      if (static_cast<uint8_t>(c) < 0x80) {
        converted.text += c;
      } else {
        converted.text += kReplacementCharacter;
        converted.lossless = false;
      }
    }
  }
  return ShownText{CueLines(converted.text), converted.lossless};
}

SubtitleExport ExportSubtitles(const PackageSubtitles& package, SubtitleFormat format,
                               bool bilingual) {
  SubtitleExport result;
  const uint32_t units = SubtitleFormatUnits(format);
  for (const PackageMovie& movie : package.movies) {
    const std::string name = SubtitleFileName(movie.entryIndex, format);
    std::vector<SubtitleCue> cues;
    auto note = [&](const PackageSubtitle& subtitle, const std::string& message) {
      result.notes.push_back(ExportNote{name, subtitle.counter, subtitle.key, message});
    };
    for (const PackageSubtitle& subtitle : movie.subtitles) {
      // This must come before StartIn and EndIn, which divide by the interval.
      if (!subtitle.time.HasTimeBase()) {
        note(subtitle, "interval 0: the chunk has no time to show; left out");
        ++result.leftOut;
        continue;
      }
      const ShownText current = ShowCp936(subtitle.text);
      if (!current.lossless) {
        note(subtitle, "the current text holds bytes that are not code page 936; they show as "
                       "U+FFFD");
      }
      if (subtitle.textCut) note(subtitle, "the current text is cut at 65536 bytes");
      ShownText translation{{}, true};
      // A translation equal to the current text counts as none, so it does not raise
      // translatedCues.
      const bool translated = subtitle.hasTranslation && subtitle.translation != subtitle.text;
      if (translated) {
        translation = ShowCp936(subtitle.translation);
        if (!translation.lossless) {
          note(subtitle, "the translation holds bytes that are not code page 936; they show as "
                         "U+FFFD");
        }
        if (translation.lines.empty()) {
          note(subtitle, "the translation is empty; the current text is shown");
        }
      }
      const bool showsTranslation = translated && !translation.lines.empty();
      SubtitleCue cue;
      cue.id = subtitle.key;
      cue.start = subtitle.time.StartIn(units);
      cue.end = subtitle.time.EndIn(units);
      cue.lines = showsTranslation ? translation.lines : current.lines;
      // In a bilingual export an ASS cue carries the original even without a translation; lines
      // and original are then the same text. Other formats get it only beside a translation.
      if (bilingual && (showsTranslation || format == SubtitleFormat::kAss)) {
        cue.original = current.lines;
      }
      // An empty translation has already fallen back to the current text, so this is reached only
      // when the current text has no lines.
      if (cue.lines.empty()) {
        note(subtitle, "nothing to show: the text is empty; left out");
        ++result.leftOut;
        continue;
      }
      if (showsTranslation) ++result.translatedCues;
      cues.push_back(std::move(cue));
    }
    // A movie without cues gets no file, but its notes stay in the result.
    if (cues.empty()) continue;
    result.cues += static_cast<uint32_t>(cues.size());
    char title[32];
    std::snprintf(title, sizeof title, "No.%08u", movie.entryIndex);
    result.files.push_back(ExportedFile{movie.entryIndex, name,
                                        WriteSubtitleFile(format, title, cues),
                                        static_cast<uint32_t>(cues.size())});
  }
  return result;
}

}  // namespace tools
}  // namespace vemtra
