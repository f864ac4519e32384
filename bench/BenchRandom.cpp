/*
 * Draws numbers, filler bytes and texts from one 64-bit state. Every result comes from Next,
 * directly or through Below, and each Next call moves state_ on. Equal seeds therefore give equal
 * data only while the calls keep the same order and arguments; an extra draw changes everything
 * after it.
 */
#include "bench/BenchRandom.h"

#include <cstring>

namespace vemtra {
namespace bench {

BenchRandom::BenchRandom(uint64_t seed) : state_(seed) {}

// splitmix64: every seed gives a full-period, well-mixed sequence.
uint64_t BenchRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t BenchRandom::Below(uint64_t n) { return n == 0 ? 0 : Next() % n; }

uint64_t BenchRandom::Range(uint64_t lo, uint64_t hi) { return lo + Below(hi - lo + 1); }

// The top 53 bits times 2^-53 fit a double exactly, so the largest result is 1 - 2^-53.
double BenchRandom::Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

void BenchRandom::Fill(void* out, size_t length) {
  uint8_t* p = static_cast<uint8_t*>(out);
  // xorshift64 for bulk bytes: several GB/s, plenty for filler data.
  uint64_t x = Next() | 1;
  // Setting the low bit of x keeps it nonzero; xorshift would stay at zero forever. A length of 20
  // takes two steps, then 4 bytes of a fresh Next.
  while (length >= 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(p, &x, 8);
    p += 8;
    length -= 8;
  }
  if (length > 0) {
    const uint64_t last = Next();
    std::memcpy(p, &last, length);
  }
}

std::string BenchRandom::AsciiText(size_t length) {
  std::string text;
  text.reserve(length);
  while (text.size() < length) {
    // Below(6) is drawn only where a space is allowed: not first, not last, not after another
    // space.
    const bool wordEnd = text.size() + 1 < length && !text.empty() && text.back() != ' ' && Below(6) == 0;
    text.push_back(wordEnd ? ' ' : static_cast<char>('a' + Below(26)));
  }
  return text;
}

std::string BenchRandom::Cp936Text(size_t length) {
  std::string text;
  text.reserve(length);
  while (text.size() + 2 <= length) {
    // GB2312 level-1 and level-2 hanzi; row 0xD7 ends at 0xF9.
    const uint32_t lead = 0xB0 + static_cast<uint32_t>(Below(0xF7 - 0xB0 + 1));
    const uint32_t lastTrail = lead == 0xD7 ? 0xF9 : 0xFE;
    text.push_back(static_cast<char>(lead));
    text.push_back(static_cast<char>(0xA1 + Below(lastTrail - 0xA1 + 1)));
  }
  if (text.size() < length) text.push_back(static_cast<char>('A' + Below(26)));
  return text;
}

}  // namespace bench
}  // namespace vemtra
