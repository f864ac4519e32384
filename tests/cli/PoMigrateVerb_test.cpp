// rpkgpatch po migrate and dict migrate through a game update as a
// translator meets it: v1 -> v2 with sub-files inserted in front (every key
// moves), a movie re-timed, a line changed, a repeated line and a removed
// line; gettext's programs read what po migrate writes.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"
#include "tools/base/Files.h"
#include "tools/formats/PoFile.h"

namespace vemtra {
namespace test {
namespace {

using Line = TimedLine;

// A movie of subtitles 1000 ms long; subs receives their chunk offsets.
Bytes Movie(const std::vector<Line>& lines, std::vector<size_t>* subs) { return MovieOfLines(lines, subs); }

// Builds two versions of one package whose differences are known line by line, then runs the real
// rpkgpatch on them. OldKey and NewKey name the same subtitles on either side, so tests can state
// where each line has to end up.
class PoMigrateVerbTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
    // v1: movie A at entry 1, movie B at entry 3. v2: two sub-files in
    // front; A lost "Bye." and "Go." became "Go now."; B starts half a
    // second later and says "Yes." twice.
    a1_ = Movie({{1000, "Hello."}, {3000, "Bye."}, {5000, "Go."}}, &a1Subs_);
    // "Yes." stands at counters 1 and 3 with the same text, so text alone cannot tell the two
    // apart. Only their order or time can.
    b1_ = Movie({{2000, "Run!"}, {4000, "Yes."}, {6000, "Sure."}, {8000, "Yes."}}, &b1Subs_);
    a2_ = Movie({{1000, "Hello."}, {5000, "Go now."}}, &a2Subs_);
    b2_ = Movie({{2500, "Run!"}, {4500, "Yes."}, {6500, "Sure."}, {8500, "Yes."}}, &b2Subs_);
    PackageBuilder v1, v2;
    // Entry numbers follow the order of adding and start at 0. In v1 the movies land at 1 and 3;
    // in v2 the two extra blobs push them to 3 and 5.
    for (const Bytes& b : {Pattern(30, 1), a1_, Pattern(30, 2), b1_}) v1.AddSubFile(b);
    for (const Bytes& b :
         {Pattern(30, 1), Pattern(40, 3), Pattern(40, 4), a2_, Pattern(30, 2), b2_}) {
      v2.AddSubFile(b);
    }
    v1_ = tmp_.File("v1.pc_rpkg");
    v2_ = tmp_.File("v2.pc_rpkg");
    WriteBytes(v1_, v1.Build());
    WriteBytes(v2_, v2.Build());
  }

  // Takes entry 1 or 3; anything but 1 is read as movie B. The counter indexes the chunk offsets
  // unchecked, so it must stay within 0 to 2 for A and 0 to 3 for B.
  std::string OldKey(uint32_t entry, uint32_t counter) const {
    return entry == 1 ? SubtitleKeyOf(1, counter, a1_.data() + a1Subs_[counter])
                      : SubtitleKeyOf(3, counter, b1_.data() + b1Subs_[counter]);
  }
  // The same for v2, with entries 3 and 5. A has only counters 0 and 1 here: with "Bye." gone, "Go
  // now." is NewKey(3, 1) where "Go." was OldKey(1, 2).
  std::string NewKey(uint32_t entry, uint32_t counter) const {
    return entry == 3 ? SubtitleKeyOf(3, counter, a2_.data() + a2Subs_[counter])
                      : SubtitleKeyOf(5, counter, b2_.data() + b2Subs_[counter]);
  }

  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  // The v1 export, translated: every line but "Sure.", a translator's
  // comment on "Hello.".
  std::string TranslatedV1() {
    const std::string po = tmp_.File("v1.po");
    // Checks in this method are EXPECT, because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns a string.
    EXPECT_EQ(0, Run({"po", "export", "--language", "de", v1_, po}).status);
    PoCatalog catalog;
    std::vector<PoProblem> errors;
    EXPECT_TRUE(ReadPoFile(ReadText(po), &catalog, &errors));
    const std::map<std::string, std::string> translations = {{"Hello.", "Hallo."},
                                                             {"Bye.", "Tschuess."},
                                                             {"Go.", "Los."},
                                                             {"Run!", "Lauf!"},
                                                             {"Yes.", "Ja."}};
    // Matches by source text and not by key, so both "Yes." entries get "Ja.". "Sure." finds
    // nothing and keeps its empty translation.
    for (PoMessage& m : catalog.messages) {
      const auto t = translations.find(m.id);
      if (t != translations.end()) m.str = t->second;
      if (m.id == "Hello.") m.translatorComments.push_back("checked by the team");
    }
    const std::string translated = tmp_.File("translated.po");
    WriteText(translated, WritePoFile(catalog));
    return translated;
  }

