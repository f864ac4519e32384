// Construction, Release and the released state of TBCStringDict.
#include <cstring>
#include <string>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

// Checks what a dictionary holds before its first load and after Release, mostly by reading its
// fields directly. One hand-written record is loaded, the blocks are freed, and the counts left
// over are compared with the null pointers beside them. Lookups and saving must treat a null entry
// array as empty, because Release leaves entryCount at 1. A later load makes the same object
// usable again.
const char kOneRecord[] =
    "\r\ndravn_res_No.00000000\r\n"
    "dravn_res_ENG_Start\r\nkey\r\ndravn_res_ENG_End\r\n"
    "dravn_res_CHI_Start\r\nvalue\r\ndravn_res_CHI_End\r\n"
    "dravn_res_Remark00_Start\r\nnote\r\ndravn_res_Remark00_End\r\n";

TEST(CoreTest, NewDictionaryIsEmpty) {
  TBCStringDict dict;
  EXPECT_EQ(0u, dict.GetTextLength());
  EXPECT_EQ(0u, dict.entryCount);
  EXPECT_EQ(0u, dict.entryCapacity);
  EXPECT_EQ(0u, dict.textCapacity);
  EXPECT_EQ(0u, dict.textUsed);
  EXPECT_EQ(nullptr, dict.entries);
  EXPECT_NE(nullptr, dict.textPool);
  EXPECT_NE(nullptr, dict.entryStore);
  for (char c : dict.filePath) ASSERT_EQ('\0', c);
  EXPECT_EQ(kDictEmptyText, dict.matchKey);
  EXPECT_EQ(kDictEmptyText, dict.matchText);
  EXPECT_STREQ("", dict.LastDiagnostic());
  EXPECT_EQ(nullptr, dict.FindByKey("key"));
  EXPECT_EQ(nullptr, dict.FindByKey(""));
  EXPECT_EQ(-1, dict.FindIndexByKey("key"));
  EXPECT_EQ(nullptr, dict.FindByNumber(0));
}

TEST(CoreTest, ReleaseFreesBlocksKeepsCountsAndResetsCursors) {
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(kOneRecord));
  const uint32_t length = dict.textLength;
  // Both cursors point into the text pool, so Release has to move them to kDictEmptyText or they
  // would dangle once the pool is freed.
  dict.matchKey = dict.entries[0].eng + 1;  // a match in progress
  dict.matchText = dict.entries[0].chi;

  dict.Release();
  EXPECT_EQ(nullptr, dict.textPool);
  EXPECT_EQ(nullptr, dict.entryStore);
  EXPECT_EQ(nullptr, dict.entries);
  EXPECT_EQ(1u, dict.entryCount);
  EXPECT_EQ(1u, dict.entryCapacity);
  EXPECT_EQ(length, dict.GetTextLength());
  EXPECT_EQ(length, dict.textCapacity);
  EXPECT_EQ(length, dict.textUsed);
  EXPECT_EQ(kDictEmptyText, dict.matchKey);
  EXPECT_EQ(kDictEmptyText, dict.matchText);

  dict.Release();  // the second call changes nothing
  EXPECT_EQ(nullptr, dict.textPool);
  EXPECT_EQ(1u, dict.entryCount);
  EXPECT_EQ(length, dict.GetTextLength());
}

TEST(CoreTest, ReleasedDictionaryIsSafeAndLoadsAgain) {
  test::ScopedTempDir dir;
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(kOneRecord));
  dict.Release();

  // entryCount still says 1, but there is no entry array to read.
  EXPECT_EQ(nullptr, dict.FindByKey("key"));
  EXPECT_EQ(-1, dict.FindIndexByKey("key"));
  // The number is the key itself read as little-endian bytes: 'k' 0x6B, 'e' 0x65, 'y' 0x79 and the
  // terminating zero.
  EXPECT_EQ(nullptr, dict.FindByNumber(0x0079656B));
  // Starts at 7 to show that a failed search still writes the index.
  uint32_t index = 7;
  EXPECT_FALSE(dict.SearchKey("key", &index));
  EXPECT_EQ(0u, index);

  // A save writes just the header and the footer.
  const std::string path = dir.File("released.txt");
  EXPECT_EQ(75 + 25, dict.SaveToTXTFileA(path.c_str()));
  EXPECT_EQ(100u, test::ReadBytes(path).size());

  ASSERT_EQ(1u, dict.LoadFromTXTText(kOneRecord));
  DictEntry* entry = dict.FindByKey("key");
  ASSERT_NE(nullptr, entry);
  EXPECT_STREQ("value", entry->chi);
}

// There is nothing to compare here: the end of each scope runs the destructor, and a second free
// would show only as a heap error.
TEST(CoreTest, DestructorAfterLoadAndReleaseDoesNotDoubleFree) {
  {
    TBCStringDict dict;
    ASSERT_EQ(1u, dict.LoadFromTXTText(kOneRecord));
  }
  {
    TBCStringDict dict;
    dict.Release();
  }
}

}  // namespace
}  // namespace vemtra
