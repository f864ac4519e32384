// Writers of synthetic dictionaries in the two file forms the dictionary
// reads (TXT and binary), and the subtitle key under which a dictionary
// holds a movie subtitle's translation.
#ifndef VEMTRA_BENCH_SYNTHETICDICT_H_
#define VEMTRA_BENCH_SYNTHETICDICT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vemtra {
namespace bench {

// One dictionary record: key, translation, remark (no zero bytes inside).
struct SyntheticEntry {
  std::string eng;
  std::string chi;
  std::string remark;
};

// Bytes 0x08 to 0x2F of a subtitle chunk: the ten words its key holds.
constexpr uint32_t kSubtitleKeyWordsOffset = 0x08;

// The subtitle key of a chunk, formed by the patch run's own formatter:
// entry index, the chunk's number among the movie's selected subtitle
// chunks, and the ten little-endian words at chunkWords (bytes 0x08 to 0x2F
// of the chunk).
std::string SubtitleKeyOf(uint32_t entryIndex, uint32_t counter, const uint8_t* chunkWords);

// Sorts entries into the ascending unsigned-byte order of their keys, the
// order the dictionary's binary search needs.
void SortByKey(std::vector<SyntheticEntry>& entries);

// Bytes the TXT form of entries takes (header, records and footer).
uint64_t TxtDictionarySize(const std::vector<SyntheticEntry>& entries);

// Writes entries, in their order, as a TXT dictionary file (replacing path).
// Returns false on any I/O error.
bool WriteTxtDictionary(const std::string& path, const std::vector<SyntheticEntry>& entries);

// Bytes the binary form of entries takes.
uint64_t BinDictionarySize(const std::vector<SyntheticEntry>& entries);

// Writes entries, in their order, as a binary dictionary file (format 1,
// records of text offsets and lengths, then the zero-terminated texts).
// Returns false on any I/O error.
bool WriteBinDictionary(const std::string& path, const std::vector<SyntheticEntry>& entries);


}  // namespace bench
}  // namespace vemtra

#endif  // VEMTRA_BENCH_SYNTHETICDICT_H_
