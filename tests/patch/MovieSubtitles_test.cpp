// The subtitle rewrite of a movie held in memory: selection, key, counter,
// the rewritten chunk, the bytes left alone and damaged movies.
#include "patch/MovieSubtitles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/patch/MovieTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {
namespace {

// Chunk bytes 0x08 to 0x2F of the worked key example.
const uint8_t kExampleWords[40] = {0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x0B, 0xB8, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x00, 0x12};
// The entry index and the subtitle number are decimal, padded to eight digits. The ten words are
// hexadecimal and read with the low byte first, so the bytes 00 00 0B B8 appear as B80B0000h.
// "lng=" stands before the seventh word, which lies at chunk offset 0x20 (0x08 + 6 * 4).
const char kExampleKey[] =
    "No.00000012:00000000:00001800h,00000000h,B80B0000h,1E000000h,00000000h,00000000h,"
    "lng=00000000h,00000000h,D0070000h,12000000h";

TEST(SubtitleKeyTest, WorkedExample) {
  uint32_t words[kSubtitleKeyWordCount];
  for (uint32_t i = 0; i < kSubtitleKeyWordCount; ++i) {
    words[i] = test::LoadU32(kExampleWords + 4 * i);
  }
  char key[kSubtitleKeyCapacity];
  // The count leaves out the terminator: 21 characters up to the second colon, ten words of 9
  // characters with their "h", nine commas and the four of "lng=" make 124.
  EXPECT_EQ(124u, FormatSubtitleKey(12, 0, words, key));
  EXPECT_STREQ(kExampleKey, key);

  // Numbers wider than eight digits widen the key instead of being cut.
  EXPECT_EQ(127u, FormatSubtitleKey(123456789, 1000000000, words, key));
  // Nine and ten digits instead of eight add 1 + 2 characters, hence 127. The first 34 characters
  // cover both numbers and the first word, which shows that the words still follow undamaged.
  EXPECT_EQ(0, std::strncmp("No.123456789:1000000000:00001800h,", key, 34));
}

// The key is the C library's formatting of its format, for any numbers and
// words: both numbers as signed int (so values from 2^31 up show a sign), the
// words in upper-case hexadecimal.
TEST(SubtitleKeyTest, MatchesFormattedText) {
  const uint32_t numbers[] = {0,          7,          99999999,   100000000,
                              0x7FFFFFFF, 0x80000000, 0xFFFFFFF9, 0xFFFFFFFF};
  const uint32_t wordSets[][kSubtitleKeyWordCount] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0xFFFFFFFF, 0x0A0B0C0D, 0x10, 0xDEADBEEF, 1, 0x80000000, 0, 0xABCDEF01, 0x7FFFFFFF, 9}};
  for (uint32_t index : numbers) {
    for (uint32_t counter : numbers) {
      for (const auto& words : wordSets) {
        char expected[kSubtitleKeyCapacity];
        const int n = std::snprintf(
            expected, sizeof expected,
            "No.%08d:%08d:%08Xh,%08Xh,%08Xh,%08Xh,%08Xh,%08Xh,lng=%08Xh,%08Xh,%08Xh,%08Xh",
            static_cast<int>(index), static_cast<int>(counter), words[0], words[1], words[2],
            words[3], words[4], words[5], words[6], words[7], words[8], words[9]);
        char key[kSubtitleKeyCapacity];
        EXPECT_EQ(static_cast<uint32_t>(n), FormatSubtitleKey(index, counter, words, key));
        EXPECT_STREQ(expected, key) << index << " " << counter;
      }
    }
  }
}

