// Editing of TBCStringDict: adding entries in key order, inserting empty
// entries, replacing one text of an entry, and the growth of the text pool
// and of the entry array that these edits need.
//
// A dictionary without a text pool edits as one whose pool is empty with a
// capacity of 0, and one without an entry array as one without entries;
// the first growth then builds the missing block afresh.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "dict/TBCStringDict.h"

namespace vemtra {

namespace {

// Every appended text takes its length plus its zero and three spare bytes.
constexpr uint32_t kTextPadding = 4;
// A pool block holds its capacity plus this many bytes.
constexpr uint64_t kPoolSlack = 4;
// Growth beyond what the new texts need.
constexpr uint64_t kAddEntryExtra = 0x100000 + 12;
constexpr uint64_t kSetTextExtra = 0x100000 + 4;
// The entry array grows by this many slots whenever fewer than this many
// free slots would remain.
constexpr uint64_t kEntryGrowth = 10000;
constexpr uint64_t kEntryReserve = 2;

// Sizes are 32-bit: a pool block (capacity + 4 bytes) and an entry array
// counted in 24-byte records must fit in 32 bits, on every build. A growth
// beyond them is an allocation failure.
constexpr uint64_t kMaxTextCapacity = UINT32_MAX - kPoolSlack;
constexpr uint64_t kEntryRecordBytes = 24;
constexpr uint64_t kMaxEntryCapacity = UINT32_MAX / kEntryRecordBytes;

uint32_t PoolCapacity(const TBCStringDict& dict) {
  return dict.textPool != nullptr ? dict.textCapacity : 0;
}

uint32_t PoolUsed(const TBCStringDict& dict) {
  return dict.textPool != nullptr ? dict.textUsed : 0;
}

uint32_t EntriesInUse(const TBCStringDict& dict) {
  return dict.entries != nullptr ? dict.entryCount : 0;
}

uint32_t EntrySlots(const TBCStringDict& dict) {
  return dict.entries != nullptr ? dict.entryCapacity : 0;
}

// The length of a caller's text; one that does not fit a 32-bit length
// cannot be stored, which counts as an allocation failure.
uint32_t TextLength(const char* text) {
  const size_t len = strlen(text);
  if (len > UINT32_MAX) throw std::bad_alloc();
  return static_cast<uint32_t>(len);
}

bool PointsInto(const char* p, const char* block, uint64_t size) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t base = reinterpret_cast<uintptr_t>(block);
  return block != nullptr && at >= base && at - base < size;
}

// Moves p by the distance between the pools when it points into the old one;
// any other pointer (a constant empty text) stays.
template <typename Char>
void Relocate(Char*& p, const char* oldPool, uint64_t oldSize, char* newPool) {
  if (PointsInto(p, oldPool, oldSize)) p = newPool + (p - oldPool);
}

// Replaces the pool by a zeroed block of newCapacity + 4 bytes that starts
// with a copy of the old block's capacity + 4 bytes, so every text keeps its
// offset, and moves every entry text that pointed into the old pool, as
// well as each caller text in callerTexts that did. Appends then go at the
// old capacity. Ends a running match sequence. Throws std::bad_alloc, with
// the dictionary unchanged, when the block cannot be had or newCapacity
// does not fit.
void GrowTextPool(TBCStringDict& dict, uint64_t newCapacity,
                  std::initializer_list<const char**> callerTexts) {
  if (newCapacity > kMaxTextCapacity) throw std::bad_alloc();
  const size_t newBytes = static_cast<size_t>(newCapacity + kPoolSlack);
  char* fresh = static_cast<char*>(::operator new(newBytes));
  memset(fresh, 0, newBytes);

  char* old = dict.textPool;
  const uint32_t oldCapacity = PoolCapacity(dict);
  if (old != nullptr) {
    const uint64_t oldBytes = oldCapacity + kPoolSlack;
    memcpy(fresh, old, static_cast<size_t>(oldBytes));
    const uint32_t count = EntriesInUse(dict);
    for (uint32_t i = 0; i < count; ++i) {
      DictEntry& e = dict.entries[i];
      Relocate(e.eng, old, oldBytes, fresh);
      Relocate(e.chi, old, oldBytes, fresh);
      Relocate(e.remark, old, oldBytes, fresh);
    }
    for (const char** text : callerTexts) Relocate(*text, old, oldBytes, fresh);
    ::operator delete(old);
  } else {
    dict.textLength = 0;  // a new pool holds no text yet
  }
  dict.textPool = fresh;
  dict.textUsed = oldCapacity;
  dict.textCapacity = static_cast<uint32_t>(newCapacity);
  dict.ResetMatch();
}

// Grows the text pool when `needed` more bytes at the append position would
// reach its capacity; newCapacity(capacity) gives the grown size.
template <typename NewCapacity>
void ReserveText(TBCStringDict& dict, uint64_t needed, NewCapacity newCapacity,
                 std::initializer_list<const char**> callerTexts) {
  const uint32_t capacity = PoolCapacity(dict);
  if (PoolUsed(dict) + needed >= capacity) {
    GrowTextPool(dict, newCapacity(capacity), callerTexts);
  }
}

// Makes sure an entry array is in use with at least two free slots after
// one more insertion, growing it by 10,000 zeroed slots when needed. Throws
// std::bad_alloc, with the dictionary unchanged, when the array cannot be
// had or its size does not fit.
void ReserveEntrySlot(TBCStringDict& dict) {
  const uint32_t count = EntriesInUse(dict);
  const uint32_t slots = EntrySlots(dict);
  if (count + kEntryReserve < slots) return;
  const uint64_t newSlots = slots + kEntryGrowth;
  if (newSlots > kMaxEntryCapacity) throw std::bad_alloc();
  const size_t newBytes = static_cast<size_t>(newSlots) * sizeof(DictEntry);
  DictEntry* fresh = static_cast<DictEntry*>(::operator new(newBytes));
  memset(fresh, 0, newBytes);
  if (count > 0) memcpy(fresh, dict.entries, static_cast<size_t>(count) * sizeof(DictEntry));
  if (dict.entryStore != nullptr) ::operator delete(dict.entryStore);
  dict.entryStore = fresh;
  dict.entries = fresh;
  dict.entryCapacity = static_cast<uint32_t>(newSlots);
  dict.entryCount = count;
}

// Moves the entries from index on up by one slot; the caller fills index.
void OpenSlot(TBCStringDict& dict, uint32_t index) {
  if (index < dict.entryCount) {
    memmove(&dict.entries[index + 1], &dict.entries[index],
            static_cast<size_t>(dict.entryCount - index) * sizeof(DictEntry));
  }
}

// Copies length bytes of text and a zero to dest; returns dest.
char* StoreText(char* dest, const char* text, uint32_t length) {
  memcpy(dest, text, length);
  dest[length] = '\0';
  return dest;
}

uint64_t DoubledCapacity(uint32_t capacity, uint32_t length) {
  return 2 * static_cast<uint64_t>(capacity) + length + kTextPadding;
}

uint64_t MegabyteMoreCapacity(uint32_t capacity, uint32_t length) {
  return static_cast<uint64_t>(capacity) + length + kSetTextExtra;
}

// The operation behind SetEng, SetChi and SetRemark: replaces the text in
// the given field of the entry at index (clamped to the last entry). A
// strictly shorter text overwrites the old one in place; any other text is
// appended to the pool. Returns 1, or 0 without any effect when there is
// no entry. Throws std::bad_alloc from the pool growth.
int32_t ReplaceText(TBCStringDict& dict, uint32_t index, const char* text,
                    char* DictEntry::*field, uint32_t DictEntry::*lengthField,
                    uint64_t (*newCapacity)(uint32_t, uint32_t)) {
  const uint32_t count = EntriesInUse(dict);
  if (count == 0) return 0;
  if (index >= count) index = count - 1;
  if (text == nullptr) text = kDictEmptyText;
  const uint32_t len = TextLength(text);
  DictEntry& entry = dict.entries[index];

  if (len < entry.*lengthField) {
    // The new text may lie inside the old one.
    memmove(entry.*field, text, len);
    (entry.*field)[len] = '\0';
    entry.*lengthField = len;
    return 1;
  }

  ReserveText(dict, static_cast<uint64_t>(len) + kTextPadding,
              [&](uint32_t capacity) { return newCapacity(capacity, len); }, {&text});
  entry.*field = StoreText(dict.textPool + dict.textUsed, text, len);
  entry.*lengthField = len;
  dict.textUsed += len + kTextPadding;
  dict.textLength = dict.textUsed;
  return 1;
}

}  // namespace

