// Movies inside a whole patch run: each movie entry numbers its subtitles
// from 0 under its own entry index, and later entries move with the
// rebuilt movies' new lengths.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/patch/MovieTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {
namespace {

// A package: header, index, extraSize bytes of extra table, the sub-files.
Bytes Package(const std::vector<Bytes>& subFiles, uint32_t extraSize) {
  const uint32_t count = static_cast<uint32_t>(subFiles.size());
  Bytes out = B("GKPR");
  PutU32(out, count);
  PutU32(out, 20 * count);
  PutU32(out, extraSize);
  uint64_t offset = 16 + 20 * count + extraSize;
  for (uint32_t i = 0; i < count; ++i) {
    PutU64(out, 0x1111111100000000ull + i);  // head bytes
    PutU64(out, offset);
    PutU32(out, static_cast<uint32_t>(subFiles[i].size()));
    offset += subFiles[i].size();
  }
  for (uint32_t i = 0; i < extraSize; ++i) out.push_back(static_cast<uint8_t>(0xE0 + i));
  for (const Bytes& f : subFiles) Append(out, f);
  return out;
}

TEST(MoviePatchRunTest, TwoMoviesInOnePackage) {
  UsmBuilder movie;
  movie.TypicalStart();
  const size_t a = movie.Subtitle(0, 0, 900, "One");
  movie.Video(0, 2000);
  movie.Subtitle(1, 0, 900, "Un");
  const size_t b = movie.Subtitle(0, 1000, 900, "Two");
  movie.TypicalEnd();
  const Bytes& m = movie.bytes();
  const Bytes blob = B("plain sub-file, not a movie");

  ScopedTempDir dir;
  const std::string source = dir.File("data.pc_rpkg");
  const std::string output = dir.File("data.tmp");
  const std::string dictionary = dir.File("dict.txt");
  WriteBytes(source, Package({m, blob, m}, 32));
  WriteText(dictionary, DictionaryText({{SubtitleKeyOf(0, 0, m.data() + a), "0-0"},
                                        {SubtitleKeyOf(0, 1, m.data() + b), "0-1 longer text"},
                                        {SubtitleKeyOf(2, 0, m.data() + a), "2-0"},
                                        {SubtitleKeyOf(2, 1, m.data() + b), ""}}));

  ASSERT_EQ(PatchOutcome::kPatched,
            PatchRun(source.c_str(), "", output.c_str(), dictionary.c_str(), nullptr));

  const Bytes first = ExpectedMovie(movie, {{a, "0-0"}, {b, "0-1 longer text"}});
  const Bytes last = ExpectedMovie(movie, {{a, "2-0"}, {b, ""}});
  ASSERT_NE(m.size(), first.size());
  Bytes expected = Package({first, blob, last}, 32);
  // Size words are not rewritten for copied entries: they keep the source's.
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t sourceSize = static_cast<uint32_t>(i == 1 ? blob.size() : m.size());
    for (int k = 0; k < 4; ++k)
      expected[16 + 20 * i + 16 + k] = static_cast<uint8_t>(sourceSize >> (8 * k));
  }
  EXPECT_EQ(expected, ReadBytes(source));
  EXPECT_FALSE(FileExists(output));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
