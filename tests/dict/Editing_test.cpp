// Editing of TBCStringDict: AddEntry, InsertEmptyEntry, SetEng/SetChi/
// SetRemark and the growth of the text pool and the entry array.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

// Checks how edits place texts in one shared pool and keep an array of records that point into it.
// An edit makes sure there is room, growing the pool or the array when the limit would be reached,
// and then appends its text or overwrites a longer one. Existing texts must still read the same
// after a growth, so the tests compare exact offsets, capacities and neighbouring entries. Size
// limits are reached by writing false capacities and counts into the fields and restoring them
// afterwards. Released dictionaries with stale counts and a save followed by a load are covered
// last.
constexpr uint32_t kAddEntryExtra = 0x100000 + 12;
// Growth reserves 1 MiB beyond the texts, plus four bytes for each text stored: its terminating
// zero and three spare bytes. AddEntry stores three texts, which gives the 12 above; SetChi and
// SetRemark store one, which gives the 4 here.
constexpr uint32_t kSetTextExtra = 0x100000 + 4;

const char kOneRecord[] =
    "\r\ndravn_res_No.00000000\r\n"
    "dravn_res_ENG_Start\r\nkey\r\ndravn_res_ENG_End\r\n"
    "dravn_res_CHI_Start\r\nvalue\r\ndravn_res_CHI_End\r\n"
    "dravn_res_Remark00_Start\r\nnote\r\ndravn_res_Remark00_End\r\n";

// Turns a stored pointer into its distance from the pool start, so a position can still be
// compared after the pool has moved. It holds only for texts in the current pool, not for
// kDictEmptyText.
uint32_t PoolOffset(const TBCStringDict& dict, const char* text) {
  return static_cast<uint32_t>(text - dict.textPool);
}

std::vector<std::string> Keys(const TBCStringDict& dict) {
  std::vector<std::string> keys;
  for (uint32_t i = 0; i < dict.entryCount; ++i) keys.emplace_back(dict.entries[i].eng);
  return keys;
}

// Every entry's texts read as zero-terminated strings of their recorded
// lengths.
void ExpectLengthsMatch(const TBCStringDict& dict) {
  for (uint32_t i = 0; i < dict.entryCount; ++i) {
    const DictEntry& e = dict.entries[i];
    EXPECT_EQ(e.engLen, strlen(e.eng)) << i;
    EXPECT_EQ(e.chiLen, strlen(e.chi)) << i;
    EXPECT_EQ(e.remarkLen, strlen(e.remark)) << i;
  }
}

TEST(AddEntryTest, FirstEntryGrowsBothStores) {
  TBCStringDict dict;
  DictEntry* e = dict.AddEntry("key", "chi", "remark");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(&dict.entries[0], e);
  EXPECT_EQ(dict.entryStore, dict.entries);
  EXPECT_EQ(1u, dict.entryCount);
  EXPECT_EQ(10000u, dict.entryCapacity);
  EXPECT_EQ(3u + 3u + 6u + kAddEntryExtra, dict.textCapacity);
  // Texts start at offset 0, each followed by its zero and three spare bytes.
  EXPECT_EQ(dict.textPool, e->eng);
  EXPECT_EQ(7u, PoolOffset(dict, e->chi));
  EXPECT_EQ(14u, PoolOffset(dict, e->remark));
  EXPECT_STREQ("key", e->eng);
  EXPECT_STREQ("chi", e->chi);
  EXPECT_STREQ("remark", e->remark);
  // Each text takes its length plus 4: (3 + 4) + (3 + 4) + (6 + 4) = 24, which is where the next
  // entry would start.
  EXPECT_EQ(24u, dict.textUsed);
  EXPECT_EQ(24u, dict.GetTextLength());
  // The slots above entryCount stay zero.
  EXPECT_EQ(nullptr, dict.entries[1].eng);
  EXPECT_EQ(0u, dict.entries[9999].remarkLen);
}

struct StoredTexts {
  const char* key;
  const char* chi;
  const char* remark;
  const char* eng;
  const char* storedChi;
  const char* storedRemark;
};

