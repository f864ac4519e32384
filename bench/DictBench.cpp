// vemtra_dict_bench: in-process figures of the dictionary, with Google
// Benchmark:
//   - LoadFromTXTText of a large TXT dictionary, against a plain read of the
//     same file plus one memchr pass over its bytes;
//   - FindByKey per lookup (hits in key order, hits in random order, misses),
//     with the CompareKeys probes and compared bytes per lookup, and the key
//     search alone (no key copy) for comparison;
//   - LoadFromBINFileA of a large binary dictionary.
//
//   vemtra_dict_bench --txt=PATH --bin=PATH [benchmark flags]
//
// The lookups run on the binary dictionary when one is given, else on the
// TXT one.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "dict/TBCStringDict.h"

namespace vemtra {
namespace bench {
namespace {

// A file's bytes and a zero byte after them, in an uninitialized block.
struct FileText {
  std::unique_ptr<char[]> data;
  size_t size = 0;      // bytes of the file
  size_t capacity = 0;  // bytes the block holds beyond the zero byte
};

// Reads the whole file into text with plain read calls, reusing text's block
// when it is large enough. Returns false on any error.
bool ReadWholeFile(const std::string& path, FileText& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const off_t size = lseek(fd, 0, SEEK_END);
  bool ok = size >= 0 && lseek(fd, 0, SEEK_SET) == 0;
  if (ok) {
    const size_t n = static_cast<size_t>(size);
    if (text.data == nullptr || text.capacity < n) {
      text.data.reset(new char[n + 1]);
      text.capacity = n;
    }
    size_t done = 0;
    while (ok && done < n) {
      const ssize_t got = read(fd, text.data.get() + done, n - done);
      ok = got > 0;
      if (ok) done += static_cast<size_t>(got);
    }
    text.data[n] = '\0';
    text.size = n;
  }
  close(fd);
  return ok;
}

size_t CountLineEnds(const char* p, size_t n) {
  size_t count = 0;
  const char* end = p + n;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
    ++count;
    ++p;
  }
  return count;
}

// The plain read and pass. With a fresh buffer per iteration the read pays
// for first-touching its memory, as a one-shot program does (and as the
// load's own pool does); with a reused one it does not.
void BM_ReadAndScan(benchmark::State& state, std::string path, bool freshBuffer) {
  FileText buffer;
  size_t lines = 0;
  for (auto _ : state) {
    if (freshBuffer) buffer = FileText();
    if (!ReadWholeFile(path, buffer)) {
      state.SkipWithError("cannot read the TXT dictionary");
      return;
    }
    lines = CountLineEnds(buffer.data.get(), buffer.size);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size));
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_LoadFromTXTText(benchmark::State& state, std::string path) {
  FileText text;
  if (!ReadWholeFile(path, text)) {
    state.SkipWithError("cannot read the TXT dictionary");
    return;
  }
  TBCStringDict dict;
  uint32_t loaded = 0;
  for (auto _ : state) {
    loaded = dict.LoadFromTXTText(text.data.get());
    benchmark::DoNotOptimize(loaded);
  }
  if (loaded == 0) state.SkipWithError("LoadFromTXTText loaded nothing");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size));
  state.counters["entries"] = loaded;
}

// What the patch run does with its dictionary file: read it whole into a
// fresh block, load it.
void BM_ReadAndLoadTXT(benchmark::State& state, std::string path) {
  TBCStringDict dict;
  uint32_t loaded = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    FileText text;
    if (!ReadWholeFile(path, text)) {
      state.SkipWithError("cannot read the TXT dictionary");
      return;
    }
    loaded = dict.LoadFromTXTText(text.data.get());
    bytes = text.size;
    benchmark::DoNotOptimize(loaded);
  }
  if (loaded == 0) state.SkipWithError("LoadFromTXTText loaded nothing");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["entries"] = loaded;
}

void BM_LoadFromBINFileA(benchmark::State& state, std::string path) {
  TBCStringDict dict;
  uint32_t loaded = 0;
  for (auto _ : state) {
    loaded = dict.LoadFromBINFileA(path.c_str());
    benchmark::DoNotOptimize(loaded);
  }
  if (loaded == 0) state.SkipWithError("LoadFromBINFileA loaded nothing");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dict.textLength));
  state.counters["entries"] = loaded;
}

