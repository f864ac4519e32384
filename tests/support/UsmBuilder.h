// Builders of CRI USM movie fixtures and of subtitle dictionaries for tests.
//
// The movies look like real ones: a "CRID" chunk with a "@UTF" table, one
// header chunk per stream carrying a "@UTF" table, section-end chunks whose
// payload text begins with "#", "@SFV" / "@SFA" stream data and "@SBT"
// subtitle chunks, each stream chunk with the usual 0x18-byte stream header
// before its payload at 0x20.
#ifndef VEMTRA_TESTS_SUPPORT_USMBUILDER_H_
#define VEMTRA_TESTS_SUPPORT_USMBUILDER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {

// Payload type byte of a stream chunk (offset 0x0F).
enum UsmPayloadType : uint8_t {
  kUsmStreamData = 0,
  kUsmHeader = 1,
  kUsmSectionEnd = 2,
  kUsmSeek = 3,
};

// A small "@UTF" table: "@UTF", its big-endian size, a table header and one
// constant column, then the string area holding name.
Bytes UtfTable(const std::string& name);

// Appends chunks to a movie, each method returning the new chunk's offset.
class UsmBuilder {
 public:
  UsmBuilder() = default;

  // "CRID" with a "@UTF" table describing the file.
  size_t Crid();
  // A chunk with the 0x18-byte stream header (payload offset 0x18, the
  // padding size, channel, payload type, frame time and frame rate, all
  // big-endian), then payload and padding zero bytes.
  size_t StreamChunk(const char* signature, UsmPayloadType type, uint8_t channel,
                     uint32_t frameTime, const Bytes& payload, uint16_t padding = 0);
  // A stream's header chunk: a "@UTF" table as payload.
  size_t StreamHeader(const char* signature, const std::string& tableName);
  // A section end: text (e.g. "#HEADER END     ===============") and its
  // zero terminator, zero-padded to a multiple of 16.
  size_t SectionEnd(const char* signature, const std::string& text);
  // "@SFV" / "@SFA" stream data of payloadSize patterned bytes.
  size_t Video(uint32_t frameTime, size_t payloadSize);
  size_t Audio(uint32_t frameTime, size_t payloadSize);
  // "@SBT" stream data: little-endian language, interval 1000, start time,
  // duration, text length (terminator included), the text, and zero
  // padding that makes the chunk's length a multiple of 16.
  size_t Subtitle(uint32_t language, uint32_t startTime, uint32_t duration,
                  const std::string& text);
  // The same with another interval (time units per second).
  size_t TimedSubtitle(uint32_t interval, uint32_t startTime, uint32_t duration,
                       const std::string& text, uint32_t language = 0);
  // A chunk made of signature, S = body.size() big-endian, and body.
  size_t Raw(const char* signature, const Bytes& body);
  // Bytes that form no chunk (a damaged tail).
  void Append(const Bytes& bytes);

  // CRID, header chunks for video, audio and subtitles (the subtitle header
  // a "@SBT" chunk with "@UTF" at 0x20), their "#HEADER END" and
  // "#METADATA END" chunks.
  void TypicalStart();
  // The "#CONTENTS END" chunk of each stream.
  void TypicalEnd();

  // Offsets of the chunks appended by the chunk methods, in order.
  const std::vector<size_t>& chunks() const { return chunks_; }
  const Bytes& bytes() const { return bytes_; }
  Bytes& bytes() { return bytes_; }

 private:
  size_t Begin();

  Bytes bytes_;
  std::vector<size_t> chunks_;
};

// The 8 + S bytes of the chunk at offset in movie (S read big-endian).
Bytes ChunkAt(const Bytes& movie, size_t offset);

// The subtitle key of the chunk starting at chunk: "No.%08d:%08d:" and the
// ten little-endian words at 0x08 to 0x2C, formatted here with the C
// library, apart from the code under test.
std::string SubtitleKeyOf(uint32_t entryIndex, uint32_t counter, const uint8_t* chunk);

// The chunk that replaces source (a selected "@SBT" chunk) for translation
// chi: its first 0x30 bytes with S' = ((n + 5) & ~15) + 56 big-endian, n + 1
// little-endian at 0x30, chi, and zero bytes to a multiple of 16.
Bytes RewrittenChunk(const Bytes& source, const std::string& chi);

// TXT dictionary text: one record per (key, translation), the records in
// ascending byte order of their keys, empty remarks.
std::string DictionaryText(std::vector<std::pair<std::string, std::string>> entries);

// One subtitle line of a movie made by MovieOfLines: its start and text.
struct TimedLine {
  uint32_t start;
  std::string text;
};

// A movie whose subtitles are lines, each 1000 ms long, with a video chunk
// before each; subs (when given) receives their chunk offsets.
Bytes MovieOfLines(const std::vector<TimedLine>& lines, std::vector<size_t>* subs = nullptr);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_SUPPORT_USMBUILDER_H_
