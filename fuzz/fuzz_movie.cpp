// Fuzz target: the movie subtitle walk on an arbitrary sub-file, in memory
// (RewriteMovieSubtitles) and streamed from a file (StreamMovieSubtitles),
// with a dictionary that translates most of the input's subtitle chunks.
// Both must give the bytes of the reference walk (fuzz/ReferenceModel.h).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "dict/TxtForm.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/ReferenceModel.h"
#include "patch/MovieSubtitles.h"
#include "sample/Usm.h"
#include "util/ByteBuffer.h"

namespace {

using namespace vemtra;
using namespace vemtra::fuzz;

// The translation the test dictionary gives a selected chunk, chosen from
// the chunk's own bytes so that the fuzzer controls it; false for none.
bool TranslationFor(const Bytes& movie, size_t chunk, std::string* chi) {
  const uint8_t choice = movie[chunk + 0x10];
  if ((choice & 3) == 3) return false;
  const size_t length = movie[chunk + 0x14] % 43;
  static const char kPattern[] = "\xd7\xd6\xc4\xbb subtitle ";
  chi->clear();
  for (size_t i = 0; i < length; ++i) chi->push_back(kPattern[(i + choice) % (sizeof kPattern - 1)]);
  return true;
}

// A TXT dictionary that translates the selected chunks TranslationFor
// chooses, in key order (the keys of one movie ascend with their counter).
std::string DictionaryFor(const Bytes& movie, const std::vector<SelectedChunk>& chunks,
                          uint32_t* records) {
  std::string txt;
  *records = 0;
  for (const SelectedChunk& chunk : chunks) {
    std::string chi;
    if (!TranslationFor(movie, chunk.offset, &chi)) continue;
    AppendTxtRecord(txt, (*records)++, chunk.key, chi, "");
  }
  return txt;
}

Bytes RewriteInMemory(uint32_t entryIndex, const Bytes& movie, TBCStringDict& dict) {
  const std::string out = ScratchDir() + "/rewritten.bin";
  RemoveFile(out);
  ByteBuffer subFile(static_cast<uint32_t>(movie.size()));
  if (!movie.empty()) memcpy(subFile.data, movie.data(), movie.size());
  FUZZ_CHECK(RewriteMovieSubtitles(entryIndex, subFile, dict, out.c_str()) == TransferStatus::kOk);
  FUZZ_CHECK(subFile.size == movie.size());
  Bytes result;
  ReadFileBytes(out, &result);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes movie(data, data + size);
  const uint32_t entryIndex = static_cast<uint32_t>(size * 7919 % 100000);
  const std::vector<SelectedChunk> chunks = SelectChunks(entryIndex, movie);
  uint32_t records = 0;
  const std::string txt = DictionaryFor(movie, chunks, &records);
  TBCStringDict dict;
  FUZZ_CHECK(dict.LoadFromTXTText(txt.c_str()) == records);
  uint32_t translated = 0;
  const Bytes expected = RebuildMovie(entryIndex, movie, dict, &translated);
  FUZZ_CHECK(translated == records);
  FUZZ_CHECK(RewriteInMemory(entryIndex, movie, dict) == expected);

  // The streamed walk reads the movie from the middle of a file, so that a
  // read outside its extent would show in the result.
  const size_t prefix = size % 5;
  Bytes file(prefix, 0xEE);
  file.insert(file.end(), movie.begin(), movie.end());
  sample::AppendUsmChunkHead(file, "@SBT", 0x40);  // a chunk head whose body is missing
  const std::string source = ScratchDir() + "/source.bin";
  FUZZ_CHECK(WriteFileBytes(source, file));
  const std::string out = ScratchDir() + "/streamed.bin";
  RemoveFile(out);
  // One window for all runs, as the patch run keeps one for all entries.
  static ByteBuffer window(0);
  MovieSubtitleStats stats{99, 99};
  FUZZ_CHECK(StreamMovieSubtitles(entryIndex, source.c_str(), prefix, size, dict, out.c_str(),
                                  window, &stats) == TransferStatus::kOk);
  Bytes streamed;
  ReadFileBytes(out, &streamed);
  FUZZ_CHECK(streamed == expected);
  FUZZ_CHECK(stats.selected == chunks.size() && stats.translated == translated);

  // Walking without an output only counts.
  MovieSubtitleStats counted{99, 99};
  FUZZ_CHECK(StreamMovieSubtitles(entryIndex, source.c_str(), prefix, size, dict, nullptr, window,
                                  &counted) == TransferStatus::kOk);
  FUZZ_CHECK(counted.selected == chunks.size() && counted.translated == translated);

  // Without translations the movie comes out byte for byte.
  TBCStringDict empty;
  FUZZ_CHECK(RewriteInMemory(entryIndex, movie, empty) == movie);
  return 0;
}
