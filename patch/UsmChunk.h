// Layout of the CRI USM chunk fields that the subtitle walk reads and
// writes (their byte order comes from util/Coding.h). No other field of a
// movie is interpreted.
#ifndef VEMTRA_PATCH_USMCHUNK_H_
#define VEMTRA_PATCH_USMCHUNK_H_

#include <cstdint>
#include <cstring>

namespace vemtra {
namespace usm {

// Every chunk: a 4-byte signature, then S (big-endian) at kSizeOffset. The
// chunk occupies kHeadSize + S bytes and the next chunk follows directly.
constexpr uint32_t kSignatureSize = 4;
constexpr uint32_t kSizeOffset = 4;
constexpr uint32_t kHeadSize = 8;

// A subtitle chunk with S above kMaxUnselectedSize is read further. Its ten
// little-endian words from kKeyWordsOffset enter the subtitle key; the
// seventh of them (kLanguageOffset) is the language word.
constexpr uint32_t kMaxUnselectedSize = 48;
constexpr uint32_t kKeyWordsOffset = 0x08;
constexpr uint32_t kKeyWordCount = 10;
constexpr uint32_t kLanguageOffset = 0x20;
constexpr uint32_t kLanguageWordIndex = (kLanguageOffset - kKeyWordsOffset) / 4;

// Text length (little-endian, terminator included) and the text itself. A
// rewritten chunk keeps the source chunk's first kTextOffset bytes.
constexpr uint32_t kTextLengthOffset = 0x30;
constexpr uint32_t kTextOffset = 0x34;

constexpr char kMovieSignature[kSignatureSize] = {'C', 'R', 'I', 'D'};
constexpr char kSubtitleSignature[kSignatureSize] = {'@', 'S', 'B', 'T'};

inline bool HasSignature(const uint8_t* chunk, const char (&signature)[kSignatureSize]) {
  return std::memcmp(chunk, signature, kSignatureSize) == 0;
}

}  // namespace usm
}  // namespace vemtra

#endif  // VEMTRA_PATCH_USMCHUNK_H_
