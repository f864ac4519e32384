// Sequential phrase matching of TBCStringDict: a key given piece by piece,
// each piece answered with the stretch of the key's translation that covers
// as many bytes, in whole code page 936 characters.
//
// The running sequence lives in the two cursors `matchKey` (the rest of the
// key still to match) and `matchText` (the rest of the translation not yet
// handed out). The matcher is idle while `matchKey` points at a zero byte.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "dict/TBCStringDict.h"

namespace vemtra {

namespace {

constexpr char kSpace = ' ';

// Results of MatchPhrase.
constexpr int32_t kNoMatch = 0;
constexpr int32_t kPartMatched = 1;
constexpr int32_t kKeyCompleted = 2;

// Code page 936 double-byte characters: a lead byte followed by a trail byte.
bool IsLeadByte(uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsTrailByte(uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

// The number of bytes at the start of text that cover its first n bytes in
// whole characters: n, or n + 1 when a double-byte character straddles byte
// n, or fewer when text ends first. Reads nothing past text's zero.
uint32_t StretchLength(const char* text, uint32_t n) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  uint32_t i = 0;
  while (i < n) {
    if (IsLeadByte(bytes[i]) && IsTrailByte(bytes[i + 1])) {
      i += 2;
    } else if (bytes[i] == 0) {
      break;
    } else {
      i += 1;
    }
  }
  return i;
}

// Whether text starts with the n bytes of piece (which has no zero among
// them); stops at text's zero.
bool BeginsWith(const char* text, const char* piece, uint32_t n) {
  return strncmp(text, piece, n) == 0;
}

// Trailing spaces of a stored key count as its end.
const char* SkipSpaces(const char* text) {
  while (*text == kSpace) ++text;
  return text;
}

bool IsIdle(const TBCStringDict& dict) {
  return dict.matchKey == nullptr || *dict.matchKey == '\0';
}

// Hands out the stretch of the translation that covers the n bytes of the
// piece just matched at `matchKey`, and moves both cursors past them (the
// key cursor also past the spaces that follow).
int32_t HandOutStretch(TBCStringDict& dict, uint32_t n, char* out, uint32_t outSize) {
  const uint32_t i = StretchLength(dict.matchText, n);
  if (i >= outSize) return kNoMatch;
  memcpy(out, dict.matchText, i);
  out[i] = '\0';
  dict.matchKey = SkipSpaces(dict.matchKey + n);
  dict.matchText += i;
  return kPartMatched;
}

// Idle: the piece must begin a key without being a whole key; the sequence
// starts on the first entry whose key begins with it.
int32_t StartSequence(TBCStringDict& dict, const char* piece, uint32_t n, char* out,
                      uint32_t outSize) {
  const uint32_t count = dict.entries != nullptr ? dict.entryCount : 0;
  if (count == 0) return kNoMatch;
  uint32_t index = 0;
  if (dict.SearchKey(piece, &index)) return kNoMatch;
  if (index >= count) return kNoMatch;
  const DictEntry& entry = dict.entries[index];
  if (entry.eng == nullptr || entry.chi == nullptr || !BeginsWith(entry.eng, piece, n)) {
    return kNoMatch;
  }
  dict.matchKey = entry.eng;
  dict.matchText = entry.chi;
  return HandOutStretch(dict, n, out, outSize);
}

// Active: the piece must continue the key at the cursor; the piece after
// which only spaces remain receives the whole rest of the translation.
int32_t ContinueSequence(TBCStringDict& dict, const char* piece, uint32_t n, char* out,
                         uint32_t outSize) {
  if (!BeginsWith(dict.matchKey, piece, n)) return kNoMatch;
  if (*SkipSpaces(dict.matchKey + n) != '\0') return HandOutStretch(dict, n, out, outSize);
  const size_t rest = strlen(dict.matchText);
  if (rest >= outSize) return kNoMatch;
  memcpy(out, dict.matchText, rest + 1);
  dict.ResetMatch();
  return kKeyCompleted;
}

}  // namespace

int32_t TBCStringDict::MatchPhrase(const char* text, char* out, uint32_t outSize) {
  if (text == nullptr || out == nullptr || outSize == 0) return kNoMatch;
  // The piece is trimmed in a private copy; failing to make it leaves the
  // sequence as it was.
  std::unique_ptr<char[]> copy;
  try {
    const size_t len = strlen(text);
    if (len > UINT32_MAX) return kNoMatch;
    copy.reset(new char[len + 1]);
    memcpy(copy.get(), text, len + 1);
  } catch (...) {
    return kNoMatch;
  }
  uint32_t n = 0;
  const char* piece = TrimSpaces(copy.get(), 0, &n);
  const int32_t result = IsIdle(*this) ? StartSequence(*this, piece, n, out, outSize)
                                       : ContinueSequence(*this, piece, n, out, outSize);
  if (result == kNoMatch) ResetMatch();
  return result;
}

}  // namespace vemtra
