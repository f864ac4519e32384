#include "tests/cli/VerbTestSupport.h"

#include <cstdio>
#include <cstdlib>

#include "dict/TBCStringDict.h"

namespace vemtra {
namespace test {

const char kChineseWord936[] = "\xD6\xD0\xCE\xC4";
const char kChineseWordUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";

std::string RpkgpatchPath() {
  const char* buildDir = std::getenv("VEMTRA_BUILD_DIR");
  if (buildDir == nullptr || buildDir[0] == '\0') return std::string();
  return std::string(buildDir) + "/cli/rpkgpatch";
}

VerbRun RunRpkgpatch(const ScopedTempDir& tmp, const std::vector<std::string>& args) {
  // Code page 936 texts reach the output as UTF-8 under this locale.
  std::vector<std::string> command = {"env", "LC_ALL=C.UTF-8", RpkgpatchPath()};
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram(tmp, command);
}

bool TextContains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::pair<std::string, std::string>> DictionaryRecords(const std::string& path) {
  TBCStringDict dict;
  dict.LoadFromTXTText(ReadText(path).c_str());
  std::vector<std::pair<std::string, std::string>> records;
  for (uint32_t i = 0; i < dict.entryCount; ++i) {
    records.emplace_back(std::string(dict.entries[i].eng, dict.entries[i].engLen),
                         std::string(dict.entries[i].chi, dict.entries[i].chiLen));
  }
  return records;
}

SubtitledMovie::SubtitledMovie(const std::vector<std::string>& texts) {
  movie.TypicalStart();
  uint32_t time = 0;
  for (const std::string& text : texts) {
    movie.Video(time, 300);
    subs.push_back(movie.Subtitle(0, time, 900, text));
    movie.Subtitle(1, time, 900, "other language");
    time += 1000;
  }
  movie.TypicalEnd();
}

Bytes RewrittenMovie(const UsmBuilder& movie, const std::map<size_t, std::string>& translations) {
  Bytes out;
  for (size_t offset : movie.chunks()) {
    const Bytes chunk = ChunkAt(movie.bytes(), offset);
    const auto found = translations.find(offset);
    const Bytes piece = found == translations.end() ? chunk : RewrittenChunk(chunk, found->second);
    out.insert(out.end(), piece.begin(), piece.end());
  }
  return out;
}

std::vector<Bytes> SplitChunks(const Bytes& movie) {
  std::vector<Bytes> chunks;
  size_t at = 0;
  while (at + 8 <= movie.size()) {
    const size_t length = 8 + size_t{LoadU32BE(&movie[at + 4])};
    if (length > movie.size() - at) break;
    chunks.push_back(ChunkAt(movie, at));
    at += length;
  }
  return chunks;
}

}  // namespace test
}  // namespace vemtra
