/*
 * Runs FileRegionRead and FileRegionWrite on real files in a temporary directory. The two results
 * differ in meaning: a read returns the size of the whole file and reports the transferred bytes
 * through an out parameter, while a write returns the bytes written or -1. Two tables of cases
 * cover ordinary regions, and separate tests cover paths that cannot be opened and offsets beyond
 * 32 bits. Each test makes its own directory, so none depends on files left by another.
 */
#include "util/FileRegion.h"

#include <ostream>
#include <string>

#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::B;
using test::Bytes;
using test::ScopedTempDir;

// A filler that occurs in none of the file contents used here, so a byte the read should have left
// alone shows up when changed.
constexpr uint8_t kUntouched = 0xCC;

// One read. A case without a destination passes null; with length 0 this asks for the size alone.
struct ReadCase {
  const char* name;
  const char* existing;  // file contents; null: no file
  uint64_t offset;
  uint64_t length;
  bool withDestination;
  uint64_t expectedResult;
  const char* expectedPrefix;  // bytes that arrive, the rest stays kUntouched
  uint32_t expectedBytesRead;
};

// Names the case in test output.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class FileRegionReadTest : public testing::TestWithParam<ReadCase> {};

// For ShortNearTheEnd, offset 4 and length 8 on "abcdef" give result 6, a byte count of 2 and a
// destination of "ef" followed by six filler bytes.
TEST_P(FileRegionReadTest, ReturnsTheSizeAndFillsWhatArrives) {
  const ReadCase& c = GetParam();
  ScopedTempDir dir;
  const std::string path = dir.File("f.bin");
  if (c.existing != nullptr) test::WriteText(path, c.existing);

  Bytes destination(8, kUntouched);
  // No case expects 77, so the function has to store a count itself, including 0 when the file is
  // missing.
  uint32_t bytesRead = 77;
  const uint64_t result =
      FileRegionRead(path.c_str(), c.offset, c.length, c.withDestination ? destination.data() : nullptr,
                     &bytesRead);
  EXPECT_EQ(c.expectedResult, result);
  EXPECT_EQ(c.expectedBytesRead, bytesRead);
  Bytes expected = B(c.expectedPrefix);
  expected.resize(8, kUntouched);
  EXPECT_EQ(expected, destination);
}

// The length is cut to its low 32 bits: 2^32 + 2 reads two bytes. The names become test name
// suffixes, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileRegionReadTest,
    testing::Values(
        ReadCase{"SizeQuery", "abcdef", 0, 0, false, 6, "", 0},
        ReadCase{"SizeQueryOfEmptyFile", "", 0, 0, false, 0, "", 0},
        ReadCase{"MissingFile", nullptr, 0, 4, true, kFileRegionNoFile, "", 0},
        ReadCase{"MissingFileSizeQuery", nullptr, 0, 0, false, kFileRegionNoFile, "", 0},
        ReadCase{"Whole", "abcdef", 0, 6, true, 6, "abcdef", 6},
        ReadCase{"Middle", "abcdef", 2, 3, true, 6, "cde", 3},
        ReadCase{"ShortNearTheEnd", "abcdef", 4, 8, true, 6, "ef", 2},
        ReadCase{"AtTheEnd", "abcdef", 6, 4, true, 6, "", 0},
        ReadCase{"PastTheEnd", "abcdef", 100, 4, true, 6, "", 0},
        ReadCase{"OnlyTheLowHalfOfTheLength", "abcdef", 0, (uint64_t{1} << 32) | 2, true, 6, "ab", 2}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(FileRegionReadOpenTest, NullPathAndDirectoryCannotBeOpened) {
  ScopedTempDir dir;
  Bytes destination(4, kUntouched);
  EXPECT_EQ(kFileRegionNoFile, FileRegionRead(nullptr, 0, 4, destination.data()));
  EXPECT_EQ(kFileRegionNoFile, FileRegionRead(dir.path().c_str(), 0, 0, nullptr));
  EXPECT_EQ(kFileRegionNoFile, FileRegionRead(dir.path().c_str(), 0, 4, destination.data()));
  EXPECT_EQ(Bytes(4, kUntouched), destination);
}

TEST(FileRegionReadOpenTest, ReadOnlyFileIsReadable) {
  ScopedTempDir dir;
  const std::string path = dir.File("ro.bin");
  test::WriteText(path, "abc");
  test::MakeReadOnly(path);
  Bytes destination(3, 0);
  EXPECT_EQ(3u, FileRegionRead(path.c_str(), 0, 3, destination.data()));
  EXPECT_EQ(B("abc"), destination);
}

TEST(FileRegionLargeTest, SixtyFourBitSizesAndOffsets) {
  ScopedTempDir dir;
  const std::string path = dir.File("big.bin");
  // In 32 bits this size would shrink to 100 and the offset below to 8, so truncation of the size
  // is visible in the first check.
  const uint64_t kSize = (uint64_t{4} << 30) + 100;
  const uint64_t kOffset = (uint64_t{4} << 30) + 8;
  if (!test::MakeSparseFile(path, kSize)) GTEST_SKIP() << "no sparse files here";

  EXPECT_EQ(kSize, FileRegionRead(path.c_str(), 0, 0, nullptr));
  // OPEN_ALWAYS keeps the existing contents. The four bytes end at 4 GiB + 12, inside the file, so
  // the size stays as it was until the append.
  EXPECT_EQ(4, FileRegionWrite(path.c_str(), "WXYZ", static_cast<int64_t>(kOffset), 4, OPEN_ALWAYS));
  Bytes got(4, 0);
  EXPECT_EQ(kSize, FileRegionRead(path.c_str(), kOffset, 4, got.data()));
  EXPECT_EQ(B("WXYZ"), got);
  EXPECT_EQ(3, FileRegionWrite(path.c_str(), "end", kFileRegionAppend, 0, OPEN_ALWAYS));
  EXPECT_EQ(kSize + 3, FileRegionRead(path.c_str(), 0, 0, nullptr));
}

// One write. The expected contents are a std::string because one case holds zero bytes, which a C
// string would cut short.
struct WriteCase {
  const char* name;
  const char* existing;  // null: no file
  bool readOnly;
  const char* source;
  int64_t offset;
  uint64_t length;
  DWORD disposition;
  int64_t expectedResult;
  std::string expectedContents;
};

// Names the case in test output.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class FileRegionWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(FileRegionWriteTest, WritesTheRegion) {
  const WriteCase& c = GetParam();
  ScopedTempDir dir;
  const std::string path = dir.File("out.bin");
  if (c.existing != nullptr) test::WriteText(path, c.existing);
  if (c.readOnly) test::MakeReadOnly(path);

  EXPECT_EQ(c.expectedResult, FileRegionWrite(path.c_str(), c.source, c.offset, c.length, c.disposition));
  EXPECT_EQ(c.expectedContents, test::ReadText(path));
  // Checked for writable files too, but it matters where the file was made read-only first: a
  // successful write leaves that attribute cleared.
  EXPECT_FALSE(test::IsReadOnly(path));
}

