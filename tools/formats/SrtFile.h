// SubRip (.srt) subtitle files.
//
// Layout, as written here and read back:
//
//   1                                  cue number, counting from 1
//   00:00:01,000 --> 00:00:02,500      start --> end, HH:MM:SS,mmm
//   first line of the text             one or more text lines
//   second line
//                                      a blank line ends the cue
//   2
//   ...
//
// Lines end in LF when written. The reader also takes CR LF or CR line ends,
// a UTF-8 byte-order mark, several blank lines between cues, a '.' before
// the milliseconds, fewer than three millisecond digits, and coordinates
// after the end time; it does not look at the cue numbers. A cue without
// text lines reads as a cue with no lines.
#ifndef VEMTRA_TOOLS_SRTFILE_H_
#define VEMTRA_TOOLS_SRTFILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/SubtitleFile.h"

namespace vemtra {

std::string WriteSrt(const std::vector<SubtitleCue>& cues);
ReadSubtitles ReadSrt(std::string_view text);

// The format as the subtitle verbs know it (SubtitleFormats.h).
extern const SubtitleFormat kSrtFormat;

// Reads a "[H...H:]MM:SS<sep>fff" time (the clock SubRip and WebVTT share) at *text (hours required when
// hoursRequired), accepting ',' or '.' before the fraction; on success
// stores milliseconds, advances *text and returns true.
bool ReadClock(std::string_view* text, bool hoursRequired, uint64_t* ms);

// A "start --> end" timing line (blanks around the arrow, anything after the
// end time ignored); the hours of both times required when hoursRequired.
bool ReadTimingLine(std::string_view line, bool hoursRequired, uint64_t* start, uint64_t* end);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SRTFILE_H_