DictEntry* TBCStringDict::AddEntry(const char* key, const char* chi, const char* remark) {
  if (key == nullptr) return nullptr;
  try {
    if (chi == nullptr) chi = key;
    if (remark == nullptr) remark = key;
    const uint32_t keyLen = TextLength(key);
    const uint32_t chiLen = TextLength(chi);
    const uint32_t remarkLen = TextLength(remark);
    const uint64_t texts = static_cast<uint64_t>(keyLen) + chiLen + remarkLen;

    // Both growths come before the search, so they also happen for a key
    // that turns out to be present.
    ReserveText(*this, texts + 3 * kTextPadding,
                [texts](uint32_t capacity) { return capacity + texts + kAddEntryExtra; },
                {&key, &chi, &remark});
    ReserveEntrySlot(*this);

    // The key is trimmed in its copy at the append position; a key found
    // already present leaves that copy to be overwritten by the next append.
    char* copy = StoreText(textPool + textUsed, key, keyLen);
    uint32_t engLen = 0;
    char* eng = TrimSpaces(copy, 0, &engLen);
    uint32_t index = 0;
    if (SearchKey(eng, &index)) return &entries[index];

    OpenSlot(*this, index);
    DictEntry& entry = entries[index];
    entry.eng = eng;
    entry.engLen = engLen;
    entry.chi = StoreText(eng + engLen + kTextPadding, chi, chiLen);
    entry.chiLen = chiLen;
    entry.remark = StoreText(entry.chi + chiLen + kTextPadding, remark, remarkLen);
    entry.remarkLen = remarkLen;
    // Measured from the remark, so that leading spaces cut off the key
    // cannot make the next append overwrite it.
    textUsed = static_cast<uint32_t>(entry.remark + remarkLen + kTextPadding - textPool);
    textLength = textUsed;
    ++entryCount;
    return &entry;
  } catch (...) {
    return nullptr;
  }
}

