// rpkgpatch plan: its prediction (PlanPatch) against what the patch run then
// does with the same inputs, and the verb's report and exit status.
#include <map>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "patch/PatchRun.h"
#include "patch/RunDictionary.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PatchInvoker.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"
#include "tools/package/PatchPlan.h"
#include "tools/base/CountText.h"
#include "util/ByteBuffer.h"

namespace vemtra {
namespace test {
namespace {

// Six entries: a copied blob, a movie with three subtitles of which the
// dictionary translates two, a blob with s0, s1 and plain replacements, an
// empty entry with a replacement, a movie replaced by a plain file (so its
// dictionary entry goes unused), and a blob whose replacement is empty.
// Beside them a replacement for an entry that does not exist, a file that is
// no replacement, and a dictionary entry that no subtitle has.
class PlanVerbFixture : public testing::Test {
 protected:
  PlanVerbFixture() : first_({"one", "two", "three"}), second_({"replaced movie"}) {}

  // Lays out everything on disk that the plan and the run read. The expected values in the tests
  // below are tied to this layout, so a change here has to be carried into them.
  void SetUp() override {
    source_ = tmp_.File("data.pc_rpkg");
    dir_ = tmp_.File("replacements");
    dictionary_ = tmp_.File("dictionary.txt");
    output_ = tmp_.File("data.tmp");
    PackageBuilder builder;
    // The order of these calls sets the entry indices: the first blob is entry 0, the
    // three-subtitle movie entry 1 and the second movie entry 4. The digits in the replacement
    // names and the first argument of SubtitleKeyOf refer to these positions.
    builder.AddSubFile(Pattern(50, 1));
    builder.AddSubFile(first_.movie.bytes());
    builder.AddSubFile(Pattern(70, 2));
    builder.AddSubFile(Bytes());
    builder.AddSubFile(second_.movie.bytes());
    builder.AddSubFile(Pattern(30, 3));
    // A copy stays in memory because PatchRun changes the file at source_, so the original could
    // not be read back from disk afterwards.
    sourceBytes_ = builder.Build();
    WriteBytes(source_, sourceBytes_);

    MakeDirectory(dir_);
    s0_ = Pattern(11, 4);
    plain4_ = Pattern(5, 6);
    // Three files compete for entry 2. Each gets different Pattern arguments, so the bytes found
    // in the patched package tell which one was taken.
    WriteBytes(dir_ + "/No.00000002.s0", s0_);
    WriteBytes(dir_ + "/No.00000002.s1", Pattern(12, 5));
    WriteBytes(dir_ + "/No.00000002", Pattern(13, 5));
    WriteBytes(dir_ + "/No.00000003", Pattern(14, 5));
    WriteBytes(dir_ + "/No.00000004", plain4_);
    WriteBytes(dir_ + "/No.00000005", Bytes());
    WriteBytes(dir_ + "/No.00000099", Pattern(3, 5));
    WriteText(dir_ + "/notes.txt", "not a replacement");

    const Bytes& m1 = first_.movie.bytes();
    const Bytes& m2 = second_.movie.bytes();
    // The record order matters: dictEntryUsed is compared position by position as true, true,
    // false, false. Entry 1 gets records for counters 0 and 2 only, which leaves its middle
    // subtitle "two" without a translation.
    WriteText(dictionary_,
              DictionaryText({{SubtitleKeyOf(1, 0, m1.data() + first_.subs[0]), kChineseWord936},
                              {SubtitleKeyOf(1, 2, m1.data() + first_.subs[2]), "drei"},
                              {SubtitleKeyOf(4, 0, m2.data() + second_.subs[0]), "unused"},
                              {"No.00000009:nothing", "unused too"}}));
  }

  // Launches the tool, so a test that calls this has to check HaveRpkgpatch first. SetUp does not
  // skip here, which lets the tests that only call PlanPatch and PatchRun go ahead without the
  // tool.
  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  // The plan as the verb makes it.
  PatchPlan Plan(TBCStringDict& dict) {
    // The dictionary has to be loaded before PlanPatch is called, since the plan takes its
    // translations from dict.
    std::vector<char> text;
    ReadDictionaryText(dictionary_.c_str(), text);
    LoadRunDictionary(text, dict);
    // The leaf names are handed over as a list that mirrors the files SetUp writes. A file added
    // there must be added here too, or the plan is not told of it.
    return PlanPatch(source_.c_str(), dir_.c_str(),
                     {"No.00000002", "No.00000002.s0", "No.00000002.s1", "No.00000003",
                      "No.00000004", "No.00000005", "No.00000099", "notes.txt"},
                     dictionary_.c_str(), dict);
  }