TEST(MovieSubtitlesTest, WorkedExampleChunkIsFoundUnderItsKey) {
  UsmBuilder movie;
  movie.Crid();
  Bytes body(kExampleWords, kExampleWords + sizeof kExampleWords);
  // The text length word counts the terminator too: five letters and a zero byte make 6.
  PutU32(body, 6);
  for (char c : std::string("Hello")) body.push_back(static_cast<uint8_t>(c));
  // 40 bytes of words, 4 of length and 5 of text make 49; padding the body to 56 and adding the
  // 8-byte head gives 64.
  body.resize(56, 0);  // a 64-byte chunk
  const size_t sub = movie.Raw("@SBT", body);
  const Bytes source = movie.bytes();
  // Ties the literal key to the helper that the other tests build their dictionaries with; if the
  // helper differed from the documented key, those tests would prove little.
  ASSERT_EQ(kExampleKey, SubtitleKeyOf(12, 0, source.data() + sub));

  const std::string chi = "\xC4\xE3\xBA\xC3";  // two characters in code page 936
  TestDict dict({{kExampleKey, chi}});
  const Bytes rebuilt = RebuildInMemory(12, source, dict.dict).bytes;
  Bytes expected = ChunkAt(source, 0);
  const Bytes rewritten = RewrittenChunk(ChunkAt(source, sub), chi);
  expected.insert(expected.end(), rewritten.begin(), rewritten.end());
  EXPECT_EQ(expected, rebuilt);

  // The same movie as another entry has other keys.
  EXPECT_EQ(source, RebuildInMemory(13, source, dict.dict).bytes);
}

// The body (bytes after the 8-byte head) of a "@SBT" stream-data chunk of
// exactly size bytes, with the given word at 0x20.
Bytes SubtitleBody(uint32_t size, uint32_t language, uint32_t frameTime) {
  // Offsets into the body are chunk offsets less the 8-byte head, so the language word at chunk
  // offset 0x20 is body[0x18]. The size must be at least 12, because the frame time is stored
  // without a check.
  Bytes body(size, 0);
  body[1] = 0x18;
  test::StoreU32BE(&body[8], frameTime);
  uint8_t word[4];
  test::StoreU32(word, language);
  for (int i = 0; i < 4 && 0x18 + i < static_cast<int>(size); ++i) body[0x18 + i] = word[i];
  // The length word needs body bytes 0x28 to 0x2B and the text starts at 0x2C; both are left out
  // when the body is too short for them.
  if (size >= 0x2C) body[0x28] = 2;  // text length word: one byte and its terminator
  if (size >= 0x2D) body[0x2C] = 'x';
  return body;
}

// One chunk that may or may not count as a subtitle. The add function must append that chunk last,
// because the test takes the last chunk of the movie as the probe.
struct SelectionCase {
  const char* name;
  bool selected;
  void (*add)(UsmBuilder& movie);
};

// Each unselected case misses on one point: a body of 48 bytes where 49 is enough, a language word
// that is not zero in all 32 bits, a header or section end under the subtitle signature, or
// another signature over a body that would otherwise qualify.
const SelectionCase kSelectionCases[] = {
    {"S48", false, [](UsmBuilder& m) { m.Raw("@SBT", SubtitleBody(48, 0, 100)); }},
    {"S49", true, [](UsmBuilder& m) { m.Raw("@SBT", SubtitleBody(49, 0, 100)); }},
    {"Language1", false, [](UsmBuilder& m) { m.Subtitle(1, 100, 900, "Bonjour"); }},
    {"LanguageHighBit", false,
     [](UsmBuilder& m) { m.Raw("@SBT", SubtitleBody(64, 0x80000000u, 100)); }},
    {"UtfHeader", false, [](UsmBuilder& m) { m.StreamHeader("@SBT", "SUBTITLE_HDRINFO"); }},
    {"SectionEnd", false,
     [](UsmBuilder& m) { m.SectionEnd("@SBT", "#CONTENTS END   ==============="); }},
    {"VideoWithZeroAt0x20", false, [](UsmBuilder& m) { m.Raw("@SFV", SubtitleBody(64, 0, 100)); }},
    {"Language0", true, [](UsmBuilder& m) { m.Subtitle(0, 100, 900, "Hello"); }},
};

