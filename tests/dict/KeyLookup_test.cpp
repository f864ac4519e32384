// TrimSpaces, CompareKeys and the key searches of TBCStringDict.
#include <cstring>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"

namespace vemtra {
namespace {

// A dictionary whose entry array in use is a test-owned table of keys. The
// dictionary's own blocks stay as the constructor made them, so its
// destructor frees only those.
class KeyTable {
 public:
  // texts_ holds the characters and table_ the records that point to them, so neither may be
  // resized once the dictionary has been given table_.data(). Searches return addresses inside
  // table_, which is why their results can be compared with at().
  explicit KeyTable(const std::vector<std::string>& keys) : texts_(keys) {
    for (std::string& text : texts_) {
      DictEntry entry = {};
      entry.eng = text.data();
      entry.engLen = static_cast<uint32_t>(text.size());
      entry.chi = kDictEmptyText;
      entry.remark = kDictEmptyText;
      table_.push_back(entry);
    }
    dict_.entries = table_.data();
    dict_.entryCount = static_cast<uint32_t>(table_.size());
  }
  // The dictionary is declared last and so destroyed first. Clearing entries before that keeps it
  // from being torn down while it points at memory it does not own.
  ~KeyTable() { dict_.entries = nullptr; }

  TBCStringDict& dict() { return dict_; }
  DictEntry* at(size_t i) { return &table_[i]; }
  std::vector<DictEntry>& table() { return table_; }