class AddEntryTextsTest : public testing::TestWithParam<StoredTexts> {};

TEST_P(AddEntryTextsTest, StoresTrimmedKeyAndTexts) {
  const StoredTexts& c = GetParam();
  TBCStringDict dict;
  const DictEntry* e = dict.AddEntry(c.key, c.chi, c.remark);
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ(c.eng, e->eng);
  EXPECT_STREQ(c.storedChi, e->chi);
  EXPECT_STREQ(c.storedRemark, e->remark);
  ExpectLengthsMatch(dict);
  EXPECT_EQ(e, dict.FindByKey(c.key));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddEntryTextsTest,
    testing::Values(
        // Null chi and remark take the key as passed in, spaces and all.
        StoredTexts{"  abc  ", nullptr, nullptr, "abc", "  abc  ", "  abc  "},
        StoredTexts{"abc", "", nullptr, "abc", "", "abc"},
        StoredTexts{"abc", nullptr, "", "abc", "abc", ""},
        StoredTexts{"   ", "x", "y", "", "x", "y"},
        StoredTexts{"", "", "", "", "", ""},
        StoredTexts{"\xC4\xE3 ", "\xBA\xC3", "r", "\xC4\xE3", "\xBA\xC3", "r"}));

TEST(AddEntryTest, NullKeyChangesNothing) {
  TBCStringDict dict;
  char* pool = dict.textPool;
  EXPECT_EQ(nullptr, dict.AddEntry(nullptr, "chi", "remark"));
  EXPECT_EQ(pool, dict.textPool);
  EXPECT_EQ(nullptr, dict.entries);
  EXPECT_EQ(0u, dict.textCapacity);
}

TEST(AddEntryTest, PresentKeyReturnsTheEntryUnchanged) {
  TBCStringDict dict;
  DictEntry* first = dict.AddEntry("abc", "one", "r1");
  ASSERT_NE(nullptr, dict.AddEntry("b", "two", "r2"));
  const uint32_t length = dict.textLength;
  const uint32_t used = dict.textUsed;

  // Trimming turns this key into "abc", so it is a duplicate: the first entry keeps its texts, and
  // neither the pool nor the count moves. The pointer from the first call can still be compared
  // because "b" went in behind it and the array did not grow.
  DictEntry* again = dict.AddEntry("  abc ", "three", "r3");
  EXPECT_EQ(first, again);
  EXPECT_STREQ("one", again->chi);
  EXPECT_STREQ("r1", again->remark);
  EXPECT_EQ(2u, dict.entryCount);
  EXPECT_EQ(length, dict.textLength);
  EXPECT_EQ(used, dict.textUsed);
}

TEST(AddEntryTest, KeepsKeysInOrder) {
  TBCStringDict dict;
  const std::vector<std::string> keys = {"m", "c", "\xB0\xA1", "z", "a", "ab", "", "c d", "A"};
  for (const std::string& k : keys) ASSERT_NE(nullptr, dict.AddEntry(k.c_str(), ("v" + k).c_str(), nullptr));
  std::vector<std::string> sorted = keys;
  // CompareKeys returns 2 when the first key sorts lower, which gives std::sort the strict order
  // it needs. Bytes count as unsigned, so the result is "", "A", "a", "ab", "c", "c d", "m", "z"
  // and last the key starting with byte 0xB0.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return TBCStringDict::CompareKeys(a.c_str(), b.c_str()) == 2;
  });
  EXPECT_EQ(sorted, Keys(dict));
  for (const std::string& k : keys) {
    const DictEntry* e = dict.FindByKey(k.c_str());
    ASSERT_NE(nullptr, e) << k;
    EXPECT_EQ("v" + k, e->chi);
  }
  ExpectLengthsMatch(dict);
}

