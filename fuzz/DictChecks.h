// Properties of a TBCStringDict that every fuzz target checks after the
// operations it runs.
#ifndef VEMTRA_FUZZ_DICTCHECKS_H_
#define VEMTRA_FUZZ_DICTCHECKS_H_

#include <string>

#include "dict/TBCStringDict.h"

namespace vemtra {
namespace fuzz {

// How strictly the entry texts are checked.
enum class TextRule {
  kExact,    // each text is zero-terminated exactly at its recorded length
  kInBounds  // each text with its recorded length lies inside the pool block
};

// Checks the store: `entries` null or `entryStore`, entryCount within the
// capacity, and for every entry in use three non-null texts inside the pool
// block (or the constant empty text) that satisfy rule. With tailSlots,
// also checks that the unused slots are all zero.
void CheckStore(const TBCStringDict& dict, TextRule rule, bool tailSlots);

// True when the entries in use stand in strictly ascending key order.
bool KeysAscending(const TBCStringDict& dict);

// Runs the three lookups for the first keys of the dictionary and for
// probe, and checks that their results agree with each other and with the
// entries: a hit designates an entry in use whose key equals the trimmed
// key, and in a strictly ascending dictionary every stored key without
// outer spaces is found.
void CheckLookups(TBCStringDict& dict, const std::string& probe);

// True when some entry text holds a marker word of the TXT form; such a
// dictionary does not survive a save and a load unchanged.
bool HoldsMarkerWord(const TBCStringDict& dict);

// The entry texts as a flat list (eng, chi, remark per entry), for
// comparing two dictionaries.
std::string DescribeEntries(const TBCStringDict& dict);

}  // namespace fuzz
}  // namespace vemtra

#endif  // VEMTRA_FUZZ_DICTCHECKS_H_
