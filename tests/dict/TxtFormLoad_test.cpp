// Loading the TXT dictionary form: the parse, its quirks, the diagnostics
// and the limits of LoadFromTXTText and LoadFromTXTFileA.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "dict/TxtForm.h"
#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TxtRecords.h"

namespace vemtra {
namespace {

using test::TxtRecords;
using Texts = test::TxtTexts;

std::string Record(int number, const Texts& t) { return test::TxtRecord(static_cast<uint32_t>(number), t); }
std::string Records(const std::vector<Texts>& entries) { return TxtRecords(entries); }

// Cuts the first occurrence of piece at or after from. A piece that is not there fails the test
// but returns the text unchanged; the check is an EXPECT because ASSERT cannot stand in a function
// that returns a value.
std::string Without(std::string text, const std::string& piece, size_t from = 0) {
  const size_t at = text.find(piece, from);
  EXPECT_NE(std::string::npos, at) << piece;
  if (at != std::string::npos) text.erase(at, piece.size());
  return text;
}

// The platform path of a temporary file, written with backslashes so that a
// loader takes it as it is.
std::string WinPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// A size mismatch returns from this helper alone, before the loop could read slots that are not
// there; the calling test goes on.
void ExpectEntries(const TBCStringDict& dict, const std::vector<Texts>& expected) {
  ASSERT_EQ(expected.size(), dict.entryCount);
  if (expected.empty()) return;
  ASSERT_NE(nullptr, dict.entries);
  for (size_t i = 0; i < expected.size(); ++i) {
    const DictEntry& e = dict.entries[i];
    EXPECT_EQ(expected[i].eng, std::string(e.eng, e.engLen)) << i;
    EXPECT_EQ(expected[i].chi, std::string(e.chi, e.chiLen)) << i;
    EXPECT_EQ(expected[i].remark, std::string(e.remark, e.remarkLen)) << i;
    // The texts above are compared by stored length; an equal strlen adds that a zero stands right
    // behind each text and none inside it.
    EXPECT_EQ(strlen(e.eng), e.engLen) << i;
    EXPECT_EQ(strlen(e.chi), e.chiLen) << i;
    EXPECT_EQ(strlen(e.remark), e.remarkLen) << i;
  }
}

// No text appears in two of these records or in two fields, so an entry built from mixed-up
// sections shows.
const Texts kA = {"a", "A", "ra"};
const Texts kB = {"b", "B", "rb"};
const Texts kC = {"c", "C", "rc"};

struct ParseCase {
  const char* name;
  std::string text;
  uint32_t result;
  std::vector<Texts> entries;
  uint32_t capacity;  // record markers counted
};

class TxtParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TxtParseTest, LoadsTheRecords) {
  const ParseCase& c = GetParam();
  TBCStringDict dict;
  EXPECT_EQ(c.result, dict.LoadFromTXTText(c.text.c_str()));
  ExpectEntries(dict, c.entries);
  EXPECT_EQ(c.capacity, dict.entryCapacity);
  // The store has a slot for each marker counted, which can be more than the entries parsed. Slots
  // beyond entryCount must be all zero.
  for (uint32_t i = dict.entryCount; i < dict.entryCapacity; ++i) {
    const DictEntry& e = dict.entries[i];
    EXPECT_TRUE(e.eng == nullptr && e.chi == nullptr && e.remark == nullptr && e.engLen == 0 &&
                e.chiLen == 0 && e.remarkLen == 0)
        << "slot " << i;
  }
}

const std::string kHeader =
    "Tarnbrooke TBCStringDict::SaveToTXTFileA Ver.0.19 2024-01-01 01:30:00\r\n\r\n\r\n";
const std::string kFooter = "\r\n\r\n\r\ndravn_res_All_End\r\n";
const std::string kRecordA = Record(0, kA);
const std::string kRecordB = Record(1, kB);

// Cutting the first 2 bytes removes the line end before record 0's marker. The loader looks for
// the marker together with that line end, so it neither counts nor loads record 0: 2 entries and a
// capacity of 2 remain.
std::string AtFirstByte() { return kRecordA.substr(2) + kRecordB + Record(2, kC); }

std::string LastLineWithoutEnd() {
  std::string text = Records({kA, kB});
  text.resize(text.size() - 2);
  return text;
}

// Record 0 lacks its ENG section: it takes record 1's.
std::string SectionTakenFromLaterRecord() {
  // Each search goes on from where the last one stopped. With its own ENG section gone, record 0
  // reads b from record 1 and then B and rb behind it. Nothing is left for a second entry, so 1
  // entry stands against 2 markers counted.
  return Without(kRecordA, "dravn_res_ENG_Start\r\na\r\ndravn_res_ENG_End\r\n") + kRecordB;
}

// engSection goes in raw, so the caller supplies the line end before the end marker. The loader
// cuts 2 bytes there whatever they are: abc loads as a, and ab as an empty text. With 1 byte or
// none the length is held at 0 and does not run below it.
std::string SectionText(const std::string& engSection) {
  return "\r\ndravn_res_No.00000000\r\ndravn_res_ENG_Start\r\n" + engSection +
         "dravn_res_ENG_End\r\ndravn_res_CHI_Start\r\nC\r\ndravn_res_CHI_End\r\n"
         "dravn_res_Remark00_Start\r\nR\r\ndravn_res_Remark00_End\r\n";
}

// In RecordMarkerInsideText the marker inside the ENG text counts toward the capacity, giving 3,
// but parsing resumes after a record's Remark00 end, so only 2 entries load. SameNumberTwice shows
// that the number after the marker does not identify an entry: both records numbered 7 load.
INSTANTIATE_TEST_SUITE_P(
    Quirks, TxtParseTest,
    testing::Values(
        ParseCase{"HeaderRecordsFooter", kHeader + Records({kA, kB, kC}) + kFooter, 3,
                  {kA, kB, kC}, 3},
        ParseCase{"RecordsOnly", Records({kA, kB}), 2, {kA, kB}, 2},
        ParseCase{"LastLineWithoutLineEnd", LastLineWithoutEnd(), 2, {kA, kB}, 2},
        ParseCase{"RecordAtFirstByteIsNotFound", AtFirstByte(), 2, {kB, kC}, 2},
        ParseCase{"SameNumberTwice", Record(7, kA) + Record(7, kB), 2, {kA, kB}, 2},
        ParseCase{"EmptyAndMultiLineTexts",
                  Records({{"", "", ""}, {"l1\r\nl2", "\r\n", " x "}}), 2,
                  {{"", "", ""}, {"l1\r\nl2", "\r\n", " x "}}, 2},
        ParseCase{"EndMarkerRightAfterStart", SectionText(""), 1, {{"", "C", "R"}}, 1},
        ParseCase{"EmptyLineIsEmptyText", SectionText("\r\n"), 1, {{"", "C", "R"}}, 1},
        ParseCase{"LastTwoBytesAreDropped", SectionText("abc"), 1, {{"a", "C", "R"}}, 1},
        ParseCase{"TwoBytesLoadEmpty", SectionText("ab"), 1, {{"", "C", "R"}}, 1},
        ParseCase{"OneByteLoadsEmpty", SectionText("x"), 1, {{"", "C", "R"}}, 1},
        ParseCase{"SectionTakenFromLaterRecord", SectionTakenFromLaterRecord(), 1,
                  {{"b", "B", "rb"}}, 2},
        ParseCase{"RecordMarkerInsideText",
                  Records({{"x\r\ndravn_res_No.5", "X", ""}, kB}), 2,
                  {{"x\r\ndravn_res_No.5", "X", ""}, kB}, 3},
        ParseCase{"JunkAroundRecords", "junk\r\n" + Records({kA}) + "tail dravn_res_", 1, {kA},
                  1},
        ParseCase{"NoRecord", kHeader + kFooter, 0, {}, 0}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(TxtLoadTest, PoolLayoutAfterLoad) {
  const std::string text = Records({kA, {"", "two\r\nlines", ""}});
  const uint32_t n = static_cast<uint32_t>(text.size());
  TBCStringDict dict;
  ASSERT_EQ(2u, dict.LoadFromTXTText(text.c_str()));
  EXPECT_EQ(n, dict.GetTextLength());
  EXPECT_EQ(n, dict.textCapacity);
  EXPECT_EQ(n, dict.textUsed);
  EXPECT_EQ(dict.entryStore, dict.entries);
  // A load keeps the whole text as its pool and puts a line end and a zero behind it, which
  // textUsed and textCapacity do not count.
  EXPECT_EQ('\r', dict.textPool[n]);
  EXPECT_EQ('\n', dict.textPool[n + 1]);
  EXPECT_EQ('\0', dict.textPool[n + 2]);
  EXPECT_STREQ("", dict.filePath);

  // The texts point into the pool; only the byte after each text changed.
  std::string expected = text;
  for (uint32_t i = 0; i < dict.entryCount; ++i) {
    const DictEntry& e = dict.entries[i];
    for (const auto& piece : {std::make_pair(e.eng, e.engLen), std::make_pair(e.chi, e.chiLen),
                              std::make_pair(e.remark, e.remarkLen)}) {
      ASSERT_GE(piece.first, dict.textPool);
      ASSERT_LT(piece.first + piece.second, dict.textPool + n);
      // Repeats by hand what the parse writes: the byte behind each text, the first of its line
      // end, becomes zero, so a, CR, LF turns into a, zero, LF.
      expected[piece.first + piece.second - dict.textPool] = '\0';
    }
  }
  EXPECT_EQ(expected, std::string(dict.textPool, n));
}

TEST(TxtLoadTest, TextIsCopiedAndLoadReplacesContent) {
  std::string text = Records({kA});
  const std::string original = text;
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(text.c_str()));
  // The parse writes zeros behind the texts, but into the pool's copy, so the caller's buffer
  // stays as it was.
  EXPECT_EQ(original, text);
  const char* eng = dict.entries[0].eng;
  EXPECT_TRUE(eng >= dict.textPool && eng < dict.textPool + text.size());

  // The string passed here is gone once the statement ends, so the checks below hold only if the
  // entries point into the dictionary's own copy.
  ASSERT_EQ(2u, dict.LoadFromTXTText(Records({kB, kC}).c_str()));
  ExpectEntries(dict, {kB, kC});
  EXPECT_EQ(nullptr, dict.FindByKey("a"));
  EXPECT_NE(nullptr, dict.FindByKey("c"));
}

TEST(TxtLoadTest, RefusedTextsKeepTheContent) {
  test::ScopedTempDir dir;
  const std::string path = WinPath(dir.File("d.txt"));
  test::WriteText(dir.File("d.txt"), Records({kA}));
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTFileA(path.c_str()));

  EXPECT_EQ(0u, dict.LoadFromTXTText(nullptr));
  EXPECT_EQ(path, dict.filePath);  // a null text changes nothing

  EXPECT_EQ(0u, dict.LoadFromTXTText(""));
  EXPECT_STREQ("", dict.filePath);  // emptied before the text is judged
  ExpectEntries(dict, {kA});
  EXPECT_NE(nullptr, dict.FindByKey("a"));
}

TEST(TxtLoadTest, TextWithoutRecordsEmptiesTheDictionary) {
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(Records({kA}).c_str()));
  const std::string text = "no records here";
  // A text without a marker returns 0 like a refused one, but it does replace the content: the old
  // entries go and the new text becomes the pool. The return value alone does not tell the two
  // apart.
  EXPECT_EQ(0u, dict.LoadFromTXTText(text.c_str()));
  EXPECT_EQ(0u, dict.entryCount);
  EXPECT_EQ(nullptr, dict.entries);
  EXPECT_EQ(nullptr, dict.entryStore);
  EXPECT_EQ(text.size(), dict.GetTextLength());
  ASSERT_NE(nullptr, dict.textPool);
  EXPECT_EQ(text, std::string(dict.textPool, text.size()));
  EXPECT_EQ(nullptr, dict.FindByKey("a"));
}

