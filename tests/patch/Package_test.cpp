// The package container's rules one by one: header test, index fields and
// extents, the FXFG search window, replacement names and size words.
#include "patch/Package.h"

#include <ostream>
#include <string>

#include "gtest/gtest.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::B;
using test::Bytes;

// One row of the header test. The name becomes part of the test's name, so it must be unique and
// made of characters allowed there.
struct HeaderCase {
  const char* name;
  PackageHeader header;
  HeaderVerdict verdict;
};

// Lets a failing case print its name in place of the struct's raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// Fields run magic, entry count, index size, extra table size. A valid index size is exactly 20
// bytes per entry: 3 entries need 60. MagicBeforeCount breaks both rules and must report the
// magic. LargestCount is the last count whose size fits 32 bits: 214748364 * 20 = 4294967280, and
// one more entry would pass 4294967295.
const HeaderCase kHeaderCases[] = {
    {"Valid", {kPackageMagic, 3, 60, 1000}, HeaderVerdict::kValid},
    {"NoEntries", {kPackageMagic, 0, 0, 0}, HeaderVerdict::kValid},
    {"ExtraSizeNotTested", {kPackageMagic, 1, 20, 0xFFFFFFFF}, HeaderVerdict::kValid},
    {"WrongMagic", {0x47504B52, 1, 20, 0}, HeaderVerdict::kBadMagic},
    {"MagicBeforeCount", {0, 1, 21, 0}, HeaderVerdict::kBadMagic},
    {"CountTooHigh", {kPackageMagic, 2, 20, 0}, HeaderVerdict::kCountMismatch},
    {"CountTooLow", {kPackageMagic, 0, 20, 0}, HeaderVerdict::kCountMismatch},
    // 20 * 0x0CCCCCCD is 4 modulo 2^32.
    {"NoWrapAround", {kPackageMagic, 0x0CCCCCCD, 4, 0}, HeaderVerdict::kCountMismatch},
    {"LargestCount", {kPackageMagic, 214748364, 4294967280u, 0}, HeaderVerdict::kValid},
};

class HeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, Verdict) {
  EXPECT_EQ(TestPackageHeader(GetParam().header), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(Headers, HeaderTest, testing::ValuesIn(kHeaderCases),
                         [](const testing::TestParamInfo<HeaderCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PackageTest, DecodesLittleEndianHeaderAndTableSizeWithoutWrap) {
  const Bytes bytes = {'G', 'K', 'P', 'R', 2, 0, 0, 0, 40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const PackageHeader h = DecodePackageHeader(bytes.data());
  EXPECT_EQ(h.magic, kPackageMagic);
  EXPECT_EQ(h.subFileCount, 2u);
  EXPECT_EQ(h.infoSize, 40u);
  // The sum is 4294967335; in 32-bit arithmetic it would wrap to 39.
  EXPECT_EQ(TableBlockSize(h), 40ull + 0xFFFFFFFFull);
}

// Fills table with the table block of a built package.
void FillTable(const Bytes& package, ByteBuffer& table) {
  std::copy(package.begin() + 16, package.begin() + 16 + table.size, table.data);
}

TEST(PackageTest, IndexFieldsReadAndWriteInPlace) {
  test::PackageBuilder b;
  b.AddSubFile(test::Pattern(5, 1), 0x11223344);
  b.AddSubFile(test::Pattern(7, 2), 0x55667788);
  const Bytes package = b.Build();
  // Two index entries of 20 bytes: 8 head bytes, the 8-byte data offset, then the 4-byte stored
  // size word.
  ByteBuffer table(40);
  FillTable(package, table);

  // Data starts after header and index, at 16 + 40 = 56; the first sub-file's 5 bytes put the
  // second at 61.
  EXPECT_EQ(EntryDataOffset(table, 0), 56u);
  EXPECT_EQ(EntryDataOffset(table, 1), 61u);
  EXPECT_EQ(EntryStoredSizeWord(table, 1), 0x55667788u);

  SetEntryDataOffset(table, 1, 0x0102030405060708ull);
  SetEntryStoredSizeWord(table, 0, 0x80000005);
  const Bytes expectOffset = {8, 7, 6, 5, 4, 3, 2, 1};
  // Entry 1 starts at byte 20, so its offset field covers bytes 28 to 35, lowest byte first.
  EXPECT_EQ(Bytes(table.data + 28, table.data + 36), expectOffset);
  EXPECT_EQ(Bytes(table.data + 16, table.data + 20), Bytes({5, 0, 0, 0x80}));
  // Head bytes are left alone.
  EXPECT_EQ(Bytes(table.data + 20, table.data + 28), test::HeadBytesFor(1));
}

TEST(PackageTest, ExtentsRunToTheNextOffsetOrTheEnd) {
  test::PackageBuilder b;
  b.AddSubFile(test::Pattern(5, 1));
  b.AddSubFile({});
  b.AddSubFile(test::Pattern(7, 2));
  b.SetTrailer(B("tail"));
  const Bytes package = b.Build();
  ByteBuffer table(60);
  FillTable(package, table);
  const uint64_t size = package.size();

  // With a 60-byte index the entries start at 76, 81 and 81, and the package ends at 92. The
  // middle entry is therefore empty, and the last one takes in the 4 trailer bytes: 7 + 4 = 11.
  EXPECT_EQ(ComputeEntryExtent(table, 0, 3, size).length(), 5u);
  EXPECT_EQ(ComputeEntryExtent(table, 1, 3, size).length(), 0u);
  const EntryExtent last = ComputeEntryExtent(table, 2, 3, size);
  EXPECT_TRUE(last.valid);
  EXPECT_EQ(last.length(), 11u);
  // The entry count as result means that no extent is invalid.
  EXPECT_EQ(FirstInvalidExtent(table, 3, size), 3u);

  // The last extent ends at the package size it is given, and may be empty.
  EXPECT_EQ(ComputeEntryExtent(table, 2, 3, 81).length(), 0u);
  EXPECT_EQ(FirstInvalidExtent(table, 3, 81), 3u);
  // Entry 0 runs from 76 to 81, which already passes an end of 80, so it is the first one
  // reported.
  EXPECT_EQ(FirstInvalidExtent(table, 3, 80), 0u);
  SetEntryDataOffset(table, 1, 1000);  // past the end, and entry 2's start lies before it
  EXPECT_EQ(FirstInvalidExtent(table, 3, size), 0u);
  SetEntryDataOffset(table, 1, 90);
  SetEntryDataOffset(table, 2, 89);
  // Entry 0 now spans 76 to 90 and is valid; entry 1 would run backwards from 90 to 89.
  EXPECT_EQ(FirstInvalidExtent(table, 3, size), 1u);
}

// One table block before and after patching; infoSize tells how many of its leading bytes are the
// index.
struct FxfgCase {
  const char* name;
  uint32_t infoSize;
  Bytes table;    // the whole table block
  Bytes patched;  // the same after the record patch
};

void PrintTo(const FxfgCase& c, std::ostream* os) { *os << c.name; }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The search starts at infoSize + 16. AfterTheIndex thus has its record at 20 + 16 = 36, while
// InsideTheIndex has one at 16 but a start of 56. Cases that must not be patched list the same
// bytes twice. EmptyTable has its start beyond the end of the table, which must simply find
// nothing.
std::vector<FxfgCase> FxfgCases() {
  const Bytes rec = test::FxfgRecord();
  const Bytes done = test::PatchedFxfgRecord();
  const Bytes z16(16, 0);
  const Bytes index(20, 0xEE);
  return {
      {"AtSixteen", 0, Cat({z16, rec}), Cat({z16, done})},
      {"AfterTheIndex", 20, Cat({index, z16, rec, B("x")}), Cat({index, z16, done, B("x")})},
      {"OnlyTheFirstOfTwo", 0, Cat({z16, rec, rec}), Cat({z16, done, rec})},
      {"WithinFirstSixteen", 0, Cat({Bytes(15, 0), rec}), Cat({Bytes(15, 0), rec})},
      // 16 bytes into the table, but inside the index: the search starts
      // 16 bytes into the extra table.
      {"InsideTheIndex", 40, Cat({z16, rec, Bytes(8, 0), z16}),
       Cat({z16, rec, Bytes(8, 0), z16})},
      {"NotFitting", 0, Cat({z16, Bytes(rec.begin(), rec.end() - 1)}),
       Cat({z16, Bytes(rec.begin(), rec.end() - 1)})},
      {"OneByteOff", 0, Cat({z16, B("FXFG"), Bytes(8, 0), Bytes({0xC9, 0x77, 0x05, 0x01})}),
       Cat({z16, B("FXFG"), Bytes(8, 0), Bytes({0xC9, 0x77, 0x05, 0x01})})},
      {"EmptyTable", 0, {}, {}},
  };
}

class FxfgTest : public testing::TestWithParam<FxfgCase> {};

TEST_P(FxfgTest, PatchesOnlyTheFirstRecordInTheWindow) {
  const FxfgCase& c = GetParam();
  ByteBuffer table(static_cast<uint32_t>(c.table.size()));
  std::copy(c.table.begin(), c.table.end(), table.data);
  // The result must be true exactly when bytes change, so the expected value comes from comparing
  // the two tables and needs no field of its own.
  EXPECT_EQ(PatchFxfgRecord(table, c.infoSize), c.table != c.patched);
  EXPECT_EQ(Bytes(table.data, table.data + table.size), c.patched);
}

INSTANTIATE_TEST_SUITE_P(Records, FxfgTest, testing::ValuesIn(FxfgCases()),
                         [](const testing::TestParamInfo<FxfgCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PackageTest, ReplacementNamesAndSizeWords) {
  char name[kReplacementPathSize];
  // The result is the length without the terminator: 3 for "dir" and 15 for the rest.
  EXPECT_EQ(FormatReplacementName(name, "dir", 7, ReplacementKind::kS0), 18);
  EXPECT_STREQ(name, "dir\\No.00000007.s0");
  FormatReplacementName(name, "dir", 7, ReplacementKind::kS1);
  EXPECT_STREQ(name, "dir\\No.00000007.s1");
  // Eight digits are a minimum width: shorter indices are padded with zeros, and a ninth digit is
  // kept. The plain kind adds no suffix.
  FormatReplacementName(name, "d", 123456789, ReplacementKind::kPlain);
  EXPECT_STREQ(name, "d\\No.123456789");

  // Only the plain kind carries the size, with the top bit set on it. The other two ignore the
  // 999, and 0x7FFFFFFF is the largest size that leaves the top bit free.
  EXPECT_EQ(ReplacementSizeWord(ReplacementKind::kS0, 999), 0u);
  EXPECT_EQ(ReplacementSizeWord(ReplacementKind::kS1, 999), 0x80000000u);
  EXPECT_EQ(ReplacementSizeWord(ReplacementKind::kPlain, 5), 0x80000005u);
  EXPECT_EQ(ReplacementSizeWord(ReplacementKind::kPlain, 0x7FFFFFFF), 0xFFFFFFFFu);
}

TEST(PackageTest, ReplacementNamesFitTheAnsiPathLimitUpToTheLastCharacter) {
  // "\No.00000000.s0" adds 15 characters; the ANSI file functions take 259
  // and a terminator.
  const std::string fits(259 - 15, 'a');
  const std::string tooLong(260 - 15, 'a');
  // The second argument is a count, so the highest index is 99999999, still eight digits: 244 + 15
  // = 259 characters just fit.
  EXPECT_TRUE(ReplacementNamesFit(fits.c_str(), 100000000));
  EXPECT_FALSE(ReplacementNamesFit(tooLong.c_str(), 100000000));
  // A ninth digit needs one more character.
  EXPECT_FALSE(ReplacementNamesFit(fits.c_str(), 100000001));
  // With no entries there is no name to form, so even this directory passes.
  EXPECT_TRUE(ReplacementNamesFit(tooLong.c_str(), 0));
  // Longer than the name buffer itself.
  EXPECT_FALSE(ReplacementNamesFit(std::string(2000, 'a').c_str(), 1));
}

}  // namespace
}  // namespace vemtra
