// Advanced SubStation Alpha (.ass) subtitle files.
//
// Layout, as written here and read back:
//
//   [Script Info]                      title, script type v4.00+, play size
//   ...
//   [V4+ Styles]
//   Format: Name, Fontname, Fontsize, ...   the 23 style fields
//   Style: Default,...
//
//   [Events]
//   Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
//   Comment: 0,0:00:01.00,0:00:02.50,Default,original,0,0,0,,the original
//   Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,first line\Nsecond line
//
// Times are H:MM:SS.cc (centiseconds). A text's line breaks are written as
// \N, its braces as \{ and \} so that they open no override block.
// Bilingual files carry the original as a Comment event just before the
// Dialogue event, which players do not show and editors show beside it.
//
// The reader takes CR LF, LF or CR line ends and a UTF-8 byte-order mark,
// finds the fields of each event by the [Events] section's Format line (Text
// is the last field and may hold commas), reads only Dialogue events, and
// takes from their text the override blocks {...} out, \N and \n as line
// breaks, \h as a space and \{ \} as braces.
#ifndef VEMTRA_TOOLS_ASSFILE_H_
#define VEMTRA_TOOLS_ASSFILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/SubtitleFile.h"

namespace vemtra {

std::string WriteAss(const std::string& title, const std::vector<SubtitleCue>& cues);
ReadSubtitles ReadAss(std::string_view text);

// The format as the subtitle verbs know it (SubtitleFormats.h).
extern const SubtitleFormat kAssFormat;

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_ASSFILE_H_