TEST(AddEntryTest, RemarkOfKeyWithLeadingSpacesSurvivesLaterEntries) {
  TBCStringDict dict;
  // The five leading spaces take up pool space ahead of the key, and eng points past them. An
  // append position worked out from the trimmed length would be 32 instead of 37, and the next
  // entry would overwrite the end of this remark.
  ASSERT_NE(nullptr, dict.AddEntry("     abc", "translation", "remark"));
  ASSERT_NE(nullptr, dict.AddEntry("b", "bbbbbbbbbbbbbbbb", "cccccccccccccccc"));
  ASSERT_NE(nullptr, dict.AddEntry("c", "dddd", "eeee"));
  const DictEntry* e = dict.FindByKey("abc");
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("translation", e->chi);
  EXPECT_STREQ("remark", e->remark);
  // The append position is measured from the remark: 5 + 3 + 11 + 6 + 12.
  EXPECT_EQ(37u, PoolOffset(dict, dict.FindByKey("b")->eng));
}

TEST(AddEntryTest, TextsExactlyReachingTheCapacityGrowThePool) {
  // After the first entry the pool has 1 + 1 + 1 + kAddEntryExtra bytes and
  // 15 in use; key "k", an empty remark and a chi of n bytes need n + 13.
  const uint32_t capacity = 3 + kAddEntryExtra;
  // This comes to 0x100000, or 1,048,576. A chi of room - 13 bytes brings the use to exactly the
  // capacity and must grow the pool; one byte less leaves a single byte free and must not.
  const uint32_t room = capacity - 15;
  for (uint32_t n : {room - 13, room - 14}) {
    TBCStringDict dict;
    ASSERT_NE(nullptr, dict.AddEntry("a", "b", "c"));
    ASSERT_EQ(capacity, dict.textCapacity);
    const std::string chi(n, 'x');
    const DictEntry* e = dict.AddEntry("k", chi.c_str(), "");
    ASSERT_NE(nullptr, e);
    if (n == room - 13) {
      EXPECT_EQ(capacity + 1 + n + kAddEntryExtra, dict.textCapacity);
      EXPECT_EQ(capacity, PoolOffset(dict, e->eng));  // appended at the old capacity
    } else {
      EXPECT_EQ(capacity, dict.textCapacity);
      EXPECT_EQ(15u, PoolOffset(dict, e->eng));
    }
    EXPECT_EQ(chi, e->chi);
    EXPECT_STREQ("a", dict.entries[0].eng);
    EXPECT_STREQ("c", dict.entries[0].remark);
  }
}

TEST(AddEntryTest, EntryArrayGrowsByTenThousandKeepingTwoFreeSlots) {
  TBCStringDict dict;
  for (uint32_t i = 0; i < 9998; ++i) {
    char key[16];
    snprintf(key, sizeof key, "k%07u", i);
    ASSERT_NE(nullptr, dict.AddEntry(key, "", ""));
  }
  // 9,998 entries + 2 reach the capacity only at the next insertion.
  EXPECT_EQ(10000u, dict.entryCapacity);
  // The loop's last insertion saw 9,997 + 2 = 9,999 and stayed below the capacity. This one sees
  // 9,998 + 2 = 10,000, so the array grows before the entry goes in.
  ASSERT_NE(nullptr, dict.AddEntry("k9999999", "", ""));
  EXPECT_EQ(20000u, dict.entryCapacity);
  EXPECT_EQ(9999u, dict.entryCount);
  EXPECT_STREQ("k0000000", dict.entries[0].eng);
  EXPECT_STREQ("k0009997", dict.entries[9997].eng);
  EXPECT_EQ(nullptr, dict.entries[9999].eng);
}