  ScopedTempDir tmp_;
  SubtitledMovie first_;
  SubtitledMovie second_;
  std::string source_, dir_, dictionary_, output_;
  Bytes sourceBytes_, s0_, plain4_;
};

TEST_F(PlanVerbFixture, PredictsWhatTheRunDoes) {
  TBCStringDict dict;
  const PatchPlan plan = Plan(dict);
  ASSERT_EQ(PatchOutcome::kPatched, plan.verdict);
  // Fatal on a mismatch, because the checks below index plan.entries up to 5.
  ASSERT_EQ(6u, plan.entries.size());
  // Having a replacement file is not enough to be replaced: entry 3 stays empty because it holds
  // no data, and entry 5 is copied because its file is empty. Entry 4 is a movie, but its plain
  // file takes precedence over subtitle translation.
  const std::vector<PlannedAction> actions = {
      PlannedAction::kCopied, PlannedAction::kMovie,    PlannedAction::kReplaced,
      PlannedAction::kEmpty,  PlannedAction::kReplaced, PlannedAction::kCopied};
  for (size_t i = 0; i < actions.size(); ++i) EXPECT_EQ(actions[i], plan.entries[i].action) << i;
  EXPECT_EQ(ReplacementKind::kS0, plan.entries[2].kind);
  EXPECT_EQ(ReplacementKind::kPlain, plan.entries[4].kind);
  EXPECT_EQ(3u, plan.entries[1].selected);
  EXPECT_EQ(2u, plan.entries[1].translated);
  // Entries 2 and 4 are the two replaced ones. The two translated chunks are both in entry 1.
  EXPECT_EQ(2u, plan.replaced);
  EXPECT_EQ(2u, plan.translatedChunks);

  // Keyed by name, so the comparison does not depend on the order in which the plan lists the
  // files.
  std::map<std::string, UnusedReason> unused;
  for (const UnusedReplacement& u : plan.unusedReplacements) unused[u.name] = u.reason;
  // Six of the eight names given to the plan. The other two, No.00000002.s0 and No.00000004, are
  // the files it applies, so they must not appear here.
  const std::map<std::string, UnusedReason> expectedUnused = {
      {"No.00000002", UnusedReason::kShadowed},    {"No.00000002.s1", UnusedReason::kShadowed},
      {"No.00000003", UnusedReason::kEntryEmpty},  {"No.00000005", UnusedReason::kEmpty},
      {"No.00000099", UnusedReason::kNoSuchEntry}, {"notes.txt", UnusedReason::kNotAReplacement}};
  EXPECT_EQ(expectedUnused, unused);
  EXPECT_EQ((std::vector<bool>{true, true, false, false}), plan.dictEntryUsed);

  // The plan must be made before this call, because the run leaves the patched package at source_,
  // which is where it is read back from below.
  ASSERT_EQ(PatchOutcome::kPatched, PatchRun(source_.c_str(), dir_.c_str(), output_.c_str(),
                                             dictionary_.c_str(), nullptr));
  const ReadPackage before = ReadPackageBytes(sourceBytes_);
  const ReadPackage after = ReadPackageBytes(ReadBytes(source_));
  ASSERT_TRUE(after.ok);
  ASSERT_EQ(6u, after.entries.size());
  uint32_t translatedInOutput = 0;
  for (size_t i = 0; i < 6; ++i) {
    const PlannedEntry& entry = plan.entries[i];
    // Checked for copied and empty entries as well, so the plan has to predict the size word of
    // entries the patch does not alter too.
    EXPECT_EQ(entry.newSizeWord, after.entries[i].storedSizeWord) << i;
    switch (entry.action) {
      case PlannedAction::kReplaced:
        // By the action list above, only entries 2 and 4 are replaced, so the choice between two
        // expected contents is enough.
        EXPECT_EQ(i == 2 ? s0_ : plain4_, after.subFiles[i]) << i;
        break;
      case PlannedAction::kMovie: {
        // Rewriting is chunk for chunk: count the chunks that changed.
        const std::vector<Bytes> was = SplitChunks(before.subFiles[i]);
        const std::vector<Bytes> now = SplitChunks(after.subFiles[i]);
        // Fatal because the loop below uses the chunk count of the old movie to index the new one.
        ASSERT_EQ(was.size(), now.size());
        uint32_t changed = 0;
        // Works as a count of translations only because each translation differs from the original
        // text. In entry 1 "one" and "three" get new texts and "two" keeps its own, so two chunks
        // differ.
        for (size_t k = 0; k < was.size(); ++k) changed += was[k] != now[k] ? 1 : 0;
        EXPECT_EQ(entry.translated, changed) << i;
        translatedInOutput += changed;
        break;
      }
      case PlannedAction::kCopied:
      case PlannedAction::kEmpty:
        EXPECT_EQ(before.subFiles[i], after.subFiles[i]) << i;
        break;
    }
  }
  EXPECT_EQ(plan.translatedChunks, translatedInOutput);
}

// The plan meets the run's path refusals in the run's order: a root is named
// as such although the source lies inside it, and the dictionary test comes
// before the replacement directory's.
TEST_F(PlanVerbFixture, RefusesPathsInTheRunsOrder) {
  struct Case {
    std::string dir;
    std::string dictionary;
    PatchOutcome verdict;
  };
  // The first case also has the source below the directory, yet the root refusal wins. In the last
  // two the directory is the root or empty, and the dictionary being the source is still what gets
  // reported.
  const std::vector<Case> cases = {
      {"/", dictionary_, PatchOutcome::kReplacementDirIsRoot},
      {tmp_.path(), dictionary_, PatchOutcome::kSourceInReplacementDir},
      {dir_ + "/*", dictionary_, PatchOutcome::kReplacementDirWildcard},
      {"/", source_, PatchOutcome::kDictionaryIsSource},
      {"", source_, PatchOutcome::kDictionaryIsSource},
  };
  for (const Case& c : cases) {
    // The dictionary stays empty and no leaf names are passed, so each verdict comes from the
    // paths alone.
    TBCStringDict dict;
    EXPECT_EQ(c.verdict,
              PlanPatch(source_.c_str(), c.dir.c_str(), {}, c.dictionary.c_str(), dict).verdict)
        << c.dir << " " << c.dictionary;
  }
}

TEST_F(PlanVerbFixture, VerbReportsWhatWillBeSkippedAndChangesNothing) {
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  // Taken before both the text and the JSON run and compared after them, so a file that either one
  // creates, changes or removes fails the test.
  const TreeSnapshot beforeTree = SnapshotTree(tmp_.path());
  const VerbRun text = Run({"plan", source_, dir_, dictionary_});
  // Status 1 although the plan's verdict is that the patch would go through: some of what was
  // given would not be applied. When all of it applies the status is 0.
  EXPECT_EQ(1, text.status) << text.err;
  // The total is 3 chunks, not 4, because the movie in entry 4 is replaced whole and its subtitle
  // is not counted. Staging goes by name, not by use: shadowed, empty and entryless files are
  // among the 7, and only notes.txt stays out.
  for (const char* part :
       {"No.00000002.s1: shadowed by No.00000002.s0", "No.00000099: no such entry",
        "No.00000005: the file is empty", "notes.txt: not named like a replacement file",
        "No.00000003: the entry holds no data", "entries no subtitle key uses: 2",
        "3 subtitle chunks: 2 translated, 0 unchanged, 1 untranslated",
        "a patch stages: 7: No.00000002, No.00000002.s0, No.00000002.s1, No.00000003, "
        "No.00000004, No.00000005, No.00000099\n",
        "a patch leaves alone: 1: notes.txt\n"}) {
    EXPECT_TRUE(TextContains(text.out, part)) << part << "\n" << text.out;
  }

  const VerbRun json = Run({"plan", "--json", source_, dir_, dictionary_});
  EXPECT_EQ(1, json.status);
  EXPECT_TRUE(TextContains(json.out, "\"complete\": false")) << json.out;
  EXPECT_TRUE(TextContains(json.out, "\"translatedChunks\": 2"));
  EXPECT_TRUE(TextContains(json.out, "\"shadowedBy\": \"No.00000002.s0\""));
  // The expected text includes the line breaks and indentation of the JSON output, so a change in
  // its layout breaks this check.
  EXPECT_TRUE(TextContains(json.out, "\"leftAlone\": [\n      \"notes.txt\"\n    ]")) << json.out;
  // The used translation is not listed; the unused ones carry their text
  // as UTF-8.
  EXPECT_TRUE(TextContains(json.out, "\"chi\": \"unused too\""));
  EXPECT_FALSE(TextContains(json.out, kChineseWordUtf8));
  EXPECT_EQ(beforeTree, SnapshotTree(tmp_.path()));
}

// Checks both directions: which names parse, and that an accepted name is formed again from the
// index and kind read out of it.
TEST(ReplacementNameTest, ReadsExactlyTheNamesTheRunForms) {
  struct Case {
    const char* name;
    bool parses;
    uint32_t index;
    ReplacementKind kind;
  };
  const std::vector<Case> cases = {
      {"No.00000007", true, 7, ReplacementKind::kPlain},
      {"No.00000007.s0", true, 7, ReplacementKind::kS0},
      {"No.00000007.s1", true, 7, ReplacementKind::kS1},
      {"No.123456789", true, 123456789, ReplacementKind::kPlain},
      {"No.7", false, 0, ReplacementKind::kPlain},            // fewer than eight digits
      {"No.000000007", false, 0, ReplacementKind::kPlain},    // one leading zero too many
      {"No.00000007.s2", false, 0, ReplacementKind::kPlain},
      {"No.00000007.S0", false, 0, ReplacementKind::kPlain},
      {"no.00000007", false, 0, ReplacementKind::kPlain},
      {"No.00000007 ", false, 0, ReplacementKind::kPlain},
      {"No.99999999999", false, 0, ReplacementKind::kPlain},  // beyond any index
  };
  for (const Case& c : cases) {
    uint32_t index = 0;
    ReplacementKind kind = ReplacementKind::kPlain;
    EXPECT_EQ(c.parses, ParseReplacementLeafName(c.name, &index, &kind)) << c.name;
    // For a rejected name only the return value is checked. The index and kind columns of those
    // rows are fillers and say nothing about what the outputs hold.
    if (!c.parses) continue;
    EXPECT_EQ(c.index, index) << c.name;
    EXPECT_EQ(c.kind, kind) << c.name;
    EXPECT_EQ(c.name, ReplacementLeafName(index, kind));
  }
}

class PlanVerbTest : public testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so tests on this fixture can call Run
  // without their own check.
  void SetUp() override {
    if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  }
  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }
  ScopedTempDir tmp_;
};

TEST_F(PlanVerbTest, CompleteWhenEverythingGivenApplies) {
  const SubtitledMovie movie({"only line"});
  PackageBuilder builder;
  builder.AddSubFile(Pattern(20, 1));
  builder.AddSubFile(movie.movie.bytes());
  const std::string source = tmp_.File("data.pc_rpkg");
  WriteBytes(source, builder.Build());
  const std::string dir = tmp_.File("replacements");
  MakeDirectory(dir);
  // With neither an .s0 nor a plain file beside it, an .s1 is not shadowed and applies to entry 0.
  // Together with the one translated subtitle of entry 1, nothing is left unused.
  WriteBytes(dir + "/No.00000000.s1", Pattern(9, 2));
  const std::string dictionary = tmp_.File("dictionary.txt");
  WriteText(dictionary, DictionaryText({{SubtitleKeyOf(1, 0, movie.movie.bytes().data() +
                                                               movie.subs[0]),
                                         "translated"}}));

  const VerbRun run = Run({"plan", source, dir, dictionary});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_TRUE(TextContains(run.out, "the patch would apply everything it is given")) << run.out;
  // Dashes in place of the directory and the dictionary supply neither. Nothing given means
  // nothing left unapplied, so this counts as complete.
  EXPECT_EQ(0, Run({"plan", source, "-", "-"}).status);
}

TEST_F(PlanVerbTest, ReportsTheRunsRefusal) {
  PackageBuilder builder;
  builder.AddSubFile(Pattern(20, 1));
  builder.SetMagic(0x12345678);
  const std::string source = tmp_.File("bad.pc_rpkg");
  WriteBytes(source, builder.Build());
  const VerbRun run = Run({"plan", source, "-", "-"});
  // A refusal shares status 1 with an incomplete plan. What tells them apart is the empty standard
  // output and the reason on the error stream.
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("", run.out);  // no counts read from something that is no package
  EXPECT_TRUE(TextContains(run.err, "not a pc_rpkg package: it fails the header test of the magic"))
      << run.err;

  TBCStringDict dict;
  // The same refusal seen without the tool, with null pointers where the command line has dashes.
  EXPECT_EQ(PatchOutcome::kBadMagic, PlanPatch(source.c_str(), nullptr, {}, nullptr, dict).verdict);
  // Status 2 is for a command line that does not fit, here a missing argument and then an unknown
  // option, as opposed to the 1 of a refused package.
  EXPECT_EQ(2, Run({"plan", source, "-"}).status);
  EXPECT_EQ(2, Run({"plan", source, "-", "-", "--bogus"}).status);
}

// The template that subtitles writes translates nothing: every chunk is
// unchanged until its text differs; chunks without a record are
// untranslated, records without a chunk unused.
TEST_F(PlanVerbTest, CountsTranslationStatusHonestly) {
  const SubtitledMovie first({"one", "two", "three"});
  const SubtitledMovie second({"four"});
  PackageBuilder builder;
  builder.AddSubFile(first.movie.bytes());
  builder.AddSubFile(Pattern(20, 1));
  builder.AddSubFile(second.movie.bytes());
  const std::string source = tmp_.File("data.pc_rpkg");
  WriteBytes(source, builder.Build());
  const std::string templ = tmp_.File("template.txt");
  // Fatal because the first case below uses this template as its dictionary.
  ASSERT_EQ(0, Run({"subtitles", source, templ}).status);
  // The counter serves twice, as the number that goes into the key and as the index of the chunk's
  // offset in the movie.
  auto key = [&](uint32_t entry, const SubtitledMovie& m, uint32_t counter) {
    return SubtitleKeyOf(entry, counter, m.movie.bytes().data() + m.subs[counter]);
  };
  // Covers each status once or more: "eins" and "vier" differ from their originals and count as
  // translated, "two" equals its original and is unchanged, "three" has no record and is
  // untranslated. The last record names entry 1, which is a plain blob, so it is unused. That
  // gives 2, 1, 1 and 1.
  const std::string partly = tmp_.File("partly.txt");
  WriteText(partly, DictionaryText({{key(0, first, 0), "eins"},
                                    {key(0, first, 1), "two"},
                                    {key(2, second, 0), "vier"},
                                    {"No.00000001:nothing", "unused"}}));

  struct Case {
    std::string dictionary;
    uint32_t translated, unchanged, untranslated, unused;
    std::vector<uint32_t> firstMovie;  // translated, unchanged, untranslated
  };
  // The template has a record for each of the 4 subtitles with its text as it was, hence 4
  // unchanged, 3 of them in the first movie.
  for (const Case& c : {Case{templ, 0, 4, 0, 0, {0, 3, 0}}, Case{partly, 2, 1, 1, 1, {1, 1, 1}}}) {
    const VerbRun json = Run({"plan", "--json", source, "-", c.dictionary});
    // Output that is not valid JSON makes parse throw, and a missing key makes at throw. Either
    // one fails the test.
    const nlohmann::json plan = nlohmann::json::parse(json.out);
    const nlohmann::json& s = plan.at("subtitles");
    EXPECT_EQ(c.translated, s.at("translated")) << c.dictionary;
    EXPECT_EQ(c.unchanged, s.at("unchanged")) << c.dictionary;
    EXPECT_EQ(c.untranslated, s.at("untranslated")) << c.dictionary;
    EXPECT_EQ(c.unused, s.at("unusedRecords")) << c.dictionary;
    const nlohmann::json& movie = plan.at("entries").at(0).at("subtitles");
    EXPECT_EQ(c.firstMovie, (std::vector<uint32_t>{movie.at("translated"), movie.at("unchanged"),
                                                   movie.at("untranslated")}));
    const VerbRun text = Run({"plan", source, "-", c.dictionary});
    // The text report must state the same totals as the JSON one. CountOf chooses between singular
    // and plural, as the unused count is 0 in one case and 1 in the other.
    const std::string totals = "subtitles: 4 chunks: " + std::to_string(c.translated) +
                               " translated, " + std::to_string(c.unchanged) + " unchanged, " +
                               std::to_string(c.untranslated) + " untranslated; " +
                               CountOf(c.unused, "dictionary record", "dictionary records") +
                               " no chunk uses";
    EXPECT_TRUE(TextContains(text.out, totals)) << text.out;
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
