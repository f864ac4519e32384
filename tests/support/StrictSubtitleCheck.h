// Strict checks of subtitle files as the tests' own reference, written
// apart from the readers under test: each returns an empty text for a file
// that follows its format's rules, else the first rule broken and where.
#ifndef VEMTRA_TESTS_SUPPORT_STRICTSUBTITLECHECK_H_
#define VEMTRA_TESTS_SUPPORT_STRICTSUBTITLECHECK_H_

#include <string>

namespace vemtra {
namespace test {

// SubRip: cues numbered from 1 consecutively, each number line followed by
// a "HH:MM:SS,mmm --> HH:MM:SS,mmm" line with start <= end, at least one
// non-blank text line, and exactly one blank line between cues.
std::string StrictSrtProblem(const std::string& text);

// WebVTT: "WEBVTT" on the first line and a blank line after it; each cue
// an optional identifier without "-->", a "HH:MM:SS.mmm --> HH:MM:SS.mmm"
// line with start <= end, text lines without "-->" and without a bare '<'
// or '&' that is not a reference.
std::string StrictVttProblem(const std::string& text);

// ASS: [Script Info] with "ScriptType: v4.00+", [V4+ Styles] with a Format
// line and a Style line of as many fields, [Events] with the Format line
// "Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text"
// and events whose times read H:MM:SS.cc with start <= end and whose style
// is defined.
std::string StrictAssProblem(const std::string& text);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_SUPPORT_STRICTSUBTITLECHECK_H_
