// The subtitle file readers and writers: what they write passes each
// format's strict check and reads back as written, and they read the
// variants editors and players save.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/StrictSubtitleCheck.h"
#include "tools/formats/AssFile.h"
#include "tools/formats/SrtFile.h"
#include "tools/formats/SubtitleExport.h"
#include "tools/formats/SubtitleFile.h"
#include "tools/formats/SubtitleFormats.h"
#include "tools/formats/VttFile.h"
#include "tools/package/SubtitleTiming.h"

namespace vemtra {
namespace {

using test::StrictAssProblem;
using test::StrictSrtProblem;
using test::StrictVttProblem;

// Runs the SubRip, WebVTT and ASS readers and writers through the SubtitleFormat objects that
// SubtitleFormats() lists. Sample cues are written, passed to a strict checker and read back, once
// for each format; tables of hand-made texts then pin what the readers accept and at which line
// they report a problem. Cue times are plain integers in the format's own unit, centiseconds for
// ASS and milliseconds for the others, so expected values must be given in that unit. The last
// test covers the conversion of chunk times into both units.
std::string StrictProblem(const SubtitleFormat* format, const std::string& text) {
  if (format == &kSrtFormat) return StrictSrtProblem(text);
  if (format == &kVttFormat) return StrictVttProblem(text);
  // Any format other than the two above gets the ASS check, so a format added to the registry
  // needs a branch of its own here.
  return StrictAssProblem(text);
}

// Cues in milliseconds; ASS gets them in centiseconds.
std::vector<SubtitleCue> SampleCues(const SubtitleFormat* format, bool bilingual) {
  // The sample times are all multiples of 10 ms, so the division loses nothing: 3661230 ms becomes
  // 366123 cs, which is 1:01:01.23. A time such as 2505 ms would not survive the round trip as the
  // same instant.
  const uint64_t unit = format == &kAssFormat ? 10 : 1;
  // Each cue strains something: a start at zero, non-ASCII text, a start equal to the previous
  // end, characters that are markup in some format, a time of ten hours, and leading blanks that
  // must be kept.
  std::vector<SubtitleCue> cues = {
      {"No.00000001:00000000:key,a", 0, 2500 / unit, {"\xE4\xB8\xAD\xE6\x96\x87 one"}, {}},
      {"No.00000001:00000001:key,b", 2500 / unit, 3661230 / unit,
       {"two lines,", "with < & > and {braces}"}, {}},
      {"No.00000001:00000002:key,c", 36000000 / unit, 36001000 / unit, {"  indented"}, {}},
  };
  // The third cue keeps an empty original, so a bilingual file also holds a cue without one.
  if (bilingual) {
    cues[0].original = {"Chinese one"};
    cues[1].original = {"Two", "lines"};
  }
  return cues;
}

class SubtitleFormatTest : public testing::TestWithParam<const SubtitleFormat*> {};

TEST_P(SubtitleFormatTest, WrittenFilePassesTheStrictCheckAndReadsBack) {
  const SubtitleFormat* format = GetParam();
  for (bool bilingual : {false, true}) {
    const std::vector<SubtitleCue> cues = SampleCues(format, bilingual);
    const std::string file = format->write("No.00000001", cues);
    EXPECT_EQ("", StrictProblem(format, file)) << file;

    const ReadSubtitles read = format->read(file);
    // The message after << is evaluated only when the assertion fails, so problems[0] is not
    // touched while the list is empty.
    ASSERT_TRUE(read.problems.empty()) << read.problems[0].message;
    ASSERT_EQ(cues.size(), read.cues.size());
    for (size_t i = 0; i < cues.size(); ++i) {
      EXPECT_EQ(cues[i].start, read.cues[i].start) << i;
      EXPECT_EQ(cues[i].end, read.cues[i].end) << i;
      // SubRip and WebVTT show the original above the translation; ASS
      // keeps it in a Comment event, which the reader passes over.
      std::vector<std::string> expected = cues[i].lines;
      if (format != &kAssFormat) {
        // The second bilingual cue is thus expected as four lines: "Two", "lines", and then its
        // two translated lines.
        expected.insert(expected.begin(), cues[i].original.begin(), cues[i].original.end());
      }
      EXPECT_EQ(expected, read.cues[i].lines) << i;
    }
  }
}

// The formats come from the registry, so one added there runs through this suite without a change
// here. Its name becomes part of the test name, where gtest takes only letters, digits and
// underscores and no duplicates.
INSTANTIATE_TEST_SUITE_P(AllFormats, SubtitleFormatTest, testing::ValuesIn(SubtitleFormats()),
                         [](const testing::TestParamInfo<const SubtitleFormat*>& info) {
                           return std::string(info.param->name);
                         });

TEST(SubtitleFormatsTest, NamesFileNamesAndMessagesComeFromTheRegistry) {
  EXPECT_EQ(3u, SubtitleFormats().size());
  for (const SubtitleFormat* format : SubtitleFormats()) {
    EXPECT_EQ(format, FindSubtitleFormat(format->name));
    EXPECT_EQ(format, SubtitleFormatOfExtension(format->extension));
    const std::string name = SubtitleFileName(7, *format);
    EXPECT_EQ(std::string("No.00000007.") + format->extension, name);
    uint32_t entry = 0;
    const SubtitleFormat* parsed = nullptr;
    EXPECT_TRUE(ParseSubtitleFileName(name, &entry, &parsed)) << name;
    EXPECT_EQ(7u, entry);
    EXPECT_EQ(format, parsed);
  }
  EXPECT_EQ(nullptr, FindSubtitleFormat("txt"));
  // Names are matched with their case.
  EXPECT_EQ(nullptr, FindSubtitleFormat("SRT"));
  uint32_t entry = 0;
  const SubtitleFormat* parsed = nullptr;
  // In turn: an unknown extension, seven digits instead of eight, a character after the extension,
  // no extension, a lower-case prefix, and a letter among the digits.
  for (const char* other : {"No.00000007.txt", "No.0000007.srt", "No.00000007.srtx", "No.00000007",
                            "no.00000007.srt", "No.0000000x.srt"}) {
    EXPECT_FALSE(ParseSubtitleFileName(other, &entry, &parsed)) << other;
  }
  // The last argument joins only the final two names, the one before it all the others.
  EXPECT_EQ("srt, vtt or ass", SubtitleFormatNames(", ", " or "));
  EXPECT_EQ("srt|vtt|ass", SubtitleFormatNames("|", "|"));
  EXPECT_EQ(".srt, .vtt or .ass", SubtitleFormatExtensions(".", ", ", " or "));
}

TEST(SubtitleFileTest, WrittenLayoutOfEachFormat) {
  const std::vector<SubtitleCue> ms = {{"KEY0", 1000, 2500, {"a", "b"}, {"o"}}};
  // SubRip gets a running number where WebVTT below writes the cue's key; the original "o" stands
  // above the translation.
  EXPECT_EQ("1\n00:00:01,000 --> 00:00:02,500\no\na\nb\n", kSrtFormat.write("", ms));
  EXPECT_EQ("WEBVTT\n\nKEY0\n00:00:01.000 --> 00:00:02.500\no\na\nb\n",
            kVttFormat.write("", ms));
  const std::vector<SubtitleCue> cs = {{"KEY0", 100, 250, {"a", "b"}, {"o"}}};
  const std::string ass = kAssFormat.write("No.00000007", cs);
  // Only these parts of the ASS file are pinned, so its other header lines may change without
  // breaking the test.
  EXPECT_NE(std::string::npos, ass.find("Title: No.00000007\n"));
  EXPECT_NE(std::string::npos,
            ass.find("Comment: 0,0:00:01.00,0:00:02.50,Default,original,0,0,0,,o\n"
                     "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,a\\Nb\n"));
}

// What editors and players save besides our own layout.
struct VariantCase {
  const char* name;
  const SubtitleFormat* format;
  std::string text;
  std::vector<ReadCue> expected;  // line, start, end, lines
};

TEST(SubtitleFileTest, ReadsTheVariantsEditorsWrite) {
  const std::string kBom = "\xEF\xBB\xBF";
  const std::string kAssHead =
      "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[Events]\r\n";
  const std::vector<VariantCase> cases = {
      {"srt CR LF, BOM, extra blank lines, trailing blanks", &kSrtFormat,
       kBom + "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne  \r\n\r\n\r\n2\r\n"
              "00:00:03,000 --> 00:00:04,000\r\nTwo\r\n",
       {{2, 1000, 2000, {"One"}}, {7, 3000, 4000, {"Two"}}}},
      {"srt without numbers, '.' fraction, short fraction, coordinates", &kSrtFormat,
       "00:00:01.5 --> 00:00:02,25  X1:10 X2:20\nOne\n",
       {{1, 1500, 2250, {"One"}}}},
      {"srt empty cue at the end", &kSrtFormat, "1\n00:00:01,000 --> 00:00:02,000\n",
       {{2, 1000, 2000, {}}}},
      {"vtt header text, NOTE and STYLE blocks, no hours, settings, tags, references",
       &kVttFormat,
       "WEBVTT - a title\nKind: captions\n\nNOTE a comment\nstill the comment\n\nSTYLE\n::cue {}\n\n"
       "01:02.500 --> 01:03.000 align:start\n<i>One</i> &amp; <c.x>two</c> &lt;&#x4E2D;&gt;\n",
       {{10, 62500, 63000, {"One & two <\xE4\xB8\xAD>"}}}},
      {"vtt CR line ends and an identifier", &kVttFormat,
       "WEBVTT\r\rid-1\r00:00:01.000 --> 00:00:02.000\rA\rB\r",
       {{4, 1000, 2000, {"A", "B"}}}},
      {"ass with fields in another order, commas and overrides in the text",
       &kAssFormat,
       kAssHead + "Format: Layer, Style, Start, End, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
                  "Comment: 0,Default,0:00:01.00,0:00:02.00,,0,0,0,,not shown\r\n"
                  "Dialogue: 0,Default,0:00:01.00,0:00:02.5,,0,0,0,,{\\i1}One, two{\\i0}\\Nthree\\hfour\r\n",
       {{7, 100, 250, {"One, two", "three four"}}}},
  };
  for (const VariantCase& c : cases) {
    const ReadSubtitles read = c.format->read(c.text);
    EXPECT_TRUE(read.problems.empty()) << c.name << ": " << read.problems[0].message;
    // Stops here on a wrong count, as the loop below indexes both lists.
    ASSERT_EQ(c.expected.size(), read.cues.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(c.expected[i].line, read.cues[i].line) << c.name;
      EXPECT_EQ(c.expected[i].start, read.cues[i].start) << c.name;
      EXPECT_EQ(c.expected[i].end, read.cues[i].end) << c.name;
      EXPECT_EQ(c.expected[i].lines, read.cues[i].lines) << c.name;
    }
  }
}

// A text its reader must report a problem for, with the place expected.
struct BrokenCase {
  const char* name;
  const SubtitleFormat* format;
  std::string text;
  uint32_t line;  // of the first problem
};

TEST(SubtitleFileTest, ReportsWhereAFileIsBroken) {
  const std::vector<BrokenCase> cases = {
      {"srt timing without arrow", &kSrtFormat,
       "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 00:00:04,000\nB\n", 6},
      {"srt minutes out of range", &kSrtFormat, "1\n00:61:01,000 --> 00:62:02,000\nA\n", 2},
      {"srt text without a cue head", &kSrtFormat, "just text\n", 1},
      {"vtt without the signature", &kVttFormat, "1\n00:00:01.000 --> 00:00:02.000\nA\n", 1},
      {"vtt with a ',' fraction is still read; a missing end time is not", &kVttFormat,
       "WEBVTT\n\nid\n00:00:01.000 -->\nA\n", 4},
      {"ass without [Events]", &kAssFormat, "[Script Info]\nTitle: x\n", 1},
      {"ass Dialogue before its Format line", &kAssFormat,
       "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,A\n", 2},
      {"ass bad time", &kAssFormat,
       "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
       "Dialogue: 0,0:00:1.00,0:00:02.00,Default,,0,0,0,,A\n",
       3},
  };
  for (const BrokenCase& c : cases) {
    const ReadSubtitles read = c.format->read(c.text);
    ASSERT_FALSE(read.problems.empty()) << c.name;
    // Only the first problem is compared; a reader may report more after it.
    EXPECT_EQ(c.line, read.problems[0].line) << c.name << ": " << read.problems[0].message;
  }
}

TEST(SubtitleTimingTest, ChunkTimesInTheUnitsOfEachFormat) {
  struct Case {
    // Given as interval, start and duration, where the interval is the number of units in a
    // second.
    ChunkTime time;
    uint64_t startMs, endMs, startCs, endCs;
  };
  // The end is rounded down once, from start plus duration: {24, 1, 1} ends at 2/24 s, 83 ms,
  // whereas adding two rounded values of 41 would give 82. In the last case the sum passes 32
  // bits, so it must be formed in 64.
  const std::vector<Case> cases = {
      {{1000, 1500, 1001}, 1500, 2501, 150, 250},  // ms exact; cs rounded down
      {{30, 45, 16}, 1500, 2033, 150, 203},        // 30 units a second: 2033.3 ms
      {{24, 1, 1}, 41, 83, 4, 8},                  // 41.67 and 83.33 ms
      {{3, 2, 0}, 666, 666, 66, 66},               // two thirds of a second
      {{1000, 0xFFFFFFFFu, 0xFFFFFFFFu}, 4294967295u, 8589934590u, 429496729u, 858993459u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.startMs, c.time.StartIn(kMilliseconds)) << c.time.interval;
    EXPECT_EQ(c.endMs, c.time.EndIn(kMilliseconds)) << c.time.interval;
    EXPECT_EQ(c.startCs, c.time.StartIn(kCentiseconds)) << c.time.interval;
    EXPECT_EQ(c.endCs, c.time.EndIn(kCentiseconds)) << c.time.interval;
  }
  // The same instants under another interval are the same times.
  EXPECT_TRUE((ChunkTime{1000, 1500, 500}).SameTimesAs(ChunkTime{30, 45, 15}));
  // The starts agree at 1.5 s, but 61/30 s is not 2 s, so the end alone makes them differ.
  EXPECT_FALSE((ChunkTime{1000, 1500, 500}).SameTimesAs(ChunkTime{30, 45, 16}));
}

}  // namespace
}  // namespace vemtra
