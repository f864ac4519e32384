/*
 * Computes expected output bytes from in-memory input, without reading or writing files. A single
 * chunk walk decides which subtitle chunks count and which key each one gets; chunk selection and
 * movie rebuilding both run on it through a callback, so they agree on keys and on where the walk
 * stops. The package rebuild copies the header and tables first, then appends entry data in order,
 * taking each non-empty entry from a replacement file, from the movie rebuild or unchanged. It
 * patches a matching table record last.
 */
#include "fuzz/ReferenceModel.h"

#include <cstdio>
#include <cstring>

#include "util/Coding.h"

namespace vemtra {
namespace fuzz {

namespace {

// Movie chunks.
constexpr size_t kChunkHeadSize = 8;
constexpr uint32_t kSubtitleMinSize = 48;  // S must exceed this to be selected
constexpr size_t kKeyWordsOffset = 0x08;
constexpr size_t kLanguageOffset = 0x20;
constexpr size_t kTextLengthOffset = 0x30;
constexpr size_t kTextOffset = 0x34;

// Packages.
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 20;
constexpr size_t kDataOffsetField = 8;
constexpr size_t kSizeWordField = 16;
constexpr uint32_t kFlag = 0x80000000u;
const uint8_t kFxfgRecord[16] = {'F', 'X', 'F', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0xC9, 0x77, 0x05, 0x00};
const uint8_t kFxfgPatch[4] = {0x00, 0x01, 0x00, 0x01};
constexpr size_t kFxfgSearchStart = 16;  // bytes into the extra table
constexpr size_t kFxfgPatchOffset = 12;

// These readers check no bounds, so the caller must know that 4 or 8 bytes are present at p.
uint32_t LittleEndianAt(const Bytes& b, size_t p) { return LoadLE32(&b[p]); }
uint32_t BigEndianAt(const Bytes& b, size_t p) { return LoadBE32(&b[p]); }
uint64_t LittleEndian64At(const Bytes& b, size_t p) { return LoadLE64(&b[p]); }

// Reads 40 bytes from chunk + 8, which a selected chunk has because its size field exceeds 48. The
// word printed after lng= is w[6], at offset 0x20, which selection requires to be zero.
std::string SubtitleKey(uint32_t entryIndex, uint32_t counter, const Bytes& movie, size_t chunk) {
  uint32_t w[10];
  for (int i = 0; i < 10; ++i) w[i] = LittleEndianAt(movie, chunk + kKeyWordsOffset + 4 * i);
  char key[256];
  snprintf(key, sizeof key,
           "No.%08u:%08u:%08Xh,%08Xh,%08Xh,%08Xh,%08Xh,%08Xh,lng=%08Xh,%08Xh,%08Xh,%08Xh",
           entryIndex, counter, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]);
  return key;
}

// Calls visit(offset, size, selectedKey) for every whole chunk in order and
// returns where the walk ended; selectedKey is empty for unselected chunks.
template <typename Visit>
size_t WalkChunks(uint32_t entryIndex, const Bytes& movie, Visit visit) {
  size_t p = 0;
  uint32_t counter = 0;
  while (movie.size() - p >= kChunkHeadSize) {
    const uint32_t s = BigEndianAt(movie, p + 4);
    // The sum is 64-bit because a size field of 0xFFFFFFFF would wrap a 32-bit sum to 7 and pass
    // the next test.
    const uint64_t chunkSize = kChunkHeadSize + static_cast<uint64_t>(s);
    if (chunkSize > movie.size() - p) break;
    // The size test must precede the language read, since a short chunk at the movie's end may not
    // reach offset 0x20.
    const bool selected = memcmp(&movie[p], "@SBT", 4) == 0 && s > kSubtitleMinSize &&
                          LittleEndianAt(movie, p + kLanguageOffset) == 0;
    // The counter advances for each selected chunk, translated or not, so keys do not depend on
    // the dictionary's contents.
    visit(p, static_cast<size_t>(chunkSize),
          selected ? SubtitleKey(entryIndex, counter++, movie, p) : std::string());
    p += chunkSize;
  }
  return p;
}

// The usable replacement file of entry index (s0, s1, then plain; empty
// files are not usable), with the size word it gives the entry.
const std::string* ReplacementFor(const std::map<std::string, std::string>& files, uint32_t index,
                                  uint32_t* sizeWord) {
  char base[32];
  snprintf(base, sizeof base, "No.%08u", index);
  const std::string plain = base;
  const auto s0 = files.find(plain + ".s0");
  if (s0 != files.end() && !s0->second.empty()) {
    *sizeWord = 0;
    return &s0->second;
  }
  const auto s1 = files.find(plain + ".s1");
  if (s1 != files.end() && !s1->second.empty()) {
    *sizeWord = kFlag;
    return &s1->second;
  }
  // A plain file of 0x1234 bytes gives the size word 0x80001234.
  const auto p = files.find(plain);
  if (p != files.end() && !p->second.empty()) {
    *sizeWord = kFlag | static_cast<uint32_t>(p->second.size());
    return &p->second;
  }
  return nullptr;
}

}  // namespace

std::vector<SelectedChunk> SelectChunks(uint32_t entryIndex, const Bytes& movie) {
  std::vector<SelectedChunk> chunks;
  WalkChunks(entryIndex, movie, [&](size_t p, size_t, const std::string& key) {
    if (!key.empty()) chunks.push_back(SelectedChunk{p, key});
  });
  return chunks;
}

Bytes RebuildMovie(uint32_t entryIndex, const Bytes& movie, TBCStringDict& dict,
                   uint32_t* translated) {
  Bytes out;
  uint32_t rewritten = 0;
  const size_t end = WalkChunks(entryIndex, movie, [&](size_t p, size_t size, const std::string& key) {
    const DictEntry* e = key.empty() ? nullptr : dict.FindByKey(key.c_str());
    if (e == nullptr) {
      out.insert(out.end(), movie.begin() + p, movie.begin() + p + size);
      return;
    }
    ++rewritten;
    // Keeps the whole chunk a multiple of 16 with room for the terminator. A chiLen of 10 gives
    // 56, a 64-byte chunk with 12 bytes for text; 11 gives 72, an 80-byte chunk with 28.
    const uint32_t newSize = ((e->chiLen + 5) & ~15u) + 56;
    const size_t at = out.size();
    out.insert(out.end(), movie.begin() + p, movie.begin() + p + kTextOffset);
    out.resize(at + kChunkHeadSize + newSize, 0);
    StoreBE32(&out[at + 4], newSize);
    StoreLE32(&out[at + kTextLengthOffset], e->chiLen + 1);
    memcpy(&out[at + kTextOffset], e->chi, e->chiLen);
  });
  out.insert(out.end(), movie.begin() + end, movie.end());
  if (translated != nullptr) *translated = rewritten;
  return out;
}

Bytes RebuildPackage(const Bytes& package, const std::map<std::string, std::string>& replacements,
                     TBCStringDict& dict) {
  const uint32_t count = LittleEndianAt(package, 4);
  const size_t infoSize = LittleEndianAt(package, 8);
  const size_t tableEnd = kHeaderSize + infoSize + LittleEndianAt(package, 12);
  Bytes out(package.begin(), package.begin() + tableEnd);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t record = kHeaderSize + kEntrySize * i;
    const size_t start = static_cast<size_t>(LittleEndian64At(package, record + kDataOffsetField));
    const size_t end = i + 1 < count ? static_cast<size_t>(LittleEndian64At(
                                           package, record + kEntrySize + kDataOffsetField))
                                     : package.size();
    // Must be stored before anything is appended, while out.size() is still where this entry's
    // data will begin.
    StoreLE64(&out[record + kDataOffsetField], out.size());
    // An entry without data stays empty even when a replacement file exists for it.
    if (end == start) continue;
    uint32_t sizeWord = 0;
    if (const std::string* file = ReplacementFor(replacements, i, &sizeWord)) {
      out.insert(out.end(), file->begin(), file->end());
      StoreLE32(&out[record + kSizeWordField], sizeWord);
      continue;
    }
    const Bytes data(package.begin() + start, package.begin() + end);
    // A rebuilt movie may change length, yet its size word stays as it was; only replacements set
    // a new one.
    const Bytes rebuilt = data.size() >= 4 && memcmp(data.data(), "CRID", 4) == 0
                              ? RebuildMovie(i, data, dict, nullptr)
                              : data;
    out.insert(out.end(), rebuilt.begin(), rebuilt.end());
  }
  // Tries every byte position, not just aligned ones, and patches the first match only. The
  // tableEnd bound keeps entry data out of the search.
  for (size_t p = kHeaderSize + infoSize + kFxfgSearchStart; p + 16 <= tableEnd; ++p) {
    if (memcmp(&out[p], kFxfgRecord, 16) == 0) {
      memcpy(&out[p + kFxfgPatchOffset], kFxfgPatch, 4);
      break;
    }
  }
  return out;
}

}  // namespace fuzz
}  // namespace vemtra