  ScopedTempDir tmp_;
  Bytes a1_, b1_, a2_, b2_;
  std::vector<size_t> a1Subs_, b1Subs_, a2Subs_, b2Subs_;
  std::string v1_, v2_;
};

TEST_F(PoMigrateVerbTest, CarriesTranslationsAndReviewStateThroughAnUpdate) {
  const std::string in = TranslatedV1();
  const std::string before = ReadText(in);
  const std::string out = tmp_.File("v2.po");
  const VerbRun run = Run({"po", "migrate", v1_, v2_, in, out});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ(before, ReadText(in));
  // Six entries are the two lines of A and the four of B in v2. The obsolete entry for "Bye." is
  // not among them.
  EXPECT_TRUE(TextContains(run.out, "wrote 6 entries to " + ShownPath(out) +
                                        ": 1 translated and carried exactly, 3 carried as fuzzy"))
      << run.out;
  EXPECT_TRUE(TextContains(run.err,
                           "no place in the new package (its subtitle's text is not in the new "
                           "package); kept as an obsolete entry"))
      << run.err;

  PoCatalog po;
  std::vector<PoProblem> errors;
  ASSERT_TRUE(ReadPoFile(ReadText(out), &po, &errors));
  // Points into po.messages, so po must not change while the map is in use. Looking up a missing
  // key with [] gives a null pointer, which the assertion in the loop catches before it is
  // followed.
  std::map<std::string, const PoMessage*> byKey;
  for (const PoMessage& m : po.messages) byKey[m.context] = &m;
  struct Expected {
    std::string key, id, str;
    bool fuzzy;
    std::string previousId;  // empty: none
  };
  // Only a line with the same text and time is carried without a mark. A re-timed line is fuzzy
  // with its own unchanged text as the previous msgid. "Sure." was re-timed as well, but has no
  // translation to review, so it gets neither.
  const std::vector<Expected> expected = {
      {NewKey(3, 0), "Hello.", "Hallo.", false, ""},   // moved by the inserted sub-files only
      {NewKey(3, 1), "Go now.", "Los.", true, "Go."},  // changed
      {NewKey(5, 0), "Run!", "Lauf!", true, "Run!"},   // re-timed
      {NewKey(5, 1), "Yes.", "Ja.", true, "Yes."},     // repeated, re-timed
      {NewKey(5, 2), "Sure.", "", false, ""},         {NewKey(5, 3), "Yes.", "Ja.", true, "Yes."},
  };
  for (const Expected& e : expected) {
    ASSERT_NE(nullptr, byKey[e.key]) << e.id;
    const PoMessage& m = *byKey[e.key];
    EXPECT_EQ(e.id, m.id);
    EXPECT_EQ(e.str, m.str) << e.id;
    EXPECT_EQ(e.fuzzy, m.IsFuzzy()) << e.id;
    EXPECT_EQ(!e.previousId.empty(), m.hasPreviousId) << e.id;
    if (m.hasPreviousId) {
      EXPECT_EQ(e.previousId, m.previousId) << e.id;
    }
  }
  EXPECT_EQ(std::vector<std::string>{"checked by the team"},
            byKey[NewKey(3, 0)]->translatorComments);
  ASSERT_EQ(1u, po.obsoleteMessages.size());
  // An obsolete entry keeps its old key, as there is no new one to give it.
  EXPECT_EQ(OldKey(1, 1), po.obsoleteMessages[0].context);
  EXPECT_EQ("Tschuess.", po.obsoleteMessages[0].str);
  // The first message is the header. Its language comes through from the v1 export, while the
  // project is now the new package's file name.
  EXPECT_EQ("de", PoHeaderField(po.messages[0].str, "Language"));
  EXPECT_EQ("v2.pc_rpkg", PoHeaderField(po.messages[0].str, "Project-Id-Version"));

  // gettext accepts it and counts it as po stats does.
  const ProgramRun check = RunProgram(
      tmp_, {"env", "LC_ALL=C.UTF-8", "msgfmt", "--check", "--statistics", "-o", "/dev/null", out});
  EXPECT_EQ(0, check.status) << check.err;
  const VerbRun stats = Run({"po", "stats", out});
  // Translated is "Hello."; fuzzy are "Go now.", "Run!" and both "Yes."; untranslated is "Sure.".
  // msgfmt prints its statistics to stderr, so the comparison below looks in check.err.
  EXPECT_EQ("1 translated message, 4 fuzzy translations, 1 untranslated message.\n", stats.out);
  EXPECT_TRUE(TextContains(check.err, stats.out)) << check.err;

  // Imported with the fuzzy ones, the migrated file gives every line but
  // the untranslated one.
  const std::string dict = tmp_.File("v2.txt");
  ASSERT_EQ(0, Run({"po", "import", "--use-fuzzy", v2_, out, dict}).status);
  EXPECT_EQ(5u, DictionaryRecords(dict).size());
}

TEST_F(PoMigrateVerbTest, DictMigrateLeavesNoRepeatedLineBehind) {
  const std::string dictionary = tmp_.File("v1.txt");
  // The dictionary gets six records: three lines of A and, without "Sure.", three of B.
  ASSERT_EQ(0, Run({"po", "import", v1_, TranslatedV1(), dictionary}).status);
  const std::string out = tmp_.File("v2.txt");
  const VerbRun run = Run({"dict", "migrate", v1_, v2_, dictionary, out});
  ASSERT_EQ(0, run.status) << run.out << run.err;
  // A dictionary has no fuzzy mark to warn with. Re-timed lines whose text is unchanged are
  // carried, but the translation of "Go." is not put on "Go now.". Four records carried and two
  // left behind ("Bye." and "Go.") make up the six.
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{NewKey(3, 0), "Hallo."},
                                                              {NewKey(5, 0), "Lauf!"},
                                                              {NewKey(5, 1), "Ja."},
                                                              {NewKey(5, 3), "Ja."}}),
            DictionaryRecords(out));
  EXPECT_TRUE(TextContains(run.out, "left behind: 2\n")) << run.out;
  EXPECT_TRUE(TextContains(
      run.out,
      OldKey(1, 2) + ": its subtitle's text changed in the new package (now " + NewKey(3, 1) + ")"))
      << run.out;
  // Both versions have "Yes." twice, so the first pairs with the first and the second with the
  // second, and nothing is left ambiguous.
  EXPECT_FALSE(TextContains(run.out, "which is which is unclear")) << run.out;
  // The second "Yes." began at 8000 ms and now begins at 8500 ms. Each line lasts 1000 ms, which
  // gives the end times.
  EXPECT_TRUE(TextContains(
      run.out, OldKey(3, 3) + " -> " + NewKey(5, 3) +
                   ": time 00:00:08.000 --> "
                   "00:00:09.000 is now 00:00:08.500 --> 00:00:09.500 (a repeated line, "
                   "paired by its order)\n"))
      << run.out;
}

