// Subtitle files for preview and text-only editing: the cue model the
// formats share, the descriptor each format gives of itself (its file holds
// its reader, writer and descriptor: SrtFile.h, VttFile.h, AssFile.h; the
// list of them is SubtitleFormats.h), and how a subtitle text becomes the
// lines of a cue.
#ifndef VEMTRA_TOOLS_SUBTITLEFILE_H_
#define VEMTRA_TOOLS_SUBTITLEFILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

// One cue to write. Times are in the format's units; texts are UTF-8 lines.
struct SubtitleCue {
  std::string id;  // WebVTT cue identifier; the other formats have none
  uint64_t start;
  uint64_t end;
  std::vector<std::string> lines;
  // Bilingual files: the original's lines shown beside the translation
  // (ASS: as a Comment event; SubRip and WebVTT: lines above it). Empty
  // otherwise.
  std::vector<std::string> original;
};

// One cue as read back. line is the file line (from 1) of its timing line
// (ASS: of its Dialogue event).
struct ReadCue {
  uint32_t line;
  uint64_t start;
  uint64_t end;
  std::vector<std::string> lines;  // without markup, each line's trailing blanks cut
  bool markupDropped = false;      // the reader took tags or override blocks out
};

struct SubtitleFileProblem {
  uint32_t line;
  std::string message;
};

struct ReadSubtitles {
  std::vector<ReadCue> cues;
  std::vector<SubtitleFileProblem> problems;  // the file is refused when any
};

// How a bilingual file shows the original beside the translation.
enum class BilingualLayout {
  // The original's lines open a translated cue, the translation follows;
  // the import takes them off again (SubRip, WebVTT).
  kLinesAbove,
  // Every cue's original in an event of its own that players do not show
  // and the reader never reads (ASS Comment events).
  kSeparateEvent,
};

// What a format's reader does with the markup a cue holds.
enum class CueMarkup {
  kKept,           // it stays in the text (SubRip tags: the game would show them)
  kTagsDropped,    // <...> tags are taken out (WebVTT)
  kBlocksDropped,  // {...} override blocks are taken out (ASS)
};

// A subtitle file format, as its module describes it.
struct SubtitleFormat {
  const char* name;       // as --format takes it and messages name it ("srt")
  const char* extension;  // of its files, without the dot
  uint32_t unitsPerSecond;  // of its clock: cue times are in these units
  char fractionSeparator;   // before the milliseconds of a time a message shows
  BilingualLayout bilingual;
  // A cue's text starts on the line ReadCue::line names (ASS), rather than
  // on the line after it (the timing line).
  bool textOnCueLine;
  CueMarkup markup;
  // The whole file for the cues, in order. title names the movie (ASS
  // Title).
  std::string (*write)(const std::string& title, const std::vector<SubtitleCue>& cues);
  ReadSubtitles (*read)(std::string_view text);
};

// A subtitle text (UTF-8) as cue lines: split at CR LF, LF or CR, each
// line's trailing spaces and tabs cut, lines left blank dropped (a blank
// line would end the cue in SubRip and WebVTT).
std::vector<std::string> CueLines(std::string_view utf8);

// A text split at CR LF, LF or CR; a line break at the very end starts no
// further line.
std::vector<std::string_view> SplitLines(std::string_view text);

// The lines of a file: a UTF-8 byte-order mark skipped, then SplitLines.
// Shared by the readers.
std::vector<std::string_view> FileLines(std::string_view text);

// A line's text without its trailing spaces and tabs.
std::string_view TrimTrailingBlanks(std::string_view line);

// True for a line of nothing but spaces and tabs.
bool IsBlankLine(std::string_view line);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBTITLEFILE_H_
