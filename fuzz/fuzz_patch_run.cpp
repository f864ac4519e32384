// Fuzz target: one whole patch run in a scratch directory, on a package, a
// TXT dictionary and a set of replacement files decoded from the input.
//
// Input: one flag byte, then parts separated by kPatchRunPartSeparator: the package,
// the dictionary text, then any number of replacement files, each a kind
// byte, an entry index byte and the file's bytes.
//
// Whatever the input, the run must not crash and must not lose a file:
// after a refused or failed run every input is still there unchanged and the
// source package is byte for byte the old one; after a completed run the
// inputs are gone and the source holds the package that the reference model
// (fuzz/ReferenceModel.h) builds from the same inputs. The
// temporary output never remains (an old file at its path stays only when
// the run refused before creating the output).
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ReferenceModel.h"
#include "patch/PatchRun.h"
#include "platform/WinApi.h"
#include "util/Coding.h"

namespace {

using namespace vemtra::fuzz;

constexpr size_t kMaxReplacementFiles = 16;

constexpr size_t kHeaderSize = 16;  // of a package

std::vector<std::pair<uint32_t, uint32_t>> g_calls;

void VEMTRA_STDCALL RecordProgress(uint32_t index, uint32_t count) { g_calls.emplace_back(index, count); }

uint32_t U32At(const Bytes& b, size_t p) { return vemtra::LoadLE32(&b[p]); }

std::string ReplacementName(uint8_t kind, uint8_t index) {
  char name[64];
  switch (kind % 4) {
    case 0:
      snprintf(name, sizeof name, "No.%08d.s0", index);
      break;
    case 1:
      snprintf(name, sizeof name, "No.%08d.s1", index);
      break;
    case 2:
      snprintf(name, sizeof name, "No.%08d", index);
      break;
    default:
      snprintf(name, sizeof name, "stray%d.txt", index);
      break;
  }
  return name;
}

// True when the callback calls are (0, n), (1, n), ... for the package's
// count n; complete asks for all n of them.
bool CallsInOrder(const Bytes& package, bool complete) {
  const uint32_t count = package.size() >= kHeaderSize ? U32At(package, 4) : 0;
  for (size_t i = 0; i < g_calls.size(); ++i) {
    if (g_calls[i].first != i || g_calls[i].second != count) return false;
  }
  return !complete || g_calls.size() == count;
}

}  // namespace

// The closing shell deletion pauses ten times for 100 ms. The fuzz and
// replay builds link with --wrap for Sleep, so that a run costs
// milliseconds; the pauses change no file.
extern "C" void __wrap__Z5Sleepj(DWORD) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (SilenceStdout(), true);
  (void)silenced;
  FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  std::vector<std::string> parts = in.SplitRest(kPatchRunPartSeparator);
  parts.resize(parts.size() < 2 ? 2 : parts.size());

  const std::string& dir = ScratchDir();
  EmptyDirectory(dir);
  const std::string source = dir + "/pc.rpkg";
  const std::string dictionary = (flags & kDictionaryIsSource) ? source : dir + "/dict.txt";
  const std::string output = (flags & kOutputIsDictionary) ? dictionary : dir + "/pc.rpkg.tmp";
  const std::string replacements = dir + "/repl";
  const std::string stale = "stale output";

  const Bytes package(parts[0].begin(), parts[0].end());
  FUZZ_CHECK(WriteFileBytes(source, package));
  const bool dictionaryGiven = !(flags & kNoDictionaryPath);
  const bool dictionaryExists =
      dictionaryGiven && !(flags & kMissingDictionary) && !(flags & kDictionaryIsSource);
  const bool staleOutput = (flags & kStaleOutput) && output != source && output != dictionary;
  if (staleOutput) {
    FUZZ_CHECK(WriteFileBytes(output, reinterpret_cast<const uint8_t*>(stale.data()), stale.size()));
  }
  if (dictionaryExists) {
    FUZZ_CHECK(WriteFileBytes(dictionary, reinterpret_cast<const uint8_t*>(parts[1].data()),
                              parts[1].size()));
  }
  const bool dirGiven = !(flags & kNoReplacementDir);
  const bool dirExists = dirGiven && !(flags & kMissingReplacementDir);
  std::map<std::string, std::string> files;
  if (dirExists) {
    FUZZ_CHECK(mkdir(replacements.c_str(), 0755) == 0);
    for (size_t i = 2; i < parts.size() && i < 2 + kMaxReplacementFiles; ++i) {
      const std::string& part = parts[i];
      const std::string name =
          ReplacementName(part.empty() ? 0 : part[0], part.size() < 2 ? 0 : part[1]);
      files[name] = part.size() < 2 ? std::string() : part.substr(2);
      const std::string& body = files[name];
      FUZZ_CHECK(WriteFileBytes(replacements + "/" + name,
                                reinterpret_cast<const uint8_t*>(body.data()), body.size()));
    }
  }

  g_calls.clear();
  const vemtra::PatchOutcome outcome =
      vemtra::PatchRun(source.c_str(), dirGiven ? replacements.c_str() : "", output.c_str(),
                       dictionaryGiven ? dictionary.c_str() : nullptr,
                       (flags & kNoCallback) ? nullptr : RecordProgress);
  const bool patched = outcome == vemtra::PatchOutcome::kPatched;
  static const bool trace = getenv("VEMTRA_FUZZ_TRACE") != nullptr;
  if (trace) fprintf(stderr, "outcome %d\n", static_cast<int>(outcome));

  // The output is gone, or still the old file when the run refused before
  // creating it.
  Bytes left;
  if (output != dictionary && output != source && ReadFileBytes(output, &left)) {
    FUZZ_CHECK(!patched && staleOutput && left == Bytes(stale.begin(), stale.end()));
  }
  Bytes now;
  FUZZ_CHECK(ReadFileBytes(source, &now));

  // Which inputs are still there, unchanged.
  bool allKept = true;
  bool allGone = true;
  if (dictionaryExists) {
    Bytes kept;
    const bool present = ReadFileBytes(dictionary, &kept);
    allKept = allKept && present && kept == Bytes(parts[1].begin(), parts[1].end());
    allGone = allGone && !present;
  }
  if (dirExists) {
    const bool present = PathExists(replacements);
    allGone = allGone && !present;
    allKept = allKept && present;
    for (const auto& file : files) {
      Bytes kept;
      allKept = allKept && ReadFileBytes(replacements + "/" + file.first, &kept) &&
                kept == Bytes(file.second.begin(), file.second.end());
    }
  }

  if (!patched) {
    // Refused or failed: nothing may have changed.
    FUZZ_CHECK(allKept);
    FUZZ_CHECK(now == package);
    FUZZ_CHECK(CallsInOrder(package, false));
  } else {
    FUZZ_CHECK(allGone);
    vemtra::TBCStringDict dict;
    if (dictionaryExists) dict.LoadFromTXTText(parts[1].c_str());
    const std::map<std::string, std::string> none;
    FUZZ_CHECK(now == RebuildPackage(package, dirExists ? files : none, dict));
    if (!(flags & kNoCallback)) FUZZ_CHECK(CallsInOrder(package, true));
  }
  return 0;
}