TEST(AddEntryTest, SizesThatDoNotFitThirtyTwoBitsFailWithoutChange) {
  TBCStringDict dict;
  ASSERT_NE(nullptr, dict.AddEntry("a", "b", "c"));
  char* pool = dict.textPool;
  const uint32_t capacity = dict.textCapacity;
  const uint32_t used = dict.textUsed;

  // A pool so large that the next growth would pass 4 GiB (the checks come
  // before the block is touched, so the real block can stay small).
  dict.textCapacity = 0xFFF00000u;
  // With use and capacity equal, any new text forces a growth, and 0xFFF00000 + 0x100000 is
  // already 2^32 before the texts and their padding are added.
  dict.textUsed = 0xFFF00000u;
  EXPECT_EQ(nullptr, dict.AddEntry("b", "c", "d"));
  EXPECT_EQ(pool, dict.textPool);
  EXPECT_EQ(0xFFF00000u, dict.textCapacity);
  EXPECT_EQ(1u, dict.entryCount);
  dict.textCapacity = capacity;
  dict.textUsed = used;

  // An entry array whose next growth would pass 4 GiB of 24-byte records.
  DictEntry* store = dict.entryStore;
  // 178,956,970 records of 24 bytes take 4,294,967,280 bytes, the most that stay below 2^32.
  // Starting 5,000 records under that, a step of 10,000 goes past it, and a count two below the
  // capacity makes the next insertion need that step.
  dict.entryCapacity = 178956970u - 5000;
  dict.entryCount = dict.entryCapacity - 2;
  EXPECT_EQ(nullptr, dict.AddEntry("b", "c", "d"));
  // The same failed growth is reported in two ways: AddEntry returns null, InsertEmptyEntry
  // throws.
  EXPECT_THROW(dict.InsertEmptyEntry(0), std::bad_alloc);
  EXPECT_EQ(store, dict.entryStore);
  EXPECT_EQ(178956970u - 5002, dict.entryCount);
  dict.entryCapacity = 10000;
  dict.entryCount = 1;
  EXPECT_STREQ("a", dict.entries[0].eng);
}

// One of the three set operations and the text it replaces.
struct SetOperation {
  const char* name;
  int32_t (TBCStringDict::*set)(uint32_t, const char*);
  char* DictEntry::*text;
  uint32_t DictEntry::*length;
};

// The order matters: GrowthSizesAndThresholds picks an operation by its index here and expects 0
// to be SetEng.
const SetOperation kSetOperations[] = {
    {"SetEng", &TBCStringDict::SetEng, &DictEntry::eng, &DictEntry::engLen},
    {"SetChi", &TBCStringDict::SetChi, &DictEntry::chi, &DictEntry::chiLen},
    {"SetRemark", &TBCStringDict::SetRemark, &DictEntry::remark, &DictEntry::remarkLen},
};

// A dictionary of three entries whose texts are all five bytes long.
void FillThree(TBCStringDict& dict) {
  // Each entry takes 3 * (5 + 4) = 27 bytes, so the three together bring textUsed to 81. A failed
  // assertion ends only this function, not the test that calls it.
  ASSERT_NE(nullptr, dict.AddEntry("aaaaa", "AAAAA", "11111"));
  ASSERT_NE(nullptr, dict.AddEntry("bbbbb", "BBBBB", "22222"));
  ASSERT_NE(nullptr, dict.AddEntry("ccccc", "CCCCC", "33333"));
}

// A new text is written over the old one only if it is strictly shorter. Equal length appends:
// "vwxyz" over five bytes goes to the end and adds 5 + 4 = 9 to textUsed. Null counts as the empty
// text. Changing eng this way can break the key order, so the results are read by index and not
// through FindByKey.
TEST(SetTextTest, ShorterTextOverwritesInPlaceOtherTextsAppend) {
  struct Case {
    const char* text;
    bool inPlace;
  };
  const Case cases[] = {{"xy", true}, {"", true}, {nullptr, true}, {"vwxyz", false},
                        {"longer text", false}};
  for (const SetOperation& op : kSetOperations) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(op.name) + " " + (c.text ? c.text : "(null)"));
      TBCStringDict dict;
      FillThree(dict);
      char* old = dict.entries[1].*op.text;
      const std::string oldText = old;
      const uint32_t used = dict.textUsed;
      const uint32_t capacity = dict.textCapacity;
      const std::string expected = c.text ? c.text : "";

      EXPECT_EQ(1, (dict.*op.set)(1, c.text));
      const DictEntry& e = dict.entries[1];
      EXPECT_EQ(expected, e.*op.text);
      EXPECT_EQ(expected.size(), e.*op.length);
      EXPECT_EQ(capacity, dict.textCapacity);
      if (c.inPlace) {
        EXPECT_EQ(old, e.*op.text);
        EXPECT_EQ(used, dict.textUsed);
        EXPECT_EQ(used, dict.textLength);
      } else {
        EXPECT_EQ(used, PoolOffset(dict, e.*op.text));
        EXPECT_EQ(used + expected.size() + 4, dict.textUsed);
        EXPECT_EQ(dict.textUsed, dict.textLength);
        EXPECT_EQ(oldText, old);  // left in the pool, unreferenced
      }
      ExpectLengthsMatch(dict);
    }
  }
}

