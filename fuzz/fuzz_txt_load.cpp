// Fuzz target: the TXT dictionary loaders on arbitrary text (from memory and
// from a file), then lookups, a save of what was loaded and a load of the
// saved file.
#include <cstdint>
#include <cstring>
#include <string>

#include "dict/TBCStringDict.h"
#include "fuzz/DictChecks.h"
#include "fuzz/FuzzFiles.h"

using vemtra::TBCStringDict;
using namespace vemtra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The loader sees the input up to its first zero byte.
  const std::string text(reinterpret_cast<const char*>(data), size);
  TBCStringDict dict;
  const uint32_t loaded = dict.LoadFromTXTText(text.c_str());
  CheckStore(dict, TextRule::kExact, true);
  FUZZ_CHECK(dict.filePath[0] == '\0');
  if (loaded != 0) FUZZ_CHECK(dict.entries != nullptr && dict.entryCount == loaded);
  CheckLookups(dict, text.substr(0, 64));

  // The same bytes loaded from a file give the same entries. (A zero byte
  // ends the text for both loaders, but the line end that each load appends
  // follows the text in memory and the whole file on disk, so with a zero
  // byte the two may differ.)
  const std::string asFile = ScratchDir() + "/input.txt";
  FUZZ_CHECK(WriteFileBytes(asFile, data, size));
  TBCStringDict fromFile;
  const uint32_t loadedFromFile =
      fromFile.LoadFromTXTFileA((ScratchDir() + "\\input.txt").c_str());
  CheckStore(fromFile, TextRule::kExact, true);
  if (memchr(data, 0, size) == nullptr) {
    FUZZ_CHECK(loadedFromFile == loaded);
    FUZZ_CHECK(DescribeEntries(fromFile) == DescribeEntries(dict));
  }

  // The dictionary writer appends, so the file must not exist beforehand. A
  // backslash makes the loader take the path as it is.
  const std::string saved = ScratchDir() + "/saved.txt";
  RemoveFile(saved);
  const std::string savedForLoader = ScratchDir() + "\\saved.txt";
  const int32_t written = dict.SaveToTXTFileA(savedForLoader.c_str());
  Bytes file;
  FUZZ_CHECK(ReadFileBytes(saved, &file));
  FUZZ_CHECK(written == static_cast<int64_t>(file.size()));

  TBCStringDict reloaded;
  const uint32_t again = reloaded.LoadFromTXTFileA(savedForLoader.c_str());
  CheckStore(reloaded, TextRule::kExact, true);
  FUZZ_CHECK(strcmp(reloaded.filePath, savedForLoader.c_str()) == 0);
  if (loaded != 0 && !HoldsMarkerWord(dict)) {
    FUZZ_CHECK(again == loaded);
    FUZZ_CHECK(DescribeEntries(reloaded) == DescribeEntries(dict));
  }
  CheckLookups(reloaded, text.substr(0, 16));

  // A reload from the remembered path gives the same content again.
  const uint32_t third = reloaded.ReloadFromTXTFileA();
  FUZZ_CHECK(third == again);
  CheckStore(reloaded, TextRule::kExact, true);
  return 0;
}
