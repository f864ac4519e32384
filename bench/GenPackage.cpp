// vemtra_gen_package: writes a synthetic "pc_rpkg" package for benchmarks,
// with CRI USM movies holding language-0 subtitle chunks, a replacement
// directory for a share of the entries, and a TXT dictionary (in key order)
// that translates a share of the subtitle keys.
//
//   vemtra_gen_package OUT_DIR [options]
//
// writes OUT_DIR/package.rpkg, OUT_DIR/replacements/ and
// OUT_DIR/dictionary.txt, and prints what it wrote as "name value" lines.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRandom.h"
#include "bench/SyntheticDict.h"
#include "patch/Package.h"
#include "sample/Package.h"
#include "sample/Usm.h"

namespace vemtra {
namespace bench {
namespace {

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;

// Extra table: 16 filler bytes, the FXFG record the run patches, 16 more.
constexpr uint32_t kExtraTableSize = 48;
constexpr uint32_t kFxfgRecordAt = 16;

constexpr uint32_t kSubtitleInterval = 1000;
constexpr uint32_t kOtherLanguage = 1;
constexpr uint32_t kOtherLanguageEvery = 10;  // one language-1 chunk per ten language-0

// Settings from the command line. hugeIsMovie has an effect only when hugeBytes is not 0.
struct Options {
  uint64_t totalBytes = 2 * kGiB;
  uint32_t entries = 2000;
  uint32_t movies = 20;
  uint32_t subtitlesPerMovie = 300;
  // Fraction of totalBytes planned for movies; the filler entries share what is left.
  double movieShare = 0.4;
  // Chance that a non-empty filler entry gets a replacement; movies and the huge entry never do.
  double replaceShare = 0.1;
  // Chance, drawn per language-0 subtitle, that its key goes into the dictionary: 0 gives none, 1
  // gives all.
  double translateShare = 0.5;
  uint64_t hugeBytes = 0;
  bool hugeIsMovie = false;
  uint64_t seed = 1;
  std::string outDir;
};

// Totals gathered while writing and printed by Main. They count what was really written, which for
// movies differs from the planned sizes.
struct Stats {
  uint64_t packageBytes = 0;
  uint64_t movieBytes = 0;
  uint64_t subtitleChunks = 0;
  uint64_t selectedChunks = 0;
  uint64_t replacements = 0;
  uint64_t replacementBytes = 0;
  uint64_t largestSubFile = 0;
};

// Ends the process, so callers carry no error path. std::exit does not unwind the stack: open
// OutFile objects are not destroyed, and files written so far stay on disk.
[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "vemtra_gen_package: %s %s\n", what, detail.c_str());
  std::exit(1);
}

// A sequential output file with a large buffer and a byte count.
class OutFile {
 public:
  explicit OutFile(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) Fail("cannot create", path);
    std::setvbuf(file_, nullptr, _IOFBF, 8 << 20);
  }
  // Close clears file_, so an explicit Close followed by destruction closes the stream once.
  ~OutFile() {
    if (file_ != nullptr) Close();
  }
  void Put(const void* data, size_t length) {
    if (length != 0 && std::fwrite(data, 1, length, file_) != length) Fail("cannot write", path_);
    written_ += length;
  }
  // Overwrites bytes already counted, so written_ stays as it is. The file position is left behind
  // the rewritten range, and a later Put would continue there instead of at the end; call it after
  // the last Put.
  void PutAt(uint64_t offset, const void* data, size_t length) {
    if (std::fflush(file_) != 0 || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
      Fail("cannot seek in", path_);
    }
    if (std::fwrite(data, 1, length, file_) != length) Fail("cannot write", path_);
  }
  void Close() {
    // With an 8 MiB buffer much of the data may reach the disk only here, so a full disk can first
    // show up as a failing fclose.
    if (std::fclose(file_) != 0) Fail("cannot write", path_);
    file_ = nullptr;
  }
  uint64_t written() const { return written_; }