TEST(SetTextTest, EmptyTextOverAnEmptyTextAppendsOneZero) {
  TBCStringDict dict;
  ASSERT_NE(nullptr, dict.AddEntry("k", "", ""));
  const uint32_t used = dict.textUsed;
  // Zero is not shorter than zero, so even an empty text takes the append path and uses 0 + 4
  // bytes.
  EXPECT_EQ(1, dict.SetChi(0, nullptr));
  EXPECT_EQ(used, PoolOffset(dict, dict.entries[0].chi));
  EXPECT_EQ(used + 4, dict.textUsed);
  EXPECT_STREQ("", dict.entries[0].chi);
}

TEST(SetTextTest, IndexPastTheEndChangesTheLastEntry) {
  for (const SetOperation& op : kSetOperations) {
    for (uint32_t index : {3u, 4u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(std::string(op.name) + " " + std::to_string(index));
      TBCStringDict dict;
      FillThree(dict);
      EXPECT_EQ(1, (dict.*op.set)(index, "zzzzzzz"));
      EXPECT_STREQ("zzzzzzz", dict.entries[2].*op.text);
      EXPECT_STRNE("zzzzzzz", dict.entries[1].*op.text);
      EXPECT_EQ(3u, dict.entryCount);
    }
  }
}

TEST(SetTextTest, DictionaryWithoutEntriesIsRefusedWithoutEffect) {
  enum State { kNew, kReleased, kEmptyArray };
  for (const SetOperation& op : kSetOperations) {
    // Three ways to have nothing to edit: no array yet, an array freed while the count still says
    // 1, and an array present with a count of 0. A setter has to check both pointer and count,
    // because falling back to the last entry needs one to exist.
    for (State state : {kNew, kReleased, kEmptyArray}) {
      SCOPED_TRACE(std::string(op.name) + " state " + std::to_string(state));
      TBCStringDict dict;
      if (state == kReleased) {
        ASSERT_EQ(1u, dict.LoadFromTXTText(kOneRecord));
        dict.Release();  // entryCount still says 1
      } else if (state == kEmptyArray) {
        ASSERT_EQ(1u, dict.InsertEmptyEntry(0));
        dict.entryCount = 0;
      }
      char* pool = dict.textPool;
      const uint32_t used = dict.textUsed;
      const uint32_t length = dict.textLength;
      const uint32_t count = dict.entryCount;
      EXPECT_EQ(0, (dict.*op.set)(0, "text"));
      EXPECT_EQ(pool, dict.textPool);
      EXPECT_EQ(used, dict.textUsed);
      EXPECT_EQ(length, dict.textLength);
      EXPECT_EQ(count, dict.entryCount);
    }
  }
}

TEST(SetTextTest, GrowthSizesAndThresholds) {
  // After FillThree: capacity 15 + kAddEntryExtra, 81 bytes in use.
  const uint32_t capacity = 15 + kAddEntryExtra;
  const uint32_t room = capacity - 81;
  struct Case {
    size_t op;
    uint32_t len;
    uint32_t newCapacity;  // 0: no growth
  };
  // Use after an append in place would be 81 + len + 4. With len = room - 4 that equals the
  // capacity and the pool grows; with room - 5 it ends one byte short and the pool stays. SetEng
  // grows to twice the capacity plus len + 4, while the other two add len + 4 and 1 MiB to it.
  const Case cases[] = {
      {0, room - 4, 2 * capacity + (room - 4) + 4},  // exactly reaches the capacity
      {0, room - 5, 0},
      {1, room - 4, capacity + room - 4 + kSetTextExtra},
      {1, room - 5, 0},
      {2, room - 4, capacity + room - 4 + kSetTextExtra},
      {2, room - 5, 0},
  };
  for (const Case& c : cases) {
    const SetOperation& op = kSetOperations[c.op];
    SCOPED_TRACE(std::string(op.name) + " " + std::to_string(c.len));
    TBCStringDict dict;
    FillThree(dict);
    ASSERT_EQ(capacity, dict.textCapacity);
    ASSERT_EQ(81u, dict.textUsed);
    const std::string text(c.len, 'q');
    EXPECT_EQ(1, (dict.*op.set)(0, text.c_str()));
    const char* stored = dict.entries[0].*op.text;
    EXPECT_EQ(text, stored);
    if (c.newCapacity != 0) {
      EXPECT_EQ(c.newCapacity, dict.textCapacity);
      EXPECT_EQ(capacity, PoolOffset(dict, stored));
      EXPECT_EQ(capacity + c.len + 4, dict.textUsed);
    } else {
      EXPECT_EQ(capacity, dict.textCapacity);
      EXPECT_EQ(81u, PoolOffset(dict, stored));
      EXPECT_EQ(capacity - 1, dict.textUsed);
    }
    // Every other text was carried into the grown pool.
    EXPECT_STREQ("bbbbb", dict.entries[1].eng);
    EXPECT_STREQ("CCCCC", dict.entries[2].chi);
    EXPECT_STREQ("33333", dict.entries[2].remark);
    ExpectLengthsMatch(dict);
  }
}

TEST(SetTextTest, GrowthThatDoesNotFitThirtyTwoBitsThrowsWithoutChange) {
  for (const SetOperation& op : kSetOperations) {
    SCOPED_TRACE(op.name);
    TBCStringDict dict;
    FillThree(dict);
    char* pool = dict.textPool;
    const uint32_t capacity = dict.textCapacity;
    const uint32_t used = dict.textUsed;
    char* old = dict.entries[0].*op.text;
    // SetEng doubles the capacity, the others add 1 MiB.
    dict.textCapacity = dict.textUsed = op.set == &TBCStringDict::SetEng ? 0x80000000u : 0xFFF00000u;
    // Either capacity reaches 2^32 through the fixed part of the growth alone. The new text is
    // longer than the five bytes it replaces, so it cannot be written in place, and the full pool
    // leaves growth as the only way.
    EXPECT_THROW((dict.*op.set)(0, "longer text"), std::bad_alloc);
    EXPECT_EQ(pool, dict.textPool);
    EXPECT_EQ(old, dict.entries[0].*op.text);
    EXPECT_EQ(5u, dict.entries[0].*op.length);
    dict.textCapacity = capacity;
    dict.textUsed = used;
  }
}

TEST(SetTextTest, TextTakenFromThePoolSurvivesAGrowth) {
  // After a load every append grows the pool; the source texts are in it.
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(kOneRecord));
  // "value" is longer than "note", so this appends and grows the full pool while the source still
  // points into it. The characters have to be carried over before the old block is gone.
  EXPECT_EQ(1, dict.SetRemark(0, dict.entries[0].chi));
  EXPECT_STREQ("value", dict.entries[0].remark);
  // A shorter text taken from the entry's own text.
  EXPECT_EQ(1, dict.SetChi(0, dict.entries[0].chi + 2));
  // Source and target overlap in that call: three characters from offset 2 go to offset 0 of the
  // same text, in place because 3 is less than 5.
  EXPECT_STREQ("lue", dict.entries[0].chi);

  TBCStringDict other;
  ASSERT_EQ(1u, other.LoadFromTXTText(kOneRecord));
  char* pool = other.textPool;
  // The key is already present, so this call must not append. The call for "z" does, and it grows
  // the full pool while both its texts lie in the block being replaced.
  ASSERT_NE(nullptr, other.AddEntry(other.entries[0].eng, other.entries[0].chi,
                                    other.entries[0].remark));
  ASSERT_NE(nullptr, other.AddEntry("z", other.entries[0].chi, other.entries[0].remark));
  EXPECT_NE(pool, other.textPool);
  EXPECT_EQ(2u, other.entryCount);
  EXPECT_STREQ("value", other.entries[1].chi);
  EXPECT_STREQ("note", other.entries[1].remark);
}

