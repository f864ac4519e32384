// vemtra_gen_corpus: writes the seed corpus of the fuzz targets into
// CORPUS_DIR/<target>/ (default: the fuzz/corpus folder it was built from).
//
// Every seed is built from a well-formed example (a TXT dictionary, a binary
// dictionary, a movie, a package with its replacement files) with the
// library's and the sample library's writers, plus a few damaged variants of
// each. Files named seed-* are rewritten on every run; regression inputs
// (regress-*, kept from fuzzer findings) are left alone.
//
//   vemtra_gen_corpus [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dict/BinaryForm.h"
#include "dict/TxtForm.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzInput.h"
#include "patch/MovieSubtitles.h"
#include "patch/Package.h"
#include "sample/Package.h"
#include "sample/Usm.h"
#include "tools/bundle/UndoFile.h"
#include "util/Coding.h"

namespace vemtra {
namespace fuzz {
namespace {

using Seeds = std::map<std::string, std::string>;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The first occurrence of what in text replaced by with.
std::string ReplaceFirst(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// A marker with one letter changed, so that the loaders do not find it.
std::string Misspelt(const char* marker) {
  // The length stays the same: kTxtChiEnd becomes dravn_res_CHI_Enx with its line end, so the
  // bytes around it keep their places. The marker must end in the two-byte line end.
  std::string text = marker;
  text[text.size() - 3] = 'x';  // the last letter before the line end
  return text;
}

// ------------------------------------------------------------- TXT form

struct Record {
  // The three texts of one entry, used for both the TXT and the binary dictionaries.
  std::string eng, chi, remark;
};

std::string Header() {
  // A fixed time rather than the clock, so that each run writes the same header bytes. The third
  // field is the day of the week and the fourth the day of the month.
  const SYSTEMTIME saveTime = {2024, 5, 3, 1, 12, 0, 0, 0};
  char header[kTxtHeaderBound];
  return std::string(header, static_cast<size_t>(FormatTxtHeader(header, saveTime)));
}

std::string TxtRecord(uint32_t number, const Record& r) {
  std::string text;
  AppendTxtRecord(text, number, r.eng, r.chi, r.remark);
  return text;
}

std::string TxtDictionary(const std::vector<Record>& records, bool header = true,
                          bool footer = true) {
  // Records are numbered from 0 in the order given and are not sorted here, so a caller that needs
  // ascending keys has to pass them that way.
  std::string text = header ? Header() : std::string();
  for (size_t i = 0; i < records.size(); ++i)
    text += TxtRecord(static_cast<uint32_t>(i), records[i]);
  return footer ? text + kTxtFooter : text;
}

// Keys stand in ascending byte order: a key comes before a longer one that begins with it, and
// bytes from 0x80 up come after ASCII. The matching seeds take their pieces from these keys, so a
// change here can leave those seeds without a match.
const std::vector<Record> kSortedRecords = {
    {"", "empty key", ""},
    {"go home", "qwert yuiop", "r"},
    {"hello world", "abcde fghij", ""},
    {"hello world again", "\xd4\xd9\xbc\xfb \xca\xc0\xbd\xe7", ""},
    {"line\r\nbreak", "two\r\nlines", "remark\r\n"},
    {"\xc4\xe3\xba\xc3 \xca\xc0\xbd\xe7", "\xc4\xe3\xba\xc3\xca\xc0\xbd\xe7", ""},
};

Seeds TxtSeeds() {
  const std::string whole = TxtDictionary(kSortedRecords);
  const std::vector<Record> firstTwo(kSortedRecords.begin(), kSortedRecords.begin() + 2);
  const std::vector<Record> firstThree(kSortedRecords.begin(), kSortedRecords.begin() + 3);
  // Without a footer the text ends in kTxtRemarkEnd, so taking off two bytes below removes just
  // that marker's line end.
  const std::string noFooter = TxtDictionary(firstTwo, true, false);
  const std::string firstRecord = TxtRecord(0, {"a", ";1", ""});
  // Cutting two bytes off the front of a record removes the line end its marker needs. rfind cuts
  // the last record before its remark section, and ReplaceFirst spoils the marker of the first
  // record alone. The string with zero bytes is given its length, 8, since a C string would end at
  // the first zero.
  return {
      {"empty-save.txt", Header() + kTxtFooter},
      {"one-record.txt", TxtDictionary({{"key", "value", "note"}})},
      {"sorted.txt", whole},
      {"records-only.txt", TxtDictionary(firstThree, false, false)},
      {"no-final-line-end.txt", noFooter.substr(0, noFooter.size() - 2)},
      {"same-numbers.txt", TxtRecord(0, {"a", "1", ""}) + TxtRecord(0, {"b", "2", ""})},
      {"record-at-first-byte.txt",
       TxtRecord(0, {"lost", "x", ""}).substr(2) + TxtRecord(1, {"kept", "y", ""})},
      // Texts that end right at their end markers, without a line end.
      {"marker-directly-after-start.txt", std::string(kTxtRecordMarker) + "00000000\r\n" +
                                              kTxtEngStart + kTxtEngEnd + kTxtChiStart + "abc" +
                                              kTxtChiEnd + kTxtRemarkStart + "x" + kTxtRemarkEnd},
      {"missing-chi-end.txt", ReplaceFirst(whole, kTxtChiEnd, Misspelt(kTxtChiEnd))},
      {"missing-last-remark.txt", whole.substr(0, whole.rfind(kTxtRemarkStart))},
      {"zero-inside.txt", whole.substr(0, 200) + std::string(1, '\0') + whole.substr(200)},
      // The last end marker lacks its line end and a zero byte follows it:
      // from memory the record loads, from a file it does not.
      {"zero-after-last-marker.txt",
       firstRecord.substr(0, firstRecord.size() - 2) + std::string("\0\0tail\r\n", 8)},
      {"marker-in-text.txt",
       TxtDictionary({{"k", "has " + std::string(kTxtRecordMarker) + "00000009 inside", ""}})},
      {"section-from-next-record.txt",
       ReplaceFirst(TxtRecord(0, {"a", "1", ""}), kTxtChiStart, Misspelt(kTxtChiStart)) +
           TxtRecord(1, {"b", "2", ""})},
  };
}

// ----------------------------------------------------------- binary form

// Format word, count word, one record of three text offsets and three text
// lengths per entry, then the zero-terminated texts.
std::string BinDictionary(const std::vector<Record>& records, uint32_t format = kBinFormatNumber,
                          int64_t count = -1) {
  // Three buffers grow side by side and are joined at the end, as the offsets count from the start
  // of the texts, not of the file. For the first record of BinSeeds, alpha stands at 0 with length
  // 5, its two-byte text at 6 and its empty remark at 9; the next key follows at 10.
  Bytes head, table, pool;
  AppendLE32(head, format);
  // A negative count stands for the true number of records; another value is written as it is, so
  // the word can disagree with the table.
  AppendLE32(head,
             count < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(count));
  for (const Record& r : records) {
    const std::string* texts[3] = {&r.eng, &r.chi, &r.remark};
    uint32_t offsets[3];
    for (int t = 0; t < 3; ++t) {
      // Taken before the text is added, so it points at the first byte. The terminator added
      // afterwards is not counted in the length word.
      offsets[t] = static_cast<uint32_t>(pool.size());
      pool.insert(pool.end(), texts[t]->begin(), texts[t]->end());
      pool.push_back(0);
    }
    // The three offsets come first, so in a 24-byte entry the lengths start at byte 12.
    for (uint32_t offset : offsets) AppendLE32(table, offset);
    for (const std::string* text : texts) AppendLE32(table, static_cast<uint32_t>(text->size()));
  }
  return Text(head) + Text(table) + Text(pool);
}

Seeds BinSeeds() {
  const std::vector<Record> records = {
      {"alpha", "\xb0\xa1", ""}, {"beta gamma", "bg", "r"}, {"zeta", "z", ""}};
  const std::string good = BinDictionary(records);
  std::string badOffset = good;
  // Skips the 8 bytes of the two head words, the 24 of entry 0 and one offset: this is the second
  // offset of entry 1.
  StoreLE32(reinterpret_cast<uint8_t*>(&badOffset[8 + 24 + 4]), 0x7FFFFFF0);
  std::string badLength = good;
  // The first length of entry 0, after its three offsets. The value is so near the top of 32 bits
  // that adding 16 or more wraps round to a small number.
  StoreLE32(reinterpret_cast<uint8_t*>(&badLength[8 + 12]), 0xFFFFFFF0);
  Bytes hugeCount;
  AppendLE32(hugeCount, kBinFormatNumber);
  // 0x0AAAAAAB entries of 24 bytes are 4294967304 bytes, which is 8 when kept in 32 bits; the file
  // itself has room for one entry of zeros.
  AppendLE32(hugeCount, 0x0AAAAAAB);
  hugeCount.resize(hugeCount.size() + 24, 0);
  Bytes headerOnly;
  AppendLE32(headerOnly, kBinFormatNumber);
  // The count of 1000 asks for a table of 24000 bytes, far more than three entries give. Taking
  // the last byte off the good file removes the terminator of the final, empty remark.
  return {
      {"three.bin", good},
      {"empty.bin", BinDictionary({})},
      // The last text runs to the end of the file without a terminator.
      {"unterminated-last.bin", good.substr(0, good.size() - 1)},
      {"format-two.bin", BinDictionary(records, 2)},
      {"count-beyond-file.bin", BinDictionary(records, kBinFormatNumber, 1000)},
      {"huge-count.bin", Text(hugeCount)},
      {"offset-outside.bin", badOffset},
      {"length-outside.bin", badLength},
      {"header-only.bin", Text(headerOnly)},
  };
}

// ------------------------------------------------------ match and edit

std::string Op(std::initializer_list<int> bytes) {
  // Each number becomes one byte, so values have to lie in 0 to 255; zero bytes are kept.
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// A text operand: its length byte, then its bytes.
std::string Operand(const std::string& text) { return Op({static_cast<int>(text.size())}) + text; }

std::string MatchPiece(const std::string& piece, int outSize = 40, int flags = 0) {
  // The bytes stand in the order operation, flags, length, text, output size. FuzzInput reads
  // fields without marks between them, so leaving one out would shift what follows.
  return Op({kMatchPiece, flags}) + Operand(piece) + Op({outSize});
}

std::string MatchPart(int entry, int start, int length, int spaces = 0, int outSize = 40) {
  return Op({kMatchPartOfKey, entry, start, length, spaces, outSize});
}

std::string AddEntry(const std::string& key, const std::string& chi = "",
                     const std::string& remark = "", int nulls = 0) {
  // All three operands are written whatever nulls holds; an empty one is a single zero length
  // byte.
  return Op({kAddEntry, nulls}) + Operand(key) + Operand(chi) + Operand(remark);
}

std::string SetText(Operation op, int index, const std::string& text, bool null = false) {
  // The third byte is 0 for a null text and 1 otherwise; the operand follows in both cases, so the
  // field order does not change.
  return Op({op, index, null ? 0 : 1}) + Operand(text);
}

Seeds MatchSeeds() {
  // These are the first bytes of the matching seeds. The zero one is built by count, since the
  // literal "\0" would give an empty string.
  const std::string loaded = "\x01", added = "\x02", empty(1, '\0');
  // The pieces of two-words and three-pieces spell keys of kSortedRecords. double-byte cuts its
  // key after the third byte, between the bytes 0xba and 0xc3. tight-output asks for 5 and then 6
  // bytes, around the five letters of hello. grow-during-match and release-then-edit put edits
  // between pieces, so that a match begun earlier meets a changed dictionary.
  return {
      {"two-words.bin", loaded + MatchPiece("hello") + MatchPiece("world")},
      {"three-pieces.bin",
       loaded + MatchPiece("hello") + MatchPiece("world") + MatchPiece("again")},
      {"double-byte.bin",
       loaded + MatchPiece("\xc4\xe3\xba") + MatchPiece("\xc3 \xca\xc0\xbd\xe7")},
      {"whole-key.bin", loaded + MatchPiece("go home") + MatchPiece("go")},
      {"tight-output.bin", loaded + MatchPiece("hello", 5) + MatchPiece("hello", 6)},
      {"null-output.bin",
       loaded + MatchPiece("hello") + MatchPiece("x", 40, 0xFE) + MatchPiece("world")},
      {"spaces-only.bin", added + MatchPiece("   ") + MatchPart(0, 0, 5)},
      {"parts-of-keys.bin", loaded + MatchPart(2, 0, 5) + MatchPart(2, 5, 6, 1) +
                                MatchPart(4, 0, 3) + MatchPart(4, 3, 20, 2)},
      {"edits.bin", empty + AddEntry("  abc  ", "", "", 3) + AddEntry("b", "") +
                        AddEntry("abc", "again") + Op({kInsertEmpty, 0}) +
                        SetText(kSetEng, 0, "0") + SetText(kSetChi, 9, "last") +
                        SetText(kSetRemark, 1, "", true) + Op({kLookups}) + Operand("b")},
      {"grow-during-match.bin", loaded + MatchPiece("hello") +
                                    SetText(kSetChi, 2, std::string(20, 'x')) +
                                    AddEntry("new key", "v") + MatchPiece("world")},
      {"release-then-edit.bin", loaded + MatchPiece("hello") + Op({kRelease}) + AddEntry("k", "v") +
                                    SetText(kSetEng, 0, "e") + Op({kInsertEmpty, 3}) +
                                    MatchPiece("world") + Op({kLoadText}) + MatchPiece("hello")},
      {"save-reload.bin",
       added + Op({kSaveAndLoad, kReload}) + AddEntry("x", "y") + Op({kSaveAndLoad})},
      {"trim.bin", empty + Op({kTrim, 0}) + Operand("  ab  ") + Op({kTrim, 1}) + Operand("  ab  ") +
                       Op({kTrim, 2}) + Operand("  ab  ") + Op({kTrim, 0}) + Operand("   ")},
  };
}

// -------------------------------------------------------------- movies

constexpr char kHeaderEnd[] = "#HEADER END     ===============";
constexpr char kContentsEnd[] = "#CONTENTS END   ===============";

void Stream(Bytes& out, const char* signature, sample::UsmPayload type, const Bytes& payload,
            uint32_t frameTime = 0) {
  // The padding depends on the payload size, so it is worked out here and callers pass the bare
  // payload.
  sample::AppendUsmStreamChunk(out, signature, sample::UsmStream{type, 0, frameTime}, payload,
                               sample::UsmPaddingTo16(payload.size()));
}

void SectionEnd(Bytes& out, const char* signature, const char* label) {
  Stream(out, signature, sample::UsmPayload::kSectionEnd, BytesOf(label));
}

// A subtitle chunk; sizeOverride, when not negative, cuts or zero-extends
// its body to that many bytes.
Bytes Subtitle(uint32_t language, uint32_t start, const std::string& text, uint32_t frameTime = 0,
               int sizeOverride = -1) {
  Bytes chunk;
  Stream(chunk, "@SBT", sample::UsmPayload::kData,
         sample::UsmSubtitlePayload(language, 1000, start, 2000, text), frameTime);
  if (sizeOverride < 0) return chunk;
  // The first 8 bytes are the chunk's head. The body is resized without them and given a new head,
  // so the size written matches the bytes that follow; cutting the finished chunk would leave the
  // old size in place.
  Bytes body(chunk.begin() + 8, chunk.end());
  body.resize(static_cast<size_t>(sizeOverride), 0);
  Bytes resized;
  sample::AppendUsmChunk(resized, "@SBT", body.data(), body.size());
  return resized;
}

std::vector<Bytes> DefaultSubtitles() {
  return {Subtitle(0, 0, "Hello there."), Subtitle(1, 0, "Bonjour."),
          Subtitle(0, 3000, "Second line", 90)};
}

Bytes Movie(const std::vector<Bytes>& subtitles) {
  Bytes out;
  // Headers and their end labels come first, then data, then the subtitles as finished chunks, so
  // a caller can put damaged ones in without touching the rest. The contents end labels close the
  // movie.
  Stream(out, "CRID", sample::UsmPayload::kHeader, sample::UsmUtfTable("CRIUSF_DIR_STREAM"));
  Stream(out, "@SFV", sample::UsmPayload::kHeader, sample::UsmUtfTable("VIDEO_HDRINFO"));
  SectionEnd(out, "@SFV", kHeaderEnd);
  Stream(out, "@SBT", sample::UsmPayload::kHeader, sample::UsmUtfTable("SUBTITLE_HDRINFO"));
  SectionEnd(out, "@SBT", kHeaderEnd);
  Stream(out, "@SFV", sample::UsmPayload::kData, Bytes(48, 0x11));
  Stream(out, "@SFA", sample::UsmPayload::kData, Bytes(32, 0x22));
  for (const Bytes& s : subtitles) out.insert(out.end(), s.begin(), s.end());
  SectionEnd(out, "@SFV", kContentsEnd);
  SectionEnd(out, "@SBT", kContentsEnd);
  return out;
}

Bytes EmptyChunk(const char* signature) {
  Bytes out;
  sample::AppendUsmChunkHead(out, signature, 0);
  return out;
}

Seeds MovieSeeds() {
  const std::string full = Text(Movie(DefaultSubtitles()));
  std::vector<Bytes> many;
  for (uint32_t i = 0; i < 10; ++i) {
    many.push_back(Subtitle(i % 2, 1000 * i, "line " + std::to_string(i), i * 30));
  }
  Bytes wrapping;
  // The stated size plus the 8-byte head is exactly 2 to the power 32, which is 0 in 32 bits; a
  // step worked out that way would stay where it is.
  sample::AppendUsmChunkHead(wrapping, "@SBT", 0xFFFFFFF8);
  wrapping.resize(wrapping.size() + 60, 0);
  Bytes headOnly;
  // States 256 bytes of body, but nothing follows.
  sample::AppendUsmChunkHead(headOnly, "@SBT", 0x100);
  Bytes zeroSize = EmptyChunk("CRID");
  // An empty subtitle chunk, followed by a complete one, so that there is something to reach
  // behind the empty chunks.
  sample::AppendUsmChunkHead(zeroSize, "@SBT", 0);
  const Bytes after = Subtitle(0, 0, "after");
  zeroSize.insert(zeroSize.end(), after.begin(), after.end());
  Bytes tooShort = EmptyChunk("CRID");
  // The head states 64 bytes, but 20 follow.
  sample::AppendUsmChunkHead(tooShort, "@SBT", 0x40);
  tooShort.resize(tooShort.size() + 20, 0);
  // truncated-last loses its final 20 bytes, and short-tail ends in three bytes, too few for an
  // 8-byte head.
  return {
      {"movie.usm", full},
      {"no-subtitles.usm", Text(Movie({}))},
      // Bodies of 48 bytes (never selected) and 49 (selected).
      {"size-48-and-49.usm", Text(Movie({Subtitle(0, 0, "", 0, 48), Subtitle(0, 0, "", 0, 49)}))},
      {"many-subtitles.usm", Text(Movie(many))},
      {"truncated-last.usm", full.substr(0, full.size() - 20)},
      {"short-tail.usm", full + "@SB"},
      {"head-only-tail.usm", full + Text(headOnly)},
      {"wrapping-size.usm", full.substr(0, 200) + Text(wrapping)},
      {"zero-size.usm", Text(zeroSize)},
      {"subtitle-too-short.usm", Text(tooShort)},
  };
}

// ------------------------------------------------------------ packages

// A package of the sub-files and extra table; damage, when given, changes
// the layout before it is built. Index heads "HEAD0000", ...; size words
// 0x1000 + index.
Bytes Package(const std::vector<std::string>& subFiles, const std::string& extra = "",
              const std::function<void(sample::SamplePackage&)>& damage = {}) {
  sample::SamplePackage package;
  package.extraTable = BytesOf(extra);
  for (size_t i = 0; i < subFiles.size(); ++i) {
    sample::SampleSubFile subFile{BytesOf(subFiles[i]), {}, 0x1000 + static_cast<uint32_t>(i)};
    char head[9];
    // head has room for eight characters and a terminator; the copy takes the eight alone. Index 2
    // gives HEAD0002.
    std::snprintf(head, sizeof head, "HEAD%04u", static_cast<unsigned>(i));
    std::copy(head, head + 8, subFile.head);
    package.subFiles.push_back(std::move(subFile));
  }
  // Runs on the filled layout before the bytes are built, so it can change counts, offsets or the
  // magic while the rest stays well formed.
  if (damage) damage(package);
  return sample::BuildPackage(package);
}

void WrongMagic(sample::SamplePackage& p) {
  // Reads the four letters as a little-endian word, which gives 0x58504B47.
  p.magic = LoadLE32(reinterpret_cast<const uint8_t*>("GKPX"));
}

std::string Fxfg() { return std::string(std::begin(kFxfgRecord), std::end(kFxfgRecord)); }

// Collects the keys of a movie's selected chunks as the run forms them.
void CollectKey(void* context, const SubtitleChunk& chunk) {
  // context is the vector that MovieDictionary passes in. Each key is copied with its stated
  // length and kept in the order of the walk.
  static_cast<std::vector<std::string>*>(context)->emplace_back(chunk.key, chunk.keyLength);
}

// A dictionary that translates every selected chunk of the movies, given
// with the entry index each stands at.
std::string MovieDictionary(const std::vector<std::pair<uint32_t, Bytes>>& movies) {
  // Keys come from the library's own walk, so the rules for forming them are not repeated here.
  // The entry index goes into that walk, so it has to be the movie's place in the package.
  std::vector<Record> records;
  for (const auto& movie : movies) {
    std::vector<std::string> keys;
    WalkMovieSubtitles(
        movie.first, MovieInMemory(movie.second.data(), static_cast<uint32_t>(movie.second.size())),
        nullptr, CollectKey, &keys, nullptr);
    for (size_t k = 0; k < keys.size(); ++k) {
      records.push_back({keys[k], "\xd6\xd0\xce\xc4 " + std::to_string(k), ""});
    }
  }
  // std::string compares bytes as unsigned values, so keys with bytes from 0x80 up sort after
  // ASCII, as in kSortedRecords. Equal keys are not merged.
  std::sort(records.begin(), records.end(),
            [](const Record& a, const Record& b) { return a.eng < b.eng; });
  return TxtDictionary(records);
}

// A replacement file of fuzz_patch_run: kind byte, entry index byte, data.
std::string Replacement(int kind, int index, const std::string& data) {
  // No length is written: the data runs up to the next separator or the end of the input.
  return Op({kind, index}) + data;
}

std::string RunInput(uint8_t flags, const Bytes& package, const std::string& dictionary = "",
                     const std::vector<std::string>& replacements = {}) {
  // Split at the separator, the bytes after the flags give the package as part 0, the dictionary
  // as part 1 and replacements from part 2 on. The first separator is written even for an empty
  // dictionary, or a replacement would move into its place. A part must not hold the separator
  // itself.
  std::string out = Op({flags}) + Text(package) + kPatchRunPartSeparator + dictionary;
  for (const std::string& r : replacements) out += kPatchRunPartSeparator + r;
  return out;
}

Seeds PatchSeeds() {
  const Bytes smallMovie = Movie({Subtitle(0, 0, "Hi."), Subtitle(1, 0, "Salut.")});
  const std::string movie = Text(smallMovie);
  const Bytes three = Package({"first sub-file", movie, "third"}, std::string(16, '\0') + Fxfg());
  // The movie stands at index 1 of three, and its dictionary has to be made for the same index.
  const std::string threeDict = MovieDictionary({{1, smallMovie}});
  const std::string fxfg = Fxfg();
  Bytes tablePastEnd = Package({"x"}, std::string(8, '\0'));
  // Built whole, then cut to 30 bytes, so the layout inside describes more than the file holds.
  tablePastEnd.resize(30);
  Bytes shortHeader;  // the magic and two bytes of the count
  AppendLE32(shortHeader, kPackageMagic);
  shortHeader.insert(shortHeader.end(), {1, 0});
  // Several seeds pair the same package with different flags, so what differs is the setup around
  // the run. s0-beside-s1 offers three replacements of different kinds for entry 3. wrong-count
  // states 3 entries where 2 exist. fxfg-not-fitting leaves just the first 12 bytes of the record
  // at the end of the extra table.
  return {
      {"three-entries.bin", RunInput(0, three, threeDict, {Replacement(2, 0, "12345")})},
      {"no-entries.bin", RunInput(0, Package({}, std::string(32, '\0')))},
      {"wrong-magic.bin", RunInput(0, Package({"x"}, "", WrongMagic))},
      {"wrong-count.bin",
       RunInput(0, Package({"x", "y"}, "", [](sample::SamplePackage& p) { p.count = 3; }))},
      {"s0-beside-s1.bin", RunInput(0, Package({"aaaa", "bbbb", "cc", "dddd"}), "",
                                    {Replacement(0, 3, "s0 data"), Replacement(1, 3, "s1 data"),
                                     Replacement(2, 3, "plain")})},
      {"empty-replacement.bin", RunInput(0, Package({"keep me", "z"}), "",
                                         {Replacement(2, 0, ""), Replacement(3, 0, "stray")})},
      {"empty-extents.bin",
       RunInput(0, Package({"", "one", "", ""}), "", {Replacement(2, 0, "ignored")})},
      {"trailing-and-gap.bin", RunInput(0, Package({"a", "b"}, "",
                                                   [](sample::SamplePackage& p) {
                                                     p.gap = BytesOf("GAP");
                                                     p.trailing = BytesOf("TRAIL");
                                                   }))},
      {"fxfg-twice-and-early.bin",
       RunInput(0, Package({"data"}, fxfg + std::string(4, '\0') + fxfg + fxfg))},
      {"fxfg-not-fitting.bin",
       RunInput(0, Package({"data"}, std::string(16, '\0') + fxfg.substr(0, 12)))},
      {"two-movies.bin", RunInput(0, Package({movie, "mid", movie}),
                                  MovieDictionary({{0, smallMovie}, {2, smallMovie}}))},
      {"no-dictionary-no-callback.bin", RunInput(kNoDictionaryPath | kNoCallback, three)},
      {"no-replacement-dir.bin", RunInput(kNoReplacementDir, three, threeDict)},
      {"missing-replacement-dir.bin", RunInput(kMissingReplacementDir, three, threeDict)},
      {"missing-dictionary.bin",
       RunInput(kMissingDictionary, three, "", {Replacement(1, 0, "new")})},
      {"stale-output.bin", RunInput(kStaleOutput, three, threeDict)},
      {"stale-output-bad-magic.bin", RunInput(kStaleOutput, Package({"x"}, "", WrongMagic))},
      {"dictionary-is-source.bin", RunInput(kDictionaryIsSource, three)},
      {"output-is-dictionary.bin", RunInput(kOutputIsDictionary, three, threeDict)},
      {"decreasing-offsets.bin", RunInput(0, Package({"aa", "bb"}, "",
                                                     [](sample::SamplePackage& p) {
                                                       // The second sub-file starts 20 bytes before the
                                                       // first.
                                                       p.dataOffsets = {60, 40};
                                                     }))},
      {"offset-past-end.bin", RunInput(0, Package({"aa", "bb"}, "",
                                                  [](sample::SamplePackage& p) {
                                                    // 5000 lies far beyond a package that holds two
                                                    // sub-files of two bytes.
                                                    p.dataOffsets = {56, 5000};
                                                  }))},
      {"table-past-end.bin", RunInput(0, tablePastEnd)},
      {"short-header.bin", RunInput(0, shortHeader)},
  };
}

// ---------------------------------------------------------------- undo files

// An undo file (tools/bundle/UndoFile.h) with its hash fields left zero:
// fuzz_undo_read fills them in when its first byte asks it to (0x01 the
// checks, 0x02 also restore, 0x04 also the original's hash).
struct Piece {
  UndoPieceKind kind;
  // Counts in the patched file for a copy, in the stored data for a stored piece.
  uint64_t offset;
  uint64_t length;
};

std::string UndoFileBytes(uint64_t originalSize, uint64_t patchedSize,
                          const std::vector<Piece>& pieces, const std::string& data,
                          uint64_t count = ~uint64_t{0}, uint32_t version = kUndoVersion) {
  // Header, piece entries and stored data follow one another. What is not set below, the hashes
  // among it, stays zero.
  Bytes header(kUndoHeaderSize, 0);
  std::copy(kUndoMagic, kUndoMagic + sizeof kUndoMagic, header.begin() + kUndoMagicOffset);
  StoreLE32(header.data() + kUndoVersionOffset, version);
  StoreLE64(header.data() + kUndoOriginalSizeOffset, originalSize);
  StoreLE64(header.data() + kUndoPatchedSizeOffset, patchedSize);
  // All bits set stands for the true number of pieces; any other value is written as it is and can
  // be a false count.
  StoreLE64(header.data() + kUndoPieceCountOffset, count == ~uint64_t{0} ? pieces.size() : count);
  StoreLE64(header.data() + kUndoStoredLengthOffset, data.size());
  for (const Piece& piece : pieces) {
    Bytes entry(kUndoPieceSize, 0);
    StoreLE32(entry.data() + kUndoPieceKindOffset, static_cast<uint32_t>(piece.kind));
    StoreLE64(entry.data() + kUndoPieceOffsetOffset, piece.offset);
    StoreLE64(entry.data() + kUndoPieceLengthOffset, piece.length);
    header.insert(header.end(), entry.begin(), entry.end());
  }
  return Text(header) + data;
}

Seeds UndoSeeds() {
  constexpr UndoPieceKind kCopy = UndoPieceKind::kCopy;
  constexpr UndoPieceKind kStored = UndoPieceKind::kStored;
  // The lengths add up to the 44 bytes of the original. The stored pieces use up the 20 bytes of
  // data, and the last copy ends at 60 + 4 = 64, the patched size.
  const std::vector<Piece> pieces = {{kStored, 0, 10}, {kCopy, 5, 20}, {kStored, 10, 10}, {kCopy, 60, 4}};
  std::string data;
  // Twenty different bytes, so a stored piece taken from the wrong place gives a different result.
  for (int i = 0; i < 20; ++i) data.push_back(static_cast<char>(i));
  const std::string good = UndoFileBytes(44, 64, pieces, data);
  // The first byte 7 asks for everything, 3 leaves the original's hash zero, and 0 leaves all
  // hashes zero. wrapping-lengths has a second length of 2 to the power 64 minus 10, so the sum
  // with 10 wraps to 0. In stored-gap the first two stored bytes belong to no piece. The count of
  // huge-count passes 64 bits once multiplied by the entry size.
  return {
      {"restored.bin", Op({7}) + good},
      {"hash-mismatch.bin", Op({3}) + good},
      {"read-only.bin", Op({1}) + good},
      {"raw-checks.bin", Op({0}) + good},
      {"empty.bin", Op({7})},
      {"no-pieces.bin", Op({7}) + UndoFileBytes(0, 0, {}, "")},
      {"truncated.bin", Op({7}) + good.substr(0, good.size() - 1)},
      {"extra-byte.bin", Op({7}) + good + std::string(1, '\0')},
      {"unknown-kind.bin", Op({7}) + UndoFileBytes(10, 64, {{static_cast<UndoPieceKind>(3), 0, 10}}, "")},
      {"zero-length.bin", Op({7}) + UndoFileBytes(10, 64, {{kCopy, 0, 0}, {kCopy, 0, 10}}, "")},
      {"copy-past-end.bin", Op({7}) + UndoFileBytes(10, 64, {{kCopy, 60, 10}}, "")},
      {"stored-gap.bin", Op({7}) + UndoFileBytes(10, 64, {{kStored, 2, 8}}, std::string(10, 'x'))},
      {"huge-count.bin", Op({7}) + UndoFileBytes(10, 64, pieces, data, uint64_t{1} << 60)},
      {"wrapping-lengths.bin",
       Op({7}) + UndoFileBytes(10, 64, {{kCopy, 0, 10}, {kCopy, 0, ~uint64_t{0} - 9}}, "")},
      {"version-two.bin", Op({7}) + UndoFileBytes(44, 64, pieces, data, ~uint64_t{0}, 2)},
  };
}

// ---------------------------------------------------------------- main

int Main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path corpus = argc > 1 ? fs::path(argv[1]) : fs::path(VEMTRA_FUZZ_CORPUS_DIR);
  // Pairs each directory name with the function that makes its seeds; for a new target, Main needs
  // just another pair here.
  const std::pair<const char*, Seeds (*)()> targets[] = {
      {"fuzz_txt_load", TxtSeeds}, {"fuzz_bin_load", BinSeeds},    {"fuzz_match_edit", MatchSeeds},
      {"fuzz_movie", MovieSeeds},  {"fuzz_patch_run", PatchSeeds},  {"fuzz_undo_read", UndoSeeds},
  };
  for (const auto& target : targets) {
    const fs::path dir = corpus / target.first;
    fs::create_directories(dir);
    // Old seeds go first, so one that is no longer made does not linger. rfind from position 0
    // tests the start of the name, which leaves regress-* files in place.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().rfind("seed-", 0) == 0) fs::remove(entry.path());
    }
    const Seeds seeds = target.second();
    size_t total = 0;
    for (const auto& seed : seeds) {
      const std::string path = (dir / ("seed-" + seed.first)).string();
      // The first failed write ends the run with status 1; seeds written up to then stay.
      if (!WriteFileBytes(path, reinterpret_cast<const uint8_t*>(seed.second.data()),
                          seed.second.size())) {
        std::fprintf(stderr, "vemtra_gen_corpus: cannot write %s\n", path.c_str());
        return 1;
      }
      total += seed.second.size();
    }
    std::printf("%-16s %3zu seeds, %6zu bytes\n", target.first, seeds.size(), total);
  }
  return 0;
}

}  // namespace
}  // namespace fuzz
}  // namespace vemtra

int main(int argc, char** argv) { return vemtra::fuzz::Main(argc, argv); }