TEST(TxtLoadTest, LoadResetsMatchCursors) {
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(Records({kA}).c_str()));
  // The cursors are set by hand into the pool that the next load replaces; left alone, they would
  // point into a pool that is gone.
  dict.matchKey = dict.entries[0].eng;
  dict.matchText = dict.entries[0].chi;
  ASSERT_EQ(1u, dict.LoadFromTXTText(Records({kB}).c_str()));
  EXPECT_EQ(kDictEmptyText, dict.matchKey);
  EXPECT_EQ(kDictEmptyText, dict.matchText);
}

// "没有找到 ... 段起始/结束关键字，第%d个资源" in code page 936, for record 1.
const char kMissingEngStart[] =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD ENG \xB6\xCE\xC6\xF0\xCA\xBC\xB9\xD8\xBC\xFC\xD7\xD6"
    "\xA3\xAC\xB5\xDA" "1\xB8\xF6\xD7\xCA\xD4\xB4";
// The literals here are split before the 1 because a hex escape takes in every hex digit behind it
// and would swallow the record number.
const char kMissingEngEnd[] =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD ENG \xB6\xCE\xBD\xE1\xCA\xF8\xB9\xD8\xBC\xFC\xD7\xD6"
    "\xA3\xAC\xB5\xDA" "1\xB8\xF6\xD7\xCA\xD4\xB4";