// The case chunk, then a language-0 subtitle. The dictionary translates the
// case chunk as number 0, and the later subtitle both as number 0 and as
// number 1, so the later one shows whether the case chunk was counted.
TEST(MovieSubtitlesTest, SelectionAndCounter) {
  for (const SelectionCase& c : kSelectionCases) {
    SCOPED_TRACE(c.name);
    UsmBuilder movie;
    movie.Crid();
    c.add(movie);
    const size_t probe = movie.chunks().back();
    const size_t later = movie.Subtitle(0, 2000, 900, "Goodbye");
    const Bytes source = movie.bytes();
    // An unselected probe still has a matching key here, so its text would change if the walk
    // looked it up at all.
    TestDict dict({{SubtitleKeyOf(7, 0, source.data() + probe), "PROBE"},
                   {SubtitleKeyOf(7, 0, source.data() + later), "LATER0"},
                   {SubtitleKeyOf(7, 1, source.data() + later), "LATER1"}});

    const Rebuilt rebuilt = RebuildInMemory(7, source, dict.dict);
    Bytes expected = ChunkAt(source, 0);
    Append(expected,
           c.selected ? RewrittenChunk(ChunkAt(source, probe), "PROBE") : ChunkAt(source, probe));
    // A selected probe uses up number 0 and the later subtitle becomes number 1; otherwise the
    // later one is still number 0. Its text therefore tells the two counts apart even where the
    // probe's own bytes look right.
    Append(expected, RewrittenChunk(ChunkAt(source, later), c.selected ? "LATER1" : "LATER0"));
    EXPECT_EQ(expected, rebuilt.bytes);
    EXPECT_EQ(c.selected ? 2u : 1u, rebuilt.stats.selected);
    EXPECT_EQ(c.selected ? 2u : 1u, rebuilt.stats.translated);
  }
}

// Subtitles are numbered by selection, not by translation. If a missing translation did not
// advance the number, one untranslated line would shift the keys of all subtitles after it.
TEST(MovieSubtitlesTest, UntranslatedChunkStillAdvancesTheCounter) {
  UsmBuilder movie;
  movie.TypicalStart();
  movie.Subtitle(0, 1000, 1500, "First line");
  movie.Video(1000, 300);
  const size_t second = movie.Subtitle(0, 3000, 1500, "Second line");
  movie.TypicalEnd();
  const Bytes source = movie.bytes();
  // No translation for number 0; the second chunk under number 0 is a decoy.
  TestDict dict({{SubtitleKeyOf(2, 0, source.data() + second), "WRONG"},
                 {SubtitleKeyOf(2, 1, source.data() + second), "RIGHT"}});

  const Rebuilt rebuilt = RebuildInMemory(2, source, dict.dict);
  // The video chunk between the subtitles takes no number, so the second subtitle is number 1.
  EXPECT_EQ(ExpectedMovie(movie, {{second, "RIGHT"}}), rebuilt.bytes);
  EXPECT_EQ(2u, rebuilt.stats.selected);
  EXPECT_EQ(1u, rebuilt.stats.translated);
}

TEST(MovieSubtitlesTest, RewrittenChunkLayout) {
  struct Case {
    uint32_t textLength;
    uint32_t chunkLength;
  };
  // The chunk length is 0x34 bytes before the text, the text and at least two zero bytes, rounded
  // up to a multiple of 16. A text of 10 gives 52 + 10 + 2 = 64 exactly, while 11 gives 65 and so
  // 80; likewise 26 fills 80 and 27 needs 96.
  const Case cases[] = {{0, 64}, {10, 64}, {11, 80}, {26, 80}, {27, 96}, {200, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textLength);
    UsmBuilder movie;
    movie.Crid();
    const size_t sub = movie.Subtitle(0, 5000, 2500, "The original subtitle text of this chunk");
    // A chunk behind the subtitle shows that what follows moves with the new length and is not
    // overwritten by it.
    const size_t after = movie.Audio(5000, 100);
    const Bytes source = movie.bytes();
    std::string chi;
    for (uint32_t i = 0; i < c.textLength; ++i) chi.push_back(static_cast<char>('a' + i % 26));
    TestDict dict({{SubtitleKeyOf(0, 0, source.data() + sub), chi}});

    const Bytes out = RebuildInMemory(0, source, dict.dict).bytes;
    const Bytes oldChunk = ChunkAt(source, sub);
    ASSERT_EQ(source.size() - oldChunk.size() + c.chunkLength, out.size());
    // Everything before the subtitle is copied unchanged, so the rewritten chunk starts at the
    // same offset as in the source.
    const uint8_t* chunk = out.data() + sub;
    EXPECT_EQ(0, std::memcmp(chunk, oldChunk.data(), 4));  // "@SBT"
    // The size field is big-endian and leaves out the 8-byte head, whereas the text length at 0x30
    // is little-endian and includes the terminator.
    EXPECT_EQ(c.chunkLength - 8, LoadU32BE(chunk + 4));
    // The 0x28 bytes from 0x08 to 0x2F are the ten words of the key; they stay as they were,
    // timing and language included.
    EXPECT_EQ(0, std::memcmp(chunk + 8, oldChunk.data() + 8, 0x28));
    EXPECT_EQ(c.textLength + 1, LoadU32(chunk + 0x30));
    EXPECT_EQ(chi, std::string(chunk + 0x34, chunk + 0x34 + c.textLength));
    // The original text is longer than some of the new ones, so leftovers of it would show up in
    // this padding.
    for (uint32_t i = 0x34 + c.textLength; i < c.chunkLength; ++i) {
      ASSERT_EQ(0, chunk[i]) << "offset " << i;
    }
    EXPECT_GE(c.chunkLength - 0x34 - c.textLength, 2u);
    EXPECT_EQ(ChunkAt(source, after), ChunkAt(out, sub + c.chunkLength));
  }
}

