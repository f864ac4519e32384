#include "patch/MovieSubtitles.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "patch/MemoryMovieIo.h"
#include "patch/StreamedMovieIo.h"
#include "patch/UsmChunk.h"
#include "util/Coding.h"

namespace vemtra {

namespace {

// The key is the text wsprintfA makes of
//   "No.%08d:%08d:%08Xh,%08Xh,%08Xh,%08Xh,%08Xh,%08Xh,lng=%08Xh,%08Xh,%08Xh,%08Xh"
// with the entry index, the counter (both as signed int), the six words, the
// language word after "lng=" and three words. It is written out directly:
// one key per selected chunk made this formatting the walk's largest cost.
constexpr char kHexDigits[] = "0123456789ABCDEF";
// Position of the language word among the key's ten words.
constexpr uint32_t kLanguageWord = 6;

// %08d of value as a signed int: at least eight characters, zero-filled
// after the sign.
char* PutDecimal8(char* out, int32_t value) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  int width = 8;
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
    width = 7;
  }
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int i = n; i < width; ++i) *out++ = '0';
  while (n > 0) *out++ = digits[--n];
  return out;
}

// %08X of value and the literal "h".
char* PutHex8(char* out, uint32_t value) {
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = kHexDigits[(value >> shift) & 15];
  *out++ = 'h';
  return out;
}

