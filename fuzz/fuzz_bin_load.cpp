// Fuzz target: the binary dictionary loader on an arbitrary file, then the
// operations that read the loaded entries (lookups, matching, a save, an
// added entry with its pool growth).
#include <cstdint>
#include <cstring>
#include <string>

#include "dict/TBCStringDict.h"
#include "fuzz/DictChecks.h"
#include "fuzz/FuzzFiles.h"

namespace {

using vemtra::TBCStringDict;
using namespace vemtra::fuzz;

// Feeds the first stored key to the matcher in two pieces.
void MatchFirstKey(TBCStringDict& dict) {
  if (dict.entries == nullptr || dict.entryCount == 0) return;
  const std::string key(dict.entries[0].eng);
  char out[64];
  for (const std::string& piece : {key.substr(0, key.size() / 2), key.substr(key.size() / 2)}) {
    const int32_t r = dict.MatchPhrase(piece.c_str(), out, sizeof out);
    FUZZ_CHECK(r >= 0 && r <= 2);
    if (r != 0) FUZZ_CHECK(memchr(out, 0, sizeof out) != nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = ScratchDir() + "/dict.bin";
  FUZZ_CHECK(WriteFileBytes(file, data, size));
  const std::string fileForLoader = ScratchDir() + "\\dict.bin";

  TBCStringDict dict;
  const uint32_t loaded = dict.LoadFromBINFileA(fileForLoader.c_str());
  CheckStore(dict, TextRule::kInBounds, true);
  if (loaded != 0) {
    FUZZ_CHECK(dict.entries != nullptr && dict.entryCount == loaded);
    FUZZ_CHECK(dict.textLength == size);
  }
  CheckLookups(dict, std::string(reinterpret_cast<const char*>(data), size < 24 ? size : 24));
  MatchFirstKey(dict);

  const std::string saved = ScratchDir() + "/saved.txt";
  RemoveFile(saved);
  dict.SaveToTXTFileA((ScratchDir() + "\\saved.txt").c_str());

  // An edit after the load grows the pool and relocates every entry; a
  // match left running must not read the old pool afterwards.
  char key[24] = {0};
  if (dict.entries != nullptr && dict.entryCount != 0) strncpy(key, dict.entries[0].eng, 8);
  dict.MatchPhrase(key, key + 12, 12);
  if (dict.AddEntry("fuzz key", "fuzz chi", nullptr) != nullptr) {
    CheckStore(dict, TextRule::kInBounds, false);
    CheckLookups(dict, "fuzz key");
  }
  char out[32];
  FUZZ_CHECK(dict.MatchPhrase("k", out, sizeof out) <= 2);
  return 0;
}