 private:
  std::vector<std::string> texts_;
  std::vector<DictEntry> table_;
  TBCStringDict dict_;
};

struct TrimCase {
  const char* name;
  std::string input;
  // Mode 0 returns a pointer past the leading spaces, and 1 moves the text to the start of the
  // buffer. The other modes tested cut only the trailing spaces, return null and leave the length
  // unwritten, unless no text remains.
  int32_t mode;
  int resultOffset;  // -1: null result
  std::string bufferAfter;  // the first input.size() + 1 bytes of the buffer
  bool writesLength;
  uint32_t length;
};

class TrimSpacesTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimSpacesTest, TrimsInPlace) {
  const TrimCase& c = GetParam();
  std::vector<char> buffer(c.input.begin(), c.input.end());
  buffer.push_back('\0');
  uint32_t length = 0xDEADBEEF;
  char* result = TrimSpaces(buffer.data(), c.mode, &length);
  if (c.resultOffset < 0) {
    EXPECT_EQ(nullptr, result);
  } else {
    EXPECT_EQ(buffer.data() + c.resultOffset, result);
  }
  EXPECT_EQ(c.bufferAfter, std::string(buffer.data(), buffer.size()));
  EXPECT_EQ(c.writesLength ? c.length : 0xDEADBEEF, length);
}

// A literal turned into a std::string ends at its first zero, so expected zeros are joined on as
// one-character strings. In ShiftMovesToStart they reveal the method: "  ab  " loses its trailing
// spaces, then "ab" and its zero move down by two, which leaves the old b at offset 3.
const std::string kZ(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimSpacesTest,
    testing::Values(
        TrimCase{"AdvanceKeepsLeadingSpaces", "  ab  ", 0, 2, "  ab" + kZ + kZ + kZ, true, 2},
        TrimCase{"ShiftMovesToStart", "  ab  ", 1, 0, "ab" + kZ + "b" + kZ + kZ + kZ, true, 2},
        TrimCase{"OtherModeCutsTrailingOnly", "  ab  ", 2, -1, "  ab" + kZ + kZ + kZ, false, 0},
        TrimCase{"NegativeMode", "x ", -1, -1, "x" + kZ + kZ, false, 0},
        TrimCase{"OnlySpacesAdvance", "   ", 0, 0, kZ + kZ + kZ + kZ, true, 0},
        TrimCase{"OnlySpacesShift", "   ", 1, 0, kZ + kZ + kZ + kZ, true, 0},
        TrimCase{"OnlySpacesOtherMode", "   ", 5, 0, kZ + kZ + kZ + kZ, true, 0},
        TrimCase{"Empty", "", 0, 0, kZ, true, 0},
        TrimCase{"EmptyOtherMode", "", 9, 0, kZ, true, 0},
        TrimCase{"OnlySpaceIsTrimmed", "\t a\r\n ", 0, 0, "\t a\r\n" + kZ + kZ, true, 5},
        TrimCase{"InnerSpacesStay", " a b ", 1, 0, "a b" + kZ + kZ + kZ, true, 3}),
    [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

TEST(TrimSpacesTest, NullTextAndNullLength) {
  uint32_t length = 42;
  EXPECT_EQ(nullptr, TrimSpaces(nullptr, 0, &length));
  EXPECT_EQ(42u, length);
  char text[] = " a ";
  EXPECT_EQ(text + 1, TrimSpaces(text, 0, nullptr));
}

// The result is 1 for equal keys, 2 if the first sorts lower and 3 if it sorts higher. Signed
// chars would put 0x80 and 0xB0 before the letters. A key that is the beginning of a longer one
// sorts first.
TEST(CompareKeysTest, OrdersUnsignedBytes) {
  struct Case {
    const char* a;
    const char* b;
    int32_t expected;
  } cases[] = {
      {"abc", "abd", 2}, {"abd", "abc", 3}, {"ab", "abc", 2},    {"abc", "ab", 3},
      {"abc", "abc", 1}, {"", "", 1},       {"\xB0", "z", 3},    {"z", "\xB0", 2},
      {"", "a", 2},      {"A", "a", 2},     {"\xB0\xA1", "\xB0\xA2", 2}, {"\x7F", "\x80", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TBCStringDict::CompareKeys(c.a, c.b)) << c.a << " vs " << c.b;
  }
}

TEST(FindByKeyTest, TrimsACopyOfTheKey) {
  KeyTable keys({"ab", "abc", "abd"});
  const char key[] = " abc  ";
  EXPECT_EQ(keys.at(1), keys.dict().FindByKey(key));
  EXPECT_STREQ(" abc  ", key);
  EXPECT_EQ(1, keys.dict().FindIndexByKey(key));
  EXPECT_STREQ(" abc  ", key);
}

TEST(FindByKeyTest, KeysWithOuterSpacesAreNeverFound) {
  // AddEntry would trim these keys, so the table is filled directly. The searches trim their
  // argument and then look for a text that no entry holds.
  KeyTable keys({" lead", "plain", "trail "});
  EXPECT_EQ(nullptr, keys.dict().FindByKey(" lead"));
  EXPECT_EQ(nullptr, keys.dict().FindByKey("trail "));
  EXPECT_EQ(keys.at(1), keys.dict().FindByKey("plain"));
  // "trail" sorts before "trail ": the search ends at its insertion point.
  EXPECT_EQ(2, keys.dict().FindIndexByKey("trail "));
  EXPECT_EQ(1, keys.dict().FindIndexByKey(" lead"));  // "lead" sorts after " lead"
}

TEST(FindByKeyTest, EmptyAndSpacesOnlyKeysMatchTheEmptyEng) {
  KeyTable keys({"", "a", "b"});
  for (const char* key : {"", " ", "    "}) {
    EXPECT_EQ(keys.at(0), keys.dict().FindByKey(key)) << '"' << key << '"';
    EXPECT_EQ(0, keys.dict().FindIndexByKey(key));
  }
  KeyTable noEmpty({"a", "b"});
  EXPECT_EQ(nullptr, noEmpty.dict().FindByKey("  "));
  EXPECT_EQ(0, noEmpty.dict().FindIndexByKey("  "));
}

TEST(FindByKeyTest, NullKeyNullArrayAndZeroCount) {
  KeyTable keys({"a"});
  EXPECT_EQ(nullptr, keys.dict().FindByKey(nullptr));
  // -1 means there was no key or no array to search. An array without entries gives 0 instead, the
  // place where a first key would go.
  EXPECT_EQ(-1, keys.dict().FindIndexByKey(nullptr));

  KeyTable none({});
  // data() of an empty vector may be null, so a real slot is lent here to reach the zero-count
  // case.
  std::vector<DictEntry> slot(1);  // a non-null array with entryCount 0
  none.dict().entries = slot.data();
  EXPECT_EQ(nullptr, none.dict().FindByKey("a"));
  EXPECT_EQ(0, none.dict().FindIndexByKey("a"));
  EXPECT_EQ(0, none.dict().FindIndexByKey(""));

  TBCStringDict fresh;  // entries null, whatever entryCount says
  fresh.entryCount = 5;
  EXPECT_EQ(nullptr, fresh.FindByKey("a"));
  EXPECT_EQ(-1, fresh.FindIndexByKey("a"));
}

// The index alone does not tell a hit from a miss: "a" and "b" both give 0, and only FindByKey
// separates them. For "c" the probes are 2, 0 and 1; "d" at 1 sorts higher, so the search stops
// with 1 as the insertion point.
TEST(FindIndexByKeyTest, InsertionPoints) {
  KeyTable keys({"b", "d", "f", "h", "\xB0\xA1"});
  struct Case {
    const char* key;
    int32_t expected;
  } cases[] = {
      {"a", 0}, {"b", 0}, {"c", 1}, {"d", 1}, {"e", 2}, {"g", 3}, {"h", 3},
      {"i", 4}, {"z", 4}, {"\xB0\xA1", 4}, {"\xB0\xA2", 5}, {"\xFF", 5}, {"  c ", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, keys.dict().FindIndexByKey(c.key)) << c.key;
  }
  EXPECT_EQ(nullptr, keys.dict().FindByKey("c"));
  EXPECT_EQ(keys.at(4), keys.dict().FindByKey("\xB0\xA1"));
}

// The probes are lo = 0, hi = count - 1, mid = (lo + hi) / 2. On tables that
// break the order or repeat keys, the outcome shows which entries were
// probed.
TEST(SearchKeyTest, ProbeSequence) {
  // A hit ends the search at once, so with equal keys the first one probed is returned. Otherwise
  // lo becomes mid + 1 or hi becomes mid - 1, and a completed miss returns lo. Searching seven
  // keys for "b" meets c at 3, a at 1 and z at 2, and ends with lo = 2.
  struct Case {
    std::vector<std::string> keys;
    const char* key;
    bool found;
    uint32_t index;
  } cases[] = {
      {{"k", "k", "k", "k", "k"}, "k", true, 2},
      {{"x", "k", "k", "k"}, "k", true, 1},             // first probe is 1, not 2
      {{"a", "k", "k", "k", "k", "k", "k", "z"}, "k", true, 3},
      {{"m", "a", "z", "c", "q", "b", "y"}, "b", false, 2},  // probes 3, 1, 2
      {{"m", "a", "z", "c", "q", "b", "y"}, "z", false, 7},  // probes 3, 5, 6
      {{"m", "a", "z", "c", "q", "b", "y"}, "m", false, 6},  // probes 3, 5, 6
      {{"m", "a", "z", "c", "q", "b", "y"}, "c", true, 3},
      {{"c", "b", "a"}, "a", false, 0},                       // probes 1, 0
      {{"c", "b", "a"}, "c", false, 3},                       // probes 1, 2
      {{"b"}, "a", false, 0},
      {{"b"}, "c", false, 1},
  };
  for (const Case& c : cases) {
    KeyTable keys(c.keys);
    uint32_t index = 99;
    EXPECT_EQ(c.found, keys.dict().SearchKey(c.key, &index)) << c.key;
    EXPECT_EQ(c.index, index) << c.key;
  }
}

TEST(SearchKeyTest, ProbedEntryWithoutEngEndsTheSearch) {
  KeyTable keys({"a", "b", "c"});
  // The first probe is (0 + 2) / 2 = 1, the entry without a key. The search gives up there with
  // index 0 and does not try either side, so "c" is not found although it is present.
  keys.table()[1].eng = nullptr;
  uint32_t index = 99;
  EXPECT_FALSE(keys.dict().SearchKey("b", &index));
  EXPECT_EQ(0u, index);
  EXPECT_EQ(nullptr, keys.dict().FindByKey("c"));
}

TEST(FindByNumberTest, ReadsFourLittleEndianBytesWithinTheText) {
  // Numbers 0, 5, 0x0605, 0x04030201; the short texts count their missing
  // bytes as zero even though other bytes follow their terminator.
  std::string storage("\x05\0\xEE\xEE\xEE\x05\x06\0\xEE\xEE", 10);
  // The table is ordered by number; CompareKeys would put the last key second. Four bytes make up
  // the number, so the 0x7F in that key plays no part.
  KeyTable keys({"", "\x05", "\x05\x06", "\x01\x02\x03\x04\x7F"});
  // Reading four bytes regardless of the terminator would give 0xEEEE0005 here instead of 5.
  keys.table()[1].eng = &storage[0];
  keys.table()[2].eng = &storage[5];
  TBCStringDict& dict = keys.dict();
  EXPECT_EQ(keys.at(0), dict.FindByNumber(0));
  EXPECT_EQ(keys.at(1), dict.FindByNumber(5));
  EXPECT_EQ(keys.at(2), dict.FindByNumber(0x0605));
  EXPECT_EQ(keys.at(3), dict.FindByNumber(0x04030201));
  EXPECT_EQ(nullptr, dict.FindByNumber(6));
  EXPECT_EQ(nullptr, dict.FindByNumber(0xFFFFFFFF));
}

TEST(FindByNumberTest, NullEngAndNullArray) {
  KeyTable keys({"\x01", "\x02", "\x03"});
  keys.table()[1].eng = nullptr;
  EXPECT_EQ(nullptr, keys.dict().FindByNumber(3));  // the first probe meets the null eng
  KeyTable none({});
  EXPECT_EQ(nullptr, none.dict().FindByNumber(0));
  TBCStringDict fresh;
  EXPECT_EQ(nullptr, fresh.FindByNumber(0));
}

}  // namespace
}  // namespace vemtra