TEST(SetTextTest, FirstAppendAfterALoadGrowsThePoolAtTheOldCapacity) {
  TBCStringDict dict;
  const uint32_t n = dict.LoadFromTXTText(kOneRecord);
  ASSERT_EQ(1u, n);
  const uint32_t capacity = dict.textCapacity;
  // A load leaves no spare room in the pool, so even the smallest append has to grow it.
  ASSERT_EQ(capacity, dict.textUsed);
  EXPECT_EQ(1, dict.SetEng(0, "kez"));  // same length: appended
  EXPECT_EQ(2 * capacity + 3 + 4, dict.textCapacity);
  EXPECT_EQ(capacity, PoolOffset(dict, dict.entries[0].eng));
  EXPECT_STREQ("kez", dict.entries[0].eng);
  EXPECT_STREQ("value", dict.entries[0].chi);
  EXPECT_EQ(capacity + 7, dict.textLength);
}

TEST(InsertEmptyEntryTest, AtTheStartAndPastTheEnd) {
  TBCStringDict dict;
  FillThree(dict);
  EXPECT_EQ(4u, dict.InsertEmptyEntry(0));
  // The return value is the new entry count. An index past the end appends without leaving a hole:
  // 5 with four entries fills slot 4.
  EXPECT_EQ(5u, dict.InsertEmptyEntry(5));
  EXPECT_EQ(6u, dict.InsertEmptyEntry(0xFFFFFFFFu));
  // Entries from slot 2 on move up by one, so "bbbbb" goes to slot 3 and the two empty entries at
  // the end go to slots 5 and 6.
  EXPECT_EQ(7u, dict.InsertEmptyEntry(2));
  EXPECT_EQ((std::vector<std::string>{"", "aaaaa", "", "bbbbb", "ccccc", "", ""}), Keys(dict));
  for (uint32_t i : {0u, 2u, 5u, 6u}) {
    const DictEntry& e = dict.entries[i];
    // EXPECT_EQ on char pointers compares addresses, so this asks for the shared constant itself
    // and not just for some empty text.
    EXPECT_EQ(kDictEmptyText, e.eng);
    EXPECT_EQ(kDictEmptyText, e.chi);
    EXPECT_EQ(kDictEmptyText, e.remark);
    EXPECT_EQ(0u, e.engLen + e.chiLen + e.remarkLen);
  }
  EXPECT_STREQ("BBBBB", dict.entries[3].chi);
  EXPECT_EQ(nullptr, dict.entries[7].eng);
}