char* PutText(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

// A rewritten chunk ends in 2 to 17 zero bytes after its text.
constexpr uint8_t kZeroFill[17] = {};

// Length of a chunk rewritten with a text of chiLen bytes: 8 + S', with
// S' = ((chiLen + 5) AND NOT 15) + 56. Computed in 64 bits. This is the
// format's rule for a rewritten chunk, not a rounding to be fixed: it leaves
// 2 to 17 zero bytes after the text, and patched movies depend on exactly
// these sizes.
uint64_t RewrittenChunkLength(uint32_t chiLen) {
  return ((uint64_t{chiLen} + 5) & ~uint64_t{15}) + 56 + usm::kHeadSize;
}

// "@SBT" with S above 48: the chunk is long enough to be read further.
bool IsSubtitleCandidate(const uint8_t* head) {
  return usm::HasSignature(head, usm::kSubtitleSignature) &&
         LoadBE32(head + usm::kSizeOffset) > usm::kMaxUnselectedSize;
}

// What a walk is given besides the movie.
struct WalkSetup {
  uint32_t entryIndex;
  TBCStringDict* dict;      // null: nothing is translated
  uint64_t outputLimit;     // the rebuilt movie never grows beyond this
  SubtitleVisitor visitor;  // null: no visits
  void* context;
};

// The chunk walk, over either movie I/O (MemoryMovieIo, StreamedMovieIo):
// Io supplies size(), Peek, Pass, Put, Finish and status().
template <class Io>
class ChunkWalker {
 public:
  ChunkWalker(Io& io, const WalkSetup& setup)
      : io_(io), setup_(setup), position_(0), written_(0), stats_{0, 0} {}

  // Walks the whole movie; kOk or the I/O's failure.
  TransferStatus Run();
  const MovieSubtitleStats& stats() const { return stats_; }

 private:
  bool HandleChunk(const uint8_t* head, uint64_t chunkLength);
  bool HandleSelected(uint8_t (&kept)[usm::kTextOffset], uint64_t chunkLength);
  const DictEntry* FindTranslation(const char* key, uint64_t chunkLength);
  bool Visit(const uint32_t (&words)[kSubtitleKeyWordCount], uint32_t counter, const char* key,
             uint32_t keyLength, uint64_t chunkLength, const DictEntry* translation);
  bool WriteRewritten(uint8_t (&kept)[usm::kTextOffset], const DictEntry& translation);
  bool PassOn(uint64_t length);

  Io& io_;
  const WalkSetup& setup_;
  uint64_t position_;  // start of the current chunk in the movie
  uint64_t written_;   // length of the rebuilt movie so far
  MovieSubtitleStats stats_;
};

template <class Io>
TransferStatus ChunkWalker<Io>::Run() {
  const uint64_t size = io_.size();
  while (position_ < size) {
    const uint64_t rest = size - position_;
    if (rest < usm::kHeadSize) break;
    const uint8_t* head = io_.Peek(position_, usm::kHeadSize);
    if (head == nullptr) return io_.status();
    const uint64_t chunkLength =
        usm::kHeadSize + uint64_t{LoadBE32(head + usm::kSizeOffset)};
    if (chunkLength > rest) break;
    if (!HandleChunk(head, chunkLength)) return io_.status();
    position_ += chunkLength;
  }
  // A chunk that does not fit the movie ends the walk: the rest goes out
  // unchanged.
  if (!PassOn(size - position_) || !io_.Finish()) return io_.status();
  return TransferStatus::kOk;
}

template <class Io>
bool ChunkWalker<Io>::HandleChunk(const uint8_t* head, uint64_t chunkLength) {
  if (!IsSubtitleCandidate(head)) return PassOn(chunkLength);
  // S > 48, so the chunk holds these bytes; keep a copy, since later reads
  // may move the I/O's window.
  uint8_t kept[usm::kTextOffset];
  const uint8_t* bytes = io_.Peek(position_, usm::kTextOffset);
  if (bytes == nullptr) return false;
  std::memcpy(kept, bytes, sizeof kept);
  if (LoadLE32(kept + usm::kLanguageOffset) != 0) return PassOn(chunkLength);
  return HandleSelected(kept, chunkLength);
}

template <class Io>
bool ChunkWalker<Io>::HandleSelected(uint8_t (&kept)[usm::kTextOffset], uint64_t chunkLength) {
  uint32_t words[kSubtitleKeyWordCount];
  for (uint32_t i = 0; i < kSubtitleKeyWordCount; ++i) {
    words[i] = LoadLE32(kept + usm::kKeyWordsOffset + 4 * i);
  }
  char key[kSubtitleKeyCapacity];
  const uint32_t counter = stats_.selected++;
  const uint32_t keyLength = FormatSubtitleKey(setup_.entryIndex, counter, words, key);
  const DictEntry* translation = FindTranslation(key, chunkLength);
  if (setup_.visitor != nullptr &&
      !Visit(words, counter, key, keyLength, chunkLength, translation)) {
    return false;
  }
  if (translation == nullptr) return PassOn(chunkLength);
  ++stats_.translated;
  return WriteRewritten(kept, *translation);
}

// The dictionary's entry for key, when the rewrite can apply it: its text is
// readable, the new size fits its 32-bit field, and the rebuilt movie with
// the rest of the movie after this chunk stays within the output limit.
template <class Io>
const DictEntry* ChunkWalker<Io>::FindTranslation(const char* key, uint64_t chunkLength) {
  if (setup_.dict == nullptr) return nullptr;
  const DictEntry* entry = setup_.dict->FindByKey(key);
  if (entry == nullptr || (entry->chi == nullptr && entry->chiLen != 0)) return nullptr;
  const uint64_t length = RewrittenChunkLength(entry->chiLen);
  if (length - usm::kHeadSize > UINT32_MAX) return nullptr;
  const uint64_t restAfter = io_.size() - position_ - chunkLength;
  if (written_ > setup_.outputLimit || length > setup_.outputLimit - written_ ||
      restAfter > setup_.outputLimit - written_ - length) {
    return nullptr;
  }
  return entry;
}

template <class Io>
bool ChunkWalker<Io>::Visit(const uint32_t (&words)[kSubtitleKeyWordCount], uint32_t counter,
                            const char* key, uint32_t keyLength, uint64_t chunkLength,
                            const DictEntry* translation) {
  const uint32_t available = static_cast<uint32_t>(
      std::min<uint64_t>(chunkLength - usm::kTextOffset, kMaxVisitedTextSize));
  const uint8_t* text = io_.Peek(position_ + usm::kTextOffset, available);
  if (text == nullptr) return false;
  const void* end = std::memchr(text, 0, available);
  SubtitleChunk chunk;
  chunk.entryIndex = setup_.entryIndex;
  chunk.counter = counter;
  chunk.offset = position_;
  chunk.size = static_cast<uint32_t>(chunkLength - usm::kHeadSize);
  std::memcpy(chunk.words, words, sizeof chunk.words);
  chunk.key = key;
  chunk.keyLength = keyLength;
  chunk.text = text;
  chunk.textLength =
      end == nullptr ? available : static_cast<uint32_t>(static_cast<const uint8_t*>(end) - text);
  chunk.translation = translation;
  setup_.visitor(setup_.context, chunk);
  return true;
}

// The source chunk's first 52 bytes with the new size and text length, the
// translation's text, and zero bytes up to a multiple of 16.
template <class Io>
bool ChunkWalker<Io>::WriteRewritten(uint8_t (&kept)[usm::kTextOffset],
                                     const DictEntry& translation) {
  const uint32_t chiLen = translation.chiLen;
  const uint64_t length = RewrittenChunkLength(chiLen);
  StoreBE32(kept + usm::kSizeOffset, static_cast<uint32_t>(length - usm::kHeadSize));
  StoreLE32(kept + usm::kTextLengthOffset, chiLen + 1);
  const uint32_t fill = static_cast<uint32_t>(length - usm::kTextOffset - chiLen);
  if (!io_.Put(kept, usm::kTextOffset) || !io_.Put(translation.chi, chiLen) ||
      !io_.Put(kZeroFill, fill)) {
    return false;
  }
  written_ += length;
  return true;
}

// Passes the length bytes from the current chunk's start on unchanged.
template <class Io>
bool ChunkWalker<Io>::PassOn(uint64_t length) {
  if (!io_.Pass(position_, length)) return false;
  written_ += length;
  return true;
}

template <class Io>
TransferStatus Walk(Io& io, const WalkSetup& setup, MovieSubtitleStats* stats) {
  ChunkWalker<Io> walker(io, setup);
  const TransferStatus status = walker.Run();
  if (stats != nullptr) *stats = walker.stats();
  return status;
}

}  // namespace

