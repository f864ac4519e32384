// Key trimming, key ordering and the binary searches of TBCStringDict.
#include <cstring>
#include <memory>

#include "dict/TBCStringDict.h"

namespace vemtra {

namespace {

constexpr char kSpace = ' ';
constexpr uint32_t kSearchEnded = 0xFFFFFFFFu;  // hi after stepping below 0

// The searched copy of a key gets this many bytes beyond its length.
constexpr size_t kKeyCopySlack = 8;

// The first four bytes of text as a little-endian number. The terminating
// zero ends the text: bytes after it are never read and count as zero.
uint32_t LeadingNumber(const char* text) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte == 0) break;
    value |= static_cast<uint32_t>(byte) << (8 * i);
  }
  return value;
}

// The probes of both binary searches over the entries' `eng` texts: lo = 0,
// hi = count - 1, mid = (lo + hi) / 2 in unsigned 32-bit arithmetic. place(eng)
// tells where the sought item stands against eng: 1 (there), 2 (before it)
// or 3 (after it). Returns true with *index at the match; otherwise false
// with *index at the insertion point lo. A probed entry without an `eng`
// ends the search without a match.
template <typename Place>
bool ProbeEntries(const DictEntry* entries, uint32_t count, Place place, uint32_t* index) {
  uint32_t lo = 0;
  uint32_t hi = count - 1;
  while (lo <= hi) {
    const uint32_t mid = static_cast<uint32_t>(lo + hi) / 2;
    if (mid >= count || hi == kSearchEnded) break;
    const char* eng = entries[mid].eng;
    if (eng == nullptr) break;
    const int32_t r = place(eng);
    if (r == 1) {
      *index = mid;
      return true;
    }
    if (r == 2) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  *index = lo;
  return false;
}

}  // namespace

char* TrimSpaces(char* text, int32_t mode, uint32_t* outLength) {
  if (text == nullptr) return nullptr;
  uint32_t n = static_cast<uint32_t>(strlen(text));
  while (n >= 1 && text[n - 1] == kSpace) {
    text[n - 1] = '\0';
    --n;
  }
  if (n == 0) {
    if (outLength != nullptr) *outLength = 0;
    return text;
  }
  char* first = text;
  while (*first == kSpace) ++first;
  n -= static_cast<uint32_t>(first - text);
  switch (mode) {
    case 0:
      if (outLength != nullptr) *outLength = n;
      return first;
    case 1:
      memmove(text, first, n + 1);
      if (outLength != nullptr) *outLength = n;
      return text;
    default:
      return nullptr;
  }
}

// strcmp compares the bytes as unsigned char, without locale, and a text
// that is a proper beginning of the other sorts first: exactly the key
// order, at the C library's speed.
int32_t TBCStringDict::CompareKeys(const char* a, const char* b) {
  const int r = std::strcmp(a, b);
  return r == 0 ? 1 : (r < 0 ? 2 : 3);
}

// Callers and tests rely on which entry of a run of equal keys the probes
// (ProbeEntries) find.
bool TBCStringDict::SearchKey(const char* t, uint32_t* index) const {
  if (entries == nullptr) {
    *index = 0;
    return false;
  }
  return ProbeEntries(
      entries, entryCount, [t](const char* eng) { return CompareKeys(t, eng); }, index);
}

namespace {

// Runs dict's key search for a trimmed copy of key; the caller's text is
// left alone. Returns false for a null key or entry array; otherwise true
// with *found and *index as SearchKey gives them. Throws std::bad_alloc.
bool SearchTrimmedKey(const TBCStringDict& dict, const char* key, bool* found,
                      uint32_t* index) {
  if (key == nullptr || dict.entries == nullptr) return false;
  const size_t len = strlen(key);
  std::unique_ptr<char[]> copy(new char[len + kKeyCopySlack]);
  memcpy(copy.get(), key, len + 1);
  const char* trimmed = TrimSpaces(copy.get(), 0, nullptr);
  if (trimmed == nullptr) return false;
  *found = dict.SearchKey(trimmed, index);
  return true;
}

}  // namespace

DictEntry* TBCStringDict::FindByKey(const char* key) {
  try {
    bool found = false;
    uint32_t index = 0;
    if (!SearchTrimmedKey(*this, key, &found, &index) || !found) return nullptr;
    return &entries[index];
  } catch (...) {
    return nullptr;
  }
}

int32_t TBCStringDict::FindIndexByKey(const char* key) {
  try {
    bool found = false;
    uint32_t index = 0;
    if (!SearchTrimmedKey(*this, key, &found, &index)) return -1;
    return static_cast<int32_t>(index);
  } catch (...) {
    return -1;
  }
}

DictEntry* TBCStringDict::FindByNumber(uint32_t number) {
  try {
    if (entries == nullptr) return nullptr;
    const auto place = [number](const char* eng) {
      const uint32_t value = LeadingNumber(eng);
      return number == value ? 1 : number < value ? 2 : 3;
    };
    uint32_t index = 0;
    return ProbeEntries(entries, entryCount, place, &index) ? &entries[index] : nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace vemtra
