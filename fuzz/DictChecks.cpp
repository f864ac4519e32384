/*
 * Checks a dictionary's memory and its lookups, and aborts through FUZZ_CHECK at the first
 * property that does not hold. CheckStore goes over the entry array and the text pool. The other
 * functions read stored texts as zero-terminated strings without checking them, so they depend on
 * a store that keeps CheckStore's rules. A null entries pointer is a valid state and is answered
 * before the array is touched.
 */
#include "fuzz/DictChecks.h"

#include <cstring>

#include "dict/TxtForm.h"
#include "fuzz/FuzzFiles.h"

namespace vemtra {
namespace fuzz {

namespace {

// Lookups are checked for at most this many stored keys per call.
constexpr uint32_t kLookupProbes = 32;

// Compares addresses without reading the text. With textCapacity 10 the block ends at offset 14: a
// text at offset 4 may have length 9, but not 10, which leaves no byte for the terminator.
bool InsidePool(const TBCStringDict& dict, const char* text, uint32_t length) {
  if (text == kDictEmptyText) return length == 0;
  if (dict.textPool == nullptr) return false;
  const char* begin = dict.textPool;
  const char* end = dict.textPool + static_cast<size_t>(dict.textCapacity) + 4;
  // The text and the byte after it (its terminator) lie inside the block.
  return text >= begin && text < end && static_cast<size_t>(end - text) > length;
}

void CheckText(const TBCStringDict& dict, const char* text, uint32_t length, TextRule rule) {
  FUZZ_CHECK(text != nullptr);
  FUZZ_CHECK(InsidePool(dict, text, length));
  if (rule == TextRule::kExact) FUZZ_CHECK(strlen(text) == length);
}

std::string Trimmed(const char* text) {
  std::string s(text);
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// One key through FindByKey and FindIndexByKey; returns the hit or null.
const DictEntry* CheckOneKey(TBCStringDict& dict, const std::string& key) {
  const DictEntry* hit = dict.FindByKey(key.c_str());
  const int32_t index = dict.FindIndexByKey(key.c_str());
  if (dict.entries == nullptr) {
    FUZZ_CHECK(hit == nullptr);
    FUZZ_CHECK(index == -1);
    return nullptr;
  }
  // The index may equal entryCount, where no entry in use stands, so an index alone does not prove
  // a hit.
  FUZZ_CHECK(index >= -1 && index <= static_cast<int64_t>(dict.entryCount));
  if (hit != nullptr) {
    FUZZ_CHECK(hit >= dict.entries && hit < dict.entries + dict.entryCount);
    FUZZ_CHECK(hit->eng != nullptr && Trimmed(key.c_str()) == hit->eng);
    FUZZ_CHECK(index == hit - dict.entries);
  }
  return hit;
}

}  // namespace

void CheckStore(const TBCStringDict& dict, TextRule rule, bool tailSlots) {
  FUZZ_CHECK(dict.entries == nullptr || dict.entries == dict.entryStore);
  if (dict.entries == nullptr) return;
  FUZZ_CHECK(dict.entryCount <= dict.entryCapacity);
  for (uint32_t i = 0; i < dict.entryCount; ++i) {
    const DictEntry& e = dict.entries[i];
    CheckText(dict, e.eng, e.engLen, rule);
    CheckText(dict, e.chi, e.chiLen, rule);
    CheckText(dict, e.remark, e.remarkLen, rule);
  }
  if (!tailSlots) return;
  static const DictEntry kZero = {};
  for (uint32_t i = dict.entryCount; i < dict.entryCapacity; ++i) {
    FUZZ_CHECK(memcmp(&dict.entries[i], &kZero, sizeof kZero) == 0);
  }
}

bool KeysAscending(const TBCStringDict& dict) {
  if (dict.entries == nullptr) return true;
  for (uint32_t i = 1; i < dict.entryCount; ++i) {
    // Equal neighbours also give false, so true rules out duplicate keys.
    if (TBCStringDict::CompareKeys(dict.entries[i - 1].eng, dict.entries[i].eng) != 2) return false;
  }
  return true;
}

void CheckLookups(TBCStringDict& dict, const std::string& probe) {
  CheckOneKey(dict, probe);
  if (dict.entries == nullptr) {
    FUZZ_CHECK(dict.FindByNumber(0) == nullptr);
    return;
  }
  const bool ascending = KeysAscending(dict);
  const uint32_t probes = dict.entryCount < kLookupProbes ? dict.entryCount : kLookupProbes;
  // With 100 entries and 32 probes, k = 1 gives entry 3 and k = 31 entry 96; the 64-bit product
  // cannot overflow.
  for (uint32_t k = 0; k < probes; ++k) {
    // Spread the probes over the whole array.
    const uint32_t i = static_cast<uint32_t>(static_cast<uint64_t>(k) * dict.entryCount / probes);
    const DictEntry& e = dict.entries[i];
    const std::string key(e.eng);
    const DictEntry* hit = CheckOneKey(dict, key);
    // Both conditions are needed: among duplicate or unsorted keys another entry, or none, may be
    // returned, and a key with outer spaces is trimmed before it is compared.
    if (ascending && Trimmed(e.eng) == key) FUZZ_CHECK(hit == &e);

    uint32_t number = 0;
    // Takes up to four key bytes as a number. The key "ab" gives three bytes, its terminator
    // included, and the fourth stays zero.
    memcpy(&number, e.eng, strlen(e.eng) >= 4 ? 4 : strlen(e.eng) + 1);
    const DictEntry* byNumber = dict.FindByNumber(number);
    FUZZ_CHECK(byNumber == nullptr ||
               (byNumber >= dict.entries && byNumber < dict.entries + dict.entryCount));
  }
}

bool HoldsMarkerWord(const TBCStringDict& dict) {
  if (dict.entries == nullptr) return false;
  for (uint32_t i = 0; i < dict.entryCount; ++i) {
    const DictEntry& e = dict.entries[i];
    for (const char* text : {e.eng, e.chi, e.remark}) {
      if (strstr(text, kTxtMarkerPrefix) != nullptr) return true;
    }
  }
  return false;
}

std::string DescribeEntries(const TBCStringDict& dict) {
  std::string out;
  if (dict.entries == nullptr) return out;
  for (uint32_t i = 0; i < dict.entryCount; ++i) {
    const DictEntry& e = dict.entries[i];
    for (const char* text : {e.eng, e.chi, e.remark}) {
      // The length in front keeps texts with line breaks apart: "ab" becomes 2:ab and a line end.
      out += std::to_string(strlen(text));
      out += ':';
      out += text;
      out += '\n';
    }
  }
  return out;
}

}  // namespace fuzz
}  // namespace vemtra