uint32_t FormatSubtitleKey(uint32_t entryIndex, uint32_t counter,
                           const uint32_t (&words)[kSubtitleKeyWordCount], char* key) {
  char* out = PutText(key, "No.");
  out = PutDecimal8(out, static_cast<int32_t>(entryIndex));
  *out++ = ':';
  out = PutDecimal8(out, static_cast<int32_t>(counter));
  for (uint32_t i = 0; i < kSubtitleKeyWordCount; ++i) {
    *out++ = i == 0 ? ':' : ',';
    if (i == kLanguageWord) out = PutText(out, "lng=");
    out = PutHex8(out, words[i]);
  }
  *out = '\0';
  return static_cast<uint32_t>(out - key);
}

uint64_t RewrittenSubtitleChunkLength(uint32_t chiLen) { return RewrittenChunkLength(chiLen); }

MovieSource MovieInMemory(const uint8_t* data, uint32_t size) {
  return MovieSource{data, size, nullptr, 0, nullptr};
}

MovieSource MovieInFile(const char* path, uint64_t offset, uint64_t length, ByteBuffer& window) {
  return MovieSource{nullptr, length, path, offset, &window};
}

TransferStatus WalkMovieSubtitles(uint32_t entryIndex, const MovieSource& movie,
                                  TBCStringDict* dict, SubtitleVisitor visitor, void* context,
                                  MovieSubtitleStats* stats) {
  const uint64_t textLength = dict != nullptr ? dict->GetTextLength() : 0;
  const WalkSetup setup{entryIndex, dict, movie.size + textLength, visitor, context};
  if (movie.path == nullptr) {
    MemoryMovieIo io(movie.data, movie.size, nullptr);
    return Walk(io, setup, stats);
  }
  StreamedMovieIo io(movie.path, movie.offset, movie.size, *movie.window, nullptr);
  return Walk(io, setup, stats);
}

uint32_t RebuildMovie(uint32_t entryIndex, ByteBuffer& subFile, TBCStringDict& dict,
                      ByteBuffer& rebuilt, MovieSubtitleStats* stats) {
  const uint64_t bound = uint64_t{subFile.size} + dict.GetTextLength();
  if (bound > ByteBuffer::kMaxSize) throw std::bad_alloc();
  rebuilt.Resize(static_cast<uint32_t>(bound));
  MemoryMovieIo io(subFile.data, subFile.size, &rebuilt);
  Walk(io, WalkSetup{entryIndex, &dict, bound, nullptr, nullptr}, stats);
  return io.written();
}

TransferStatus RewriteMovieSubtitles(uint32_t entryIndex, ByteBuffer& subFile, TBCStringDict& dict,
                                     const char* outputPath) {
  ByteBuffer rebuilt(0);
  const uint32_t length = RebuildMovie(entryIndex, subFile, dict, rebuilt, nullptr);
  const TransferStatus status =
      length == 0 ? TransferStatus::kOk : AppendToOutput(outputPath, rebuilt.data, length);
  rebuilt.Release();
  return status;
}

TransferStatus StreamMovieSubtitles(uint32_t entryIndex, const char* sourcePath, uint64_t offset,
                                    uint64_t length, TBCStringDict& dict, const char* outputPath,
                                    ByteBuffer& window, MovieSubtitleStats* stats) {
  const WalkSetup setup{entryIndex, &dict, length + dict.GetTextLength(), nullptr, nullptr};
  StreamedMovieIo io(sourcePath, offset, length, window, outputPath);
  return Walk(io, setup, stats);
}

}  // namespace vemtra
