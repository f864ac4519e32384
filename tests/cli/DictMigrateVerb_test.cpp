// rpkgpatch dict migrate: a dictionary made for one version of a package
// carried to the next, where sub-files were inserted (every movie's entry
// index moved), a movie was re-timed and a line was removed.
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {
namespace {

using Line = TimedLine;

// A movie of subtitles 1000 ms long; subs receives their chunk offsets.
Bytes Movie(const std::vector<Line>& lines, std::vector<size_t>* subs) { return MovieOfLines(lines, subs); }

// "你好", "再见", "是", "跑" in code page 936.
const char kHello[] = "\xC4\xE3\xBA\xC3";
const char kBye[] = "\xD4\xD9\xBC\xFB";
const char kYes[] = "\xCA\xC7";
const char kRun[] = "\xC5\xDC";
const char kHelloUtf8[] = "\xE4\xBD\xA0\xE5\xA5\xBD";

class DictMigrateVerbTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  }
  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }
  ScopedTempDir tmp_;
};

TEST_F(DictMigrateVerbTest, CarriesTranslationsAcrossShiftedRetimedAndShortenedMovies) {
  // Old version: movies at entries 1 and 3.
  std::vector<size_t> oldA, oldB;
  const Bytes movieA = Movie({{1000, "Hello."}, {3000, "Bye."}, {5000, "Yes."}}, &oldA);
  const Bytes movieB = Movie({{2000, "Run!"}}, &oldB);
  PackageBuilder oldBuilder;
  oldBuilder.AddSubFile(Pattern(30, 1));
  oldBuilder.AddSubFile(movieA);
  oldBuilder.AddSubFile(Pattern(30, 2));
  oldBuilder.AddSubFile(movieB);
  const std::string oldPackage = tmp_.File("old.pc_rpkg");
  WriteBytes(oldPackage, oldBuilder.Build());

  // New version: two sub-files inserted before the first movie, which lost
  // its line "Bye."; the second movie starts half a second later.
  std::vector<size_t> newA, newB;
  const Bytes newMovieA = Movie({{1000, "Hello."}, {5000, "Yes."}}, &newA);
  const Bytes newMovieB = Movie({{2500, "Run!"}}, &newB);
  PackageBuilder newBuilder;
  newBuilder.AddSubFile(Pattern(30, 1));
  newBuilder.AddSubFile(Pattern(40, 3));
  newBuilder.AddSubFile(Pattern(40, 4));
  newBuilder.AddSubFile(newMovieA);
  newBuilder.AddSubFile(Pattern(30, 2));
  newBuilder.AddSubFile(newMovieB);
  const std::string newPackage = tmp_.File("new.pc_rpkg");
  WriteBytes(newPackage, newBuilder.Build());

  auto oldKey = [&](uint32_t entry, uint32_t counter) {
    const Bytes& movie = entry == 1 ? movieA : movieB;
    return SubtitleKeyOf(entry, counter, movie.data() + (entry == 1 ? oldA : oldB)[counter]);
  };
  auto newKey = [&](uint32_t entry, uint32_t counter) {
    const Bytes& movie = entry == 3 ? newMovieA : newMovieB;
    return SubtitleKeyOf(entry, counter, movie.data() + (entry == 3 ? newA : newB)[counter]);
  };
  // Records in key order, each record 11 lines long; keys on lines 4, 15, ...
  const std::string dictionary = tmp_.File("dictionary.txt");
  const std::string gone = "No.00000009:00000000:no such subtitle";
  WriteText(dictionary, DictionaryText({{oldKey(1, 0), kHello},
                                        {oldKey(1, 1), kBye},
                                        {oldKey(1, 2), kYes},
                                        {oldKey(3, 0), kRun},
                                        {gone, "x"}}));
  const std::string before = ReadText(dictionary);

  const std::string out = tmp_.File("migrated.txt");
  const VerbRun run = Run({"dict", "migrate", oldPackage, newPackage, dictionary, out});
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                {newKey(3, 0), kHello}, {newKey(3, 1), kYes}, {newKey(5, 0), kRun}}),
            DictionaryRecords(out));
  EXPECT_EQ(before, ReadText(dictionary));

  EXPECT_TRUE(TextContains(run.out, "carried exactly: 2\n")) << run.out;
  EXPECT_TRUE(TextContains(run.out, "carried by text only, to review: 1\n" + ShownPath(dictionary) + ":37: " +
                                        oldKey(3, 0) + " -> " + newKey(5, 0) +
                                        ": time 00:00:02.000 --> 00:00:03.000 is now "
                                        "00:00:02.500 --> 00:00:03.500\n"))
      << run.out;
  EXPECT_TRUE(TextContains(run.out, "left behind: 2\n" + ShownPath(dictionary) + ":15: " + oldKey(1, 1) +
                                        ": its subtitle's text is not in the new package\n" +
                                        ShownPath(dictionary) + ":48: " + gone +
                                        ": not a subtitle key of the old package\n"))
      << run.out;

  // The new package's PO export shows the carried translations.
  const std::string po = tmp_.File("new.po");
  const VerbRun exported = Run({"po", "export", newPackage, out, po});
  ASSERT_EQ(0, exported.status) << exported.err;
  const std::string text = ReadText(po);
  EXPECT_TRUE(TextContains(text, "msgctxt \"" + newKey(3, 0) + "\"\nmsgid \"Hello.\"\nmsgstr \"" +
                                     kHelloUtf8 + "\""))
      << text;
}

