// Carrying translations through a game update: a v1 -> v2 package with
// sub-files inserted in front (every key moves), a movie re-timed, a line
// changed, a repeated line and a removed line, through the PO migration and
// the dictionary migration; gettext's programs check the PO file it writes.
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"
#include "tools/dictionary/DictMigrate.h"
#include "tools/formats/PoFile.h"
#include "tools/formats/PoMigrate.h"
#include "tools/formats/PoStatistics.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {
namespace test {
namespace {

using Line = TimedLine;

// A movie of subtitles 1000 ms long.
Bytes Movie(const std::vector<Line>& lines) { return MovieOfLines(lines); }

SubtitleCatalog Catalog(const ScopedTempDir& tmp, const std::string& name,
                        const std::vector<Bytes>& subFiles) {
  PackageBuilder builder;
  for (const Bytes& b : subFiles) builder.AddSubFile(b);
  const std::string path = tmp.File(name);
  WriteBytes(path, builder.Build());
  SubtitleCatalog catalog;
  EXPECT_EQ(CatalogRead::kOk, ReadSubtitleCatalog(path.c_str(), &catalog));
  return catalog;
}

// The chunk of catalog with entry and number.
const CatalogChunk& Chunk(const SubtitleCatalog& catalog, uint32_t entry, uint32_t counter) {
  const CatalogChunk* c = catalog.FindByNumber(entry, counter);
  EXPECT_NE(nullptr, c) << entry << ":" << counter;
  return *c;
}

PoMessage Translated(const CatalogChunk& chunk, const std::string& id, const std::string& str) {
  PoMessage m;
  m.hasContext = true;
  m.context = chunk.key;
  m.id = id;
  m.str = str;
  return m;
}

class MigrationTest : public testing::Test {
 protected:
  void SetUp() override {
    // v1: movie A at entry 1, movie B at entry 3.
    const Bytes a1 = Movie({{1000, "Hello."}, {3000, "Bye."}, {5000, "Go."}});
    const Bytes b1 = Movie({{2000, "Run!"}, {4000, "Yes."}, {6000, "Sure."}, {8000, "Yes."}});
    // v2: two sub-files in front; A lost "Bye." and "Go." became "Go now.";
    // B starts half a second later.
    const Bytes a2 = Movie({{1000, "Hello."}, {5000, "Go now."}});
    const Bytes b2 = Movie({{2500, "Run!"}, {4500, "Yes."}, {6500, "Sure."}, {8500, "Yes."}});
    old_ = Catalog(tmp_, "v1.pc_rpkg", {Pattern(30, 1), a1, Pattern(30, 2), b1});
    new_ = Catalog(tmp_, "v2.pc_rpkg",
                   {Pattern(30, 1), Pattern(40, 3), Pattern(40, 4), a2, Pattern(30, 2), b2});
  }

