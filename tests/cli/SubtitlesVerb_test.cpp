// rpkgpatch subtitles: the template it writes names every subtitle chunk the
// patch run looks up, and once translated it is the run's dictionary as it
// is.
#include <map>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {
namespace {

// Provides only a temporary folder and the program run. Each test builds its own package, because
// what matters here is which texts and entries it holds.
class SubtitlesVerbTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also skips the test body, so Run is not reached without a program path.
    if (RpkgpatchPath().empty()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  }
  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }
  ScopedTempDir tmp_;
};

// These three copy a field by its stored length instead of stopping at a zero byte, so a
// comparison covers the whole field.
std::string EngOf(const DictEntry& e) { return std::string(e.eng, e.engLen); }
std::string ChiOf(const DictEntry& e) { return std::string(e.chi, e.chiLen); }
std::string RemarkOf(const DictEntry& e) { return std::string(e.remark, e.remarkLen); }

// Follows one package through the whole cycle: write the template, check its records, replace
// every text, patch with the result and compare each entry with the expected bytes.
TEST_F(SubtitlesVerbTest, TranslatedTemplateTranslatesEveryChunk) {
  const SubtitledMovie first({"Hello there.", "How are you?", "Bye."});
  // The empty text is deliberate: a chunk without text must get a record too, or a translator
  // could not fill it.
  const SubtitledMovie second({"A line of the second movie", ""});
  PackageBuilder builder;
  builder.AddSubFile(Pattern(40, 1));
  builder.AddSubFile(first.movie.bytes());
  builder.AddSubFile(Pattern(10, 2));
  builder.AddSubFile(second.movie.bytes());
  const std::string source = tmp_.File("data.pc_rpkg");
  // Kept in memory because the patch below rewrites the file at source.
  const Bytes original = builder.Build();
  WriteBytes(source, original);

  const std::string templ = tmp_.File("template.txt");
  // Without --format the command writes one dictionary file instead of a folder of subtitle files.
  const VerbRun made = Run({"subtitles", source, templ});
  ASSERT_EQ(0, made.status) << made.err;

  // One record per language-0 subtitle, in key order: entry index, then
  // the chunk's number; the current text to translate.
  struct Expected {
    uint32_t entry;
    uint32_t counter;
    // Points at one of the two movies above, which outlive the list, and gives access to the
    // chunk's bytes for computing its key.
    const SubtitledMovie* movie;
    std::string text;
  };
  // Entries 1 and 3 are the movies, and the counter starts again at 0 in each.
  const std::vector<Expected> expected = {{1, 0, &first, "Hello there."},
                                          {1, 1, &first, "How are you?"},
                                          {1, 2, &first, "Bye."},
                                          {3, 0, &second, "A line of the second movie"},
                                          {3, 1, &second, ""}};
  TBCStringDict dict;
  // The load returns the number of records. A wrong number has to end the test here, since the
  // loop below indexes dict.entries by the expected list.
  ASSERT_EQ(expected.size(), dict.LoadFromTXTText(ReadText(templ).c_str()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    // The key depends on the chunk's bytes as well as its numbers, so it is computed from where
    // the chunk starts in the unpatched movie.
    const uint8_t* chunk = e.movie->movie.bytes().data() + e.movie->subs[e.counter];
    EXPECT_EQ(SubtitleKeyOf(e.entry, e.counter, chunk), EngOf(dict.entries[i])) << i;
    EXPECT_EQ(e.text, ChiOf(dict.entries[i])) << i;
    EXPECT_TRUE(TextContains(RemarkOf(dict.entries[i]),
                             "entry " + std::to_string(e.entry) + ", subtitle " +
                                 std::to_string(e.counter)))
        << RemarkOf(dict.entries[i]);
  }

  // The translator's work: every text replaced, with lengths that move the
  // chunks' sizes both ways.
  const std::vector<std::string> translations = {
      kChineseWord936, std::string(kChineseWord936) + " and a much longer translated line",
      "", "B", std::string(kChineseWord936) + kChineseWord936};
  // Translations are assigned by position, so this list must follow the order of the expected one:
  // 0 to 2 go to the first movie, 3 and 4 to the second.
  for (uint32_t i = 0; i < translations.size(); ++i) dict.SetChi(i, translations[i].c_str());
  const std::string translated = tmp_.File("translated.txt");
  // The edited dictionary goes to a new file; the template itself stays as the command wrote it.
  ASSERT_GT(dict.SaveToTXTFileA(translated.c_str()), 0);

  const VerbRun patched = Run({"patch", source, "-", tmp_.File("out.tmp"), translated});
  ASSERT_EQ(0, patched.status) << patched.err;

  const ReadPackage before = ReadPackageBytes(original);
  const ReadPackage after = ReadPackageBytes(ReadBytes(source));
  ASSERT_TRUE(after.ok);
  ASSERT_EQ(4u, after.subFiles.size());
  // Entries 0 and 2 hold no subtitles. Their content must be the same even though the movie before
  // entry 2 has changed size.
  EXPECT_EQ(before.subFiles[0], after.subFiles[0]);
  EXPECT_EQ(before.subFiles[2], after.subFiles[2]);
  // Covers growth and shrinking in one movie: "How are you?" becomes much longer, while "Bye."
  // becomes empty.
  EXPECT_EQ(RewrittenMovie(first.movie, {{first.subs[0], translations[0]},
                                         {first.subs[1], translations[1]},
                                         {first.subs[2], translations[2]}}),
            after.subFiles[1]);
  // The reverse cases: a long line shrinks to "B", and the chunk that was empty receives text.
  EXPECT_EQ(RewrittenMovie(second.movie, {{second.subs[0], translations[3]},
                                          {second.subs[1], translations[4]}}),
            after.subFiles[3]);
}

TEST_F(SubtitlesVerbTest, UntranslatedTemplateAppliesToEveryChunk) {
  // A template used as it is still matches every chunk: plan counts all of
  // them as translated, and finds nothing to complain about.
  const SubtitledMovie movie({"One", "Two"});
  PackageBuilder builder;
  builder.AddSubFile(movie.movie.bytes());
  const std::string source = tmp_.File("data.pc_rpkg");
  WriteBytes(source, builder.Build());
  const std::string templ = tmp_.File("template.txt");
  ASSERT_EQ(0, Run({"subtitles", source, templ}).status);

  // The template takes the dictionary's place without any edit. Its records hold the current
  // texts, so a record that changes nothing still has to count.
  const VerbRun plan = Run({"plan", source, "-", templ, "--json"});
  EXPECT_EQ(0, plan.status) << plan.out;
  // Two is the number of texts in the only movie, so no chunk was missed or counted twice.
  EXPECT_TRUE(TextContains(plan.out, "\"translatedChunks\": 2")) << plan.out;
  EXPECT_TRUE(TextContains(plan.out, "\"complete\": true")) << plan.out;
}

TEST_F(SubtitlesVerbTest, TemplateKeepsThePackagesOwnTexts) {
  // A text the package holds in bytes that are not code page 936 (or that
  // look like UTF-8) is the game's own; the template is written and passes.
  const SubtitledMovie movie({"bad \xFF", "\xE4\xB8\xAD\xE6\x96\x87"});
  PackageBuilder builder;
  builder.AddSubFile(movie.movie.bytes());
  const std::string source = tmp_.File("data.pc_rpkg");
  WriteBytes(source, builder.Build());
  const std::string templ = tmp_.File("template.txt");
  // The command must succeed although the same file fails the dictionary check below: the odd
  // bytes come from the package, not from a translator's mistake.
  const VerbRun made = Run({"subtitles", source, templ});
  EXPECT_EQ(0, made.status) << made.out;
  // dict check itself reports them.
  const VerbRun check = Run({"dict", "check", templ});
  EXPECT_EQ(1, check.status);
  // The two complaints belong to different records: the lone \xFF byte causes the first, and the
  // six bytes that form valid UTF-8 cause the second.
  EXPECT_TRUE(TextContains(check.out, "not code page 936")) << check.out;
  EXPECT_TRUE(TextContains(check.out, "looks saved as UTF-8")) << check.out;
}

TEST_F(SubtitlesVerbTest, RefusesWithoutWritingAnything) {
  const SubtitledMovie movie({"One"});
  PackageBuilder withMovie;
  withMovie.AddSubFile(movie.movie.bytes());
  PackageBuilder noMovie;
  noMovie.AddSubFile(Pattern(30, 3));
  const std::string moviePackage = tmp_.File("movie.pc_rpkg");
  const std::string plainPackage = tmp_.File("plain.pc_rpkg");
  WriteBytes(moviePackage, withMovie.Build());
  WriteBytes(plainPackage, noMovie.Build());
  // Serves two cases: as input it is a file that is not a package, and as output it is a file that
  // must not be overwritten.
  const std::string existing = tmp_.File("existing.txt");
  WriteText(existing, "keep me");

  struct Case {
    const char* name;
    std::string package;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"no subtitle chunk", plainPackage, tmp_.File("a.txt")},
      {"not a package", existing, tmp_.File("b.txt")},
      {"output exists", moviePackage, existing},
  };
  for (const Case& c : cases) {
    const VerbRun run = Run({"subtitles", c.package, c.out});
    EXPECT_EQ(1, run.status) << c.name;
    // Only a non-empty message is required, so its wording can change without breaking this test.
    EXPECT_FALSE(run.err.empty()) << c.name;
  }
  EXPECT_FALSE(FileExists(tmp_.File("a.txt")));
  EXPECT_FALSE(FileExists(tmp_.File("b.txt")));
  EXPECT_EQ("keep me", ReadText(existing));
  // Leaving out the output path is an error in the command line itself and gives 2, unlike the
  // refusals above, which give 1.
  EXPECT_EQ(2, Run({"subtitles", moviePackage}).status);
}

TEST_F(SubtitlesVerbTest, FlagsATextThatDoesNotSurviveTheTemplate) {
  // A subtitle text holding an end marker cuts its record in the file.
  const SubtitledMovie movie({"before dravn_res_CHI_End\r\nafter", "fine"});
  PackageBuilder builder;
  builder.AddSubFile(movie.movie.bytes());
  const std::string source = tmp_.File("data.pc_rpkg");
  WriteBytes(source, builder.Build());
  const VerbRun run = Run({"subtitles", source, tmp_.File("template.txt")});
  // The marker inside the text ends the record after "before ", so reading the template back would
  // lose the rest. The run has to report this with a failing status, or the loss would go
  // unnoticed until the patch.
  EXPECT_EQ(1, run.status);
  // What follows the early marker, including the record's real end marker, belongs to no record,
  // and that is what the message reports.
  EXPECT_TRUE(TextContains(run.out, "markers that are not part of any record")) << run.out;
}

}  // namespace
}  // namespace test
}  // namespace vemtra
