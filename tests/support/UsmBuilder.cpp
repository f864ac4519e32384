/*
 * Assembles USM movie fixtures in memory, along with the keys, replacement chunks and dictionary
 * texts that tests expect for them. The typed chunk methods build a payload and hand it to
 * StreamChunk, which puts the stream header before it; Raw then adds signature and size and
 * appends the chunk to the shared byte vector. Begin notes each chunk's offset on the way, and
 * ChunkAt can cut a chunk out again by such an offset. Chunks land in call order, so TypicalStart
 * comes first and TypicalEnd last.
 */
#include "tests/support/UsmBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/support/TxtRecords.h"

namespace vemtra {
namespace test {

namespace {

// Stream header bytes between the 8-byte head and the payload at 0x20.
constexpr uint8_t kPayloadOffset = 0x18;
constexpr uint32_t kVideoFrameRate = 2997;  // frames per 100 seconds
constexpr uint32_t kAudioFrameRate = 2997;
constexpr uint32_t kSubtitleInterval = 1000;  // time units per second

void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Pseudo-random bytes that differ from chunk to chunk.
Bytes Pattern(size_t size, uint32_t seed) {
  Bytes out(size);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps, so a seed gives the same bytes on every run. The output is taken
    // from bit 16 up because the low bits of such a generator repeat quickly. Seed 0 starts at x =
    // 1, steps to 0x41C67EA6 and yields 0xC6 first.
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

}  // namespace

Bytes UtfTable(const std::string& name) {
  // Strings: "<NULL>", the table name, the column name.
  Bytes strings;
  PutText(strings, "<NULL>");
  strings.push_back(0);
  const uint32_t nameOffset = static_cast<uint32_t>(strings.size());
  PutText(strings, name);
  strings.push_back(0);
  const uint32_t columnNameOffset = static_cast<uint32_t>(strings.size());
  PutText(strings, "fmtver");
  strings.push_back(0);

  // Table header after the 8-byte "@UTF" head, then one column: flags
  // (constant storage, 32-bit integer), name offset, constant value.
  constexpr uint32_t kHeaderSize = 24;
  // One flag byte, a 4-byte name offset and the 4-byte constant. The value sits in the column
  // itself, so rows take no space and the rows and strings offsets are both 33.
  constexpr uint32_t kColumnSize = 9;
  Bytes table;
  PutU16BE(table, 0x0001);                     // version
  PutU16BE(table, kHeaderSize + kColumnSize);  // rows offset
  PutU32BE(table, kHeaderSize + kColumnSize);  // strings offset
  PutU32BE(table, kHeaderSize + kColumnSize + static_cast<uint32_t>(strings.size()));  // data
  PutU32BE(table, nameOffset);
  PutU16BE(table, 1);  // columns
  PutU16BE(table, 0);  // row width
  PutU32BE(table, 1);  // rows
  table.push_back(0x34);
  PutU32BE(table, columnNameOffset);
  PutU32BE(table, 0x01000300);
  table.insert(table.end(), strings.begin(), strings.end());
  while (table.size() % 8 != 0) table.push_back(0);

  Bytes out;
  PutText(out, "@UTF");
  // Counts the zero padding but not the 8-byte head. For "CRIUSF_DIR_STREAM" the strings take 32
  // bytes, so 33 + 32 = 65 is padded to 72.
  PutU32BE(out, static_cast<uint32_t>(table.size()));
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

// Must run before the chunk's bytes are appended, since the current end is its offset. Append
// skips this, so its bytes never show up in chunks().
size_t UsmBuilder::Begin() {
  chunks_.push_back(bytes_.size());
  return bytes_.size();
}

size_t UsmBuilder::Crid() {
  const Bytes table = UtfTable("CRIUSF_DIR_STREAM");
  return StreamChunk("CRID", kUsmHeader, 0, 0, table);
}

size_t UsmBuilder::StreamChunk(const char* signature, UsmPayloadType type, uint8_t channel,
                               uint32_t frameTime, const Bytes& payload, uint16_t padding) {
  Bytes body;
  body.push_back(0);
  body.push_back(kPayloadOffset);
  PutU16BE(body, padding);
  body.push_back(channel);
  body.push_back(0);
  body.push_back(0);
  body.push_back(type);
  PutU32BE(body, frameTime);
  // Chunks other than "@SFA", "CRID" and "@SBT" included, carry the video rate.
  PutU32BE(body, std::memcmp(signature, "@SFA", 4) == 0 ? kAudioFrameRate : kVideoFrameRate);
  body.insert(body.end(), 8, 0);
  body.insert(body.end(), payload.begin(), payload.end());
  body.insert(body.end(), padding, 0);
  return Raw(signature, body);
}

size_t UsmBuilder::StreamHeader(const char* signature, const std::string& tableName) {
  return StreamChunk(signature, kUsmHeader, 0, 0, UtfTable(tableName));
}

// The zero padding here is part of the payload, so the header's padding size stays 0, unlike in
// TimedSubtitle.
size_t UsmBuilder::SectionEnd(const char* signature, const std::string& text) {
  Bytes payload = B(text);
  payload.push_back(0);
  while (payload.size() % 16 != 0) payload.push_back(0);
  return StreamChunk(signature, kUsmSectionEnd, 0, 0, payload);
}

size_t UsmBuilder::Video(uint32_t frameTime, size_t payloadSize) {
  return StreamChunk("@SFV", kUsmStreamData, 0, frameTime, Pattern(payloadSize, frameTime));
}

size_t UsmBuilder::Audio(uint32_t frameTime, size_t payloadSize) {
  // The changed seed keeps audio bytes apart from those of a video chunk with the same frame time.
  return StreamChunk("@SFA", kUsmStreamData, 0, frameTime,
                     Pattern(payloadSize, frameTime ^ 0x5A5A5A5Au));
}

size_t UsmBuilder::Subtitle(uint32_t language, uint32_t startTime, uint32_t duration,
                            const std::string& text) {
  return TimedSubtitle(kSubtitleInterval, startTime, duration, text, language);
}

size_t UsmBuilder::TimedSubtitle(uint32_t interval, uint32_t startTime, uint32_t duration,
                                 const std::string& text, uint32_t language) {
  Bytes payload;
  PutU32(payload, language);
  PutU32(payload, interval);
  PutU32(payload, startTime);
  PutU32(payload, duration);
  PutU32(payload, static_cast<uint32_t>(text.size() + 1));
  PutText(payload, text);
  payload.push_back(0);
  // Head and stream header take 0x20 bytes: pad the chunk to a multiple of 16.
  const uint16_t padding = static_cast<uint16_t>((16 - (0x20 + payload.size()) % 16) % 16);
  // A 5-character text makes a 26-byte payload: 0x20 + 26 = 58, so 6 bytes of padding bring the
  // chunk to 64. The outer % 16 above turns 16 into 0 for a chunk that is already aligned.
  return StreamChunk("@SBT", kUsmStreamData, 0, startTime, payload, padding);
}

// Reads exactly four bytes of signature and needs no terminator after them.
size_t UsmBuilder::Raw(const char* signature, const Bytes& body) {
  const size_t offset = Begin();
  bytes_.insert(bytes_.end(), signature, signature + 4);
  PutU32BE(bytes_, static_cast<uint32_t>(body.size()));
  bytes_.insert(bytes_.end(), body.begin(), body.end());
  return offset;
}

void UsmBuilder::Append(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

// On a fresh builder this fills chunks()[0] to chunks()[8], so a test's own first chunk is at
// index 9.
void UsmBuilder::TypicalStart() {
  Crid();
  StreamHeader("@SFV", "VIDEO_HDRINFO");
  StreamHeader("@SFA", "AUDIO_HDRINFO");
  StreamHeader("@SBT", "SUBTITLE_HDRINFO");
  SectionEnd("@SFV", "#HEADER END     ===============");
  SectionEnd("@SFA", "#HEADER END     ===============");
  SectionEnd("@SBT", "#HEADER END     ===============");
  StreamHeader("@SFV", "VIDEO_SEEKINFO");
  SectionEnd("@SFV", "#METADATA END   ===============");
}

void UsmBuilder::TypicalEnd() {
  SectionEnd("@SFV", "#CONTENTS END   ===============");
  SectionEnd("@SFA", "#CONTENTS END   ===============");
  SectionEnd("@SBT", "#CONTENTS END   ===============");
}

Bytes ChunkAt(const Bytes& movie, size_t offset) {
  // Widened before the addition, so that a large size cannot wrap in 32 bits. The whole chunk must
  // lie inside movie.
  const size_t length = 8 + size_t{LoadU32BE(movie.data() + offset + 4)};
  return Bytes(movie.begin() + static_cast<ptrdiff_t>(offset),
               movie.begin() + static_cast<ptrdiff_t>(offset + length));
}

std::string SubtitleKeyOf(uint32_t entryIndex, uint32_t counter, const uint8_t* chunk) {
  unsigned w[10];
  // Needs 48 readable bytes. The first six words are the stream header, whose big-endian fields
  // come out byte-swapped: frame time 1000 prints as E8030000h. The last four are language,
  // interval, start and duration; the text is not part of the key.
  for (int i = 0; i < 10; ++i) w[i] = LoadU32(chunk + 8 + 4 * i);
  char key[256];
  std::snprintf(key, sizeof key,
                "No.%08u:%08u:%08Xh,%08Xh,%08Xh,%08Xh,%08Xh,%08Xh,lng=%08Xh,%08Xh,%08Xh,%08Xh",
                entryIndex, counter, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]);
  return key;
}

Bytes RewrittenChunk(const Bytes& source, const std::string& chi) {
  const uint32_t n = static_cast<uint32_t>(chi.size());
  // Leaves 2 to 17 zero bytes after the text, which starts at 0x34. With n = 10 the total is 64
  // and 2 remain; with n = 11 it is 80 and 17 remain.
  const uint32_t total = ((n + 5) & ~15u) + 64;
  // Source must hold at least 0x30 bytes. Only the size field among them changes, so SubtitleKeyOf
  // reads the same ten words from both chunks.
  Bytes out(source.begin(), source.begin() + 0x30);
  out.resize(total, 0);
  StoreU32BE(out.data() + 4, total - 8);
  StoreU32(out.data() + 0x30, n + 1);
  std::copy(chi.begin(), chi.end(), out.begin() + 0x34);
  return out;
}

std::string DictionaryText(std::vector<std::pair<std::string, std::string>> entries) {
  // Sorting comes before TxtRecords numbers the records, so numbers follow key order. Equal keys
  // are all kept, ordered by translation.
  std::sort(entries.begin(), entries.end());
  std::vector<TxtTexts> records;
  for (const auto& entry : entries) records.emplace_back(entry.first, entry.second);
  return TxtRecords(records);
}

Bytes MovieOfLines(const std::vector<TimedLine>& lines, std::vector<size_t>* subs) {
  UsmBuilder movie;
  movie.TypicalStart();
  for (const TimedLine& line : lines) {
    movie.Video(line.start, 200);
    const size_t offset = movie.TimedSubtitle(1000, line.start, 1000, line.text);
    // Offsets are added to what subs already holds, and they index the returned bytes directly.
    if (subs != nullptr) subs->push_back(offset);
  }
  movie.TypicalEnd();
  return movie.bytes();
}

}  // namespace test
}  // namespace vemtra