TEST(MovieSubtitlesTest, MovieWithoutTranslationIsCopiedByteForByte) {
  UsmBuilder movie;
  movie.TypicalStart();
  for (uint32_t t = 0; t < 6; ++t) {
    movie.Video(t * 1000, 500 + t);
    movie.Audio(t * 1000, 300);
    movie.Subtitle(0, t * 1000, 800, "Line " + std::to_string(t));
    movie.Subtitle(1, t * 1000, 800, "Ligne " + std::to_string(t));
  }
  movie.TypicalEnd();
  const Bytes source = movie.bytes();
  const size_t firstSubtitle = movie.chunks()[11];
  ASSERT_EQ('@', source[firstSubtitle]);

  TestDict empty{Translations{}};
  // The key is built for entry 4 while the movie is rebuilt as entry 5, so only the entry index
  // keeps it from matching.
  TestDict otherEntry({{SubtitleKeyOf(4, 0, source.data() + firstSubtitle), "elsewhere"}});
  TestDict unrelated(Translations{{"Hello", "\xC4\xE3\xBA\xC3"}});
  for (TestDict* dict : {&empty, &otherEntry, &unrelated}) {
    const Rebuilt rebuilt = RebuildInMemory(5, source, dict->dict);
    EXPECT_EQ(source, rebuilt.bytes);
    // Selection does not depend on the dictionary: the six language-0 lines are counted although
    // none is translated, and the six language-1 lines are not.
    EXPECT_EQ(6u, rebuilt.stats.selected);
    EXPECT_EQ(0u, rebuilt.stats.translated);
  }
}

TEST(MovieSubtitlesTest, TypicalMovieGetsEveryTranslationAndNothingElse) {
  UsmBuilder movie;
  movie.TypicalStart();
  std::vector<size_t> subs;
  for (uint32_t t = 0; t < 8; ++t) {
    movie.Video(t * 1000, 700);
    movie.Audio(t * 1000, 400);
    subs.push_back(movie.Subtitle(0, t * 1000, 900, "English line " + std::to_string(t)));
    movie.Subtitle(1, t * 1000, 900, "Zweite Sprache " + std::to_string(t));
  }
  movie.TypicalEnd();
  const Bytes source = movie.bytes();
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::pair<size_t, std::string>> translated;
  for (uint32_t k = 0; k < subs.size(); ++k) {
    // Subtitles 1, 4 and 7 get no entry, which leaves five translations among the eight. The key
    // number k still counts the skipped ones.
    if (k % 3 == 1) continue;  // some stay untranslated
    // The texts are 1, 11, 16, 26 and 31 bytes long, giving chunks of 64, 80, 80, 80 and 96 bytes,
    // so offsets shift by differing amounts along the movie.
    const std::string chi = std::string(k * 5, '\xB0') + "\xA1";
    entries.push_back({SubtitleKeyOf(9, k, source.data() + subs[k]), chi});
    translated.push_back({subs[k], chi});
  }
  TestDict dict(entries);

  const Rebuilt rebuilt = RebuildInMemory(9, source, dict.dict);
  EXPECT_EQ(ExpectedMovie(movie, translated), rebuilt.bytes);
  EXPECT_EQ(8u, rebuilt.stats.selected);
  EXPECT_EQ(translated.size(), rebuilt.stats.translated);
}

