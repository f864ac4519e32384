// Visiting the selected subtitle chunks without rewriting them.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "patch/MovieSubtitles.h"
#include "tests/patch/MovieTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {
namespace {

// An owning copy of what the callback was given, so visits can be compared after the walk has
// ended.
struct Visit {
  uint32_t entryIndex;
  uint32_t counter;
  uint64_t offset;
  uint32_t size;
  std::vector<uint32_t> words;
  std::string key;
  std::string text;
  std::string translation;  // "-" for none
};

bool operator==(const Visit& a, const Visit& b) {
  return a.entryIndex == b.entryIndex && a.counter == b.counter && a.offset == b.offset &&
         a.size == b.size && a.words == b.words && a.key == b.key && a.text == b.text &&
         a.translation == b.translation;
}

// The context must point to a std::vector<Visit>; both Visit helpers below pass the address of
// their own list.
void Record(void* context, const SubtitleChunk& chunk) {
  Visit v;
  v.entryIndex = chunk.entryIndex;
  v.counter = chunk.counter;
  v.offset = chunk.offset;
  v.size = chunk.size;
  v.words.assign(chunk.words, chunk.words + kSubtitleKeyWordCount);
  // Key and text are copied by length, so neither needs a terminator and a zero byte inside would
  // be kept.
  v.key.assign(chunk.key, chunk.keyLength);
  v.text.assign(reinterpret_cast<const char*>(chunk.text), chunk.textLength);
  // A missing translation and an empty one must stay distinct: null becomes "-", while a
  // dictionary entry with no text becomes "". A real translation of "-" would look like a missing
  // one, so the tests here use none.
  v.translation = chunk.translation == nullptr
                      ? "-"
                      : std::string(chunk.translation->chi, chunk.translation->chiLen);
  static_cast<std::vector<Visit>*>(context)->push_back(v);
}

std::vector<Visit> VisitInMemory(uint32_t entryIndex, const Bytes& movie, TBCStringDict* dict,
                                 MovieSubtitleStats* stats) {
  std::vector<Visit> visits;
  EXPECT_EQ(TransferStatus::kOk,
            WalkMovieSubtitles(entryIndex,
                               MovieInMemory(movie.data(), static_cast<uint32_t>(movie.size())),
                               dict, Record, &visits, stats));
  return visits;
}

std::vector<Visit> VisitInFile(uint32_t entryIndex, const Bytes& movie, TBCStringDict* dict,
                               MovieSubtitleStats* stats) {
  ScopedTempDir dir;
  const std::string path = dir.File("package");
  // These ten bytes set the offset 10 passed to MovieInFile below; change both together. Recorded
  // offsets still count from the movie's start, which lets the results equal those of the
  // in-memory walk.
  Bytes file = B("0123456789");
  Append(file, movie);
  Append(file, B("tail"));
  WriteBytes(path, file);
  ByteBuffer window(0);
  std::vector<Visit> visits;
  EXPECT_EQ(TransferStatus::kOk,
            WalkMovieSubtitles(entryIndex, MovieInFile(path.c_str(), 10, movie.size(), window),
                               dict, Record, &visits, stats));
  return visits;
}

// The subtitles at a, b and c get counters 0, 1 and 2. The language-1 subtitle between a and b
// takes no counter, whereas b takes one although its text is empty.
TEST(MovieWalkTest, VisitsEverySelectedChunkInOrder) {
  UsmBuilder movie;
  movie.TypicalStart();
  const size_t a = movie.Subtitle(0, 1500, 2000, "First line");
  movie.Video(1500, 400);
  movie.Subtitle(1, 1500, 2000, "Erste Zeile");
  const size_t b = movie.Subtitle(0, 4000, 1200, "");
  // Text that runs to the chunk's end without a terminator.
  Bytes body(0x28, 0);
  body[1] = 0x18;
  PutU32(body, 40);
  for (char ch : std::string("no terminator")) body.push_back(static_cast<uint8_t>(ch));
  const size_t c = movie.Raw("@SBT", body);
  movie.TypicalEnd();
  const Bytes& source = movie.bytes();
  // The key depends on the counter, so c is keyed with 2 even though it is only the second entry.
  // Its empty translation still counts as translated, giving 2 of 3 in the statistics.
  TestDict dict({{SubtitleKeyOf(6, 0, source.data() + a), "\xB5\xDA\xD2\xBB"},
                 {SubtitleKeyOf(6, 2, source.data() + c), ""}});

  // Expected visits are read straight from the built bytes and not from the walk, so the two sides
  // are independent.
  auto expect = [&](uint32_t counter, size_t offset, const std::string& text,
                    const std::string& translation) {
    Visit v;
    v.entryIndex = 6;
    v.counter = counter;
    v.offset = offset;
    // The chunk size is big-endian, unlike the key words, which are read little-endian from offset
    // 8 on. Word 8, for example, lies at 8 + 4 * 8 = 40, or 0x28.
    v.size = LoadU32BE(source.data() + offset + 4);
    for (uint32_t i = 0; i < kSubtitleKeyWordCount; ++i) {
      v.words.push_back(LoadU32(source.data() + offset + 8 + 4 * i));
    }
    v.key = SubtitleKeyOf(6, counter, source.data() + offset);
    v.text = text;
    v.translation = translation;
    return v;
  };
  const std::vector<Visit> expected = {expect(0, a, "First line", "\xB5\xDA\xD2\xBB"),
                                       expect(1, b, "", "-"), expect(2, c, "no terminator", "")};
  // Checks the expected data itself, tying word indices to the times given to Subtitle for a.
  EXPECT_EQ(1500u, expected[0].words[8]);  // start time, little-endian at 0x28
  EXPECT_EQ(2000u, expected[0].words[9]);  // duration at 0x2C

  MovieSubtitleStats stats{0, 0};
  EXPECT_TRUE(expected == VisitInMemory(6, source, &dict.dict, &stats));
  EXPECT_EQ(3u, stats.selected);
  EXPECT_EQ(2u, stats.translated);
  // The same stats object is used again: the count must still be 2 and not 4, so a walk has to set
  // its totals and not add to old ones.
  EXPECT_TRUE(expected == VisitInFile(6, source, &dict.dict, &stats));
  EXPECT_EQ(2u, stats.translated);

  // Without a dictionary nothing is translated.
  const std::vector<Visit> plain = VisitInMemory(6, source, nullptr, &stats);
  // Stops the test before plain[0] is read from a list that might be empty.
  ASSERT_EQ(3u, plain.size());
  EXPECT_EQ("-", plain[0].translation);
  EXPECT_EQ(0u, stats.translated);
}

TEST(MovieWalkTest, FileAndMemoryWalksAgreeOnALargeMovie) {
  LargeMovie large;
  TestDict dict(large.entries);
  MovieSubtitleStats memoryStats{0, 0};
  MovieSubtitleStats fileStats{0, 0};
  const std::vector<Visit> inMemory =
      VisitInMemory(LargeMovie::kEntry, large.movie.bytes(), &dict.dict, &memoryStats);
  // Equal sizes are required before the loop, which indexes subs with positions from inMemory.
  ASSERT_EQ(large.subs.size(), inMemory.size());
  for (size_t k = 0; k < inMemory.size(); ++k) EXPECT_EQ(large.subs[k], inMemory[k].offset);
  EXPECT_TRUE(inMemory ==
              VisitInFile(LargeMovie::kEntry, large.movie.bytes(), &dict.dict, &fileStats));
  // LargeMovie holds 16 language-0 subtitles and leaves one untranslated, so 15 are expected here.
  EXPECT_EQ(large.translated.size(), fileStats.translated);
  EXPECT_EQ(memoryStats.selected, fileStats.selected);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
