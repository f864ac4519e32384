// Movies inside a whole patch run: each movie entry numbers its subtitles
// from 0 under its own entry index, and later entries move with the
// rebuilt movies' new lengths.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/patch/MovieTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {
namespace {

// A package of the sub-files with the given size words and a 32-byte extra
// table.
Bytes Package(const std::vector<Bytes>& subFiles, const std::vector<uint32_t>& sizeWords) {
  PackageBuilder builder;
  Bytes extra;
  for (uint32_t i = 0; i < 32; ++i) extra.push_back(static_cast<uint8_t>(0xE0 + i));
  builder.SetExtraTable(extra);
  for (size_t i = 0; i < subFiles.size(); ++i) builder.AddSubFile(subFiles[i], sizeWords[i]);
  return builder.Build();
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
  const std::vector<uint32_t> sizeWords = {static_cast<uint32_t>(m.size()),
                                           static_cast<uint32_t>(blob.size()),
                                           static_cast<uint32_t>(m.size())};
  WriteBytes(source, Package({m, blob, m}, sizeWords));
  WriteText(dictionary, DictionaryText({{SubtitleKeyOf(0, 0, m.data() + a), "0-0"},
                                        {SubtitleKeyOf(0, 1, m.data() + b), "0-1 longer text"},
                                        {SubtitleKeyOf(2, 0, m.data() + a), "2-0"},
                                        {SubtitleKeyOf(2, 1, m.data() + b), ""}}));

  ASSERT_EQ(PatchOutcome::kPatched,
            PatchRun(source.c_str(), "", output.c_str(), dictionary.c_str(), nullptr));

  const Bytes first = ExpectedMovie(movie, {{a, "0-0"}, {b, "0-1 longer text"}});
  const Bytes last = ExpectedMovie(movie, {{a, "2-0"}, {b, ""}});
  ASSERT_NE(m.size(), first.size());
  // Size words are not rewritten for copied entries: they keep the source's.
  EXPECT_EQ(Package({first, blob, last}, sizeWords), ReadBytes(source));
  EXPECT_FALSE(FileExists(output));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