// Two movies of one package: each numbers its chunks from 0, and the entry
// index tells their keys apart.
TEST(MovieSubtitlesTest, TwoMoviesAppendedOneAfterTheOther) {
  UsmBuilder movie;
  movie.TypicalStart();
  const size_t a = movie.Subtitle(0, 0, 900, "One");
  const size_t b = movie.Subtitle(0, 1000, 900, "Two");
  movie.TypicalEnd();
  const Bytes source = movie.bytes();
  // Both passes use the same source bytes, so the keys differ only in the entry index. A number
  // carried over from the first movie would make the second look for 4-0 under number 2.
  TestDict dict({{SubtitleKeyOf(3, 0, source.data() + a), "3-0"},
                 {SubtitleKeyOf(3, 1, source.data() + b), "3-1"},
                 {SubtitleKeyOf(4, 0, source.data() + a), "4-0"},
                 {SubtitleKeyOf(4, 1, source.data() + b), "4-1"}});
  ScopedTempDir dir;
  const std::string output = dir.File("out.rpkg");
  // Bytes already in the output must survive, since each call appends to the file rather than
  // starting it anew.
  WriteBytes(output, B("HEAD"));

  ByteBuffer sub(static_cast<uint32_t>(source.size()));
  std::memcpy(sub.data, source.data(), source.size());
  // The same buffer goes through both calls; a rewrite in place would change the source of the
  // second movie.
  EXPECT_EQ(TransferStatus::kOk, RewriteMovieSubtitles(3, sub, dict.dict, output.c_str()));
  EXPECT_EQ(TransferStatus::kOk, RewriteMovieSubtitles(4, sub, dict.dict, output.c_str()));
  EXPECT_EQ(source, Bytes(sub.data, sub.data + sub.size));  // the caller's buffer is left alone

  Bytes expected = B("HEAD");
  Append(expected, ExpectedMovie(movie, {{a, "3-0"}, {b, "3-1"}}));
  Append(expected, ExpectedMovie(movie, {{a, "4-0"}, {b, "4-1"}}));
  EXPECT_EQ(expected, ReadBytes(output));
}

// The parent directory of the output does not exist. With an empty dictionary the failure has to
// be reported even for a movie that is merely copied.
TEST(MovieSubtitlesTest, FailedAppendIsReported) {
  UsmBuilder movie;
  movie.TypicalStart();
  ScopedTempDir dir;
  TestDict dict{Translations{}};
  ByteBuffer sub(static_cast<uint32_t>(movie.bytes().size()));
  std::memcpy(sub.data, movie.bytes().data(), movie.bytes().size());
  EXPECT_EQ(TransferStatus::kWriteFailed,
            RewriteMovieSubtitles(0, sub, dict.dict, dir.File("missing/out.rpkg").c_str()));
}

// A damaged end: everything from the first chunk that does not fit goes out
// unchanged, after the chunks before it were handled as usual.
struct DamageCase {
  const char* name;
  // The bytes put behind a sound movie, beginning where the next chunk would start.
  Bytes tail;
  // The intact subtitle before the tail is the only one that may count, so this is 1 even where
  // the tail looks like a subtitle.
  uint32_t selected;  // selected chunks in all
};