 private:
  std::string path_;
  std::FILE* file_;
  uint64_t written_ = 0;
};

// Appends length random bytes (never starting with "CRID") to out.
void PutFiller(OutFile& out, BenchRandom& rng, uint64_t length, std::vector<uint8_t>& scratch) {
  bool first = true;
  while (length > 0) {
    // scratch must not be empty, or n would be 0 and the loop would not end. With Main's 4 MiB
    // block, 10 MiB goes out as 4, 4 and 2 MiB.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, scratch.size()));
    rng.Fill(scratch.data(), n);
    // Fixing the first byte of the first block is enough to rule out the signature; later blocks
    // stay fully random.
    if (first) scratch[0] = 'D';
    first = false;
    out.Put(scratch.data(), n);
    length -= n;
  }
}

// Writes one CRI USM movie chunk by chunk and collects the keys of its
// language-0 subtitle chunks.
class MovieWriter {
 public:
  // Make one writer per movie: start_ remembers where this movie begins in the shared output, and
  // counter_ numbers its keys from 0.
  MovieWriter(OutFile& out, BenchRandom& rng, uint32_t entryIndex)
      : out_(out), rng_(rng), entryIndex_(entryIndex), start_(out.written()) {}

  // Writes the headers, then video and audio with the subtitles spread between them, then the
  // closing section ends. targetBytes is a goal, not a limit: headers, audio and subtitles can
  // push the movie past it, so the caller must measure the real length.
  void Write(uint64_t targetBytes, uint32_t subtitles, const Options& options,
             std::vector<SyntheticEntry>& dictionary, Stats& stats) {
    // Aims at roughly 256 video chunks, within bounds: a 1 MiB movie gets a mean of 4096 bytes, a
    // 64 KiB one is raised from 256 to 512, and a 100 MiB one is cut from 409600 to 131072.
    const uint64_t videoChunk = std::clamp<uint64_t>(targetBytes / 256, 512, 128 * 1024);
    PutHeaderChunk("CRID", 0, 0x180);
    PutHeaderChunk("@SFV", 0, 0x100);
    PutHeaderChunk("@SFA", 0, 0xC0);
    PutHeaderChunk("@SBT", 0, 0x80);  // its "@UTF" word at 0x20 keeps it unselected
    for (const char* sig : {"@SFV", "@SFA", "@SBT"}) PutSectionEnd(sig, "#HEADER END     ===============");
    PutHeaderChunk("@SFV", 0, 0x200);
    PutSectionEnd("@SFV", "#METADATA END   ===============");

    // The other language comes on top of the requested count: 300 subtitles give 30 more, 330 in
    // all. The modulo test in PutSubtitle then picks exactly those 30.
    const uint32_t otherLanguage = subtitles / kOtherLanguageEvery;
    const uint32_t allSubtitles = subtitles + otherLanguage;
    uint32_t written = 0;
    uint32_t frame = 0;
    // Space held back for the three section ends written after the loop.
    const uint64_t tail = 3 * 64;
    while (Written() + tail < targetBytes) {
      const uint64_t room = targetBytes - tail - Written();
      // The size varies from half to one and a half times videoChunk, and the last chunk shrinks
      // to the room left. Audio adds at least 64 bytes per round, so the loop always advances.
      const uint64_t video = std::min<uint64_t>(room, rng_.Range(videoChunk / 2, videoChunk * 3 / 2));
      PutDataChunk("@SFV", frame, video);
      PutDataChunk("@SFA", frame, std::max<uint64_t>(64, video / 12));
      ++frame;
      // Ties the subtitles to the bytes written: at half the target, 165 of 330 are due. The value
      // is taken before the inner loop, so the subtitle chunks themselves do not raise the number
      // due in this round.
      const double progress = static_cast<double>(Written()) / static_cast<double>(targetBytes);
      while (written < allSubtitles && written < progress * allSubtitles) {
        PutSubtitle(written, frame, options, dictionary, stats);
        ++written;
      }
    }
    // Writes what the loop left over. When the headers alone reach the target, the loop never runs
    // and all subtitles land here with frame 0.
    while (written < allSubtitles) {
      PutSubtitle(written, frame, options, dictionary, stats);
      ++written;
    }
    for (const char* sig : {"@SFV", "@SFA", "@SBT"}) PutSectionEnd(sig, "#CONTENTS END   ===============");
    stats.movieBytes += Written();
  }

 private:
  uint64_t Written() const { return out_.written() - start_; }