TEST_F(DictMigrateVerbTest, AmbiguousTextIsLeftBehindAndEqualMoviesPairInOrder) {
  // The same movie twice (two languages' versions, say), re-timed in the
  // new package: by text alone each line has two places, so nothing is
  // guessed. Untouched copies pair up in order.
  std::vector<size_t> subs, subsRetimed;
  const Bytes movie = Movie({{1000, "Again."}}, &subs);
  const Bytes retimed = Movie({{1500, "Again."}}, &subsRetimed);
  PackageBuilder oldBuilder, newBuilder, sameBuilder;
  oldBuilder.AddSubFile(movie);
  oldBuilder.AddSubFile(movie);
  newBuilder.AddSubFile(retimed);
  newBuilder.AddSubFile(retimed);
  sameBuilder.AddSubFile(Pattern(10, 1));
  sameBuilder.AddSubFile(movie);
  sameBuilder.AddSubFile(movie);
  const std::string oldPackage = tmp_.File("old.pc_rpkg");
  const std::string newPackage = tmp_.File("new.pc_rpkg");
  const std::string samePackage = tmp_.File("same.pc_rpkg");
  WriteBytes(oldPackage, oldBuilder.Build());
  WriteBytes(newPackage, newBuilder.Build());
  WriteBytes(samePackage, sameBuilder.Build());
  const std::string dictionary = tmp_.File("dictionary.txt");
  WriteText(dictionary, DictionaryText({{SubtitleKeyOf(0, 0, movie.data() + subs[0]), kHello},
                                        {SubtitleKeyOf(1, 0, movie.data() + subs[0]), kBye}}));

  const VerbRun ambiguous =
      Run({"dict", "migrate", oldPackage, newPackage, dictionary, tmp_.File("a.txt")});
  EXPECT_EQ(1, ambiguous.status);
  EXPECT_TRUE(TextContains(ambiguous.out, "left behind: 2\n")) << ambiguous.out;
  EXPECT_TRUE(TextContains(ambiguous.out, "which is which is unclear")) << ambiguous.out;
  EXPECT_FALSE(FileExists(tmp_.File("a.txt")));

  const std::string out = tmp_.File("b.txt");
  ASSERT_EQ(0, Run({"dict", "migrate", oldPackage, samePackage, dictionary, out}).status);
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                {SubtitleKeyOf(1, 0, movie.data() + subs[0]), kHello},
                {SubtitleKeyOf(2, 0, movie.data() + subs[0]), kBye}}),
            DictionaryRecords(out));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
