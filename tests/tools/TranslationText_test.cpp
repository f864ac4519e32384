// A translation fitted to its source and converted to code page 936: the
// source's outer line breaks and line-break convention, and every
// character code page 936 cannot hold.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tools/base/TranslationText.h"

namespace vemtra {
namespace test {
namespace {

const char kZhong936[] = "\xD6\xD0";       // 中 in code page 936
const char kZhongUtf8[] = "\xE4\xB8\xAD";  // 中 in UTF-8

TEST(TranslationTextTest, FitsTheSourcesLineBreaks) {
  struct Case {
    const char* translation;  // UTF-8, as a PO file holds it
    std::string source;       // code page 936, as the package holds it
    LineBreaks fallback;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a\nb", "x\r\ny", LineBreaks::kLf, "a\r\nb"},
      {"a\r\nb", "x\ny", LineBreaks::kCrLf, "a\nb"},
      {"a\nb", "xy", LineBreaks::kCrLf, "a\r\nb"},    // no break in the source: the package's
      {"a\nb", "xy", LineBreaks::kNone, "a\nb"},
      {"a", "\r\nx\r\n\r\n", LineBreaks::kNone, "\r\na\r\n\r\n"},
      {"\n\na\n", "x", LineBreaks::kNone, "a"},
      {"a", "\r\n", LineBreaks::kNone, "\r\na"},      // a source of breaks only
      {"\n", "", LineBreaks::kNone, ""},
      {"", "x", LineBreaks::kNone, ""},
  };
  for (const Case& c : cases) {
    const Cp936Translation t = TranslationToCp936(c.translation, c.source, c.fallback);
    EXPECT_TRUE(t.unwritable.empty()) << c.translation;
    EXPECT_EQ(c.expected, t.text) << c.translation << " for " << c.source;
  }
}

TEST(TranslationTextTest, ConvertsAndReportsEachUnwritableCharacter) {
  const Cp936Translation chinese =
      TranslationToCp936(std::string(kZhongUtf8) + " \xE2\x82\xAC", "x", LineBreaks::kNone);
  EXPECT_TRUE(chinese.unwritable.empty());
  EXPECT_EQ(std::string(kZhong936) + " \x80", chinese.text);  // the euro sign is 0x80

  const Cp936Translation lacking = TranslationToCp936(
      std::string("\xE2\x98\x83") + kZhongUtf8 + "\xF0\x9F\x98\x80\xEF\xBF\xBD", "x", LineBreaks::kNone);
  ASSERT_EQ(3u, lacking.unwritable.size());
  EXPECT_EQ(0x2603u, lacking.unwritable[0].codePoint);
  EXPECT_EQ("\xE2\x98\x83", lacking.unwritable[0].utf8);
  EXPECT_EQ(0x1F600u, lacking.unwritable[1].codePoint);
  EXPECT_EQ(0xFFFDu, lacking.unwritable[2].codePoint);
  EXPECT_EQ("U+1F600", CodePointName(0x1F600));
  EXPECT_EQ("U+00E9", CodePointName(0xE9));

  // Back to the translator: bytes that are not code page 936 become U+FFFD.
  const TranslatorText back = Cp936ToTranslatorText(std::string(kZhong936) + "\r\n\xFF");
  EXPECT_FALSE(back.lossless);
  EXPECT_EQ(std::string(kZhongUtf8) + "\n" + kUtf8ReplacementCharacter, back.utf8);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