std::vector<DamageCase> DamageCases() {
  Bytes sizePastEnd = B("@SFV");
  // The size field promises 100 bytes, but only 40 follow the 8-byte head.
  PutU32BE(sizePastEnd, 100);
  sizePastEnd.resize(48, 0x77);
  Bytes cutSubtitle;
  {
    UsmBuilder cut;
    cut.Subtitle(0, 9000, 900, "A subtitle cut short by the end of the file");
    // The first 40 bytes still contain the signature, the size and the language word at 0x20, so
    // the chunk looks like a subtitle until its size is held against the bytes left.
    cutSubtitle.assign(cut.bytes().begin(), cut.bytes().begin() + 40);
  }
  // Sizes that overflow once the 8-byte head is added. In 32 bits 0xFFFFFFF8 + 8 is 0, which would
  // keep the walk on the same chunk for ever; 0xFFFFFFFC gives 4 and 0xFFFFFFFF gives 7, which
  // would pass a naive bounds check and go on inside the chunk.
  auto bigSize = [](uint32_t s) {
    Bytes b = B("@SBT");
    PutU32BE(b, s);
    b.resize(64, 0);  // language word 0 at 0x20
    return b;
  };
  Bytes lastByteMissing;
  {
    UsmBuilder cut;
    cut.Audio(9000, 200);
    // One byte short is the closest miss: a bounds check that is off by one would accept this
    // chunk.
    lastByteMissing.assign(cut.bytes().begin(), cut.bytes().end() - 1);
  }
  return {
      {"SizePastEnd", sizePastEnd, 1},
      {"LastByteMissing", lastByteMissing, 1},
      {"ShortHead", B("@SB"), 1},
      {"FiveBytes", {0x40, 0x53, 0x46, 0x56, 0x00}, 1},
      {"SelectedChunkCut", cutSubtitle, 1},
      {"SizeStandsStillIn32Bits", bigSize(0xFFFFFFF8u), 1},
      {"SizeWrapsIn32Bits", bigSize(0xFFFFFFFCu), 1},
      {"SizeAllOnes", bigSize(0xFFFFFFFFu), 1},
  };
}

TEST(MovieSubtitlesTest, DamagedMovieKeepsItsTailUnchanged) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    UsmBuilder movie;
    movie.TypicalStart();
    const size_t sub = movie.Subtitle(0, 1000, 900, "Before the damage");
    const Bytes whole = movie.bytes();
    movie.Append(c.tail);
    const Bytes source = movie.bytes();
    Translations entries = {{SubtitleKeyOf(1, 0, source.data() + sub), "TRANSLATED"}};
    // The key is read from chunk bytes 0x08 to 0x2F, so a tail shorter than 0x30 bytes has none to
    // build.
    if (c.tail.size() >= 0x30) {
      // Would be used if the damaged chunk were taken for a subtitle.
      entries.push_back({SubtitleKeyOf(1, 1, source.data() + whole.size()), "NEVER"});
    }
    TestDict dict(entries);

    const Rebuilt rebuilt = RebuildInMemory(1, source, dict.dict);
    Bytes expected = ExpectedMovie(movie, {{sub, "TRANSLATED"}});
    // The expected movie must not yet contain the tail, which is appended next. The 10-byte
    // "TRANSLATED" makes a 64-byte chunk, so the length is that of the intact movie with its one
    // subtitle exchanged.
    ASSERT_EQ(whole.size() - ChunkAt(whole, sub).size() + 64, expected.size());
    Append(expected, c.tail);
    EXPECT_EQ(expected, rebuilt.bytes);
    EXPECT_EQ(c.selected, rebuilt.stats.selected);

    // The streamed walk sees the source in pieces but has to find the damage at the same chunk.
    EXPECT_EQ(expected, Streamed(1, source, dict.dict).bytes);
  }
}

TEST(MovieSubtitlesTest, EmptyAndTinyMovies) {
  TestDict dict(Translations{{"No.", "x"}});
  // These sit around the 8-byte head: nothing, less than a signature, a signature without a full
  // size, a full head whose size runs far past the end, and a full head with size 0, which is a
  // complete chunk with no body.
  const Bytes sources[] = {Bytes{},
                           B("CRI"),
                           B("CRID"),
                           Bytes{'C', 'R', 'I', 'D', 0, 0, 0},
                           B("CRID\xFF\xFF\xFF\xFF"),
                           Bytes{'C', 'R', 'I', 'D', 0, 0, 0, 0}};
  for (const Bytes& source : sources) {
    EXPECT_EQ(source, RebuildInMemory(0, source, dict.dict).bytes);
    EXPECT_EQ(source, Streamed(0, source, dict.dict).bytes);
  }
}

