// WebVTT (.vtt) subtitle files.
//
// Layout, as written here and read back:
//
//   WEBVTT                             the signature line, then a blank line
//
//   No.00000012:00000000:...           cue identifier: the subtitle key
//   00:00:01.000 --> 00:00:02.500      start --> end, HH:MM:SS.mmm
//   first line of the text             text lines; '&', '<' and '>' written
//   second line                        as &amp; &lt; &gt;
//                                      a blank line ends the cue
//
// Lines end in LF when written. The reader takes CR LF or CR line ends and a
// UTF-8 byte-order mark too, requires "WEBVTT" (alone or followed by a space
// or tab) on the first line, skips the header lines after it and NOTE,
// STYLE and REGION blocks, takes MM:SS.mmm times without hours and cue
// settings after the end time, ignores cue identifiers, removes tags such as
// <i> or <c.name> from the text and decodes the character references
// &amp; &lt; &gt; &nbsp; &lrm; &rlm; and &#N; / &#xN; (but for control
// characters, which stay as written).
#ifndef VEMTRA_TOOLS_VTTFILE_H_
#define VEMTRA_TOOLS_VTTFILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/SubtitleFile.h"

namespace vemtra {

std::string WriteVtt(const std::vector<SubtitleCue>& cues);
ReadSubtitles ReadVtt(std::string_view text);

// The format as the subtitle verbs know it (SubtitleFormats.h).
extern const SubtitleFormat kVttFormat;

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_VTTFILE_H_
