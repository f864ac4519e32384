// ExampleMovie: the small CRI USM movie of rpkgpatch's example package, laid out as
// real movies are: a "CRID" chunk, a header chunk per stream carrying a
// "@UTF" table, "#HEADER END" and "#METADATA END" section ends, interleaved
// video, audio and subtitle chunks, and "#CONTENTS END" per stream.
#ifndef VEMTRA_SAMPLE_EXAMPLEMOVIE_H_
#define VEMTRA_SAMPLE_EXAMPLEMOVIE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "sample/Usm.h"

namespace vemtra {
namespace sample {

// One subtitle line of the movie.
struct ExampleSubtitle {
  uint32_t language;   // 0 is the language whose chunks get translated
  uint32_t startTime;  // milliseconds
  uint32_t duration;
  std::string text;
};

class ExampleMovie {
 public:
  // Builds the movie with the given subtitle lines, in order.
  explicit ExampleMovie(const std::vector<ExampleSubtitle>& subtitles);

  const Bytes& bytes() const { return bytes_; }

  // Offsets of the language-0 subtitle data chunks, in movie order: the
  // chunks the rewrite selects, numbered by their position here.
  const std::vector<uint64_t>& selectedChunks() const { return selected_; }

  // The ten little-endian words at chunk offsets 0x08 to 0x2C of the chunk
  // at offset, which enter its subtitle key.
  void KeyWords(uint64_t offset, uint32_t (&words)[10]) const;

 private:
  uint64_t StreamChunk(const char* signature, UsmPayload payloadType, uint8_t channel,
                       uint32_t frameTime, const Bytes& payload);
  void HeaderChunk(const char* signature, const std::string& tableName);
  void SectionEnd(const char* signature, const std::string& text);
  void Subtitle(const ExampleSubtitle& line);

  Bytes bytes_;
  std::vector<uint64_t> selected_;
};

}  // namespace sample
}  // namespace vemtra

#endif  // VEMTRA_SAMPLE_EXAMPLEMOVIE_H_