  // One chunk: head, the stream fields, payload, zero padding to 16 bytes.
  void PutChunk(const char* sig, sample::UsmPayload type, uint32_t frameTime,
                const uint8_t* payload, size_t payloadLength) {
    // chunk_ keeps the finished chunk after it is written out, because PutSubtitle reads the key
    // bytes back from it.
    chunk_.clear();
    sample::AppendUsmStreamChunk(chunk_, sig, sample::UsmStream{type, 0, frameTime}, payload,
                                 payloadLength, sample::UsmPaddingTo16(payloadLength));
    out_.Put(chunk_.data(), chunk_.size());
  }

  void PutHeaderChunk(const char* sig, uint32_t frameTime, size_t tableLength) {
    payload_.resize(tableLength);
    rng_.Fill(payload_.data(), payload_.size());
    // Goes over the random fill, so it must come second; tableLength has to be at least 4.
    std::memcpy(payload_.data(), "@UTF", 4);
    PutChunk(sig, sample::UsmPayload::kHeader, frameTime, payload_.data(), payload_.size());
  }

  void PutSectionEnd(const char* sig, const char* text) {
    // The length includes the terminating zero: each of the texts has 31 characters and so makes a
    // 32-byte payload.
    PutChunk(sig, sample::UsmPayload::kSectionEnd, 0, reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1);
  }

  void PutDataChunk(const char* sig, uint32_t frameTime, uint64_t length) {
    payload_.resize(static_cast<size_t>(length));
    rng_.Fill(payload_.data(), payload_.size());
    PutChunk(sig, sample::UsmPayload::kData, frameTime, payload_.data(), payload_.size());
  }

  // Subtitle number n: language 1 for every tenth of them, else
  // language 0 (selected, keyed, and translated for a share of them).
  void PutSubtitle(uint32_t n, uint32_t frame, const Options& options,
                   std::vector<SyntheticEntry>& dictionary, Stats& stats) {
    // Numbers 0 to 9 are language 0, 10 is language 1, 11 to 20 are language 0 again, 21 is
    // language 1.
    const bool other = (n % (kOtherLanguageEvery + 1)) == kOtherLanguageEvery;
    const std::string text = rng_.AsciiText(rng_.Range(8, 90));
    // Treats the movie as 30 frames per second: frame 45 starts at 1500 ms.
    const uint32_t startMs = frame * 1000 / 30;
    const uint32_t duration = static_cast<uint32_t>(rng_.Range(1500, 4500));
    payload_ = sample::UsmSubtitlePayload(other ? kOtherLanguage : 0, kSubtitleInterval, startMs,
                                          duration, text);
    PutChunk("@SBT", sample::UsmPayload::kData, frame, payload_.data(), payload_.size());
    ++stats.subtitleChunks;
    // Leaves before counter_ moves, so keys number the language-0 chunks without gaps.
    if (other) return;
    // Takes the key from the bytes just written, so it matches the stream fields and times stored
    // in the package. No other PutChunk may come between, since it would replace chunk_.
    const std::string key = SubtitleKeyOf(entryIndex_, counter_, &chunk_[kSubtitleKeyWordsOffset]);
    ++counter_;
    ++stats.selectedChunks;
    if (rng_.Unit() < options.translateShare) {
      SyntheticEntry e;
      e.eng = key;
      e.chi = rng_.Cp936Text(rng_.Range(4, 80));
      // About a quarter of the translations carry a remark; the others leave it empty.
      if (rng_.Below(4) == 0) e.remark = rng_.AsciiText(rng_.Range(4, 24));
      dictionary.push_back(std::move(e));
    }
  }

