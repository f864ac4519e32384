// Reading checks as users run them: dict check --package and plan warn of
// hard-to-read translations with FILE:LINE and the key, and change their
// exit status only with --strict.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TxtRecords.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {
namespace {

class ReadingChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    if (RpkgpatchPath().empty()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
    // Three subtitles of 900 ms each.
    const SubtitledMovie movie({"First.", "Second.", "Third."});
    PackageBuilder builder;
    builder.AddSubFile(Pattern(20, 1));
    builder.AddSubFile(movie.movie.bytes());
    package_ = tmp_.File("data.pc_rpkg");
    WriteBytes(package_, builder.Build());
    for (uint32_t i = 0; i < 3; ++i) {
      keys_.push_back(SubtitleKeyOf(1, i, movie.movie.bytes().data() + movie.subs[i]));
    }
    // Record 0 (text on line 7): a line of 17 characters, 18.9 a second.
    // Record 1 (text on line 18): 8 characters in 0.9 s, 8.9 a second.
    dictionary_ = tmp_.File("dictionary.txt");
    WriteText(dictionary_, TxtRecords({{keys_[0], Cp936Characters(17)}, {keys_[1], Cp936Characters(8)}}));
  }
  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  ScopedTempDir tmp_;
  std::string package_, dictionary_;
  std::vector<std::string> keys_;
};

TEST_F(ReadingChecksTest, DictCheckWarnsWithTheRecordsLineAndKey) {
  const VerbRun run = Run({"dict", "check", dictionary_, "--package", package_});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::string where = dictionary_ + ":7: warning: " + keys_[0] + ": ";
  EXPECT_TRUE(TextContains(run.out, where + "line 1 has 17 characters, more than 16")) << run.out;
  EXPECT_TRUE(TextContains(run.out, where + "reading speed 18.9 characters per second, more than 9.0"))
      << run.out;
  EXPECT_TRUE(TextContains(run.out, "2 warnings")) << run.out;

  // Tighter limits reach the second record; --strict makes warnings fail.
  const VerbRun strict = Run({"dict", "check", "--max-cps=8", "--min-duration", "1000", "--max-line",
                              "20", "--strict", dictionary_, "--package", package_});
  EXPECT_EQ(1, strict.status) << strict.out;
  EXPECT_TRUE(TextContains(strict.out, dictionary_ + ":18: warning: " + keys_[1] +
                                           ": shown for 900 ms, less than 1000 ms"))
      << strict.out;
  EXPECT_FALSE(TextContains(strict.out, "more than 20")) << strict.out;

  const VerbRun json = Run({"dict", "check", "--json", dictionary_, "--package", package_});
  EXPECT_EQ(0, json.status);
  EXPECT_TRUE(TextContains(json.out, "\"line\": 7,\n")) << json.out;
  EXPECT_TRUE(TextContains(json.out, "\"kind\": \"line-length\"")) << json.out;
  EXPECT_TRUE(TextContains(json.out, "\"key\": \"" + keys_[0] + "\"")) << json.out;
}

TEST_F(ReadingChecksTest, StrictCountsEveryWarningOfDictCheck) {
  // An empty translation is the line check's warning; --strict fails on it
  // as on the reading checks'.
  const std::string empty = tmp_.File("empty.txt");
  WriteText(empty, TxtRecords({{keys_[2], ""}}));
  EXPECT_EQ(0, Run({"dict", "check", empty}).status);
  EXPECT_EQ(1, Run({"dict", "check", "--strict", empty}).status);
}

TEST_F(ReadingChecksTest, PlanWarnsWithoutChangingItsVerdict) {
  const VerbRun plan = Run({"plan", package_, "-", dictionary_});
  EXPECT_EQ(0, plan.status) << plan.out;
  EXPECT_TRUE(TextContains(plan.out, dictionary_ + ":7: warning: " + keys_[0])) << plan.out;
  EXPECT_EQ(1, Run({"plan", package_, "-", dictionary_, "--strict"}).status);
  const VerbRun json = Run({"plan", "--json", package_, "-", dictionary_, "--max-line", "17"});
  EXPECT_EQ(0, json.status);
  EXPECT_TRUE(TextContains(json.out, "\"kind\": \"reading-speed\"")) << json.out;
  EXPECT_FALSE(TextContains(json.out, "\"kind\": \"line-length\"")) << json.out;
}

TEST_F(ReadingChecksTest, RefusesBadLimits) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dict", "check", dictionary_, "--package", package_, "--max-cps", "0"},
        {"dict", "check", dictionary_, "--package", package_, "--max-line", "1.5"},
        {"dict", "check", dictionary_, "--max-line", "10"},
        {"plan", package_, "-", dictionary_, "--min-duration"}}) {
    EXPECT_EQ(2, Run(args).status) << args.back();
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