// Length 0 stands for the length of the source string, so "abc" writes 3 bytes. A nonzero length
// is cut to its low 32 bits, so 2^32 + 1 writes one. Writing at offset 4 of a 2-byte file fills
// bytes 2 and 3 with zeros and gives 5 bytes in total.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileRegionWriteTest,
    testing::Values(
        WriteCase{"LengthZeroWritesTheTextWithoutTerminator", nullptr, false, "abc", 0, 0, CREATE_ALWAYS, 3,
                  "abc"},
        WriteCase{"AppendCreatesAMissingFile", nullptr, false, "abc", kFileRegionAppend, 3, OPEN_ALWAYS, 3,
                  "abc"},
        WriteCase{"AppendAfterTheLastByte", "head", false, "tail", kFileRegionAppend, 4, OPEN_ALWAYS, 4,
                  "headtail"},
        WriteCase{"OpenAlwaysOverwritesInPlace", "abcdef", false, "XY", 0, 2, OPEN_ALWAYS, 2, "XYcdef"},
        WriteCase{"OffsetInside", "abcdef", false, "XY", 3, 2, OPEN_ALWAYS, 2, "abcXYf"},
        WriteCase{"CreateAlwaysEmptiesTheFile", "abcdef", false, "XY", 0, 2, CREATE_ALWAYS, 2, "XY"},
        WriteCase{"CreateAlwaysOverReadOnly", "abcdef", true, "XY", 0, 2, CREATE_ALWAYS, 2, "XY"},
        WriteCase{"OpenAlwaysOverReadOnly", "abcdef", true, "XY", kFileRegionAppend, 2, OPEN_ALWAYS, 2,
                  "abcdefXY"},
        WriteCase{"OnlyTheLowHalfOfTheLength", "", false, "abc", 0, (uint64_t{1} << 32) | 1, OPEN_ALWAYS, 1,
                  "a"},
        WriteCase{"OffsetBeyondTheEndLeavesAGap", "ab", false, "Z", 4, 1, OPEN_ALWAYS, 1,
                  std::string("ab\0\0Z", 5)}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(FileRegionWriteErrorTest, FailuresReturnMinusOne) {
  ScopedTempDir dir;
  const std::string path = dir.File("out.bin");
  EXPECT_EQ(-1, FileRegionWrite(nullptr, "abc", 0, 3, CREATE_ALWAYS));
  // A null source must be refused before the file is opened, since CREATE_ALWAYS would otherwise
  // leave an empty file behind; the next check looks for it.
  EXPECT_EQ(-1, FileRegionWrite(path.c_str(), nullptr, 0, 3, CREATE_ALWAYS));
  EXPECT_FALSE(test::FileExists(path));
  EXPECT_EQ(-1, FileRegionWrite(dir.path().c_str(), "abc", 0, 3, OPEN_ALWAYS));
  // The parent directories do not exist, and the write does not create them.
  EXPECT_EQ(-1, FileRegionWrite(dir.File("no/such/dir.bin").c_str(), "abc", 0, 3, OPEN_ALWAYS));
}

}  // namespace
}  // namespace vemtra