TEST(InsertEmptyEntryTest, OnANewDictionaryGrowsTheArray) {
  TBCStringDict dict;
  EXPECT_EQ(1u, dict.InsertEmptyEntry(7));
  EXPECT_EQ(10000u, dict.entryCapacity);
  EXPECT_EQ(dict.entryStore, dict.entries);
  EXPECT_EQ(dict.entries, dict.FindByKey(""));
}

TEST(InsertEmptyEntryTest, EmptyEntriesSurviveAPoolGrowth) {
  TBCStringDict dict;
  ASSERT_NE(nullptr, dict.AddEntry("b", "B", "2"));
  EXPECT_EQ(2u, dict.InsertEmptyEntry(0));
  // Two MiB exceed the 1 MiB of spare room, so the pool is sure to grow. Growth has to adjust the
  // pointers into the pool but leave alone those to kDictEmptyText, which lies outside it.
  const std::string big(2 * 1024 * 1024, 'x');
  char* pool = dict.textPool;
  ASSERT_NE(nullptr, dict.AddEntry("c", big.c_str(), ""));
  ASSERT_NE(pool, dict.textPool);
  const DictEntry& e = dict.entries[0];
  EXPECT_EQ(kDictEmptyText, e.eng);
  EXPECT_EQ(kDictEmptyText, e.chi);
  EXPECT_EQ(kDictEmptyText, e.remark);
  EXPECT_STREQ("", e.chi);
  EXPECT_STREQ("B", dict.entries[1].chi);
  EXPECT_EQ(big, dict.entries[2].chi);
  // Giving the empty entry texts replaces the constant, never writes it.
  EXPECT_EQ(1, dict.SetEng(0, "a"));
  // An empty text over an empty one appends, so even this call gives chi a place in the pool
  // instead of writing to the constant.
  EXPECT_EQ(1, dict.SetChi(0, ""));
  EXPECT_STREQ("a", dict.entries[0].eng);
  EXPECT_STREQ("", kDictEmptyText);
}