  OutFile& out_;
  BenchRandom& rng_;
  // Part of every key, so it must be the movie's index in the package table.
  const uint32_t entryIndex_;
  const uint64_t start_;
  uint32_t counter_ = 0;
  std::vector<uint8_t> chunk_;
  std::vector<uint8_t> payload_;
};

// kHuge only marks the extra entry; WritePackage decides from hugeIsMovie whether it becomes a
// movie or filler.
enum class EntryKind { kFiller, kMovie, kHuge };

struct EntryPlan {
  EntryKind kind = EntryKind::kFiller;
  uint64_t size = 0;
};

// Places the movies first, then the huge entry, and last divides the remaining bytes among the
// filler entries. Entries are identified by their position in the result, which later becomes the
// package index.
std::vector<EntryPlan> PlanEntries(const Options& o, BenchRandom& rng) {
  std::vector<EntryPlan> plan(o.entries);
  const uint32_t movies = std::min(o.movies, o.entries);
  // With the defaults, 2 GiB * 0.4 / 20 gives a mean of 42,949,672 bytes; each movie then gets
  // between half and one and a half times that.
  const uint64_t movieMean = movies == 0 ? 0 : static_cast<uint64_t>(o.totalBytes * o.movieShare / movies);
  uint64_t movieTotal = 0;
  for (uint32_t k = 0; k < movies; ++k) {
    // Puts each movie in the middle of its own stretch: 20 movies in 2000 entries take 50, 150, up
    // to 1950. Since movies is capped at the entry count, the stretches are at least one entry
    // long and no two movies share a slot.
    EntryPlan& e = plan[static_cast<size_t>((k + 0.5) * o.entries / movies)];
    e.kind = EntryKind::kMovie;
    e.size = static_cast<uint64_t>(movieMean * (0.5 + rng.Unit()));
    movieTotal += e.size;
  }
  if (o.hugeBytes != 0) {
    size_t at = o.entries / 2;
    while (plan[at].kind == EntryKind::kMovie) at = (at + 1) % plan.size();
    plan[at].kind = EntryKind::kHuge;
    // Not added to movieTotal, so the filler budget below is not reduced by it.
    plan[at].size = o.hugeBytes;
  }
  // The rest share what is left, with log-uniform weights (sizes spread
  // over four decades) and one entry in a hundred left empty.
  const uint64_t rest = o.totalBytes > movieTotal ? o.totalBytes - movieTotal : 0;
  std::vector<double> weight(plan.size(), 0.0);
  double sum = 0;
  for (size_t i = 0; i < plan.size(); ++i) {
    // A weight left at 0 keeps size 0. The kind is tested first, so movies and the huge entry use
    // up no draw.
    if (plan[i].kind != EntryKind::kFiller || rng.Below(100) == 0) continue;
    // This is 16384 to the power of the draw: 0 gives 1, 0.5 gives 128, and values near 1 approach
    // 16384.
    weight[i] = std::exp(rng.Unit() * std::log(16384.0));
    sum += weight[i];
  }
  for (size_t i = 0; i < plan.size(); ++i) {
    // A positive weight means sum is positive too, so the division is defined. The minimum of 1
    // keeps rounding, or movies that used up the whole budget, from creating more empty entries.
    if (weight[i] > 0) plan[i].size = std::max<uint64_t>(1, static_cast<uint64_t>(rest * weight[i] / sum));
  }
  return plan;
}

std::string ReplacementName(const std::string& dir, uint32_t index, const char* suffix) {
  char name[64];
  // Index 42 with suffix ".s0" becomes "/No.00000042.s0".
  std::snprintf(name, sizeof name, "/No.%08u%s", index, suffix);
  return dir + name;
}

void WriteReplacement(const std::string& path, uint64_t length, BenchRandom& rng, std::vector<uint8_t>& scratch,
                      Stats& stats) {
  OutFile out(path);
  PutFiller(out, rng, length, scratch);
  // Closed before the counters change, so only a completely written file is counted.
  out.Close();
  ++stats.replacements;
  stats.replacementBytes += length;
}

// A tenth of the filler entries get a replacement: plain, s0, s1, or an s0
// beside an s1 (the s0 wins), of about the size of the sub-file replaced.
void WriteReplacements(const Options& o, const std::vector<EntryPlan>& plan, BenchRandom& rng,
                       std::vector<uint8_t>& scratch, Stats& stats) {
  const std::string dir = o.outDir + "/replacements";
  std::filesystem::create_directories(dir);
  for (uint32_t i = 0; i < plan.size(); ++i) {
    // Skipped kinds and empty entries draw nothing; a share of 0 never passes, and a share of 1
    // always does.
    if (plan[i].kind != EntryKind::kFiller || plan[i].size == 0 || rng.Unit() >= o.replaceShare) continue;
    const uint64_t length =
        std::min<uint64_t>(0x7FFFFFFF, std::max<uint64_t>(1, plan[i].size * (0.5 + rng.Unit())));
    // Of 20 equally likely values, 10 give a plain file, 5 an s0, 3 an s1 and 2 the pair: 50, 25,
    // 15 and 10 percent.
    const uint64_t kind = rng.Below(20);
    if (kind < 10) {
      WriteReplacement(ReplacementName(dir, i, ""), length, rng, scratch, stats);
    } else if (kind < 15) {
      WriteReplacement(ReplacementName(dir, i, ".s0"), length, rng, scratch, stats);
    } else if (kind < 18) {
      WriteReplacement(ReplacementName(dir, i, ".s1"), length, rng, scratch, stats);
    } else {
      WriteReplacement(ReplacementName(dir, i, ".s0"), length, rng, scratch, stats);
      // Roughly half the length of its s0, and at least 1 byte. The pair counts as two files in
      // stats.
      WriteReplacement(ReplacementName(dir, i, ".s1"), length / 2 + 1, rng, scratch, stats);
    }
  }
}

// Works in two passes, since offsets and movie lengths are known only after writing: the table
// goes out as a placeholder, the sub-files follow while their index entries are filled in memory,
// and the finished table then replaces the placeholder. Dictionary entries are collected in
// package order along the way.
void WritePackage(const Options& o, const std::vector<EntryPlan>& plan, BenchRandom& rng,
                  std::vector<uint8_t>& scratch, std::vector<SyntheticEntry>& dictionary, Stats& stats) {
  const uint32_t count = static_cast<uint32_t>(plan.size());
  const uint32_t infoSize = kIndexEntrySize * count;
  std::vector<uint8_t> table(kPackageHeaderSize + infoSize + kExtraTableSize, 0);
  sample::StorePackageHeader(table.data(), kPackageMagic, count, infoSize, kExtraTableSize);
  uint8_t* extra = &table[kPackageHeaderSize + infoSize];
  // The random fill must come before the two copies, or it would wipe out the tag and the record.
  rng.Fill(extra, kExtraTableSize);
  std::memcpy(extra, "XTBL", 4);
  std::memcpy(extra + kFxfgRecordAt, kFxfgRecord, sizeof kFxfgRecord);

  OutFile out(o.outDir + "/package.rpkg");
  out.Put(table.data(), table.size());  // placeholder, rewritten below
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t head[8];
    rng.Fill(head, sizeof head);  // not interpreted
    // Counted from the start of the file, table included, so the first sub-file begins at
    // table.size().
    const uint64_t before = out.written();
    const bool movie = plan[i].kind == EntryKind::kMovie || (plan[i].kind == EntryKind::kHuge && o.hugeIsMovie);
    if (movie) {
      // A new writer per entry restarts the subtitle counter; i makes the keys of different movies
      // distinct.
      MovieWriter(out, rng, i).Write(plan[i].size, o.subtitlesPerMovie, o, dictionary, stats);
    } else {
      PutFiller(out, rng, plan[i].size, scratch);
    }
    // Measured, not taken from the plan, because movies do not hit their planned size exactly.
    const uint64_t length = out.written() - before;
    sample::StoreIndexEntry(&table[kPackageHeaderSize + kIndexEntrySize * i], head, before,
                            static_cast<uint32_t>(std::min<uint64_t>(length, 0x7FFFFFFF)));
    // Keeps the full 64-bit length, while the index entry above is capped at 0x7FFFFFFF.
    stats.largestSubFile = std::max(stats.largestSubFile, length);
  }
  stats.packageBytes = out.written();
  out.PutAt(0, table.data(), table.size());
  out.Close();
}

