// BenchRandom: a small, fast, seeded generator of numbers, filler bytes and
// texts for the synthetic benchmark data. Same seed, same data.
#ifndef VEMTRA_BENCH_BENCHRANDOM_H_
#define VEMTRA_BENCH_BENCHRANDOM_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace vemtra {
namespace bench {

class BenchRandom {
 public:
  explicit BenchRandom(uint64_t seed);

  // The next 64 random bits.
  uint64_t Next();
  // A number in [0, n); 0 when n is 0.
  uint64_t Below(uint64_t n);
  // A number in [lo, hi] (lo <= hi).
  uint64_t Range(uint64_t lo, uint64_t hi);
  // A double in [0, 1).
  double Unit();

  // Fills length bytes at out with random bytes.
  void Fill(void* out, size_t length);

  // length printable ASCII bytes: words of letters separated by spaces,
  // never starting or ending with a space.
  std::string AsciiText(size_t length);
  // length bytes of double-byte code page 936 text (lead 0xB0-0xF7, trail
  // 0xA1-0xFE); an odd length ends with one ASCII letter.
  std::string Cp936Text(size_t length);

 private:
  uint64_t state_;
};

}  // namespace bench
}  // namespace vemtra

#endif  // VEMTRA_BENCH_BENCHRANDOM_H_
