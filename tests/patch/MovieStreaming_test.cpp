// The streamed subtitle rewrite: same bytes as in memory, bounded memory,
// checked reads and appends.
#include <cstring>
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

// Checks both rebuilds against an expectation assembled from the test's own chunk list, not just
// against each other, so a mistake that the in-memory and the streamed path share would still
// show.
TEST(MovieStreamingTest, MovieLargerThanTheWindowGivesTheInMemoryBytes) {
  LargeMovie large;
  const Bytes& source = large.movie.bytes();
  // More than four windows of source, so the streamed walk cannot pass by holding the whole movie
  // at once.
  ASSERT_GT(source.size(), 4u * kCopyWindowSize);
  TestDict dict(large.entries);

  const Rebuilt inMemory = RebuildInMemory(LargeMovie::kEntry, source, dict.dict);
  const Bytes expected = ExpectedMovie(large.movie, large.translated);
  // Sizes are asserted first and contents compared inside EXPECT_TRUE, so a mismatch reports two
  // numbers or a plain failure rather than printing long byte sequences.
  ASSERT_EQ(expected.size(), inMemory.bytes.size());
  EXPECT_TRUE(expected == inMemory.bytes);

  const Rebuilt streamed = Streamed(LargeMovie::kEntry, source, dict.dict);
  ASSERT_EQ(expected.size(), streamed.bytes.size());
  EXPECT_TRUE(expected == streamed.bytes);
  EXPECT_EQ(large.subs.size(), streamed.stats.selected);
  EXPECT_EQ(large.translated.size(), streamed.stats.translated);
  EXPECT_EQ(inMemory.stats.selected, streamed.stats.selected);
}

TEST(MovieStreamingTest, WindowStaysAtItsFixedSize) {
  LargeMovie large;
  TestDict dict(large.entries);
  ScopedTempDir dir;
  const std::string source = dir.File("movie.usm");
  const std::string output = dir.File("out");
  WriteBytes(source, large.movie.bytes());
  // The window starts with no room at all; the call has to size it itself.
  ByteBuffer window(0);
  ASSERT_EQ(TransferStatus::kOk,
            StreamMovieSubtitles(LargeMovie::kEntry, source.c_str(), 0, large.movie.bytes().size(),
                                 dict.dict, output.c_str(), window, nullptr));
  // The movie is several times larger, so a window that had grown to take in the source would fail
  // here and at the capacity bound below.
  EXPECT_EQ(kCopyWindowSize, window.size);
  EXPECT_LE(window.capacity, 2 * kCopyWindowSize + 32);
}

TEST(MovieStreamingTest, NullOutputCountsWithoutWriting) {
  UsmBuilder movie;
  movie.TypicalStart();
  const size_t a = movie.Subtitle(0, 0, 900, "One");
  movie.Subtitle(1, 0, 900, "Un");
  movie.Subtitle(0, 1000, 900, "Two");
  movie.TypicalEnd();
  TestDict dict({{SubtitleKeyOf(0, 0, movie.bytes().data() + a), "1"}});
  ScopedTempDir dir;
  const std::string source = dir.File("movie.usm");
  WriteBytes(source, movie.bytes());
  ByteBuffer window(0);
  // The counts start at 99 to show that the call sets them instead of adding to what the caller
  // left there.
  MovieSubtitleStats stats{99, 99};
  EXPECT_EQ(TransferStatus::kOk, StreamMovieSubtitles(0, source.c_str(), 0, movie.bytes().size(),
                                                      dict.dict, nullptr, window, &stats));
  // The two language-0 subtitles count and the language-1 one does not; only the first of them has
  // a dictionary entry.
  EXPECT_EQ(2u, stats.selected);
  EXPECT_EQ(1u, stats.translated);
}

// The dictionary is empty, so each status below comes from plain copying and no translation is
// involved.
TEST(MovieStreamingTest, UnreadableSourceAndFailedAppendAreReported) {
  UsmBuilder movie;
  movie.TypicalStart();
  movie.Subtitle(0, 0, 900, "One");
  movie.TypicalEnd();
  const Bytes& bytes = movie.bytes();
  TestDict dict{Translations{}};
  ScopedTempDir dir;
  const std::string source = dir.File("movie.usm");
  const std::string output = dir.File("out");
  WriteBytes(source, bytes);
  ByteBuffer window(0);

  // A source that cannot be opened gives the same status as one that ends too early.
  EXPECT_EQ(TransferStatus::kSourceShort,
            StreamMovieSubtitles(0, dir.File("missing").c_str(), 0, bytes.size(), dict.dict,
                                 output.c_str(), window, nullptr));
  // The extent claims more bytes than the file holds.
  EXPECT_EQ(TransferStatus::kSourceShort,
            StreamMovieSubtitles(0, source.c_str(), 0, bytes.size() + 100, dict.dict,
                                 output.c_str(), window, nullptr));
  // The source is whole this time, but nothing created the directory "missing", so the output
  // cannot be opened for appending.
  EXPECT_EQ(TransferStatus::kWriteFailed,
            StreamMovieSubtitles(0, source.c_str(), 0, bytes.size(), dict.dict,
                                 dir.File("missing/out").c_str(), window, nullptr));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
