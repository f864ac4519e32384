// Writers of CRI USM movie chunks for sample movies (the example, the
// benchmarks, the fuzz corpus). A chunk is a 4-byte signature, a big-endian
// size S and S bytes of body; a stream chunk's body begins with the stream
// fields below, then its payload, then zero padding. The patch run reads
// only the fields of patch/UsmChunk.h.
#ifndef VEMTRA_SAMPLE_USM_H_
#define VEMTRA_SAMPLE_USM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {
namespace sample {

using Bytes = std::vector<uint8_t>;

// The stream fields, 0x08 to 0x1F of a chunk: a reserved byte, the payload
// offset from 0x08 (always 0x18: the payload starts at 0x20), the big-endian
// padding size, the channel, two reserved bytes, the payload type, the
// big-endian frame time and frame rate, eight reserved bytes.
constexpr uint32_t kUsmStreamFieldsSize = 0x18;
constexpr uint32_t kUsmPayloadStart = 0x20;
constexpr uint32_t kUsmFrameRate = 2997;  // frames per 100 seconds

enum class UsmPayload : uint8_t { kData = 0, kHeader = 1, kSectionEnd = 2 };

struct UsmStream {
  UsmPayload type;
  uint8_t channel = 0;
  uint32_t frameTime = 0;
  uint32_t frameRate = kUsmFrameRate;
};

// Appends a chunk head: signature (four characters) and the body size.
void AppendUsmChunkHead(Bytes& out, const char* signature, uint32_t bodySize);

// Appends a whole chunk: its head and body.
void AppendUsmChunk(Bytes& out, const char* signature, const uint8_t* body, size_t bodySize);

// Appends a stream chunk: head, stream fields, the payload and padding zero
// bytes (which the padding field counts).
void AppendUsmStreamChunk(Bytes& out, const char* signature, const UsmStream& stream,
                          const uint8_t* payload, size_t payloadSize, uint16_t padding = 0);
inline void AppendUsmStreamChunk(Bytes& out, const char* signature, const UsmStream& stream,
                                 const Bytes& payload, uint16_t padding = 0) {
  AppendUsmStreamChunk(out, signature, stream, payload.data(), payload.size(), padding);
}

// The padding that ends a stream chunk with a payload of payloadSize bytes
// on a multiple of 16 bytes.
uint16_t UsmPaddingTo16(size_t payloadSize);

// A subtitle chunk's payload: little-endian language, time interval (units
// per second), start time, duration and text length (terminator included),
// then the text and its zero byte. The language and the words before the
// text enter the subtitle key; a language-0 chunk is translated.
Bytes UsmSubtitlePayload(uint32_t language, uint32_t interval, uint32_t startTime,
                         uint32_t duration, std::string_view text);

// A small "@UTF" table: its head, a table header with one constant column,
// and the string area holding the table name, padded to four bytes.
Bytes UsmUtfTable(const std::string& name);

// Appends zero bytes to out until its size is a multiple of multiple.
void PadTo(Bytes& out, size_t multiple);

}  // namespace sample
}  // namespace vemtra

#endif  // VEMTRA_SAMPLE_USM_H_
