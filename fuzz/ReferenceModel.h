// Reference versions of the movie walk and of a whole patch run's output,
// written from the rules of the formats for the fuzz targets to compare the
// library against. Dictionary lookups are the library's own (FindByKey).
#ifndef VEMTRA_FUZZ_REFERENCEMODEL_H_
#define VEMTRA_FUZZ_REFERENCEMODEL_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "fuzz/FuzzFiles.h"

namespace vemtra {
namespace fuzz {

// A subtitle chunk the walk selects: its offset in the movie and its key.
struct SelectedChunk {
  size_t offset;
  std::string key;
};

// The chunks of movie (entry entryIndex of a package) that the walk
// selects, in order. A chunk whose head or body runs past the end ends the
// walk.
std::vector<SelectedChunk> SelectChunks(uint32_t entryIndex, const Bytes& movie);

// The rebuilt movie: every selected chunk that dict translates is rewritten,
// every other byte copied in order. translated, when given, receives the
// number of rewritten chunks.
Bytes RebuildMovie(uint32_t entryIndex, const Bytes& movie, TBCStringDict& dict,
                   uint32_t* translated);

// The package a completed run makes of package, with the replacement files
// (name in the replacement directory, contents) and dict. The package must
// be one the run accepts (valid header, table block and offsets).
Bytes RebuildPackage(const Bytes& package, const std::map<std::string, std::string>& replacements,
                     TBCStringDict& dict);

}  // namespace fuzz
}  // namespace vemtra

#endif  // VEMTRA_FUZZ_REFERENCEMODEL_H_
