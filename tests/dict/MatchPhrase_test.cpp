// MatchPhrase: a key matched piece by piece against the translation.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

// "你好世界" in code page 936: four double-byte characters.
const char kHelloWorldCjk[] = "\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7";

// Keys in key order. Keys ending in spaces are given them by SetEng, since
// AddEntry trims.
struct Pair {
  const char* eng;
  const char* chi;
};
// The pairs stand in the dictionary's own order, because the tests compare kPairs[i] with
// entries[i]. The literal after 0xC4 is split in two because a hex escape takes in every hex digit
// behind it, and 0abcdef are all hex digits.
const Pair kPairs[] = {
    {"cjk text", kHelloWorldCjk},
    {"hello world", "abcde fghij"},
    {"lead byte", "\xC4" "0abcdefg"},  // 0xC4 before '0' is a single byte
    {"one two  ", "xxx yyy"},
    {"short key", "xy"},
    {"solo  ", "SOLO!"},
};

void Fill(TBCStringDict& dict) {
  for (const Pair& p : kPairs) {
    DictEntry* e = dict.AddEntry(p.eng, p.chi, "");
    ASSERT_NE(nullptr, e);
    // Only keys that came back trimmed need SetEng. It takes an index, which is the returned
    // pointer minus the start of entries.
    if (strcmp(e->eng, p.eng) != 0) {
      ASSERT_EQ(1, dict.SetEng(static_cast<uint32_t>(e - dict.entries), p.eng));
    }
  }
}

constexpr uint32_t kRoomy = 64;
const char kUntouched[] = "untouched";

// One MatchPhrase call. As the cases show, result 0 is no match, 1 a match that leaves part of the
// key open, and 2 the piece that completes the key.
struct Step {
  const char* piece;
  int32_t result;
  const char* out;  // what the buffer holds afterwards; kUntouched when unchanged
  // This is the size MatchPhrase is told; the real buffer stays kRoomy bytes long whatever a step
  // says.
  uint32_t outSize = kRoomy;
  bool nullOut = false;
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

class MatchPhraseTest : public testing::TestWithParam<Sequence> {};

// All steps of a case run on one dictionary, so the cursors a step leaves behind decide what the
// next piece is compared with.
TEST_P(MatchPhraseTest, Steps) {
  TBCStringDict dict;
  Fill(dict);
  int n = 0;
  for (const Step& s : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(n++) + " \"" + s.piece + "\"");
    char out[kRoomy];
    // The buffer is filled anew before each step; otherwise a call that writes nothing would show
    // the previous step's output.
    strcpy(out, kUntouched);
    EXPECT_EQ(s.result, dict.MatchPhrase(s.piece, s.nullOut ? nullptr : out, s.outSize));
    EXPECT_STREQ(s.out, out);
  }
  // Matching never changes a stored key.
  for (uint32_t i = 0; i < dict.entryCount; ++i) EXPECT_STREQ(kPairs[i].eng, dict.entries[i].eng);
}

