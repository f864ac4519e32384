// Reading checks of translated subtitles: reading speed, line length and
// display time against the limits, for translated chunks only.
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "tests/support/TxtRecords.h"
#include "tools/package/SubtitleCatalog.h"
#include "tools/formats/SubtitleChecks.h"

namespace vemtra {
namespace {

using test::Cp936Characters;

// Builds small catalogs by hand, adds translations to a dictionary and compares the warnings
// CheckSubtitles gives for the two with the expected ones. A record belongs to a chunk through the
// chunk's key, so the tests add records under catalog.chunks[i].key. Two further tests cover the
// line numbers DictLines finds for a loaded text and the numbers ParseLimit accepts.
CatalogChunk Chunk(uint32_t counter, uint32_t interval, uint32_t duration, const std::string& text) {
  CatalogChunk chunk{};
  chunk.entryIndex = 1;
  chunk.counter = counter;
  chunk.words[7] = interval;
  chunk.words[8] = 0;
  chunk.words[9] = duration;
  // Pads the counter to eight digits, 7 to 00000007 and 12 to 00000012; this holds up to 99.
  chunk.key = "No.00000001:" + std::string(counter < 10 ? "0000000" : "000000") +
              std::to_string(counter) + ":key";
  chunk.text = text;
  return chunk;
}

TEST(SubtitleChecksTest, EachLimitFromItsOwnCase) {
  struct Case {
    const char* name;
    uint32_t interval, duration;
    std::string translation;
    std::vector<SubtitleWarningKind> expected;
  };
  using K = SubtitleWarningKind;
  // 18 characters in 2000 ms are 9 a second and pass, so the line break is not counted; 19 are 9.5
  // and warn. The line length cases last 10 seconds, where 17 characters are only 1.7 a second, so
  // no speed warning mixes in.
  const std::vector<Case> cases = {
      {"9 characters a second, two lines of 9: at the limits", 1000, 2000,
       Cp936Characters(9) + "\r\n" + Cp936Characters(9), {}},
      {"9.5 characters a second", 1000, 2000, Cp936Characters(10) + "\r\n" + Cp936Characters(9), {K::kReadingSpeed}},
      {"a line of 17 characters", 1000, 10000, Cp936Characters(17), {K::kLineLength}},
      {"the second line too long", 1000, 10000, Cp936Characters(3) + "\n" + Cp936Characters(17), {K::kLineLength}},
      {"ASCII and Chinese count alike", 1000, 10000, "OK " + Cp936Characters(14), {K::kLineLength}},
      {"shown for 800 ms", 1000, 800, Cp936Characters(2), {K::kShortDisplay}},
      {"25 thirtieths of a second: 833 ms", 30, 25, Cp936Characters(2), {}},
      {"24 thirtieths of a second: 800 ms", 30, 24, Cp936Characters(2), {K::kShortDisplay}},
      {"no time base", 0, 100, Cp936Characters(2), {K::kNoTimeBase}},
      {"a zero duration", 1000, 0, Cp936Characters(2), {K::kShortDisplay, K::kReadingSpeed}},
  };
  for (const Case& c : cases) {
    SubtitleCatalog catalog;
    catalog.chunks.push_back(Chunk(0, c.interval, c.duration, "source"));
    TBCStringDict dict;
    ASSERT_NE(nullptr, dict.AddEntry(catalog.chunks[0].key.c_str(), c.translation.c_str(), ""));
    std::vector<SubtitleWarningKind> kinds;
    for (const SubtitleWarning& w : CheckSubtitles(catalog, dict, SubtitleLimits())) {
      kinds.push_back(w.kind);
      EXPECT_EQ(catalog.chunks[0].key, w.key) << c.name;
    }
    // Order counts too: a zero duration gives kShortDisplay before kReadingSpeed.
    EXPECT_EQ(c.expected, kinds) << c.name;
  }
}

TEST(SubtitleChecksTest, OnlyTranslatedChunksAreChecked) {
  // All three are far too fast; the untranslated one and the one whose
  // record repeats the current text show what the game already shows.
  SubtitleCatalog catalog;
  catalog.chunks = {Chunk(0, 1000, 100, Cp936Characters(8)), Chunk(1, 1000, 100, Cp936Characters(8)),
                    Chunk(2, 1000, 100, Cp936Characters(8))};
  TBCStringDict dict;
  dict.AddEntry(catalog.chunks[1].key.c_str(), Cp936Characters(8).c_str(), "");
  dict.AddEntry(catalog.chunks[2].key.c_str(), Cp936Characters(7).c_str(), "");
  SubtitleLimits limits;
  // 7 characters in 100 ms are 70 a second, below this limit.
  limits.maxCps = 100;  // only the display time
  const std::vector<SubtitleWarning> warnings = CheckSubtitles(catalog, dict, limits);
  ASSERT_EQ(1u, warnings.size());
  EXPECT_EQ(catalog.chunks[2].key, warnings[0].key);
  // Counts dictionary records, not chunks: chunk 2 has the second record added.
  EXPECT_EQ(1u, warnings[0].dictIndex);
}

TEST(SubtitleChecksTest, TranslationLinesOfALoadedDictionary) {
  TBCStringDict dict;
  const std::string text =
      "header\r\n\r\n\r\n"
      "\r\ndravn_res_No.00000000\r\ndravn_res_ENG_Start\r\nkey-a\r\ndravn_res_ENG_End\r\n"
      "dravn_res_CHI_Start\r\nfirst\r\ndravn_res_CHI_End\r\ndravn_res_Remark00_Start\r\n\r\n"
      "dravn_res_Remark00_End\r\n"
      "\r\ndravn_res_No.00000001\r\ndravn_res_ENG_Start\r\nkey-b\r\ndravn_res_ENG_End\r\n"
      "dravn_res_CHI_Start\r\nsecond\r\nline\r\ndravn_res_CHI_End\r\ndravn_res_Remark00_Start\r\n\r\n"
      "dravn_res_Remark00_End\r\n";
  ASSERT_EQ(2u, dict.LoadFromTXTText(text.c_str()));
  const DictLines lines(dict);
  EXPECT_EQ(10u, lines.TranslationLine(0));
  EXPECT_EQ(21u, lines.TranslationLine(1));
  // Index 2 is past the two records and gives 0, which is no line's number.
  EXPECT_EQ(0u, lines.TranslationLine(2));
}

TEST(SubtitleChecksTest, LimitsFromTheCommandLine) {
  double value = 0;
  EXPECT_TRUE(ParseLimit("12.5", false, &value));
  EXPECT_EQ(12.5, value);
  EXPECT_TRUE(ParseLimit("20", true, &value));
  EXPECT_TRUE(ParseLimit("0", true, &value));  // the check switched off
  EXPECT_EQ(0, value);
  // Refused even with fractions allowed: empty, negative, not a number, too large for a double, or
  // followed by other characters.
  for (const char* bad : {"", "-3", "-0.5", "abc", "1e999", "nan", "7x"}) {
    EXPECT_FALSE(ParseLimit(bad, false, &value)) << bad;
  }
  // With true only whole numbers pass; the same text passed above with false.
  EXPECT_FALSE(ParseLimit("12.5", true, &value));
}

}  // namespace
}  // namespace vemtra
