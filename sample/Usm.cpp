/*
 * Appends USM chunks to a byte vector and builds the payloads they carry. Chunk heads and "@UTF"
 * tables are big-endian, subtitle fields little-endian. Both chunk writers go through
 * AppendUsmChunkHead, so a size must be known before its body is written.
 */
#include "sample/Usm.h"

#include "util/Coding.h"

namespace vemtra {
namespace sample {

namespace {

constexpr size_t kSignatureSize = 4;
constexpr uint32_t kSubtitleFieldsSize = 20;

void PutText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

// Reads exactly four characters of signature; bodySize leaves out these eight head bytes.
void AppendUsmChunkHead(Bytes& out, const char* signature, uint32_t bodySize) {
  PutText(out, std::string_view(signature, kSignatureSize));
  AppendBE32(out, bodySize);
}

// body must not point into out, which may reallocate while it grows.
void AppendUsmChunk(Bytes& out, const char* signature, const uint8_t* body, size_t bodySize) {
  AppendUsmChunkHead(out, signature, static_cast<uint32_t>(bodySize));
  out.insert(out.end(), body, body + bodySize);
}

void AppendUsmStreamChunk(Bytes& out, const char* signature, const UsmStream& stream,
                          const uint8_t* payload, size_t payloadSize, uint16_t padding) {
  // The size covers the 24 bytes of fields pushed below, the payload and the padding.
  AppendUsmChunkHead(out, signature,
                     static_cast<uint32_t>(kUsmStreamFieldsSize + payloadSize + padding));
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(kUsmStreamFieldsSize));
  AppendBE16(out, padding);
  out.push_back(stream.channel);
  out.push_back(0);
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(stream.type));
  AppendBE32(out, stream.frameTime);
  AppendBE32(out, stream.frameRate);
  out.insert(out.end(), 8, 0);
  out.insert(out.end(), payload, payload + payloadSize);
  out.insert(out.end(), padding, 0);
}

// The outer remainder turns 16 into 0: a payload ending at 40 gets 8 bytes, one ending at 48 none.
uint16_t UsmPaddingTo16(size_t payloadSize) {
  return static_cast<uint16_t>((16 - (kUsmPayloadStart + payloadSize) % 16) % 16);
}

Bytes UsmSubtitlePayload(uint32_t language, uint32_t interval, uint32_t startTime,
                         uint32_t duration, std::string_view text) {
  Bytes payload;
  payload.reserve(kSubtitleFieldsSize + text.size() + 1);
  AppendLE32(payload, language);
  AppendLE32(payload, interval);
  AppendLE32(payload, startTime);
  AppendLE32(payload, duration);
  // Counts the terminator: "Hi" stores 3 and gives a payload of 23 bytes.
  AppendLE32(payload, static_cast<uint32_t>(text.size() + 1));
  PutText(payload, text);
  payload.push_back(0);
  return payload;
}

Bytes UsmUtfTable(const std::string& name) {
  Bytes strings;
  PutText(strings, "<NULL>");
  strings.push_back(0);
  // Offsets into the strings count from their own start: the name is at 7, and after a 13-letter
  // name the column's is at 21.
  const uint32_t nameOffset = static_cast<uint32_t>(strings.size());
  PutText(strings, name);
  strings.push_back(0);
  const uint32_t columnOffset = static_cast<uint32_t>(strings.size());
  PutText(strings, "fmtver");
  strings.push_back(0);

  constexpr uint32_t kTableHeader = 24;
  constexpr uint32_t kColumn = 9;
  Bytes body;
  AppendBE16(body, 0x0001);                  // version
  // Table offsets count from the start of body. The only column is a constant, so the row takes no
  // bytes and rows and strings both start at 33.
  AppendBE16(body, kTableHeader + kColumn);  // rows offset
  AppendBE32(body, kTableHeader + kColumn);  // strings offset
  AppendBE32(body, kTableHeader + kColumn + static_cast<uint32_t>(strings.size()));  // data offset
  AppendBE32(body, nameOffset);
  AppendBE16(body, 1);   // columns
  AppendBE16(body, 0);   // row width
  AppendBE32(body, 1);   // rows
  body.push_back(0x50);  // constant, 32-bit integer
  AppendBE32(body, columnOffset);
  AppendBE32(body, 0x01000100);
  body.insert(body.end(), strings.begin(), strings.end());
  PadTo(body, 4);

  Bytes table = {'@', 'U', 'T', 'F'};
  AppendBE32(table, static_cast<uint32_t>(body.size()));
  table.insert(table.end(), body.begin(), body.end());
  return table;
}

// Counts from the start of out, and adds nothing when the size already fits; multiple must not be
// 0.
void PadTo(Bytes& out, size_t multiple) {
  while (out.size() % multiple != 0) out.push_back(0);
}

}  // namespace sample
}  // namespace vemtra