TEST(ReleasedEditingTest, EditsStartFromAnEmptyDictionary) {
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(kOneRecord));
  dict.Release();  // counts and lengths still describe the old content

  // With a null entry array the old counts are stale, and the edit has to begin again from zero.
  // Otherwise the count would become 2 and the pool sizes would include the old content; now the
  // three texts take 3 * (3 + 4) = 21 bytes.
  DictEntry* e = dict.AddEntry("new", "chi", "rem");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(1u, dict.entryCount);
  EXPECT_EQ(10000u, dict.entryCapacity);
  EXPECT_EQ(dict.textPool, e->eng);
  EXPECT_EQ(3u + 3u + 3u + kAddEntryExtra, dict.textCapacity);
  EXPECT_EQ(21u, dict.textLength);
  EXPECT_EQ(nullptr, dict.FindByKey("key"));
  EXPECT_EQ(e, dict.FindByKey("new"));
}

TEST(ReleasedEditingTest, EmptyEntryThenTextOnAReleasedDictionary) {
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(kOneRecord));
  dict.Release();
  EXPECT_EQ(1u, dict.InsertEmptyEntry(3));
  EXPECT_EQ(nullptr, dict.textPool);
  // The pool is built by the first text.
  EXPECT_EQ(1, dict.SetChi(0, "chi"));
  ASSERT_NE(nullptr, dict.textPool);
  EXPECT_EQ(dict.textPool, dict.entries[0].chi);
  // The capacity from before Release must count as zero here, or this sum would come out larger.
  EXPECT_EQ(3u + kSetTextExtra, dict.textCapacity);
  EXPECT_EQ(7u, dict.textLength);
  EXPECT_EQ(kDictEmptyText, dict.entries[0].eng);
  EXPECT_EQ(1, dict.SetEng(0, "k"));
  EXPECT_EQ(dict.entries, dict.FindByKey("k"));
}

TEST(RoundTripTest, AddedEntriesSurviveSaveAndLoad) {
  test::ScopedTempDir dir;
  std::string path = dir.File("round.txt");
  std::replace(path.begin(), path.end(), '/', '\\');

  TBCStringDict dict;
  std::vector<std::string> keys;
  for (int i = 0; i < 500; ++i) {
    // 7919 and 500 share no factor, so the 500 keys are all different but come in scrambled order:
    // 0, 419, 338 and so on. Insertions therefore fall throughout the array and not just at its
    // end.
    keys.push_back("key " + std::to_string((i * 7919) % 500));
    // The value contains a line break of its own, which the loader must not take for the end of
    // the text.
    ASSERT_NE(nullptr, dict.AddEntry((" " + keys.back() + "  ").c_str(),
                                     ("chi\r\nline " + std::to_string(i)).c_str(),
                                     i % 3 == 0 ? "" : "remark"));
  }
  ASSERT_NE(nullptr, dict.AddEntry("\xC4\xE3\xBA\xC3", "\xCA\xC0\xBD\xE7", nullptr));
  keys.push_back("\xC4\xE3\xBA\xC3");
  ASSERT_GT(dict.SaveToTXTFileA(path.c_str()), 0);

  TBCStringDict loaded;
  ASSERT_EQ(dict.entryCount, loaded.LoadFromTXTFileA(path.c_str()));
  for (const std::string& k : keys) {
    const DictEntry* want = dict.FindByKey(k.c_str());
    const DictEntry* got = loaded.FindByKey(k.c_str());
    ASSERT_NE(nullptr, want) << k;
    ASSERT_NE(nullptr, got) << k;
    EXPECT_STREQ(want->chi, got->chi);
    EXPECT_STREQ(want->remark, got->remark);
  }
}

}  // namespace
}  // namespace vemtra
