// Saving the TXT dictionary form: the bytes written, appending, the result
// sum, the header's clock and the round trip through the loader.
#include <cstdio>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "dict/TxtForm.h"
#include "gtest/gtest.h"
#include "platform/WinApi.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TxtRecords.h"

namespace vemtra {
namespace {

using test::TxtRecords;
using Texts = test::TxtTexts;

// Takes an int so that loop counters can be passed as they are; the cast gives the helper the
// unsigned record number it works with.
std::string Record(int number, const Texts& t) { return test::TxtRecord(static_cast<uint32_t>(number), t); }
std::string Records(const std::vector<Texts>& entries) { return TxtRecords(entries); }

// 25 bytes: three line breaks make 6, the marker 17 and the closing line break 2. The size checks
// below count on this number.
const char kFooter[] = "\r\n\r\n\r\ndravn_res_All_End\r\n";

// Builds the header expected for time t. Its fields have fixed widths, so with a four-digit year
// it is 75 bytes long: 50 of text up to the date, 10 for the date, a space, 8 for the time and 6
// for three line breaks. Weekday and milliseconds do not appear in it.
std::string Header(const SYSTEMTIME& t) {
  char out[128];
  snprintf(out, sizeof(out),
           "Tarnbrooke TBCStringDict::SaveToTXTFileA Ver.0.19 %04d-%02d-%02d %02d:%02d:%02d"
           "\r\n\r\n\r\n",
           t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return out;
}

// The tests save under the path with '/' and load under the path this returns, so both separators
// have to reach the same file.
std::string WinPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Saves dict to path and checks that what was appended is a header stamped
// with the save time, then body, then the footer. Returns the save result.
int32_t SaveAndCheck(TBCStringDict& dict, const std::string& path, const std::string& body,
                     size_t oldSize = 0) {
  // Reading the clock on both sides of the save allows for a second ticking over during it: the
  // header may carry either time.
  SYSTEMTIME before, after;
  GetSystemTime(&before);
  const int32_t result = dict.SaveToTXTFileA(path.c_str());
  GetSystemTime(&after);
  const std::string file = test::ReadText(path);
  EXPECT_EQ(oldSize + 75 + body.size() + 25, file.size());
  // Without this return, substr(oldSize + 75) would throw on a file that is too short and hide the
  // size failure just reported.
  if (file.size() < oldSize + 75) return result;
  const std::string header = file.substr(oldSize, 75);
  EXPECT_TRUE(header == Header(SaveTimeFromUtc(before)) ||
              header == Header(SaveTimeFromUtc(after)))
      << header;
  EXPECT_EQ(body + kFooter, file.substr(oldSize + 75));
  return result;
}

// Nothing lies between header and footer, so the result is 75 + 25 = 100 bytes, and loading such a
// file yields zero entries.
TEST(TxtSaveTest, EmptyDictionaryWritesHeaderAndFooter) {
  test::ScopedTempDir dir;
  TBCStringDict dict;
  const std::string path = dir.File("empty.txt");
  EXPECT_EQ(100, SaveAndCheck(dict, path, ""));
  TBCStringDict loaded;
  EXPECT_EQ(0u, loaded.LoadFromTXTFileA(WinPath(path).c_str()));
}

TEST(TxtSaveTest, RoundTripKeepsEntriesInOrder) {
  // The sets cover a single entry, empty texts, line breaks inside or making up a text,
  // surrounding spaces, bytes above 0x7F and a remark that ends in a lone carriage return. Each
  // must come back byte for byte.
  const std::vector<std::vector<Texts>> sets = {
      {{"a", "A", "first"}},
      {{"", "", ""}, {"b", "", ""}, {"c", "C", ""}},
      {{"line1\r\nline2", "\r\n", "x\ny"}, {"m", "\xD6\xD0\xCE\xC4", " spaced "}},
      {{"\xB0\xA1", "\xB0\xA1\xB0\xA2", "r"}, {"\xFF\xFE", "z", "\r"}},
  };
  for (size_t s = 0; s < sets.size(); ++s) {
    SCOPED_TRACE(s);
    const std::vector<Texts>& entries = sets[s];
    // Numbers in the source text are ignored; the writer renumbers from 0.
    std::string source;
    // Numbering starts at 70 here, while body below comes from Records, which numbers from 0, so a
    // writer that kept the loaded numbers would fail the comparison.
    for (size_t i = 0; i < entries.size(); ++i) source += Record(70 + static_cast<int>(i), entries[i]);
    TBCStringDict dict;
    ASSERT_EQ(entries.size(), dict.LoadFromTXTText(source.c_str()));

    test::ScopedTempDir dir;
    const std::string path = dir.File("d.txt");
    const std::string body = Records(entries);
    EXPECT_EQ(static_cast<int32_t>(75 + body.size() + 25), SaveAndCheck(dict, path, body));

    TBCStringDict loaded;
    ASSERT_EQ(entries.size(), loaded.LoadFromTXTFileA(WinPath(path).c_str()));
    for (size_t i = 0; i < entries.size(); ++i) {
      const DictEntry& e = loaded.entries[i];
      // Building the string from pointer and length checks the stored length along with the bytes.
      EXPECT_EQ(entries[i].eng, std::string(e.eng, e.engLen)) << i;
      EXPECT_EQ(entries[i].chi, std::string(e.chi, e.chiLen)) << i;
      EXPECT_EQ(entries[i].remark, std::string(e.remark, e.remarkLen)) << i;
    }
    // Finding the last key shows that lookup works on a dictionary loaded from a file, beyond the
    // entries merely being listed.
    EXPECT_NE(nullptr, loaded.FindByKey(entries.back().eng.c_str()));
  }
}

TEST(TxtSaveTest, SavesAppendToAnExistingFile) {
  test::ScopedTempDir dir;
  const std::string path = dir.File("d.txt");
  const std::vector<Texts> entries = {{"a", "A", ""}, {"b", "B", "rb"}};
  TBCStringDict dict;
  ASSERT_EQ(2u, dict.LoadFromTXTText(Records(entries).c_str()));

  test::WriteText(path, "old content");
  // "old content" is 11 bytes, so the first save must begin at offset 11, and its result counts
  // only the bytes it added. The second begins at 11 + first and must add just as many.
  const int32_t first = SaveAndCheck(dict, path, Records(entries), 11);
  EXPECT_EQ(static_cast<int32_t>(test::ReadBytes(path).size() - 11), first);
  EXPECT_EQ(first, SaveAndCheck(dict, path, Records(entries), 11 + first));

  TBCStringDict loaded;
  // The loader has to pass over the old text and read on beyond the first footer: two saves of a,
  // b load as a, b, a, b.
  ASSERT_EQ(4u, loaded.LoadFromTXTFileA(WinPath(path).c_str()));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_STREQ(i % 2 ? "b" : "a", loaded.entries[i].eng);
}

TEST(TxtSaveTest, ResultSumsTheThreeWrites) {
  test::ScopedTempDir dir;
  TBCStringDict dict;
  // A null path gives 0, unlike a path that cannot be opened, where each attempted write adds -1:
  // header and footer make -2, and a body makes it -3.
  EXPECT_EQ(0, dict.SaveToTXTFileA(nullptr));
  const std::string missing = dir.File("no/such/dir/d.txt");
  EXPECT_EQ(-2, dict.SaveToTXTFileA(missing.c_str()));  // no body write without entries
  ASSERT_EQ(1u, dict.LoadFromTXTText(Record(0, {"a", "A", ""}).c_str()));
  EXPECT_EQ(-3, dict.SaveToTXTFileA(missing.c_str()));
  EXPECT_FALSE(test::FileExists(missing));
}

// Texts are written without escaping, so an end marker within chi ends that text early on loading.
// Only "before" is kept, and the remark after the real marker is still found.
TEST(TxtSaveTest, MarkerInsideATextDoesNotSurvive) {
  std::string key = "k", chi = "before\r\ndravn_res_CHI_End\r\nafter", remark = "r";
  // The entry points into local strings and not into memory of the dictionary, which is why the
  // table is detached again before dict is destroyed.
  DictEntry entry = {&key[0], &chi[0], &remark[0], 1, static_cast<uint32_t>(chi.size()), 1};
  TBCStringDict dict;
  dict.entries = &entry;
  dict.entryCount = 1;
  test::ScopedTempDir dir;
  const std::string path = dir.File("d.txt");
  ASSERT_GT(dict.SaveToTXTFileA(path.c_str()), 0);
  dict.entries = nullptr;
  TBCStringDict loaded;
  ASSERT_EQ(1u, loaded.LoadFromTXTFileA(WinPath(path).c_str()));
  EXPECT_STREQ("before", loaded.entries[0].chi);
  EXPECT_STREQ("r", loaded.entries[0].remark);
}

// Entries that share one long text add up to far more than textLength; the
// body must still fit its buffer. A null text with a length writes nothing.
TEST(TxtSaveTest, SharedTextsLongerThanTextLength) {
  std::string shared(10000, 's');
  std::vector<DictEntry> table(40);
  for (DictEntry& e : table) {
    e = {&shared[0], &shared[0], &shared[0], 10000, 10000, 10000};
  }
  // The lengths decide what is written: the null key with length 7 gives an empty text, and length
  // 3 takes just "sss" from the 10000 shared bytes.
  table[0] = {nullptr, &shared[0], kDictEmptyText, 7, 3, 0};
  TBCStringDict dict;
  dict.entries = table.data();
  dict.entryCount = static_cast<uint32_t>(table.size());
  // Setting the table directly leaves the text length at 0, while the other 39 entries alone hold
  // 39 * 30000 = 1170000 bytes of text. A buffer sized from GetTextLength would be far too small.
  ASSERT_EQ(0u, dict.GetTextLength());

  test::ScopedTempDir dir;
  const std::string path = dir.File("d.txt");
  std::string body = Record(0, {"", "sss", ""});
  for (int i = 1; i < 40; ++i) body += Record(i, {shared, shared, shared});
  const int32_t result = SaveAndCheck(dict, path, body);
  dict.entries = nullptr;
  EXPECT_EQ(static_cast<int32_t>(75 + body.size() + 25), result);
}

// For example, 17:30 on 31 December 2023 plus eight hours is 25:30, which becomes 01:30 on 1
// January 2024. The cases also cover the last minute before the carry, leap years (2000 is one,
// 2100 is not) and the weekday wrapping from 6 to 0.
TEST(SaveTimeTest, AddsEightHoursWithCarry) {
  struct Case {
    SYSTEMTIME utc;
    SYSTEMTIME expected;
  } cases[] = {
      // year, month, weekday, day, hour, minute, second, ms
      {{2023, 12, 0, 31, 17, 30, 0, 0}, {2024, 1, 1, 1, 1, 30, 0, 0}},
      {{2023, 12, 0, 31, 15, 59, 59, 999}, {2023, 12, 0, 31, 23, 59, 59, 999}},
      {{2023, 12, 0, 31, 16, 0, 0, 0}, {2024, 1, 1, 1, 0, 0, 0, 0}},
      {{2024, 6, 3, 12, 0, 5, 6, 7}, {2024, 6, 3, 12, 8, 5, 6, 7}},
      {{2024, 2, 3, 28, 20, 0, 0, 0}, {2024, 2, 4, 29, 4, 0, 0, 0}},
      {{2024, 2, 4, 29, 20, 0, 0, 0}, {2024, 3, 5, 1, 4, 0, 0, 0}},
      {{2023, 2, 2, 28, 20, 0, 0, 0}, {2023, 3, 3, 1, 4, 0, 0, 0}},
      {{2000, 2, 1, 28, 23, 0, 0, 0}, {2000, 2, 2, 29, 7, 0, 0, 0}},
      {{2100, 2, 0, 28, 23, 0, 0, 0}, {2100, 3, 1, 1, 7, 0, 0, 0}},
      {{2024, 4, 2, 30, 22, 0, 0, 0}, {2024, 5, 3, 1, 6, 0, 0, 0}},
      {{2024, 1, 6, 31, 22, 0, 0, 0}, {2024, 2, 0, 1, 6, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const SYSTEMTIME got = SaveTimeFromUtc(c.utc);
    SCOPED_TRACE(Header(c.utc));
    // Header shows neither weekday nor milliseconds, so those two are compared separately below.
    EXPECT_EQ(Header(c.expected), Header(got));
    EXPECT_EQ(c.expected.wDayOfWeek, got.wDayOfWeek);
    EXPECT_EQ(c.expected.wMilliseconds, got.wMilliseconds);
  }
}

// The record writer the save uses, on its own: the bytes of the hand-written
// record, its size told in advance, and record numbers of more than eight
// digits written in full.
TEST(TxtRecordWriterTest, WritesTheRecordItSizes) {
  const struct {
    uint32_t number;
    Texts texts;
  } cases[] = {
      {0, Texts("", "")},
      {7, Texts("key", "\xd6\xd0\xce\xc4", "note")},
      {99999999, Texts("a", "b", "c")},
      {123456789, Texts("nine digits", "x")},
      {4294967295u, Texts("ten digits", "y")},
  };
  for (const auto& c : cases) {
    // The existing text shows that the writer appends and does not overwrite; its 6 bytes are
    // taken off again when the size is compared.
    std::string written = "prefix";
    AppendTxtRecord(written, c.number, c.texts.eng, c.texts.chi, c.texts.remark);
    EXPECT_EQ(written, "prefix" + test::TxtRecord(c.number, c.texts)) << c.number;
    EXPECT_EQ(written.size() - 6, TxtRecordSize(c.number, c.texts.eng.size(), c.texts.chi.size(),
                                                c.texts.remark.size()));
  }
}

}  // namespace
}  // namespace vemtra