// A dictionary whose texts are larger than its text length claims must not
// make the rebuilt movie outgrow its buffer: a translation that would is
// skipped, judged by what the movie needs up to and after that chunk.
TEST(MovieSubtitlesTest, TranslationBeyondTheBufferBoundIsSkipped) {
  const std::string longText(100, 'L');  // a 160-byte chunk
  const std::string grown(40, 'G');      // 96 bytes where 64 were
  // The same two changes in either order. Growing takes 96 - 64 = 32 bytes more and shrinking
  // frees 160 - 64 = 96, so the final movie would fit both ways; only the order decides whether
  // the growth is allowed.
  for (bool shrinkFirst : {false, true}) {
    SCOPED_TRACE(shrinkFirst ? "shrink first" : "grow first");
    UsmBuilder movie;
    movie.Crid();
    const size_t first = movie.Subtitle(0, 0, 900, shrinkFirst ? longText : "Short");
    const size_t second = movie.Subtitle(0, 1000, 900, shrinkFirst ? "Short" : longText);
    movie.TypicalEnd();
    const Bytes source = movie.bytes();
    // Names the two chunks by what their translation does, because their positions swap between
    // the passes.
    const size_t shrinking = shrinkFirst ? first : second;
    const size_t growing = shrinkFirst ? second : first;
    TestDict dict({{SubtitleKeyOf(0, 0, source.data() + first), shrinkFirst ? "S" : grown},
                   {SubtitleKeyOf(0, 1, source.data() + second), shrinkFirst ? grown : "S"}});
    dict.dict.textLength = 0;  // the bound becomes the movie's own size

    const Rebuilt rebuilt = RebuildInMemory(0, source, dict.dict);
    // Shrinking is applied in both orders. Growth is accepted only after it, when 96 bytes are
    // already free; coming first it would need 32 bytes more than the movie's own size, and room
    // that a later chunk will free does not count.
    std::vector<std::pair<size_t, std::string>> applied = {{shrinking, "S"}};
    if (shrinkFirst) applied.push_back({growing, grown});
    EXPECT_EQ(ExpectedMovie(movie, applied), rebuilt.bytes);
    EXPECT_EQ(applied.size(), rebuilt.stats.translated);
    // The streamed walk must skip the same translation, or the two paths would produce different
    // packages from one dictionary.
    EXPECT_EQ(rebuilt.bytes, Streamed(0, source, dict.dict).bytes);
  }
}

TEST(MovieSubtitlesTest, TranslationWhoseSizeWouldNotFitIsSkipped) {
  UsmBuilder movie;
  movie.Crid();
  const size_t sub = movie.Subtitle(0, 0, 900, "Text");
  const Bytes source = movie.bytes();
  TestDict dict({{SubtitleKeyOf(0, 0, source.data() + sub), "x"}});
  // The text is really one byte long, so the skip must be decided from the claimed length, before
  // any text is copied. 0x34 + 0xFFFFFFF0 + 2 is 0x100000026, already past 32 bits before rounding
  // up.
  dict.dict.entries[0].chiLen = 0xFFFFFFF0u;  // S' would need more than 32 bits
  // Claims as much text as the field can hold, so that the chunk's own size is what rules the
  // translation out, and not the bound on the movie's growth.
  dict.dict.textLength = 0xFFFFFFFFu;

  // Too large a bound for a buffer.
  ByteBuffer subFile(static_cast<uint32_t>(source.size()));
  ByteBuffer rebuilt(0);
  // The movie's size plus the claimed text length exceeds what a 32-bit buffer size can express;
  // this must end in an exception and not in a small buffer from a wrapped sum.
  EXPECT_THROW(RebuildMovie(0, subFile, dict.dict, rebuilt, nullptr), std::bad_alloc);

  // The streamed walk has no buffer but the same rule.
  const Rebuilt streamed = Streamed(0, source, dict.dict);
  // The subtitle goes out with its original bytes and is not counted as translated, although its
  // key was in the dictionary.
  EXPECT_EQ(source, streamed.bytes);
  EXPECT_EQ(0u, streamed.stats.translated);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