// Accepts fractions: "1.5G" gives 1610612736. Only the first character after the number is looked
// at, and a plain number means bytes.
uint64_t ParseSize(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  uint64_t unit = 1;
  if (end != nullptr && *end != '\0') {
    switch (*end) {
      case 'k': case 'K': unit = 1024; break;
      case 'm': case 'M': unit = kMiB; break;
      case 'g': case 'G': unit = kGiB; break;
      default: Fail("bad size", text);
    }
  }
  // Written as a negation so that NaN, which fails every comparison, is refused along with
  // negative values.
  if (!(v >= 0)) Fail("bad size", text);
  return static_cast<uint64_t>(v * unit);
}

void Usage() {
  std::fprintf(stderr,
               "usage: vemtra_gen_package OUT_DIR [--size SIZE] [--entries N] [--movies N]\n"
               "         [--subtitles N] [--movie-share F] [--replace-share F] [--translate-share F]\n"
               "         [--huge SIZE] [--huge-movie] [--seed N]\n"
               "  SIZE takes a K, M or G suffix (binary units). Defaults: --size 2G --entries 2000\n"
               "  --movies 20 --subtitles 300 (language-0 chunks per movie) --movie-share 0.4\n"
               "  --replace-share 0.1 --translate-share 0.5. --huge adds one sub-file of SIZE\n"
               "  (a movie with --huge-movie) on top of --size.\n");
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i onto the option's value, so the loop does not read it as an option. Call it only in
    // branches that take a value; when none is left, Usage ends the program.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--size") o.totalBytes = ParseSize(value());
    else if (a == "--entries") o.entries = static_cast<uint32_t>(std::strtoul(value(), nullptr, 10));
    else if (a == "--movies") o.movies = static_cast<uint32_t>(std::strtoul(value(), nullptr, 10));
    else if (a == "--subtitles") o.subtitlesPerMovie = static_cast<uint32_t>(std::strtoul(value(), nullptr, 10));
    else if (a == "--movie-share") o.movieShare = std::strtod(value(), nullptr);
    else if (a == "--replace-share") o.replaceShare = std::strtod(value(), nullptr);
    else if (a == "--translate-share") o.translateShare = std::strtod(value(), nullptr);
    else if (a == "--huge") o.hugeBytes = ParseSize(value());
    else if (a == "--huge-movie") o.hugeIsMovie = true;
    else if (a == "--seed") o.seed = std::strtoull(value(), nullptr, 10);
    else if (a == "--help" || a == "-h") Usage();
    else if (!a.empty() && a[0] == '-') Usage();
    else if (o.outDir.empty()) o.outDir = a;
    else Usage();
  }
  if (o.outDir.empty() || o.entries == 0) Usage();
  if (o.hugeBytes != 0 && o.entries < 2) Usage();
  return o;
}

