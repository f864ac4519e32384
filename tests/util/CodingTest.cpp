/*
 * Pins the byte layout of the fixed-width load, store and append helpers for 16, 32 and 64 bits in
 * both byte orders. ExpectLayout takes one matching trio as template arguments and runs it against
 * the same literal bytes, so a mistake shared by load and store still shows.
 */
#include "util/Coding.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace vemtra {
namespace {

using Bytes = std::vector<uint8_t>;

// One width and order against bytes written out by hand: the load, the
// store and the append agree on the layout, and the high byte is not lost.
template <typename T, T (*Load)(const uint8_t*), void (*Store)(uint8_t*, T),
          void (*Append)(Bytes&, T)>
void ExpectLayout(const Bytes& bytes, T value) {
  EXPECT_EQ(Load(bytes.data()), value);
  uint8_t stored[sizeof(T)];
  Store(stored, value);
  EXPECT_EQ(Bytes(stored, stored + sizeof(T)), bytes);
  // The leading 0xAA must survive, which shows that Append adds at the end instead of overwriting.
  Bytes appended = {0xAA};
  Append(appended, value);
  EXPECT_EQ(Bytes(appended.begin() + 1, appended.end()), bytes);
  EXPECT_EQ(appended[0], 0xAA);
}

TEST(CodingTest, EachWidthAndOrderHasItsLayout) {
  // The values have their top bit set and unequal bytes, so sign extension or a swapped order
  // changes the result.
  ExpectLayout<uint16_t, LoadLE16, StoreLE16, AppendLE16<Bytes>>({0xFE, 0x81}, 0x81FE);
  ExpectLayout<uint16_t, LoadBE16, StoreBE16, AppendBE16<Bytes>>({0x81, 0xFE}, 0x81FE);
  ExpectLayout<uint32_t, LoadLE32, StoreLE32, AppendLE32<Bytes>>({4, 3, 2, 0xF1}, 0xF1020304u);
  ExpectLayout<uint32_t, LoadBE32, StoreBE32, AppendBE32<Bytes>>({0xF1, 2, 3, 4}, 0xF1020304u);
  ExpectLayout<uint64_t, LoadLE64, StoreLE64, AppendLE64<Bytes>>({8, 7, 6, 5, 4, 3, 2, 0xF1},
                                                                 0xF102030405060708ull);
  ExpectLayout<uint64_t, LoadBE64, StoreBE64, AppendBE64<Bytes>>({0xF1, 2, 3, 4, 5, 6, 7, 8},
                                                                 0xF102030405060708ull);
}

TEST(CodingTest, AppendsToCharStrings) {
  std::string text = "x";
  // 0x80 and 0xFF are negative where char is signed; they must still arrive as the same bytes.
  AppendBE32(text, 0x80FF0102u);
  EXPECT_EQ(text, std::string("x\x80\xFF\x01\x02", 5));
}

}  // namespace
}  // namespace vemtra
