/*
 * Builds movies, dictionaries and expected bytes for subtitle tests, and runs the two rewriting
 * paths so that their results can be compared byte for byte. The in-memory and streamed helpers
 * both return the rewritten movie with its statistics, after checking that bytes outside the
 * rewrite kept their values. LargeMovie lays out all its chunks first and derives dictionary keys
 * from the finished bytes, remembering subtitles by offset because the byte vector may move while
 * it grows.
 */
#include "tests/patch/MovieTestSupport.h"

#include <cstring>

#include "gtest/gtest.h"
#include "util/ByteBuffer.h"

namespace vemtra {
namespace test {

TestDict::TestDict(const Translations& entries) {
  if (entries.empty()) return;
  // The load must report as many entries as were given, so a pair lost here does not show up later
  // as a puzzling missing translation.
  EXPECT_EQ(entries.size(), dict.LoadFromTXTText(DictionaryText(entries).c_str()));
}

Rebuilt RebuildInMemory(uint32_t entryIndex, const Bytes& movie, TBCStringDict& dict) {
  ByteBuffer subFile(static_cast<uint32_t>(movie.size()));
  // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
  if (!movie.empty()) std::memcpy(subFile.data, movie.data(), movie.size());
  ByteBuffer rebuilt(0);
  Rebuilt result;
  const uint32_t length = RebuildMovie(entryIndex, subFile, dict, rebuilt, &result.stats);
  EXPECT_EQ(movie, Bytes(subFile.data, subFile.data + subFile.size));
  result.bytes.assign(rebuilt.data, rebuilt.data + length);
  return result;
}

Rebuilt Streamed(uint32_t entryIndex, const Bytes& movie, TBCStringDict& dict) {
  const Bytes before = B("bytes of other sub-files");
  const Bytes after = B("trailing");
  ScopedTempDir dir;
  const std::string source = dir.File("source.rpkg");
  const std::string output = dir.File("output.rpkg");
  Bytes file = before;
  Append(file, movie);
  Append(file, after);
  WriteBytes(source, file);
  const Bytes prefix = B("already written");
  WriteBytes(output, prefix);

  ByteBuffer window(0);
  Rebuilt result;
  EXPECT_EQ(TransferStatus::kOk,
            StreamMovieSubtitles(entryIndex, source.c_str(), before.size(), movie.size(), dict,
                                 output.c_str(), window, &result.stats));
  const Bytes written = ReadBytes(output);
  EXPECT_EQ(prefix, Bytes(written.begin(), written.begin() + prefix.size()));
  result.bytes.assign(written.begin() + prefix.size(), written.end());
  return result;
}

Bytes ExpectedMovie(const UsmBuilder& movie,
                    const std::vector<std::pair<size_t, std::string>>& translations) {
  Bytes out;
  for (size_t offset : movie.chunks()) {
    const Bytes chunk = ChunkAt(movie.bytes(), offset);
    bool rewritten = false;
    // List an offset once only: a second pair for it would append a second rewritten chunk.
    for (const auto& t : translations) {
      if (t.first != offset) continue;
      Append(out, RewrittenChunk(chunk, t.second));
      rewritten = true;
    }
    if (!rewritten) Append(out, chunk);
  }
  return out;
}

LargeMovie::LargeMovie() {
  movie.TypicalStart();
  subs.push_back(movie.Subtitle(0, 0, 900, "Before the big chunk"));
  movie.Video(0, 3u << 20);
  subs.push_back(movie.Subtitle(0, 1000, 900, "Right after the big chunk"));
  // Adjacent translated chunks, one with a text longer than any staging.
  for (uint32_t i = 0; i < 3; ++i) {
    subs.push_back(movie.Subtitle(0, 2000 + i, 900, "Adjacent " + std::to_string(i)));
  }
  for (uint32_t t = 0; t < 1500; ++t) {
    movie.Audio(t * 10, 611 + t % 7);
    if (t % 150 == 0) subs.push_back(movie.Subtitle(0, t * 10, 900, "Line " + std::to_string(t)));
    if (t % 100 == 0) movie.Subtitle(1, t * 10, 900, "Zeile " + std::to_string(t));
  }
  // While the big chunk passes through the window, the window is refilled
  // at multiples of its size, so it next ends at the next such multiple:
  // place a subtitle's head across it.
  const size_t next = movie.bytes().size();
  const size_t boundary = (next / kCopyWindowSize + 1) * kCopyWindowSize;
  // With a 0x20-byte chunk head, this payload puts the next chunk 30 bytes before the boundary. At
  // least 62 bytes must remain up to it, or the unsigned subtraction wraps.
  movie.Video(99999, boundary - next - 0x20 - 30);
  subs.push_back(movie.Subtitle(0, 99999, 900, "Across the window boundary"));
  movie.TypicalEnd();

  for (uint32_t k = 0; k < subs.size(); ++k) {
    if (k == 6) continue;
    const uint32_t length = k == 2 ? 3000 : k == 3 ? 2000 : k == 4 ? 9000 : 3 + k * 7;
    const std::string chi = std::string(length, static_cast<char>('A' + k));
    entries.push_back({SubtitleKeyOf(kEntry, k, movie.bytes().data() + subs[k]), chi});
    translated.push_back({subs[k], chi});
  }
}

// The two arguments must be different vectors, since insert may not take a range from the vector
// it grows.
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }


}  // namespace test
}  // namespace vemtra
