// The patcher's one table of texts: every text in both languages with the
// same places, and the language chosen from the system's tag.
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "tools/player/PlayerTexts.h"

namespace vemtra {
namespace test {
namespace {

// Checks the table row by row, then two filled-in texts and the choice of language by tag. Places
// collects the three-character marks such as {0} from a row; as a multiset it ignores their order,
// which a translation may change, but still notices one dropped or repeated.
std::multiset<std::string> Places(const std::string& row) {
  std::multiset<std::string> places;
  for (size_t at = row.find('{'); at != std::string::npos; at = row.find('{', at + 1)) {
    places.insert(row.substr(at, 3));
  }
  return places;
}

TEST(PlayerTextsTest, EveryTextHasBothLanguagesWithTheSamePlaces) {
  // Casting each index to Text relies on the values running from 0 to kCount without gaps.
  for (int i = 0; i < static_cast<int>(Text::kCount); ++i) {
    SCOPED_TRACE(i);
    const std::string english = PlayerTextRow(UiLanguage::kEnglish, static_cast<Text>(i));
    const std::string chinese = PlayerTextRow(UiLanguage::kChinese, static_cast<Text>(i));
    ASSERT_FALSE(english.empty());
    ASSERT_FALSE(chinese.empty());
    EXPECT_NE(english, chinese);
    EXPECT_EQ(Places(english), Places(chinese));
    bool wide = false;
    // One byte outside ASCII is enough to show that the row is not plain English.
    for (unsigned char c : chinese) wide = wide || c >= 0x80;
    EXPECT_TRUE(wide) << chinese;
  }
  EXPECT_EQ(PlayerText(UiLanguage::kEnglish, Text::kRefuseSpace, {"2.0 GiB"}),
            "Not enough free space on the game's drive; nothing was changed. Free 2.0 GiB and try "
            "again.");
  EXPECT_EQ(PlayerText(UiLanguage::kChinese, Text::kProgressLine, {"正在检查", "1 KiB", "2 KiB"}),
            "正在检查：1 KiB / 2 KiB");
}

TEST(PlayerTextsTest, ChineseForEveryChineseTag) {
  for (const char* tag : {"zh", "zh-CN", "zh_CN", "zh-TW", "ZH-hans", "zh-Hans-CN"}) {
    EXPECT_EQ(LanguageFromTag(tag), UiLanguage::kChinese) << tag;
  }
  // "zhx" shows that the whole first subtag has to match, not just its first two letters.
  for (const char* tag : {"", "en", "en-US", "de-DE", "zhx", "x-4"}) {
    EXPECT_EQ(LanguageFromTag(tag), UiLanguage::kEnglish) << tag;
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
