#include "util/Coding.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace vemtra {
namespace {

using Bytes = std::vector<uint8_t>;

// Every width and order against bytes written out by hand: loads, stores and
// appends agree on the same layout, and the high byte is never lost.
TEST(CodingTest, EachWidthAndOrderHasItsLayout) {
  const Bytes le16 = {0xFE, 0x81};
  const Bytes be16 = {0x81, 0xFE};
  const Bytes le32 = {0x04, 0x03, 0x02, 0xF1};
  const Bytes be32 = {0xF1, 0x02, 0x03, 0x04};
  const Bytes le64 = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0xF1};
  const Bytes be64 = {0xF1, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  const uint16_t v16 = 0x81FE;
  const uint32_t v32 = 0xF1020304u;
  const uint64_t v64 = 0xF102030405060708ull;

  EXPECT_EQ(LoadLE16(le16.data()), v16);
  EXPECT_EQ(LoadBE16(be16.data()), v16);
  EXPECT_EQ(LoadLE32(le32.data()), v32);
  EXPECT_EQ(LoadBE32(be32.data()), v32);
  EXPECT_EQ(LoadLE64(le64.data()), v64);
  EXPECT_EQ(LoadBE64(be64.data()), v64);

  uint8_t stored[8];
  StoreLE16(stored, v16);
  EXPECT_EQ(Bytes(stored, stored + 2), le16);
  StoreBE16(stored, v16);
  EXPECT_EQ(Bytes(stored, stored + 2), be16);
  StoreLE32(stored, v32);
  EXPECT_EQ(Bytes(stored, stored + 4), le32);
  StoreBE32(stored, v32);
  EXPECT_EQ(Bytes(stored, stored + 4), be32);
  StoreLE64(stored, v64);
  EXPECT_EQ(Bytes(stored, stored + 8), le64);
  StoreBE64(stored, v64);
  EXPECT_EQ(Bytes(stored, stored + 8), be64);

  Bytes appended = {0xAA};
  AppendLE16(appended, v16);
  AppendBE16(appended, v16);
  AppendLE32(appended, v32);
  AppendBE32(appended, v32);
  AppendLE64(appended, v64);
  AppendBE64(appended, v64);
  Bytes expected = {0xAA};
  for (const Bytes* part : {&le16, &be16, &le32, &be32, &le64, &be64}) {
    expected.insert(expected.end(), part->begin(), part->end());
  }
  EXPECT_EQ(appended, expected);
}

TEST(CodingTest, AppendsToCharStrings) {
  std::string text = "x";
  AppendBE32(text, 0x80FF0102u);
  EXPECT_EQ(text, std::string("x\x80\xFF\x01\x02", 5));
}

}  // namespace
}  // namespace vemtra