const char kMissingChiStart[] =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD CHI \xB6\xCE\xC6\xF0\xCA\xBC\xB9\xD8\xBC\xFC\xD7\xD6"
    "\xA3\xAC\xB5\xDA" "1\xB8\xF6\xD7\xCA\xD4\xB4";
const char kMissingChiEnd[] =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD CHI \xB6\xCE\xBD\xE1\xCA\xF8\xB9\xD8\xBC\xFC\xD7\xD6"
    "\xA3\xAC\xB5\xDA" "1\xB8\xF6\xD7\xCA\xD4\xB4";
const char kMissingRemarkStart[] =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD Remark00 \xB6\xCE\xC6\xF0\xCA\xBC\xB9\xD8\xBC\xFC"
    "\xD7\xD6\xA3\xAC\xB5\xDA" "1\xB8\xF6\xD7\xCA\xD4\xB4";
const char kMissingRemarkEnd[] =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD Remark00 \xB6\xCE\xBD\xE1\xCA\xF8\xB9\xD8\xBC\xFC"
    "\xD7\xD6\xA3\xAC\xB5\xDA" "1\xB8\xF6\xD7\xCA\xD4\xB4";

TEST(TxtLoadTest, MissingMarkerKeepsCompleteRecordsAndTellsWhich) {
  struct Case {
    const char* marker;
    const char* diagnostic;
  } cases[] = {
      {"dravn_res_ENG_Start\r\n", kMissingEngStart},
      {"dravn_res_ENG_End\r\n", kMissingEngEnd},
      {"dravn_res_CHI_Start\r\n", kMissingChiStart},
      {"dravn_res_CHI_End\r\n", kMissingChiEnd},
      {"dravn_res_Remark00_Start\r\n", kMissingRemarkStart},
      {"dravn_res_Remark00_End\r\n", kMissingRemarkEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    // The damaged record stands last, so the search for its marker cannot be met by a later
    // record, as happens in SectionTakenFromLaterRecord.
    const std::string text = kRecordA + Without(kRecordB, c.marker);
    TBCStringDict dict;
    // The return value is 0 although record 0 stays loaded and can be found, so after a failure
    // entryCount tells what the dictionary holds.
    EXPECT_EQ(0u, dict.LoadFromTXTText(text.c_str()));
    EXPECT_STREQ(c.diagnostic, dict.LastDiagnostic());
    ExpectEntries(dict, {kA});
    EXPECT_EQ(2u, dict.entryCapacity);
    // All three pointers are null even when ENG or CHI came before the missing marker: a half-read
    // record leaves nothing in its slot.
    const DictEntry& failed = dict.entries[1];
    EXPECT_TRUE(failed.eng == nullptr && failed.chi == nullptr && failed.remark == nullptr);
    EXPECT_NE(nullptr, dict.FindByKey("a"));
    EXPECT_EQ(nullptr, dict.FindByKey("b"));

    // The next load that replaces the content clears the diagnostic.
    ASSERT_EQ(1u, dict.LoadFromTXTText(kRecordB.c_str()));
    EXPECT_STREQ("", dict.LastDiagnostic());
  }
}

TEST(TxtLoadTest, DiagnosticCountsFromZero) {
  TBCStringDict dict;
  EXPECT_EQ(0u, dict.LoadFromTXTText(Without(kRecordA, "dravn_res_CHI_End\r\n").c_str()));
  std::string expected = kMissingChiEnd;
  expected[expected.find('1')] = '0';
  EXPECT_EQ(expected, dict.LastDiagnostic());
  EXPECT_EQ(0u, dict.entryCount);
}

TEST(TxtFileLoadTest, ZeroByteEndsTheText) {
  test::ScopedTempDir dir;
  TBCStringDict dict;

  test::WriteText(dir.File("after.txt"), kRecordA + std::string(1, '\0') + kRecordB);
  EXPECT_EQ(1u, dict.LoadFromTXTFileA(WinPath(dir.File("after.txt")).c_str()));
  ExpectEntries(dict, {kA});
  EXPECT_EQ(1u, dict.entryCapacity);

  std::string inside = kRecordA + kRecordB;
  // The zero takes the place of the B itself, so record 1's CHI end marker lies beyond the end of
  // the text and is the one reported missing.
  inside[inside.find("B\r\n")] = '\0';  // inside record 1's CHI text
  test::WriteText(dir.File("inside.txt"), inside);
  EXPECT_EQ(0u, dict.LoadFromTXTFileA(WinPath(dir.File("inside.txt")).c_str()));
  ExpectEntries(dict, {kA});
  EXPECT_STREQ(kMissingChiEnd, dict.LastDiagnostic());
}

TEST(TxtFileLoadTest, FileLoadKeepsThePathAndFileBytes) {
  test::ScopedTempDir dir;
  const std::string text = kHeader + Records({kA, {"\xB0\xA1", "\xD6\xD0\xCE\xC4", ""}}) + kFooter;
  test::WriteText(dir.File("d.txt"), text);
  const std::string path = WinPath(dir.File("d.txt"));
  TBCStringDict dict;
  ASSERT_EQ(2u, dict.LoadFromTXTFileA(path.c_str()));
  EXPECT_EQ(path, dict.filePath);
  // Header and footer lie outside the records but remain in the pool, so the length is that of the
  // whole file.
  EXPECT_EQ(text.size(), dict.GetTextLength());
  ExpectEntries(dict, {kA, {"\xB0\xA1", "\xD6\xD0\xCE\xC4", ""}});
  EXPECT_EQ(0u, dict.LoadFromTXTFileA(nullptr));
  EXPECT_EQ(path, dict.filePath);
}

TEST(TxtFileLoadTest, RefusedFilesKeepTheContentButNotThePath) {
  test::ScopedTempDir dir;
  test::WriteText(dir.File("d.txt"), Records({kA}));
  test::WriteText(dir.File("empty.txt"), "");
  test::MakeDirectory(dir.File("sub"));
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTFileA(WinPath(dir.File("d.txt")).c_str()));
  // An empty file, a missing one and a directory are each refused with filePath already changed.
  // The path then names something other than the file whose content is still held.
  for (const char* name : {"empty.txt", "missing.txt", "sub"}) {
    const std::string path = WinPath(dir.File(name));
    EXPECT_EQ(0u, dict.LoadFromTXTFileA(path.c_str())) << name;
    EXPECT_EQ(path, dict.filePath);
    ExpectEntries(dict, {kA});
    EXPECT_NE(nullptr, dict.FindByKey("a"));
  }
}

