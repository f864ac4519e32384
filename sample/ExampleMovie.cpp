#include "sample/ExampleMovie.h"

#include "util/Coding.h"

namespace vemtra {
namespace sample {

namespace {

constexpr uint32_t kFrameTime = 100;          // one frame, in the frame rate's unit
constexpr uint32_t kSubtitleInterval = 1000;  // subtitle time units per second
constexpr uint32_t kKeyWordsOffset = 0x08;

void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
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
  StreamChunk("CRID", UsmPayload::kHeader, 0, 0, UsmUtfTable("CRIUSF_DIR_STREAM"));
  // Stream headers, then their section ends.
  HeaderChunk("@SFV", "VIDEO_HDRINFO");
  HeaderChunk("@SFA", "AUDIO_HDRINFO");
  HeaderChunk("@SBT", "SUBTITLE_HDRINFO");
  for (const char* stream : {"@SFV", "@SFA", "@SBT"}) {
    SectionEnd(stream, "#HEADER END     ===============");
  }
  StreamChunk("@SFV", UsmPayload::kHeader, 0, 0, UsmUtfTable("VIDEO_SEEKINFO"));
  for (const char* stream : {"@SFV", "@SFA", "@SBT"})
    SectionEnd(stream, "#METADATA END   ===============");

  // Stream data in time order: a video and an audio frame before each
  // subtitle line.
  uint32_t frame = 0;
  for (const ExampleSubtitle& line : subtitles) {
    StreamChunk("@SFV", UsmPayload::kData, 0, frame * kFrameTime, FramePayload(96, frame));
    StreamChunk("@SFA", UsmPayload::kData, 0, frame * kFrameTime, FramePayload(64, frame + 1000));
    Subtitle(line);
    ++frame;
  }
  for (const char* stream : {"@SFV", "@SFA", "@SBT"})
    SectionEnd(stream, "#CONTENTS END   ===============");
}

void ExampleMovie::KeyWords(uint64_t offset, uint32_t (&words)[10]) const {
  const uint8_t* p = bytes_.data() + offset + kKeyWordsOffset;
  for (uint32_t& word : words) {
    word = LoadLE32(p);
    p += 4;
  }
}

uint64_t ExampleMovie::StreamChunk(const char* signature, UsmPayload payloadType, uint8_t channel,
                                   uint32_t frameTime, const Bytes& payload) {
  const uint64_t offset = bytes_.size();
  AppendUsmStreamChunk(bytes_, signature, UsmStream{payloadType, channel, frameTime}, payload);
  return offset;
}

void ExampleMovie::HeaderChunk(const char* signature, const std::string& tableName) {
  StreamChunk(signature, UsmPayload::kHeader, 0, 0, UsmUtfTable(tableName));
}

void ExampleMovie::SectionEnd(const char* signature, const std::string& text) {
  Bytes payload;
  PutText(payload, text);
  payload.push_back(0);
  PadTo(payload, 16);
  StreamChunk(signature, UsmPayload::kSectionEnd, 0, 0, payload);
}

// Subtitle data: little-endian language, interval, start time, duration and
// text length (terminator included), then the text and zero padding.
void ExampleMovie::Subtitle(const ExampleSubtitle& line) {
  Bytes payload = UsmSubtitlePayload(line.language, kSubtitleInterval, line.startTime,
                                     line.duration, line.text);
  PadTo(payload, 4);
  const uint64_t offset = StreamChunk("@SBT", UsmPayload::kData,
                                      static_cast<uint8_t>(line.language), line.startTime, payload);
  if (line.language == 0) selected_.push_back(offset);
}

}  // namespace sample
}  // namespace vemtra
