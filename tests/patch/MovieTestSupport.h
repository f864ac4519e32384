// Shared helpers of the movie subtitle tests: dictionaries from pairs, the
// in-memory and streamed rewrites, and expected movies.
#ifndef VEMTRA_TESTS_PATCH_MOVIETESTSUPPORT_H_
#define VEMTRA_TESTS_PATCH_MOVIETESTSUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dict/TBCStringDict.h"
#include "patch/MovieSubtitles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {

using Translations = std::vector<std::pair<std::string, std::string>>;

// A dictionary loaded from TXT text holding the (key, translation) pairs.
struct TestDict {
  explicit TestDict(const Translations& entries);
  TBCStringDict dict;
};

struct Rebuilt {
  Bytes bytes;
  MovieSubtitleStats stats;
};

// RebuildMovie on a copy of movie.
Rebuilt RebuildInMemory(uint32_t entryIndex, const Bytes& movie, TBCStringDict& dict);

// StreamMovieSubtitles on movie placed between other bytes of a file,
// appended to an output that already holds bytes; the bytes it appended.
// Expects kOk.
Rebuilt Streamed(uint32_t entryIndex, const Bytes& movie, TBCStringDict& dict);

// The builder's chunks in order, those at the given offsets rewritten with
// their translations (bytes after the last chunk are not included).
Bytes ExpectedMovie(const UsmBuilder& movie,
                    const std::vector<std::pair<size_t, std::string>>& translations);

// A movie of about 4 MiB for entry kEntry: a 3 MiB video chunk, runs of
// small chunks, subtitles in two languages, adjacent translated subtitles
// with long texts, and a translated subtitle that straddles the end of the
// streamed walk's window. All language-0 subtitles but one have a
// translation in entries.
struct LargeMovie {
  static constexpr uint32_t kEntry = 21;
  LargeMovie();

  UsmBuilder movie;
  std::vector<size_t> subs;  // the language-0 subtitles
  Translations entries;
  std::vector<std::pair<size_t, std::string>> translated;
};

void Append(Bytes& out, const Bytes& more);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_PATCH_MOVIETESTSUPPORT_H_
