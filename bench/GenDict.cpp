// vemtra_gen_dict: writes a large synthetic dictionary of subtitle keys in
// key order, in the TXT form, the binary form, or both.
//
//   vemtra_gen_dict [--entries N | --txt-size SIZE] [--txt PATH] [--bin PATH] [--seed N]
//
// The keys are those of movies of 500 subtitle chunks each; translations are
// 8 to 56 bytes of code page 936 text; remarks are empty.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchRandom.h"
#include "bench/SyntheticDict.h"
#include "dict/TxtForm.h"

namespace vemtra {
namespace bench {
namespace {

constexpr uint32_t kSubtitlesPerMovie = 500;
constexpr uint32_t kEntryIndexStep = 7;  // movies are every seventh entry of a package

void StoreBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void StoreLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes 0x08 to 0x2F of a language-0 subtitle chunk: stream fields, then
// language, interval, start time and duration.
void FillChunkWords(uint8_t* w, BenchRandom& rng, uint32_t counter) {
  std::memset(w, 0, 40);
  w[1] = 0x18;
  w[3] = static_cast<uint8_t>(rng.Below(16));    // padding size
  StoreBe32(w + 0x08, counter * 90 + 12);        // frame time
  StoreBe32(w + 0x0C, 2997);                     // frame rate
  StoreLe32(w + 0x1C, 1000);                     // interval
  StoreLe32(w + 0x20, counter * 3000 + static_cast<uint32_t>(rng.Below(500)));
  StoreLe32(w + 0x24, static_cast<uint32_t>(rng.Range(1500, 4500)));
}

SyntheticEntry MakeEntry(uint64_t n, BenchRandom& rng) {
  const uint32_t movie = static_cast<uint32_t>(n / kSubtitlesPerMovie);
  const uint32_t counter = static_cast<uint32_t>(n % kSubtitlesPerMovie);
  uint8_t words[40];
  FillChunkWords(words, rng, counter);
  SyntheticEntry e;
  e.eng = SubtitleKeyOf(3 + kEntryIndexStep * movie, counter, words);
  e.chi = rng.Cp936Text(rng.Range(8, 56));
  return e;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: vemtra_gen_dict [--entries N | --txt-size SIZE] [--txt PATH] [--bin PATH] [--seed N]\n"
               "  SIZE takes a K, M or G suffix (binary units).\n");
  std::exit(2);
}

uint64_t ParseSize(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  uint64_t unit = 1;
  if (*end == 'k' || *end == 'K') unit = 1ull << 10;
  else if (*end == 'm' || *end == 'M') unit = 1ull << 20;
  else if (*end == 'g' || *end == 'G') unit = 1ull << 30;
  else if (*end != '\0') Usage();
  return static_cast<uint64_t>(v * unit);
}

int Main(int argc, char** argv) {
  uint64_t entries = 0;
  uint64_t txtSize = 0;
  uint64_t seed = 7;
  std::string txtPath;
  std::string binPath;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) Usage();
    const char* v = argv[++i];
    if (a == "--entries") entries = std::strtoull(v, nullptr, 10);
    else if (a == "--txt-size") txtSize = ParseSize(v);
    else if (a == "--txt") txtPath = v;
    else if (a == "--bin") binPath = v;
    else if (a == "--seed") seed = std::strtoull(v, nullptr, 10);
    else Usage();
  }
  if ((entries == 0) == (txtSize == 0) || (txtPath.empty() && binPath.empty())) Usage();

  BenchRandom rng(seed);
  std::vector<SyntheticEntry> dict;
  if (entries != 0) {
    dict.reserve(entries);
    for (uint64_t n = 0; n < entries; ++n) dict.push_back(MakeEntry(n, rng));
  } else {
    // Grow until the TXT form reaches txtSize (records are ~320 bytes).
    uint64_t size = TxtDictionarySize(dict);
    for (uint64_t n = 0; size < txtSize; ++n) {
      dict.push_back(MakeEntry(n, rng));
      size += TxtDictionarySize({dict.back()}) - TxtDictionarySize({});
    }
  }
  SortByKey(dict);  // already in order; kept so the order never depends on the key shape
  if (!txtPath.empty()) {
    if (!WriteTxtDictionary(txtPath, dict)) {
      std::fprintf(stderr, "vemtra_gen_dict: cannot write %s\n", txtPath.c_str());
      return 1;
    }
    const uint64_t bytes = TxtDictionarySize(dict);
    std::printf("txt %s entries %zu bytes %" PRIu64 "%s\n", txtPath.c_str(), dict.size(), bytes,
                bytes > kMaxTxtTextBytes ? " (above the loaders' limit)" : "");
  }
  // Both loaders refuse files above 200,000,000 bytes; the TXT form exposes the limit.
  if (!binPath.empty()) {
    if (!WriteBinDictionary(binPath, dict)) {
      std::fprintf(stderr, "vemtra_gen_dict: cannot write %s\n", binPath.c_str());
      return 1;
    }
    const uint64_t bytes = BinDictionarySize(dict);
    std::printf("bin %s entries %zu bytes %" PRIu64 "%s\n", binPath.c_str(), dict.size(), bytes,
                bytes > kMaxTxtTextBytes ? " (above the loaders' limit)" : "");
  }
  return 0;
}

}  // namespace
}  // namespace bench
}  // namespace vemtra

int main(int argc, char** argv) { return vemtra::bench::Main(argc, argv); }