// The lookup dictionary and its key sets, built once.
struct LookupSet {
  TBCStringDict dict;
  uint32_t stride = 0;           // bytes per key slot, zero included
  std::vector<char> sequential;  // every key, in key order
  std::vector<char> shuffled;    // every key, in a fixed random order
  std::vector<char> misses;      // one absent key beside every key, in key order
  bool ready = false;
};

LookupSet* g_lookups = nullptr;

// The probes (CompareKeys calls) and compared bytes of one key search,
// counted by walking the search's own sequence of lo, hi and mid.
void CountProbes(const TBCStringDict& dict, const char* t, uint64_t* probes, uint64_t* bytes, bool* found) {
  uint32_t lo = 0;
  uint32_t hi = dict.entryCount - 1;
  *found = false;
  while (lo <= hi) {
    const uint32_t mid = static_cast<uint32_t>((uint64_t{lo} + hi) / 2);
    if (mid >= dict.entryCount || hi == 0xFFFFFFFFu) return;
    const unsigned char* a = reinterpret_cast<const unsigned char*>(t);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(dict.entries[mid].eng);
    size_t i = 0;
    while (a[i] == b[i] && a[i] != 0) ++i;
    ++*probes;
    *bytes += i + 1;
    if (a[i] == b[i]) {
      *found = true;
      return;
    }
    if (a[i] < b[i]) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
}

void FillKeys(const TBCStringDict& dict, const std::vector<uint32_t>& order, uint32_t stride, bool miss,
              std::vector<char>& out) {
  out.assign(size_t{stride} * order.size(), '\0');
  for (size_t k = 0; k < order.size(); ++k) {
    const DictEntry& e = dict.entries[order[k]];
    char* slot = &out[k * stride];
    std::memcpy(slot, e.eng, e.engLen);
    // Every key ends in 'h'; one byte lower sorts just before it and matches
    // nothing, so the search runs to full depth beside a real key.
    if (miss && e.engLen > 0) --slot[e.engLen - 1];
  }
}

bool PrepareLookups(const std::string& txt, const std::string& bin) {
  g_lookups = new LookupSet;
  TBCStringDict& dict = g_lookups->dict;
  uint32_t loaded = 0;
  if (!bin.empty()) {
    loaded = dict.LoadFromBINFileA(bin.c_str());
  } else {
    FileText text;
    if (ReadWholeFile(txt, text)) loaded = dict.LoadFromTXTText(text.data.get());
  }
  if (loaded == 0) return false;
  uint32_t longest = 0;
  for (uint32_t i = 0; i < dict.entryCount; ++i) longest = std::max(longest, dict.entries[i].engLen);
  g_lookups->stride = (longest + 1 + 15) & ~15u;
  std::vector<uint32_t> order(dict.entryCount);
  std::iota(order.begin(), order.end(), 0u);
  FillKeys(dict, order, g_lookups->stride, false, g_lookups->sequential);
  FillKeys(dict, order, g_lookups->stride, true, g_lookups->misses);
  std::mt19937_64 rng(42);
  std::shuffle(order.begin(), order.end(), rng);
  FillKeys(dict, order, g_lookups->stride, false, g_lookups->shuffled);
  g_lookups->ready = true;
  return true;
}

enum class KeySet { kSequential, kShuffled, kMisses };

const std::vector<char>& Keys(KeySet set) {
  switch (set) {
    case KeySet::kSequential:
      return g_lookups->sequential;
    case KeySet::kShuffled:
      return g_lookups->shuffled;
    default:
      return g_lookups->misses;
  }
}

// Probe statistics over the whole key set; false when a key was found that
// should be missing or the reverse.
bool ProbeCounters(benchmark::State& state, KeySet set) {
  const TBCStringDict& dict = g_lookups->dict;
  const std::vector<char>& keys = Keys(set);
  const size_t n = keys.size() / g_lookups->stride;
  uint64_t probes = 0;
  uint64_t bytes = 0;
  bool consistent = true;
  for (size_t k = 0; k < n; ++k) {
    bool found = false;
    CountProbes(dict, &keys[k * g_lookups->stride], &probes, &bytes, &found);
    consistent = consistent && found == (set != KeySet::kMisses);
  }
  state.counters["entries"] = dict.entryCount;
  state.counters["probes"] = static_cast<double>(probes) / static_cast<double>(n);
  state.counters["cmp_bytes"] = static_cast<double>(bytes) / static_cast<double>(n);
  return consistent;
}

void BM_FindByKey(benchmark::State& state, KeySet set) {
  if (g_lookups == nullptr || !g_lookups->ready) {
    state.SkipWithError("no lookup dictionary");
    return;
  }
  if (!ProbeCounters(state, set)) {
    state.SkipWithError("key set does not match the dictionary (is it in key order?)");
    return;
  }
  TBCStringDict& dict = g_lookups->dict;
  const std::vector<char>& keys = Keys(set);
  const uint32_t stride = g_lookups->stride;
  const size_t n = keys.size() / stride;
  size_t k = 0;
  for (auto _ : state) {
    DictEntry* e = dict.FindByKey(&keys[k * stride]);
    benchmark::DoNotOptimize(e);
    if (++k == n) k = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The key search alone, without the trimmed copy that FindByKey makes.
void BM_SearchKey(benchmark::State& state, KeySet set) {
  if (g_lookups == nullptr || !g_lookups->ready) {
    state.SkipWithError("no lookup dictionary");
    return;
  }
  ProbeCounters(state, set);
  const TBCStringDict& dict = g_lookups->dict;
  const std::vector<char>& keys = Keys(set);
  const uint32_t stride = g_lookups->stride;
  const size_t n = keys.size() / stride;
  size_t k = 0;
  for (auto _ : state) {
    uint32_t index = 0;
    const bool found = dict.SearchKey(&keys[k * stride], &index);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(index);
    if (++k == n) k = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Takes --txt=PATH and --bin=PATH out of argv.
void TakeOwnFlags(int* argc, char** argv, std::string* txt, std::string* bin) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--txt=", 0) == 0) {
      *txt = a.substr(6);
    } else if (a.rfind("--bin=", 0) == 0) {
      *bin = a.substr(6);
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
}

// The loaders join a path without a backslash to the current directory, so
// the binary file is loaded by its bare name from its own directory. The
// TXT path is made absolute first, since it is read after the change.
bool EnterDirectoryOf(std::string* bin, std::string* txt) {
  char resolved[PATH_MAX];
  if (!txt->empty() && realpath(txt->c_str(), resolved) != nullptr) *txt = resolved;
  if (bin->empty()) return true;
  const size_t slash = bin->rfind('/');
  if (slash == std::string::npos) return true;
  const std::string dir = slash == 0 ? "/" : bin->substr(0, slash);
  *bin = bin->substr(slash + 1);
  return chdir(dir.c_str()) == 0;
}

int Main(int argc, char** argv) {
  std::string txt;
  std::string bin;
  TakeOwnFlags(&argc, argv, &txt, &bin);
  if (!EnterDirectoryOf(&bin, &txt)) {
    std::fprintf(stderr, "vemtra_dict_bench: cannot enter the directory of %s\n", bin.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (txt.empty() && bin.empty()) {
    std::fprintf(stderr, "usage: vemtra_dict_bench [--txt=PATH] [--bin=PATH] [benchmark flags]\n");
    return 2;
  }
  if (!txt.empty()) {
    benchmark::RegisterBenchmark("ReadAndScan/reused_buffer", BM_ReadAndScan, txt, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadAndScan/fresh_buffer", BM_ReadAndScan, txt, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadFromTXTText/txt", BM_LoadFromTXTText, txt)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadAndLoadTXT/txt", BM_ReadAndLoadTXT, txt)->Unit(benchmark::kMillisecond);
  }
  if (!bin.empty()) {
    benchmark::RegisterBenchmark("LoadFromBINFileA/bin", BM_LoadFromBINFileA, bin)->Unit(benchmark::kMillisecond);
  }
  if (PrepareLookups(txt, bin)) {
    const struct {
      const char* name;
      KeySet set;
    } kSets[] = {{"hits_in_key_order", KeySet::kSequential},
                 {"hits_random", KeySet::kShuffled},
                 {"misses_in_key_order", KeySet::kMisses}};
    for (const auto& s : kSets) {
      benchmark::RegisterBenchmark((std::string("FindByKey/") + s.name).c_str(), BM_FindByKey, s.set);
      benchmark::RegisterBenchmark((std::string("SearchKey/") + s.name).c_str(), BM_SearchKey, s.set);
    }
  } else {
    std::fprintf(stderr, "vemtra_dict_bench: the lookup dictionary did not load; lookups skipped\n");
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_lookups;
  return 0;
}

}  // namespace
}  // namespace bench
}  // namespace vemtra

int main(int argc, char** argv) { return vemtra::bench::Main(argc, argv); }
