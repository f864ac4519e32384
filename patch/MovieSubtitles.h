// Rewriting of the language-0 "@SBT" subtitle chunks of CRI USM movies with
// the translations a dictionary holds under each chunk's subtitle key.
//
// One chunk walk serves every entry point here: it reads the movie's chunks
// from offset 0, selects the "@SBT" chunks whose S exceeds 48 and whose
// language word is 0, numbers them with a per-movie counter, looks each
// one's subtitle key up and replaces the chunk by a rewritten one when a
// translation is found; every other byte is passed on unchanged and in
// order.
//
// Malformed movies: at the first chunk whose 8-byte head or whose 8 + S
// bytes do not lie wholly within the movie, the walk passes the bytes from
// that chunk's start to the end of the movie on unchanged and ends. Sizes
// are computed in 64 bits, so a size cannot wrap the position or hold it
// still. A translation is applied only when the rebuilt movie, counting the
// unchanged rest, stays within the movie's length plus the dictionary's text
// length (the bound of the in-memory rebuilt-movie buffer), and when the
// rewritten chunk's size fits in 32 bits; otherwise the chunk is passed on
// unchanged, as if untranslated. The rule is the same for every entry point,
// so they all give the same bytes.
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
  uint32_t translated;  // of those, the ones rewritten with a translation
};

// Room FormatSubtitleKey needs, terminator included; the key itself is 124
// characters while both numbers stay below 100,000,000.
constexpr uint32_t kSubtitleKeyCapacity = 160;

// Number of chunk words (offsets 0x08 to 0x2C) that enter a subtitle key.
constexpr uint32_t kSubtitleKeyWordCount = 10;

// Writes the subtitle key of a chunk into key (kSubtitleKeyCapacity bytes):
// "No.%08d:%08d:%08Xh,...,lng=%08Xh,..." from the entry index, the
// chunk's number among the movie's selected chunks and the ten words (each
// the four stored bytes read little-endian) at chunk offsets 0x08 to 0x2C.
// Returns the key's length.
uint32_t FormatSubtitleKey(uint32_t entryIndex, uint32_t counter,
                           const uint32_t (&words)[kSubtitleKeyWordCount], char* key);

// A selected subtitle chunk as the walk hands it to a visitor. The pointers
// are valid only during the visit.
struct SubtitleChunk {
  uint32_t entryIndex;
  uint32_t counter;                       // the chunk's number among the movie's selected chunks
  uint64_t offset;                        // where the chunk starts in the movie
  uint32_t size;                          // S: the chunk occupies 8 + S bytes
  uint32_t words[kSubtitleKeyWordCount];  // chunk words 0x08 to 0x2C, little-endian
  const char* key;                        // the subtitle key, zero-terminated
  uint32_t keyLength;
  // The chunk's current text: the bytes from offset 0x34 up to the first
  // zero byte, the chunk's end or kMaxVisitedTextSize bytes, whichever
  // comes first. Not zero-terminated.
  const uint8_t* text;
  uint32_t textLength;
  // The dictionary entry the rewrite applies to this chunk, or null when the
  // chunk stays unchanged (no dictionary, no entry, or the bound above).
  const DictEntry* translation;
};

// Length of a chunk (head included) rewritten with a text of chiLen bytes.
uint64_t RewrittenSubtitleChunkLength(uint32_t chiLen);

// Longest current text handed to a visitor.
constexpr uint32_t kMaxVisitedTextSize = 65536;

// Called once per selected chunk, in movie order.
typedef void (*SubtitleVisitor)(void* context, const SubtitleChunk& chunk);

// Where a walk reads a movie from: the size bytes at data when path is
// null, otherwise the size bytes at offset of path, read through window.
// None of the pointers is owned.
struct MovieSource {
  const uint8_t* data;
  uint64_t size;
  const char* path;
  uint64_t offset;
  ByteBuffer* window;
};

MovieSource MovieInMemory(const uint8_t* data, uint32_t size);
MovieSource MovieInFile(const char* path, uint64_t offset, uint64_t length, ByteBuffer& window);

// Walks the movie without writing anything: calls visitor (when not null)
// for each selected chunk with the translation the rewrite would apply from
// dict (null: none). stats, when given, receives the counts. Returns kOk, or
// kSourceShort when a file movie cannot be read. A file movie's window may
// throw std::bad_alloc when it grows.
TransferStatus WalkMovieSubtitles(uint32_t entryIndex, const MovieSource& movie,
                                  TBCStringDict* dict, SubtitleVisitor visitor, void* context,
                                  MovieSubtitleStats* stats);

// Rebuilds the movie held in subFile (entry entryIndex of the package) into
// rebuilt, which is resized to subFile.size + dict.GetTextLength(), and
// returns the rebuilt movie's length. Bytes of rebuilt beyond that length
// are unspecified. Throws std::bad_alloc when rebuilt cannot be that large.
uint32_t RebuildMovie(uint32_t entryIndex, ByteBuffer& subFile, TBCStringDict& dict,
                      ByteBuffer& rebuilt, MovieSubtitleStats* stats);

// Rebuilds the movie held in subFile (entry entryIndex of the package) and
// appends it to outputPath. subFile stays the caller's. Returns the checked
// status of the append. Throws std::bad_alloc as RebuildMovie does.
TransferStatus RewriteMovieSubtitles(uint32_t entryIndex, ByteBuffer& subFile, TBCStringDict& dict,
                                     const char* outputPath);

// The same walk, streamed: the movie is the length bytes at offset of
// sourcePath, read through window, and the rebuilt movie is appended to
// outputPath as it is produced. Gives exactly the bytes RewriteMovieSubtitles
// gives for the same movie, in memory that does not grow with the movie. A
// null outputPath walks without writing (for listing and planning). stats,
// when given, receives the counts. Returns kOk, kSourceShort when the movie
// cannot be read, or kWriteFailed when an append fails; the walk stops at
// the first failure. Throws std::bad_alloc when the window cannot grow.
TransferStatus StreamMovieSubtitles(uint32_t entryIndex, const char* sourcePath, uint64_t offset,
                                    uint64_t length, TBCStringDict& dict, const char* outputPath,
                                    ByteBuffer& window, MovieSubtitleStats* stats);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_MOVIESUBTITLES_H_
