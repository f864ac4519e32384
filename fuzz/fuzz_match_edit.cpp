// Fuzz target: a sequence of sequential matches, edits, lookups, loads and
// releases on one dictionary, decoded from the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "dict/TxtForm.h"
#include "fuzz/DictChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzInput.h"

namespace {

using vemtra::DictEntry;
using vemtra::TBCStringDict;
using namespace vemtra::fuzz;

constexpr int kMaxOperations = 200;
constexpr size_t kMaxText = 24;
// Output sizes are taken modulo this, so they run from 0 to 39 and include the zero-size case.
constexpr uint32_t kMaxOut = 40;

// Keys in ascending byte order: multi-word keys that share a beginning, a
// key with trailing spaces, and code page 936 keys and translations.
const std::string& SortedDictionary() {
  // Built on first use and then shared by all runs. The load operation expects exactly 6 records,
  // so a change to this table must change that check too.
  static const std::string text = [] {
    const char* const records[][3] = {
        {"", "empty key", ""},
        {"go home", "qwert yuiop", "r"},
        {"hello world", "abcde fghij", ""},
        {"hello world again", "\xd4\xd9\xbc\xfb \xca\xc0\xbd\xe7", ""},
        {"key with tail   ", "tail text", ""},
        {"\xc4\xe3\xba\xc3 \xca\xc0\xbd\xe7", "\xc4\xe3\xba\xc3\xca\xc0\xbd\xe7", ""},
    };
    std::string txt;
    uint32_t number = 0;
    for (const auto& r : records) vemtra::AppendTxtRecord(txt, number++, r[0], r[1], r[2]);
    return txt + vemtra::kTxtFooter;
  }();
  return text;
}

// Strips spaces only, at the ends only: "  two  words  " becomes "two  words". Text made of spaces
// alone becomes empty.
std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// An entry index: one byte, or four more after a byte of 255.
uint32_t Index(FuzzInput& in) {
  // The escape lets the input reach indexes far past the end as well as the small ones that
  // usually hit an entry.
  const uint8_t b = in.Byte();
  return b == 255 ? in.U32() : b;
}

// Calls MatchPhrase with an output buffer of exactly outSize bytes, filled
// with a pattern, and checks the result against the contract.
void Match(TBCStringDict& dict, const std::string& piece, uint32_t outSize, bool nullOut) {
  // The buffer has no slack, so a write past outSize leaves the allocation. For size 0 it holds
  // one byte, which must come back unchanged.
  std::vector<char> out(outSize == 0 ? 1 : outSize, 'Z');
  const std::vector<char> before = out;
  const int32_t r = dict.MatchPhrase(piece.c_str(), nullOut ? nullptr : out.data(), outSize);
  FUZZ_CHECK(r >= 0 && r <= 2);
  // A call with nowhere to write must return 0 and leave the buffer alone. Nothing is asserted
  // about the cursors in this case.
  if (nullOut || outSize == 0) {
    FUZZ_CHECK(r == 0);
    FUZZ_CHECK(out == before);
    return;
  }
  // A failed match writes no output, not even a terminator, and leaves no key text pending.
  if (r == 0) {
    FUZZ_CHECK(out == before);
    FUZZ_CHECK(*dict.matchKey == '\0');
  } else {
    FUZZ_CHECK(memchr(out.data(), 0, out.size()) != nullptr);
  }
  if (r == 2) FUZZ_CHECK(*dict.matchKey == '\0');
  // Both cursors point at live text whatever happened (a stale cursor
  // shows as a use after free here).
  FUZZ_CHECK(strlen(dict.matchKey) < 1u << 20 && strlen(dict.matchText) < 1u << 20);
}

// Passes a slice of a stored key to Match, optionally with extra spaces around it, so that matches
// succeed far more often than with arbitrary text. All five bytes are read before the empty check,
// so later operations decode the same way whether or not entries exist.
void MatchPartOfKey(TBCStringDict& dict, FuzzInput& in) {
  const uint32_t pick = in.Byte();
  const uint32_t startPick = in.Byte();
  const uint32_t lengthPick = in.Byte();
  const uint8_t spaces = in.Byte();
  const uint32_t outSize = in.Byte() % kMaxOut;
  if (dict.entries == nullptr || dict.entryCount == 0) return;
  const std::string key(dict.entries[pick % dict.entryCount].eng);
  // With "hello world", a startPick of 18 gives 18 % 12 = 6, and a lengthPick of 5 gives 5 % 6 =
  // 5, so the piece is "world". Both the empty piece and the whole key can come up.
  const size_t start = startPick % (key.size() + 1);
  std::string piece = key.substr(start, lengthPick % (key.size() - start + 1));
  if (spaces & 1) piece = " " + piece;
  if (spaces & 2) piece += "  ";
  Match(dict, piece, outSize, false);
}

void AddEntry(TBCStringDict& dict, FuzzInput& in) {
  const uint8_t nulls = in.Byte();
  const std::string key = in.ShortText(kMaxText);
  const std::string chi = in.ShortText(kMaxText);
  const std::string remark = in.ShortText(kMaxText);
  // Taken before the add, because earlier edits such as SetEng may already have broken the order.
  const bool ascending = KeysAscending(dict);
  const DictEntry* e = dict.AddEntry(key.c_str(), (nulls & 1) ? nullptr : chi.c_str(),
                                     (nulls & 2) ? nullptr : remark.c_str());
  // A refused add is accepted here; the store check after the operation still applies.
  if (e == nullptr) return;
  FUZZ_CHECK(dict.entries != nullptr && e >= dict.entries && e < dict.entries + dict.entryCount);
  FUZZ_CHECK(Trimmed(key) == e->eng);
  // In an ordered dictionary the add must keep the order, and a lookup with the untrimmed key must
  // reach the same entry.
  if (ascending) {
    FUZZ_CHECK(KeysAscending(dict));
    FUZZ_CHECK(dict.FindByKey(key.c_str()) == e);
  }
}

void SetText(TBCStringDict& dict, FuzzInput& in, Operation op) {
  const uint32_t index = Index(in);
  // One byte value in eight passes a null pointer, which must be stored as empty text.
  const bool null = (in.Byte() & 7) == 0;
  const std::string text = in.ShortText(kMaxText);
  const char* arg = null ? nullptr : text.c_str();
  const uint32_t count = dict.entryCount;
  if (op == kSetEng) dict.SetEng(index, arg);
  if (op == kSetChi) dict.SetChi(index, arg);
  if (op == kSetRemark) dict.SetRemark(index, arg);
  // Skips the comparison when the edit changed the number of entries. The zero test also keeps
  // count - 1 below from wrapping.
  if (dict.entries == nullptr || count == 0 || dict.entryCount != count) return;
  // An index past the end must edit the last entry: with 6 entries, index 200 means entry 5.
  const DictEntry& e = dict.entries[index < count ? index : count - 1];
  const char* stored = op == kSetEng ? e.eng : op == kSetChi ? e.chi : e.remark;
  // Compared untrimmed, so SetEng must keep outer spaces that AddEntry would strip.
  FUZZ_CHECK(strcmp(stored, null ? "" : text.c_str()) == 0);
}

void Trim(FuzzInput& in) {
  const int32_t mode = in.Byte() % 3;
  const std::string text = in.ShortText(16);
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  // A starting value that no input can produce, so a length that was never written fails the
  // checks below.
  uint32_t length = 12345;
  const char* r = vemtra::TrimSpaces(buf.data(), mode, &length);
  const std::string t = Trimmed(text);
  if (t.empty()) {
    FUZZ_CHECK(r == buf.data() && length == 0);
  } else if (mode == 2) {
    // Mode 2 must return null for any text with something other than spaces in it.
    FUZZ_CHECK(r == nullptr);
  } else {
    FUZZ_CHECK(r != nullptr && length == t.size() && t == r);
    // Mode 1 must also move the text to the front: "  ab " comes back as "ab" at the buffer's
    // start, with length 2. Mode 0 may return a pointer further in.
    if (mode == 1) FUZZ_CHECK(r == buf.data());
  }
}

void SaveAndLoad(TBCStringDict& dict) {
  if (dict.entries == nullptr || dict.entryCount > 64) return;
  const std::string saved = ScratchDir() + "/match.txt";
  // Without this, a save that wrote nothing could go unnoticed, because the load would read the
  // file of an earlier run.
  RemoveFile(saved);
  const std::string path = ScratchDir() + "\\match.txt";
  dict.SaveToTXTFileA(path.c_str());
  TBCStringDict copy;
  const uint32_t loaded = copy.LoadFromTXTFileA(path.c_str());
  CheckStore(copy, TextRule::kExact, true);
  // When an entry holds a marker word, the copy need not equal the original and only its store is
  // checked.
  if (!HoldsMarkerWord(dict)) {
    FUZZ_CHECK(loaded == dict.entryCount);
    FUZZ_CHECK(DescribeEntries(copy) == DescribeEntries(dict));
  }
}

// With VEMTRA_FUZZ_TRACE set, each operation is named on stderr.
void Trace(Operation op, const TBCStringDict& dict) {
  static const bool enabled = getenv("VEMTRA_FUZZ_TRACE") != nullptr;
  // Indexed by op, so the names must stay in the order of the Operation values.
  static const char* const kNames[] = {"MatchPiece", "MatchPartOfKey", "AddEntry", "InsertEmpty",
                                       "SetEng", "SetChi", "SetRemark", "Lookups", "Release",
                                       "LoadText", "Trim", "SaveAndLoad", "Reload"};
  if (enabled) {
    fprintf(stderr, "%s (entries %s, count %u)\n", kNames[op], dict.entries ? "set" : "null",
            dict.entryCount);
  }
}

// Decodes and runs one operation. The dictionary, including a match in progress, carries over to
// the next one, which is how edits and releases come between the pieces of a match.
void RunOperation(TBCStringDict& dict, FuzzInput& in) {
  const Operation op = static_cast<Operation>(in.Byte() % kOperationCount);
  Trace(op, dict);
  switch (op) {
    case kMatchPiece: {
      const uint8_t flags = in.Byte();
      const std::string piece = in.ShortText(kMaxText);
      const uint32_t outSize = in.Byte() % kMaxOut;
      // 0xFF passes a null piece and a null buffer, 0xFE a real piece with a null buffer. Other
      // values make an ordinary call.
      if (flags == 0xFF) {
        FUZZ_CHECK(dict.MatchPhrase(nullptr, nullptr, outSize) == 0);
      } else {
        Match(dict, piece, outSize, flags == 0xFE);
      }
      break;
    }
    case kMatchPartOfKey:
      MatchPartOfKey(dict, in);
      break;
    case kAddEntry:
      AddEntry(dict, in);
      break;
    case kInsertEmpty: {
      const uint32_t index = Index(in);
      // Entries may be null after a release, and the count then starts from 0.
      const uint32_t count = dict.entries != nullptr ? dict.entryCount : 0;
      const uint32_t r = dict.InsertEmptyEntry(index);
      // A released dictionary may start afresh or refuse.
      if (dict.entries != nullptr) FUZZ_CHECK(r == dict.entryCount && r == count + 1);
      break;
    }
    case kSetEng:
    case kSetChi:
    case kSetRemark:
      SetText(dict, in, op);
      break;
    case kLookups:
      CheckLookups(dict, in.ShortText(kMaxText));
      break;
    case kRelease:
      dict.Release();
      FUZZ_CHECK(dict.textPool == nullptr && dict.entries == nullptr);
      break;
    case kLoadText:
      FUZZ_CHECK(dict.LoadFromTXTText(SortedDictionary().c_str()) == 6);
      break;
    case kTrim:
      Trim(in);
      break;
    case kSaveAndLoad:
      SaveAndLoad(dict);
      break;
    case kReload:
      dict.ReloadFromTXTFileA();
      break;
    // The modulo above cannot yield this value; the case completes the switch over the
    // enumeration.
    case kOperationCount:
      break;
  }
  // Runs after every operation, so a damaged store is reported at the step that caused it.
  CheckStore(dict, TextRule::kExact, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  TBCStringDict dict;
  // Selects an empty dictionary, the six loaded records, or three entries built through AddEntry,
  // one of which has a key that needs trimming and no translation.
  const uint8_t start = in.Byte() % 3;
  if (start == 1) dict.LoadFromTXTText(SortedDictionary().c_str());
  if (start == 2) {
    dict.AddEntry("hello world", "abcde fghij", nullptr);
    dict.AddEntry("  two  words  ", nullptr, "");
    dict.AddEntry("\xb0\xa1\xb0\xa2", "\xb0\xa3\xb0\xa4\xb0\xa5", nullptr);
  }
  // The cap bounds the time that one long input can take.
  for (int i = 0; i < kMaxOperations && !in.Empty(); ++i) RunOperation(dict, in);
  return 0;
}
