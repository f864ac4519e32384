// Text from a bundle someone else made: its manifest read within bounds,
// its paths checked as whole strings, its texts shown without control
// characters.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tools/base/ShownText.h"
#include "tools/bundle/BundleManifest.h"

namespace vemtra {
namespace test {
namespace {

// Feeds crafted strings to ShownText and crafted manifests to ManifestFromJson, then compares the
// output or the error text. The first test walks a table of raw bytes, length limits and the
// printable form expected. ManifestWithPath supplies both manifest tests with a manifest of a
// single file entry, and in the path table nothing but that path changes. The error messages are
// checked as well as the verdicts, since a message can quote text from the bundle and has to show
// it escaped.
TEST(ShownTextTest, EscapesWhatWouldActOnTheTerminalAndCutsLongText) {
  struct Case {
    std::string text;
    // Counts characters, not bytes, and the ellipsis comes on top: with a limit of 2, three
    // Chinese characters (nine bytes) become six bytes plus the three of the ellipsis, while "abc"
    // with a limit of 3 stays whole.
    size_t maxChars;
    std::string shown;
  };
  // Some literals are split because a C++ hex escape takes in every hex digit that follows:
  // unsplit, \xAE before fdp.exe would swallow the f and the d. The NUL case passes its length, as
  // the string would otherwise end at the NUL.
  const std::vector<Case> cases = {
      {"Chinese subtitles v1", 200, "Chinese subtitles v1"},
      {"\x1b[2J\x1b]0;owned\x07", 200, "\\x1b[2J\\x1b]0;owned\\x07"},
      {"a\nb\rc\td", 200, "a\\nb\\rc\\td"},
      {std::string("nul\0x", 5), 200, "nul\\x00x"},
      {"del\x7f", 200, "del\\x7f"},
      {"c1 \xC2\x9B"
       "31m",
       200, "c1 \\u009b31m"},  // CSI as a C1 control
      {"abc\xE2\x80\xAE"
       "fdp.exe",
       200, "abc\\u202efdp.exe"},                                     // right-to-left override
      {"\xE4\xB8\xAD\xE6\x96\x87", 200, "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文 stays
      {"bad \xFF\xC0\x80 utf-8", 200, "bad \\xff\\xc0\\x80 utf-8"},
      {"abcdef", 3, "abc\xE2\x80\xA6"},
      {"abc", 3, "abc"},
      {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 2,
       "\xE4\xB8\xAD\xE6\x96\x87\xE2\x80\xA6"},  // cut by characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.text, c.maxChars), c.shown) << c.text;
  }
  // With no second argument the limit is kShownFieldChars; the 3 is the ellipsis in UTF-8 bytes.
  EXPECT_EQ(ShownText(std::string(100000, 'x')).size(), kShownFieldChars + 3);
}

// A manifest text with one file whose path is given.
std::string ManifestWithPath(const std::string& pathJson) {
  const std::string hash = "\"xxh3_128\": \"0123456789abcdef0123456789abcdef\"";
  // pathJson goes in as it stands, so the caller supplies its quotes and JSON escapes.
  return "{\"format\": \"rpkgpatch-bundle\", \"version\": 1, \"package\": {\"name\": \"pc_rpkg\", "
         "\"size\": 10, " +
         hash + "}, \"result\": {\"size\": 12, " + hash + "}, \"files\": [" +
         "{\"path\": " + pathJson + ", \"size\": 3, " + hash + "}]}";
}

TEST(BundleManifestTest, AcceptsOnlyTheLayoutsPathsAsWholeStrings) {
  struct Case {
    const char* pathJson;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"\"replacements/No.00000001\"", true},
      {"\"replacements/No.00000004.s0\"", true},
      {"\"dictionary.txt\"", true},
      {"\"replacements/No.00000001\\u0000/No.00000004.s0\"", false},  // NUL hides the rest
      {"\"replacements/No.00000001\\u0000\"", false},
      {"\"replacements/No.00000001\\n\"", false},
      {"\"replacements/No.00000001\\u001b\"", false},
      {"\"dictionary.txt\\u007f\"", false},
      {"\"replacements\\\\No.00000001\"", false},
      {"\"replacements/sub/No.00000001\"", false},
      {"\"replacements/../No.00000001\"", false},
      {"\"../pc_rpkg\"", false},
      {"\"/etc/passwd\"", false},
      {"\"manifest.json\"", false},
  };
  for (const Case& c : cases) {
    BundleManifest manifest;
    std::string error;
    EXPECT_EQ(ManifestFromJson(ManifestWithPath(c.pathJson), &manifest, &error), c.accepted)
        << c.pathJson << ": " << error;
    if (!c.accepted) {
      EXPECT_NE(error.find("is not a file a bundle holds"), std::string::npos) << error;
      // Some decoded paths hold a NUL or an escape character, which the message must not carry
      // raw.
      EXPECT_EQ(error.find('\0'), std::string::npos);
      EXPECT_EQ(error.find('\x1b'), std::string::npos);
    }
  }
}

TEST(BundleManifestTest, RefusesDuplicatesDeepNestingAndBadJsonWithTheirPlace) {
  std::string error;
  BundleManifest manifest;
  std::string twice = ManifestWithPath("\"replacements/No.00000001\"");
  // Copies the file object, from its opening brace up to the array's closing bracket, and inserts
  // the copy before that bracket, which gives two identical entries.
  twice.insert(twice.rfind(']'), ", " + twice.substr(twice.find("{\"path\""),
                                                     twice.rfind(']') - twice.find("{\"path\"")));
  EXPECT_FALSE(ManifestFromJson(twice, &manifest, &error));
  EXPECT_NE(error.find("is listed twice"), std::string::npos) << error;

  // The ninth bracket is the first one past 8 levels, hence column 9.
  EXPECT_FALSE(ManifestFromJson(std::string(kManifestSizeLimit, '['), &manifest, &error));
  EXPECT_NE(error.find("nests deeper than a manifest does (8 levels) at line 1, column 9"),
            std::string::npos)
      << error;
  // Brackets inside a text do not nest.
  const std::string bracketTitle =
      ManifestWithPath("\"dictionary.txt\"").insert(1, "\"title\": \"[[[[[[[[[[[[\", ");
  // The title's twelve brackets would exceed the 8 levels if they were counted.
  EXPECT_TRUE(ManifestFromJson(bracketTitle, &manifest, &error)) << error;
  EXPECT_EQ(manifest.title, "[[[[[[[[[[[[");

  EXPECT_FALSE(ManifestFromJson("{\n  \"format\": \"rpkgpatch-bundle\",\n  \"version\": 1,,\n}",
                                &manifest, &error));
  EXPECT_NE(error.find("is not valid JSON at line 3, column 16"), std::string::npos) << error;
  EXPECT_FALSE(ManifestFromJson("[1, 2]", &manifest, &error));
  EXPECT_EQ(error, "is JSON but not an object");

  EXPECT_FALSE(ManifestFromJson("{\"format\": \"\\u001b]0;x\\u0007\"}", &manifest, &error));
  EXPECT_NE(error.find("format \"\\x1b]0;x\\x07\""), std::string::npos) << error;
}

}  // namespace
}  // namespace test
}  // namespace vemtra
