// Rewriting of the language-0 "@SBT" subtitle chunks of CRI USM movies with
// the translations a dictionary holds under each chunk's subtitle key.
#ifndef VEMTRA_PATCH_MOVIESUBTITLES_H_
#define VEMTRA_PATCH_MOVIESUBTITLES_H_

#include <cstdint>

#include "dict/TBCStringDict.h"
#include "patch/Transfer.h"
#include "util/ByteBuffer.h"

namespace vemtra {

// What one walk over a movie found.
struct MovieSubtitleStats {
  uint32_t selected;    // subtitle chunks selected for rewriting
  uint32_t translated;  // of those, the ones the dictionary translated
};

// Rebuilds the movie held in subFile (entry entryIndex of the package) and
// appends it to outputPath. subFile stays the caller's. Returns the checked
// status of the append.
TransferStatus RewriteMovieSubtitles(uint32_t entryIndex, ByteBuffer& subFile, TBCStringDict& dict,
                                     const char* outputPath);

// The same walk, streamed: the movie is the length bytes at offset of
// sourcePath, read through window, and the rebuilt movie is appended to
// outputPath as it is produced. Gives exactly the bytes RewriteMovieSubtitles
// gives for the same movie. A null outputPath walks without writing (for
// listing and planning). stats, when given, receives the counts.
TransferStatus StreamMovieSubtitles(uint32_t entryIndex, const char* sourcePath, uint64_t offset,
                                    uint64_t length, TBCStringDict& dict, const char* outputPath,
                                    ByteBuffer& window, MovieSubtitleStats* stats);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_MOVIESUBTITLES_H_
