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

// gtest builds a new fixture for each test, so every test gets its own temporary folder, package
// and dictionary. SetUp fills the members in dependency order: the movie's bytes give the keys,
// and the keys give the dictionary.
class ReadingChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and gtest then leaves out the test body, so no test sees the
    // empty package_ and dictionary_.
    if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
    // Three subtitles of 900 ms each.
    const SubtitledMovie movie({"First.", "Second.", "Third."});
    // The filler takes entry 0 and the movie entry 1; the keys below are built with that 1, so the
    // order of the AddSubFile calls matters.
    PackageBuilder builder;
    builder.AddSubFile(Pattern(20, 1));
    builder.AddSubFile(movie.movie.bytes());
    package_ = tmp_.File("data.pc_rpkg");
    WriteBytes(package_, builder.Build());
    for (uint32_t i = 0; i < 3; ++i) {
      // A key is derived from the entry, the subtitle's counter and the chunk's own bytes, which
      // start at offset subs[i] of the movie.
      keys_.push_back(SubtitleKeyOf(1, i, movie.movie.bytes().data() + movie.subs[i]));
    }
    // Record 0 (text on line 7): a line of 17 characters, 18.9 a second.
    // Record 1 (text on line 18): 8 characters in 0.9 s, 8.9 a second.
    dictionary_ = tmp_.File("dictionary.txt");
    // The lengths sit on either side of the default limits: 17 is one above 16 characters a line,
    // and 8 / 0.9 s = 8.9 stays just below 9.0. The third key gets no record here, so one test can
    // use it for a file of its own.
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
  // The prefix ties path, line and key together, so a warning with the right words at the wrong
  // record does not match.
  const std::string where = ShownPath(dictionary_) + ":7: warning: " + keys_[0] + ": ";
  EXPECT_TRUE(TextContains(run.out, where + "line 1 has 17 characters, more than 16")) << run.out;
  EXPECT_TRUE(TextContains(run.out, where + "reading speed 18.9 characters per second, more than 9.0"))
      << run.out;
  // Both warnings come from record 0, one for its length and one for its speed; record 1 adds none
  // under the default limits.
  EXPECT_TRUE(TextContains(run.out, "2 warnings")) << run.out;

  // Tighter limits reach the second record; --strict makes warnings fail.
  const VerbRun strict = Run({"dict", "check", "--max-cps=8", "--min-duration", "1000", "--max-line",
                              "20", "--strict", dictionary_, "--package", package_});
  // Record 1 now fails too: 8.9 is above 8 and 900 ms is below 1000 ms. Limits are given both as
  // --name=value and as two arguments.
  EXPECT_EQ(1, strict.status) << strict.out;
  EXPECT_TRUE(TextContains(strict.out, ShownPath(dictionary_) + ":18: warning: " + keys_[1] +
                                           ": shown for 900 ms, less than 1000 ms"))
      << strict.out;
  // Record 0's 17 characters fit the raised limit of 20, so no line-length warning may remain.
  EXPECT_FALSE(TextContains(strict.out, "more than 20")) << strict.out;

  const VerbRun json = Run({"dict", "check", "--json", dictionary_, "--package", package_});
  EXPECT_EQ(0, json.status);
  // The comma and line break after 7 pin the whole number; a line such as 70 would not match.
  EXPECT_TRUE(TextContains(json.out, "\"line\": 7,\n")) << json.out;
  EXPECT_TRUE(TextContains(json.out, "\"kind\": \"line-length\"")) << json.out;
  EXPECT_TRUE(TextContains(json.out, "\"key\": \"" + keys_[0] + "\"")) << json.out;
}

TEST_F(ReadingChecksTest, StrictCountsEveryWarningOfDictCheck) {
  // An empty translation is the line check's warning; --strict fails on it
  // as on the reading checks'.
  const std::string empty = tmp_.File("empty.txt");
  // The check runs without --package, so the warning has to come from the dictionary file alone.
  WriteText(empty, TxtRecords({{keys_[2], ""}}));
  EXPECT_EQ(0, Run({"dict", "check", empty}).status);
  EXPECT_EQ(1, Run({"dict", "check", "--strict", empty}).status);
}

TEST_F(ReadingChecksTest, PlanWarnsWithoutChangingItsVerdict) {
  const VerbRun plan = Run({"plan", package_, "-", dictionary_});
  EXPECT_EQ(0, plan.status) << plan.out;
  EXPECT_TRUE(TextContains(plan.out, ShownPath(dictionary_) + ":7: warning: " + keys_[0])) << plan.out;
  EXPECT_EQ(1, Run({"plan", package_, "-", dictionary_, "--strict"}).status);
  const VerbRun json = Run({"plan", "--json", package_, "-", dictionary_, "--max-line", "17"});
  EXPECT_EQ(0, json.status);
  EXPECT_TRUE(TextContains(json.out, "\"kind\": \"reading-speed\"")) << json.out;
  EXPECT_FALSE(TextContains(json.out, "\"kind\": \"line-length\"")) << json.out;
}