int Main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  std::filesystem::create_directories(o.outDir);
  // One generator feeds the plan, the package and the replacements in turn. Reordering these
  // steps, or changing an option that alters the number of draws, changes the data that follows
  // even with the same seed.
  BenchRandom rng(o.seed);
  std::vector<uint8_t> scratch(4 * kMiB);
  Stats stats;
  std::vector<SyntheticEntry> dictionary;
  const std::vector<EntryPlan> plan = PlanEntries(o, rng);
  WritePackage(o, plan, rng, scratch, dictionary, stats);
  WriteReplacements(o, plan, rng, scratch, stats);
  // The movies delivered their keys in package order, so they need sorting before the file is
  // written.
  SortByKey(dictionary);
  const std::string dictPath = o.outDir + "/dictionary.txt";
  if (!WriteTxtDictionary(dictPath, dictionary)) Fail("cannot write", dictPath);
  std::printf("package_bytes %" PRIu64 "\n", stats.packageBytes);
  std::printf("entries %zu\n", plan.size());
  std::printf("largest_subfile_bytes %" PRIu64 "\n", stats.largestSubFile);
  std::printf("movie_bytes %" PRIu64 "\n", stats.movieBytes);
  std::printf("subtitle_chunks %" PRIu64 "\n", stats.subtitleChunks);
  std::printf("selected_chunks %" PRIu64 "\n", stats.selectedChunks);
  std::printf("translations %zu\n", dictionary.size());
  std::printf("dictionary_bytes %" PRIu64 "\n", TxtDictionarySize(dictionary));
  std::printf("replacement_files %" PRIu64 "\n", stats.replacements);
  std::printf("replacement_bytes %" PRIu64 "\n", stats.replacementBytes);
  return 0;
}

}  // namespace
}  // namespace bench
}  // namespace vemtra

int main(int argc, char** argv) { return vemtra::bench::Main(argc, argv); }