bool TBCStringDict::ReserveTextPool(uint64_t bytes) {
  try {
    const uint64_t used = PoolUsed(*this);
    const uint32_t capacity = PoolCapacity(*this);
    // ReserveText grows when used + needed reaches the capacity.
    if (textPool != nullptr && used + bytes < capacity) return true;
    GrowTextPool(*this, used + bytes + 1, {});
    return true;
  } catch (...) {
    return false;
  }
}

uint32_t TBCStringDict::InsertEmptyEntry(uint32_t index) {
  ReserveEntrySlot(*this);
  if (index > entryCount) index = entryCount;
  OpenSlot(*this, index);
  DictEntry& entry = entries[index];
  entry.eng = kDictEmptyText;
  entry.chi = kDictEmptyText;
  entry.remark = kDictEmptyText;
  entry.engLen = 0;
  entry.chiLen = 0;
  entry.remarkLen = 0;
  return ++entryCount;
}

int32_t TBCStringDict::SetEng(uint32_t index, const char* text) {
  return ReplaceText(*this, index, text, &DictEntry::eng, &DictEntry::engLen, DoubledCapacity);
}

int32_t TBCStringDict::SetChi(uint32_t index, const char* text) {
  return ReplaceText(*this, index, text, &DictEntry::chi, &DictEntry::chiLen,
                     MegabyteMoreCapacity);
}

int32_t TBCStringDict::SetRemark(uint32_t index, const char* text) {
  return ReplaceText(*this, index, text, &DictEntry::remark, &DictEntry::remarkLen,
                     MegabyteMoreCapacity);
}

}  // namespace vemtra