// A piece yields up to as many translation bytes as it has characters after trimming, and the
// completing piece yields all that is left. In DoubleByteStretchRoundsUp, cjk asks for 3 bytes,
// but the third is a lead byte, so 4 come out; te then gives 2 and xt the last 2. The output needs
// room for its zero: abcde fits in 6 bytes but not in 5. A refusal for size ends the sequence,
// while a null buffer or a size of 0 leaves it running.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchPhraseTest,
    testing::Values(
        Sequence{"TwoWordKey", {{"hello", 1, "abcde"}, {"world", 2, " fghij"}}},
        Sequence{"PiecesAreTrimmed", {{"  hello ", 1, "abcde"}, {" world  ", 2, " fghij"}}},
        Sequence{"DoubleByteStretchRoundsUp",
                 {{"cjk", 1, "\xC4\xE3\xBA\xC3"}, {" te", 1, "\xCA\xC0"}, {"xt", 2, "\xBD\xE7"}}},
        Sequence{"LeadByteWithoutTrailIsOneByte", {{"l", 1, "\xC4"}, {"ea", 1, "0a"}}},
        Sequence{"TranslationEndsFirst", {{"short k", 1, "xy"}, {"ey", 2, ""}}},
        Sequence{"WholeKeyIsNoMatch", {{"hello world", 0, kUntouched}, {"world", 0, kUntouched}}},
        Sequence{"NoKeyBeginsWithThePiece", {{"help", 0, kUntouched}, {"zzz", 0, kUntouched}}},
        Sequence{"BrokenSequenceStartsAfresh",
                 {{"hello", 1, "abcde"}, {"there", 0, kUntouched}, {"world", 0, kUntouched},
                  {"hello", 1, "abcde"}, {"world", 2, " fghij"}}},
        Sequence{"ExactSizePartialOutputEndsTheSequence",
                 {{"hello", 0, kUntouched, 5}, {"world", 0, kUntouched}}},
        Sequence{"ExactSizeFinalOutputEndsTheSequence",
                 {{"hello", 1, "abcde", 6}, {"world", 0, kUntouched, 6}, {"world", 0, kUntouched}}},
        Sequence{"FinalOutputWithRoomForItsZero", {{"hello", 1, "abcde"}, {"world", 2, " fghij", 7}}},
        Sequence{"MissingArgumentsKeepTheSequence",
                 {{"hello", 1, "abcde"},
                  {"world", 0, kUntouched, kRoomy, true},
                  {"world", 0, kUntouched, 0},
                  {"world", 2, " fghij"}}},
        Sequence{"SpacesOnlyPieceStartsOnTheFirstEntry",
                 {{"   ", 1, ""}, {"cjk", 1, "\xC4\xE3\xBA\xC3"}}},
        Sequence{"KeyEndingInSpacesCompletesAtItsLastWord",
                 {{"one", 1, "xxx"}, {"two", 2, " yyy"}}},
        Sequence{"OneWordKeyEndingInSpacesLeavesTheMatcherIdle",
                 {{"solo", 1, "SOLO"}, {"!", 0, kUntouched}, {"solo", 1, "SOLO"}}}),
    [](const testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

TEST(MatchPhraseStateTest, CursorsFollowTheSequence) {
  TBCStringDict dict;
  Fill(dict);
  char out[kRoomy];
  ASSERT_EQ(1, dict.MatchPhrase("solo", out, sizeof out));
  // Only the trailing spaces were left: idle, at the key's zero.
  EXPECT_EQ('\0', *dict.matchKey);
  ASSERT_EQ(1, dict.MatchPhrase("hello", out, sizeof out));
  EXPECT_STREQ("world", dict.matchKey);
  EXPECT_STREQ(" fghij", dict.matchText);
  ASSERT_EQ(2, dict.MatchPhrase("world", out, sizeof out));
  // EXPECT_EQ on char pointers compares addresses. This tells the ended state, where both cursors
  // point at kDictEmptyText, from the idle one above, where matchKey points at the zero of a
  // stored key.
  EXPECT_EQ(kDictEmptyText, dict.matchKey);
  EXPECT_EQ(kDictEmptyText, dict.matchText);
  ASSERT_EQ(1, dict.MatchPhrase("hello", out, sizeof out));
  ASSERT_EQ(0, dict.MatchPhrase("x", out, sizeof out));
  EXPECT_EQ(kDictEmptyText, dict.matchKey);
  EXPECT_EQ(kDictEmptyText, dict.matchText);
}

TEST(MatchPhraseStateTest, DictionaryWithoutEntriesMatchesNothing) {
  TBCStringDict fresh;
  char out[kRoomy] = "untouched";
  // On a filled dictionary a piece of spaces starts on the first entry and returns 1; with no
  // first entry it has to return 0.
  EXPECT_EQ(0, fresh.MatchPhrase("   ", out, sizeof out));
  TBCStringDict released;
  Fill(released);
  released.Release();  // entryCount still says 6
  EXPECT_EQ(0, released.MatchPhrase("hello", out, sizeof out));
  EXPECT_EQ(0, released.MatchPhrase("", out, sizeof out));
  EXPECT_STREQ("untouched", out);
}

// Every operation that frees or replaces the pool ends a running sequence.
TEST(MatchPhraseStateTest, PoolReplacementEndsTheSequence) {
  test::ScopedTempDir dir;
  std::string bin = dir.File("one.bin");
  test::Bytes file;
  test::PutU32(file, 1);
  test::PutU32(file, 1);
  // 0, 2 and 4 are where k, v and r start in the pool below, and each of these texts is 1 byte
  // long.
  for (uint32_t v : {0u, 2u, 4u, 1u, 1u, 1u}) test::PutU32(file, v);
  const char pool[] = "k\0v\0r";
  // Taking 1 off sizeof leaves out the literal's closing zero, so the file keeps the two inner
  // zeros and ends at r.
  file.insert(file.end(), pool, pool + sizeof pool - 1);
  test::WriteBytes(bin, file);
  std::replace(bin.begin(), bin.end(), '/', '\\');
  const std::string record =
      "\r\ndravn_res_No.00000000\r\n"
      "dravn_res_ENG_Start\r\nkey\r\ndravn_res_ENG_End\r\n"
      "dravn_res_CHI_Start\r\nvalue\r\ndravn_res_CHI_End\r\n"
      "dravn_res_Remark00_Start\r\nnote\r\ndravn_res_Remark00_End\r\n";
  const std::string big(2 * 1024 * 1024, 'x');

  struct Interruption {
    const char* name;
    void (*run)(TBCStringDict&, const std::string&, const std::string&, const std::string&);
  };
  const Interruption interruptions[] = {
      {"Release", [](TBCStringDict& d, const std::string&, const std::string&,
                     const std::string&) { d.Release(); }},
      {"LoadFromTXTText", [](TBCStringDict& d, const std::string&, const std::string& txt,
                             const std::string&) { d.LoadFromTXTText(txt.c_str()); }},
      {"LoadFromBINFileA", [](TBCStringDict& d, const std::string& path, const std::string&,
                              const std::string&) { d.LoadFromBINFileA(path.c_str()); }},
      {"AddEntry growth", [](TBCStringDict& d, const std::string&, const std::string&,
                             const std::string& text) { d.AddEntry("zz", text.c_str(), ""); }},
      {"SetChi growth", [](TBCStringDict& d, const std::string&, const std::string&,
                           const std::string& text) { d.SetChi(0, text.c_str()); }},
  };
  for (const Interruption& i : interruptions) {
    SCOPED_TRACE(i.name);
    TBCStringDict dict;
    Fill(dict);
    char out[kRoomy];
    ASSERT_EQ(1, dict.MatchPhrase("hello", out, sizeof out));
    i.run(dict, bin, record, big);
    EXPECT_EQ(kDictEmptyText, dict.matchKey);
    EXPECT_EQ(kDictEmptyText, dict.matchText);
    // A surviving sequence would return 2 here. None of the interruptions leaves a key that begins
    // with world, so no fresh match can blur the result.
    EXPECT_EQ(0, dict.MatchPhrase("world", out, sizeof out));
  }
}

TEST(MatchPhraseStateTest, EditsWithoutPoolGrowthKeepTheSequence) {
  TBCStringDict dict;
  Fill(dict);
  char out[kRoomy];
  ASSERT_EQ(1, dict.MatchPhrase("hello", out, sizeof out));
  // alpha sorts before every key in kPairs, so all entries shift by one. The sequence survives
  // because the cursors point at texts in the pool, not at entries.
  ASSERT_NE(nullptr, dict.AddEntry("alpha", "beta", ""));  // moves entries, not texts
  EXPECT_EQ(8u, dict.InsertEmptyEntry(8));
  EXPECT_EQ(2, dict.MatchPhrase("world", out, sizeof out));
  EXPECT_STREQ(" fghij", out);
}

}  // namespace
}  // namespace vemtra