// A file of the given size: the text, then zero bytes (sparse).
void WriteSized(const std::string& path, const std::string& text, off_t size) {
  test::WriteText(path, text);
  ASSERT_EQ(0, truncate(path.c_str(), size));
}

TEST(TxtSizeLimitTest, FileOfExactlyTheLimitIsAccepted) {
  test::ScopedTempDir dir;
  WriteSized(dir.File("limit.txt"), Records({kB}), kMaxTxtTextBytes);
  WriteSized(dir.File("over.txt"), Records({kB}), kMaxTxtTextBytes + 1);
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(Records({kA}).c_str()));

  const std::string over = WinPath(dir.File("over.txt"));
  EXPECT_EQ(0u, dict.LoadFromTXTFileA(over.c_str()));
  EXPECT_EQ(over, dict.filePath);
  ExpectEntries(dict, {kA});
  EXPECT_NE(nullptr, dict.FindByKey("a"));

  EXPECT_EQ(1u, dict.LoadFromTXTFileA(WinPath(dir.File("limit.txt")).c_str()));
  // The length counts the zero padding too: it is the file's size, not the distance to the first
  // zero.
  EXPECT_EQ(kMaxTxtTextBytes, dict.GetTextLength());
  ExpectEntries(dict, {kB});
}

TEST(TxtSizeLimitTest, TextOfExactlyTheLimitIsAccepted) {
  std::string text = Records({kB});
  // LoadFromTXTText has no size argument and measures up to the first zero, so the padding here
  // has to be non-zero bytes.
  text.resize(kMaxTxtTextBytes + 1, 'x');
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(Records({kA}).c_str()));
  EXPECT_EQ(0u, dict.LoadFromTXTText(text.c_str()));
  ExpectEntries(dict, {kA});

  text.resize(kMaxTxtTextBytes);
  EXPECT_EQ(1u, dict.LoadFromTXTText(text.c_str()));
  EXPECT_EQ(kMaxTxtTextBytes, dict.GetTextLength());
  EXPECT_NE(nullptr, dict.FindByKey("b"));
}

// A sysfs attribute reports a size of one page but delivers only its short
// text: the read falls short of the size query.
TEST(TxtFileLoadTest, ShortReadFailsTheLoad) {
  const char* kShortFile = "/sys/kernel/mm/transparent_hugepage/enabled";
  std::ifstream in(kShortFile, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Skips where the file cannot be read or holds a full page or more, since then the read would
  // not fall short.
  if (content.empty() || content.size() >= 4096) GTEST_SKIP() << "no short-reading file here";

  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(Records({kA}).c_str()));
  EXPECT_EQ(0u, dict.LoadFromTXTFileA(WinPath(kShortFile).c_str()));
  // Unlike a refused file, a short read costs the old content: it shows only once the read is
  // under way, and by then the pool with kA has been given up.
  EXPECT_EQ(nullptr, dict.textPool);
  EXPECT_EQ(nullptr, dict.entries);
  EXPECT_EQ(0u, dict.entryCount);
  EXPECT_EQ(0u, dict.GetTextLength());
  EXPECT_EQ(nullptr, dict.FindByKey("a"));
  ASSERT_EQ(1u, dict.LoadFromTXTText(Records({kB}).c_str()));  // usable again
}

}  // namespace
}  // namespace vemtra
