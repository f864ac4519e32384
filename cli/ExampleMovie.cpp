#include "cli/ExampleMovie.h"

namespace vemtra {
namespace cli {

namespace {

// Stream chunk layout after the signature and the big-endian size S:
// reserved byte, payload offset (from 0x08), big-endian padding size,
// channel, two reserved bytes, payload type, big-endian frame time and
// frame rate, eight reserved bytes; the payload starts at 0x20.
constexpr uint8_t kPayloadOffset = 0x18;
constexpr uint8_t kStreamData = 0;
constexpr uint8_t kHeaderPayload = 1;
constexpr uint8_t kSectionEndPayload = 2;
constexpr uint32_t kFrameRate = 2997;  // frames per 100 seconds
constexpr uint32_t kFrameTime = 100;   // one frame, in the frame rate's unit
constexpr uint32_t kSubtitleInterval = 1000;  // subtitle time units per second
constexpr uint32_t kKeyWordsOffset = 0x08;

void PutU16BE(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutU32BE(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutU32LE(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

void PadTo(Bytes& out, size_t multiple) {
  while (out.size() % multiple != 0) out.push_back(0);
}

// A small "@UTF" table: its head, a table header with one constant column,
// and the string area holding the table name.
Bytes UtfTable(const std::string& name) {
  Bytes strings;
  PutText(strings, "<NULL>");
  strings.push_back(0);
  const uint32_t nameOffset = static_cast<uint32_t>(strings.size());
  PutText(strings, name);
  strings.push_back(0);
  const uint32_t columnOffset = static_cast<uint32_t>(strings.size());
  PutText(strings, "fmtver");
  strings.push_back(0);

  constexpr uint32_t kTableHeader = 24;
  constexpr uint32_t kColumn = 9;
  Bytes body;
  PutU16BE(body, 0x0001);                 // version
  PutU16BE(body, kTableHeader + kColumn);  // rows offset
  PutU32BE(body, kTableHeader + kColumn);  // strings offset
  PutU32BE(body, kTableHeader + kColumn + static_cast<uint32_t>(strings.size()));  // data offset
  PutU32BE(body, nameOffset);
  PutU16BE(body, 1);  // columns
  PutU16BE(body, 0);  // row width
  PutU32BE(body, 1);  // rows
  body.push_back(0x50);  // constant, 32-bit integer
  PutU32BE(body, columnOffset);
  PutU32BE(body, 0x01000100);
  body.insert(body.end(), strings.begin(), strings.end());
  PadTo(body, 4);

  Bytes table;
  PutText(table, "@UTF");
  PutU32BE(table, static_cast<uint32_t>(body.size()));
  table.insert(table.end(), body.begin(), body.end());
  return table;
}

// Payload bytes of a video or audio frame.
Bytes FramePayload(size_t size, uint32_t seed) {
  Bytes out(size);
  uint32_t x = seed * 2654435761u + 7;
  for (uint8_t& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

}  // namespace

ExampleMovie::ExampleMovie(const std::vector<ExampleSubtitle>& subtitles) {
  // File header.
  StreamChunk("CRID", kHeaderPayload, 0, 0, UtfTable("CRIUSF_DIR_STREAM"));
  // Stream headers, then their section ends.
  HeaderChunk("@SFV", "VIDEO_HDRINFO");
  HeaderChunk("@SFA", "AUDIO_HDRINFO");
  HeaderChunk("@SBT", "SUBTITLE_HDRINFO");
  for (const char* stream : {"@SFV", "@SFA", "@SBT"}) {
    SectionEnd(stream, "#HEADER END     ===============");
  }
  StreamChunk("@SFV", kHeaderPayload, 0, 0, UtfTable("VIDEO_SEEKINFO"));
  for (const char* stream : {"@SFV", "@SFA", "@SBT"}) SectionEnd(stream, "#METADATA END   ===============");

  // Stream data in time order: a video and an audio frame before each
  // subtitle line.
  uint32_t frame = 0;
  for (const ExampleSubtitle& line : subtitles) {
    StreamChunk("@SFV", kStreamData, 0, frame * kFrameTime, FramePayload(96, frame));
    StreamChunk("@SFA", kStreamData, 0, frame * kFrameTime, FramePayload(64, frame + 1000));
    Subtitle(line);
    ++frame;
  }
  for (const char* stream : {"@SFV", "@SFA", "@SBT"}) SectionEnd(stream, "#CONTENTS END   ===============");
}

void ExampleMovie::KeyWords(uint64_t offset, uint32_t (&words)[10]) const {
  const uint8_t* p = bytes_.data() + offset + kKeyWordsOffset;
  for (uint32_t& word : words) {
    word = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    p += 4;
  }
}

uint64_t ExampleMovie::StreamChunk(const char* signature, uint8_t payloadType, uint8_t channel,
                                   uint32_t frameTime, const Bytes& payload) {
  const uint64_t offset = bytes_.size();
  PutText(bytes_, std::string(signature, 4));
  PutU32BE(bytes_, kPayloadOffset + static_cast<uint32_t>(payload.size()));
  bytes_.push_back(0);
  bytes_.push_back(kPayloadOffset);
  PutU16BE(bytes_, 0);  // no padding after the payload
  bytes_.push_back(channel);
  bytes_.push_back(0);
  bytes_.push_back(0);
  bytes_.push_back(payloadType);
  PutU32BE(bytes_, frameTime);
  PutU32BE(bytes_, kFrameRate);
  bytes_.insert(bytes_.end(), 8, 0);
  bytes_.insert(bytes_.end(), payload.begin(), payload.end());
  return offset;
}

void ExampleMovie::HeaderChunk(const char* signature, const std::string& tableName) {
  StreamChunk(signature, kHeaderPayload, 0, 0, UtfTable(tableName));
}

void ExampleMovie::SectionEnd(const char* signature, const std::string& text) {
  Bytes payload;
  PutText(payload, text);
  payload.push_back(0);
  PadTo(payload, 16);
  StreamChunk(signature, kSectionEndPayload, 0, 0, payload);
}

// Subtitle data: little-endian language, interval, start time, duration and
// text length (terminator included), then the text and zero padding.
void ExampleMovie::Subtitle(const ExampleSubtitle& line) {
  Bytes payload;
  PutU32LE(payload, line.language);
  PutU32LE(payload, kSubtitleInterval);
  PutU32LE(payload, line.startTime);
  PutU32LE(payload, line.duration);
  PutU32LE(payload, static_cast<uint32_t>(line.text.size() + 1));
  PutText(payload, line.text);
  payload.push_back(0);
  PadTo(payload, 4);
  const uint64_t offset =
      StreamChunk("@SBT", kStreamData, static_cast<uint8_t>(line.language), line.startTime, payload);
  if (line.language == 0) selected_.push_back(offset);
}

}  // namespace cli
}  // namespace vemtra
