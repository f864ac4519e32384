// Pieces of the binary dictionary form that stand on their own: the format
// number it begins with.
#ifndef VEMTRA_DICT_BINARYFORM_H_
#define VEMTRA_DICT_BINARYFORM_H_

#include <cstdint>

namespace vemtra {

// The first field of a binary dictionary file, a little-endian u32 of
// kBinFormatNumberBytes bytes.
constexpr uint32_t kBinFormatNumber = 1;
constexpr uint32_t kBinFormatNumberBytes = 4;

// True when the size bytes at head begin with the format number: the test
// LoadFromBINFileA makes first.
bool BeginsWithBinFormatNumber(const uint8_t* head, uint64_t size);

}  // namespace vemtra

#endif  // VEMTRA_DICT_BINARYFORM_H_