TEST_F(ReadingChecksTest, RefusesBadLimits) {
  // Status 2 marks a usage error, unlike the 1 of a strict failure. The cases are a negative
  // limit, a fraction of a character, a limit without --package and an option without its value.
  // The first list names its type because the loop cannot deduce one from bare braces.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dict", "check", dictionary_, "--package", package_, "--max-cps",
                                 "-1"},
        {"dict", "check", dictionary_, "--package", package_, "--max-line", "1.5"},
        {"dict", "check", dictionary_, "--max-line", "10"},
        {"plan", package_, "-", dictionary_, "--min-duration"}}) {
    EXPECT_EQ(2, Run(args).status) << args.back();
  }
}

TEST_F(ReadingChecksTest, ZeroSwitchesOneCheckOff) {
  const VerbRun run = Run({"dict", "check", dictionary_, "--package", package_, "--max-line", "0",
                           "--min-duration", "1000"});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  // This wording belongs to the length warning only; the speed warning says "characters per
  // second", so it cannot match by accident.
  EXPECT_FALSE(TextContains(run.out, "characters, more than")) << run.out;
  EXPECT_TRUE(TextContains(run.out, "reading speed 18.9")) << run.out;
  EXPECT_TRUE(TextContains(run.out, "less than 1000 ms")) << run.out;
  const VerbRun off = Run({"plan", package_, "-", dictionary_, "--max-line=0", "--max-cps=0",
                           "--min-duration=0", "--strict"});
  // With --strict any warning would give 1, so 0 shows that all three checks are off.
  EXPECT_EQ(0, off.status) << off.out;
}

TEST_F(ReadingChecksTest, StaleTranslationsAreWarnedOfEverywhere) {
  // The record of "First." was made when the line read "Frist." (its
  // remark says so, as po import and subtitles import write it).
  const std::string stale = tmp_.File("stale.txt");
  // The third field is the remark. The second record names the text the package really holds, so
  // it must not be reported, and its unreadable time must not matter.
  WriteText(stale,
            TxtRecords({{keys_[0], "Erst.",
                         "entry 1, subtitle 0; time 00:00:01.000 --> "
                         "00:00:01.900; source: Frist."},
                        {keys_[1], "Zweit.", "entry 1, subtitle 1; time x; source: Second."}}));
  const std::string message = keys_[0] +
                              ": translated for another text: the record's remark has the "
                              "source \"Frist.\", the line is now \"First.\"";
  const VerbRun plan = Run({"plan", package_, "-", stale});
  EXPECT_EQ(0, plan.status) << plan.out;
  EXPECT_TRUE(TextContains(plan.out, ShownPath(stale) + ":7: warning: " + message)) << plan.out;
  EXPECT_FALSE(TextContains(plan.out, keys_[1] + ": translated for another")) << plan.out;
  // The same message that left plan at 0 gives 1 here, so --strict covers stale records too.
  const VerbRun check = Run({"dict", "check", stale, "--package", package_, "--strict"});
  EXPECT_EQ(1, check.status) << check.out;
  EXPECT_TRUE(TextContains(check.out, ShownPath(stale) + ":7: warning: " + message)) << check.out;
  const VerbRun json = Run({"plan", "--json", package_, "-", stale});
  EXPECT_TRUE(TextContains(json.out, "\"kind\": \"stale-source\"")) << json.out;

  const std::string po = tmp_.File("stale.po");
  ASSERT_EQ(0, Run({"po", "export", package_, stale, po}).status);
  // One search string spans all the lines, so the flag, the previous source, the key and the new
  // source must follow each other directly.
  EXPECT_TRUE(TextContains(ReadText(po), "#, fuzzy\n#| msgid \"Frist.\"\nmsgctxt \"" + keys_[0] +
                                             "\"\nmsgid \"First.\"\nmsgstr \"Erst.\"\n"))
      << ReadText(po);
  EXPECT_TRUE(TextContains(ReadText(po),
                           "msgctxt \"" + keys_[1] + "\"\nmsgid \"Second.\"\nmsgstr \"Zweit.\""))
      << ReadText(po);

  // patch reports on stderr and without a line number, so the expected text differs from that of
  // plan and dict check.
  const VerbRun patch = Run({"patch", package_, "-", stale});
  EXPECT_EQ(0, patch.status) << patch.err;
  EXPECT_TRUE(TextContains(patch.err, "warning: " + ShownPath(stale) + ": " + message))
      << patch.err;
}

}  // namespace
}  // namespace test
}  // namespace vemtra