TEST_F(PoMigrateVerbTest, RefusesSwappedArgumentsAndReplacesOnlyWithForce) {
  const std::string in = TranslatedV1();
  const std::string out = tmp_.File("v2.po");
  // Stands for a file of the user's own, whose content must outlive both refused runs below.
  WriteText(out, "mine");
  const VerbRun taken = Run({"po", "migrate", v1_, v2_, in, out});
  EXPECT_EQ(1, taken.status);
  EXPECT_TRUE(TextContains(taken.err, "already exists (choose a new file name, or give --force"))
      << taken.err;
  EXPECT_EQ("mine", ReadText(out));

  // The new package and the PO file have changed places. This is a usage error with status 2,
  // unlike the status 1 of a refused overwrite, and it too must leave the output file alone.
  const VerbRun swapped = Run({"po", "migrate", v1_, in, v2_, out});
  EXPECT_EQ(2, swapped.status);
  EXPECT_TRUE(TextContains(swapped.err, "arguments swapped? " + ShownPath(v2_) +
                                            " is a package, where "
                                            "IN.po belongs\nusage: rpkgpatch po migrate"))
      << swapped.err;
  EXPECT_EQ("mine", ReadText(out));

  ASSERT_EQ(0, Run({"po", "migrate", "--force", v1_, v2_, in, out}).status);
  EXPECT_TRUE(TextContains(ReadText(out), "msgstr \"Hallo.\"")) << ReadText(out);
  // Nothing is left beside it.
  bool listed = false;
  // Searches the whole directory for names containing ".new", after the refused runs as well as
  // the forced one.
  for (const std::string& name : ListDirectory(tmp_.path(), &listed)) {
    EXPECT_EQ(std::string::npos, name.find(".new")) << name;
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