  ScopedTempDir tmp_;
  SubtitleCatalog old_, new_;
};

TEST_F(MigrationTest, PoFileKeepsItsReviewStateThroughAnUpdate) {
  PoCatalog in;
  PoMessage header;
  header.str =
      "Project-Id-Version: v1.pc_rpkg\nPOT-Creation-Date: 2020-01-01 00:00+0000\n"
      "Last-Translator: Someone\nLanguage: de\nContent-Type: text/plain; charset=UTF-8\n";
  in.messages.push_back(header);
  PoMessage hello = Translated(Chunk(old_, 1, 0), "Hello.", "Hallo.");
  hello.translatorComments.push_back("checked by the team");
  hello.flags.push_back("no-wrap");
  in.messages.push_back(hello);
  in.messages.push_back(Translated(Chunk(old_, 1, 1), "Bye.", "Tschuess."));
  in.messages.push_back(Translated(Chunk(old_, 1, 2), "Go.", "Los."));
  in.messages.push_back(Translated(Chunk(old_, 3, 0), "Run!", "Lauf!"));
  in.messages.push_back(Translated(Chunk(old_, 3, 1), "Yes.", "Ja."));
  in.messages.push_back(Translated(Chunk(old_, 3, 2), "Sure.", ""));
  in.messages.push_back(Translated(Chunk(old_, 3, 3), "Yes.", "Ja."));
  PoMessage gone = Translated(Chunk(old_, 1, 1), "An older line.", "Alt.");
  gone.context = "No.00000001:00000009:gone";
  in.obsoleteMessages.push_back(gone);

  PoExportOptions options;
  options.packageName = "v2.pc_rpkg";
  options.date = "2027-01-01 00:00+0000";
  const PoMigration migrated = MigratePo(in, old_, new_, options);
  EXPECT_EQ(1u, migrated.exact);
  EXPECT_EQ(3u, migrated.fuzzy);  // Run! and the two Yes.
  EXPECT_EQ(1u, migrated.changed);
  EXPECT_EQ(1u, migrated.obsolete);

  std::map<std::string, const PoMessage*> byKey;
  for (const PoMessage& m : migrated.po.messages) byKey[m.context] = &m;
  auto entry = [&](uint32_t e, uint32_t c) -> const PoMessage& {
    const PoMessage* m = byKey[Chunk(new_, e, c).key];
    EXPECT_NE(nullptr, m);
    return *m;
  };
  // Exact: as it was.
  const PoMessage& h = entry(3, 0);
  EXPECT_EQ("Hallo.", h.str);
  EXPECT_EQ(std::vector<std::string>{"no-wrap"}, h.flags);
  EXPECT_EQ(std::vector<std::string>{"checked by the team"}, h.translatorComments);
  EXPECT_FALSE(h.hasPreviousContext);
  // Changed: the old translation as a suggestion, the old source beside it.
  const PoMessage& go = entry(3, 1);
  EXPECT_EQ("Go now.", go.id);
  EXPECT_EQ("Los.", go.str);
  EXPECT_TRUE(go.IsFuzzy());
  EXPECT_TRUE(go.hasPreviousId);
  EXPECT_EQ("Go.", go.previousId);
  // Re-timed: fuzzy, the old key shown; repeated lines carried both.
  EXPECT_EQ("Lauf!", entry(5, 0).str);
  EXPECT_TRUE(entry(5, 0).IsFuzzy());
  EXPECT_EQ(Chunk(old_, 3, 0).key, entry(5, 0).previousContext);
  EXPECT_EQ("Ja.", entry(5, 1).str);
  EXPECT_EQ("Ja.", entry(5, 3).str);
  EXPECT_TRUE(entry(5, 3).IsFuzzy());
  // Untranslated stays so, and is not fuzzy.
  EXPECT_EQ("", entry(5, 2).str);
  EXPECT_FALSE(entry(5, 2).IsFuzzy());
  // The removed line is obsolete; the old obsolete entry stays.
  ASSERT_EQ(2u, migrated.po.obsoleteMessages.size());
  EXPECT_EQ("Bye.", migrated.po.obsoleteMessages[0].id);
  EXPECT_EQ("Tschuess.", migrated.po.obsoleteMessages[0].str);
  EXPECT_EQ("An older line.", migrated.po.obsoleteMessages[1].id);
  // The header is the translator's, for the new package.
  const std::string& hs = migrated.po.messages.front().str;
  EXPECT_NE(std::string::npos, hs.find("Project-Id-Version: v2.pc_rpkg\n")) << hs;
  EXPECT_NE(std::string::npos, hs.find("POT-Creation-Date: 2027-01-01 00:00+0000\n")) << hs;
  EXPECT_NE(std::string::npos, hs.find("Last-Translator: Someone\n")) << hs;

  // gettext reads it as we do.
  const std::string path = tmp_.File("v2.po");
  WriteText(path, WritePoFile(migrated.po));
  const ProgramRun check =
      RunProgram(tmp_, {"msgfmt", "--check", "--statistics", "-o", "/dev/null", path});
  EXPECT_EQ(0, check.status) << check.err << ReadText(path);
  PoCatalog again;
  std::vector<PoProblem> errors;
  ASSERT_TRUE(ReadPoFile(ReadText(path), &again, &errors));
  EXPECT_NE(std::string::npos, check.err.find(FormatPoStatistics(CountPoMessages(again)) + "\n"))
      << check.err;
  EXPECT_EQ(2u, again.obsolete);
  const ProgramRun previous =
      RunProgram(tmp_, {"msgattrib", "--only-fuzzy", "--no-obsolete", path});
  EXPECT_NE(std::string::npos, previous.out.find("#| msgid \"Go.\"\n")) << previous.out;
}

TEST_F(MigrationTest, DictionaryLeavesNoRepeatedLineBehind) {
  // Both "Yes." translated: the re-timed movie's copies pair in order, also
  // with other translations for each copy.
  for (const std::string second : {"Ja.", "Jawohl."}) {
    const std::vector<MigrationRecord> records = {{Chunk(old_, 3, 1).key, "Ja."},
                                                  {Chunk(old_, 3, 3).key, second}};
    const DictMigration m = MigrateRecords(records, old_, new_, false);
    EXPECT_TRUE(m.leftBehind.empty()) << second << ": " << m.leftBehind[0].reason;
    ASSERT_EQ(2u, m.carried.size());
    EXPECT_EQ(Chunk(new_, 5, 1).key, m.carried[0].newChunk->key);
    EXPECT_EQ(0u, m.carried[0].record);
    EXPECT_EQ(Chunk(new_, 5, 3).key, m.carried[1].newChunk->key);
    EXPECT_EQ(1u, m.carried[1].record);
    EXPECT_EQ(CarryKind::kRepeated, m.carried[1].kind);
  }
  // A changed line is left behind by a dictionary migration, saying where
  // it went.
  const DictMigration changed =
      MigrateRecords({{Chunk(old_, 1, 2).key, "Los."}}, old_, new_, false);
  ASSERT_EQ(1u, changed.leftBehind.size());
  EXPECT_EQ("its subtitle's text changed in the new package (now " + Chunk(new_, 3, 1).key + ")",
            changed.leftBehind[0].reason);
}

TEST(MigrationCopiesTest, AgreeingCopiesGoToEveryNewCopy) {
  // A third "Yes." appears in the new version: order pairing cannot tell
  // which is new, but when every old copy has the same translation each new
  // copy takes it; when they differ, none is guessed.
  ScopedTempDir tmp;
  const SubtitleCatalog old =
      Catalog(tmp, "old.pc_rpkg", {Movie({{1000, "Hi."}, {2000, "Yes."}, {3000, "Yes."}})});
  const SubtitleCatalog now = Catalog(
      tmp, "new.pc_rpkg", {Movie({{1100, "Hi."}, {2100, "Yes."}, {2600, "Yes."}, {3100, "Yes."}})});
  const std::string a = Chunk(old, 0, 1).key, b = Chunk(old, 0, 2).key;
  const DictMigration agree = MigrateRecords({{a, "Ja."}, {b, "Ja."}}, old, now, false);
  EXPECT_EQ(3u, agree.carried.size());
  EXPECT_TRUE(agree.leftBehind.empty());
  const DictMigration differ = MigrateRecords({{a, "Ja."}, {b, "Jawohl."}}, old, now, false);
  EXPECT_TRUE(differ.carried.empty());
  EXPECT_EQ(2u, differ.leftBehind.size());
}

}  // namespace
}  // namespace test
}  // namespace vemtra
