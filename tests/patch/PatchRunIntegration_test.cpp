// The export end to end on fixture packages, through InvokePatch only: files
// in, files, progress calls and printed bytes out.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PatchInvoker.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TxtRecords.h"
#include "tests/support/WineHostRun.h"

namespace vemtra {
namespace test {
namespace {

// "\r进度：" in code page 936.
const std::string kProgressPrefix = "\r\xBD\xF8\xB6\xC8\xA3\xBA";
// "致命错误：" in code page 936.
const std::string kFatalPrefix = "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA";
// 致命错误：来源pc_rpkg文件头标记非法！
const std::string kBadMagicMessage =
    "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xC0\xB4\xD4\xB4pc_rpkg\xCE\xC4\xBC\xFE\xCD\xB7\xB1\xEA"
    "\xBC\xC7\xB7\xC7\xB7\xA8\xA3\xA1\n";
// 致命错误：子文件数量与信息数据大小不符合！
const std::string kCountMismatchMessage =
    "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xD7\xD3\xCE\xC4\xBC\xFE\xCA\xFD\xC1\xBF\xD3\xEB\xD0\xC5"
    "\xCF\xA2\xCA\xFD\xBE\xDD\xB4\xF3\xD0\xA1\xB2\xBB\xB7\xFB\xBA\xCF\xA3\xA1\n";

// The progress lines of a run over count entries, up to entry shown - 1.
std::string ProgressLines(uint32_t count, uint32_t shown) {
  std::string lines;
  const float countAsFloat = static_cast<float>(count);
  for (uint32_t i = 0; i < shown; ++i) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%08u / %08u,%.2f%%", i, count,
                  static_cast<double>(i) / static_cast<double>(countAsFloat) * 100.0);
    lines += kProgressPrefix + numbers;
  }
  return lines;
}

std::string ProgressLines(uint32_t count) { return ProgressLines(count, count); }

std::vector<std::pair<uint32_t, uint32_t>> CallsFor(uint32_t count) {
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  for (uint32_t i = 0; i < count; ++i) calls.emplace_back(i, count);
  return calls;
}

std::string Message(PatchOutcome outcome) { return PatchOutcomeMessage(outcome); }

// The characters of path as the library counts them: a code page 936 lead
// byte (0x81 and up; the paths of the plain runs are ASCII) starts a
// two-byte character.
size_t AnsiCharsSeenByLibrary(const std::string& path) {
  const std::string seen = PathSeenByLibrary(path);
  size_t chars = 0;
  for (size_t i = 0; i < seen.size(); ++i, ++chars) {
    if (static_cast<unsigned char>(seen[i]) >= 0x81) ++i;
  }
  return chars;
}

// dir followed by '/' and enough 'a's that the library sees chars characters.
std::string PathOfLength(const std::string& dir, size_t chars) {
  std::string path = dir + "/";
  while (AnsiCharsSeenByLibrary(path) < chars) path += "a";
  return path;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

// A "CRID" chunk.
Bytes CridChunk() {
  Bytes m = B("CRID");
  PutU32BE(m, 24);
  const Bytes crid = Pattern(24, 3);
  m.insert(m.end(), crid.begin(), crid.end());
  return m;
}

// A language-0 "@SBT" chunk with S = 56: its key words are zero but for
// the interval 1000 at 0x24; the text "hello" follows at 0x34.
Bytes SubtitleChunk() {
  Bytes m = B("@SBT");
  PutU32BE(m, 56);
  Bytes body = Zeros(56);
  body[0x24 - 8] = 0xE8;
  body[0x25 - 8] = 0x03;
  body[0x30 - 8] = 6;
  for (int i = 0; i < 5; ++i) body[0x34 - 8 + i] = static_cast<uint8_t>('h' + i);
  m.insert(m.end(), body.begin(), body.end());
  return m;
}

// A small movie: a "CRID" chunk and one "@SBT" chunk of language 0.
Bytes SmallMovie() { return Concat({CridChunk(), SubtitleChunk()}); }

// The subtitle key of that chunk as entry 1 of a package.
const char kSmallMovieKeyAtEntryOne[] =
    "No.00000001:00000000:00000000h,00000000h,00000000h,00000000h,00000000h,00000000h,"
    "lng=00000000h,000003E8h,00000000h,00000000h";

// A TXT dictionary of one entry.
std::string OneEntryDictionary(const std::string& key, const std::string& chi) {
  return test::TxtRecord(0, key, chi);
}

class PatchRunTest : public testing::Test {
 protected:
  std::string Source() const { return tmp_.File("pc_rpkg"); }
  std::string Replacements() const { return tmp_.File("repl"); }
  std::string ReplacementFile(const std::string& name) const { return Replacements() + "/" + name; }
  std::string Output() const { return tmp_.File("pc_rpkg.tmp"); }
  std::string Dictionary() const { return tmp_.File("dict.txt"); }

  // The source package, the dictionary file (by default one without
  // records) and the replacement directory with files (name -> contents).
  void Arrange(const Bytes& package, const std::map<std::string, Bytes>& replacements = {},
               const std::string& dictionary = "no records here\r\n") {
    WriteBytes(Source(), package);
    WriteText(Dictionary(), dictionary);
    MakeDirectory(Replacements());
    for (const auto& file : replacements) WriteBytes(ReplacementFile(file.first), file.second);
  }

  // The run consumed every input and left only the patched package.
  void ExpectOnlyPackageLeft() {
    EXPECT_FALSE(FileExists(Output()));
    EXPECT_FALSE(FileExists(Replacements()));
    EXPECT_FALSE(FileExists(Dictionary()));
  }

  ScopedTempDir tmp_;
};

// ---------------------------------------------------------------------------
// Header faults: only the matching message; nothing created, changed or
// deleted; no progress call.

struct HeaderFaultCase {
  const char* name;
  Bytes (*package)();  // null: no source file at all
  bool nullSource;
  const std::string* message;
};

void PrintTo(const HeaderFaultCase& c, std::ostream* os) { *os << c.name; }

Bytes WrongMagic() {
  PackageBuilder b;
  b.AddSubFile(Pattern(10, 1));
  b.SetMagic(0x52504B48);  // "HKPR"
  return b.Build();
}

Bytes WrongCount() {
  PackageBuilder b;
  b.AddSubFile(Pattern(10, 1));
  b.AddSubFile(Pattern(10, 2));
  b.SetCount(3);
  return b.Build();
}

Bytes CountThatWrapsToTheIndexSize() {
  PackageBuilder b;
  b.AddSubFile(Pattern(10, 1));
  b.SetCount(0x0CCCCCCD);  // 20 * count wraps to 4 in 32 bits
  b.SetInfoSize(4);
  return b.Build();
}

Bytes EmptyFile() { return {}; }

const HeaderFaultCase kHeaderFaults[] = {
    {"WrongMagic", WrongMagic, false, &kBadMagicMessage},
    {"WrongCount", WrongCount, false, &kCountMismatchMessage},
    {"CountWrapsToIndexSize", CountThatWrapsToTheIndexSize, false, &kCountMismatchMessage},
    {"MissingSource", nullptr, false, &kBadMagicMessage},
    {"NullSource", nullptr, true, &kBadMagicMessage},
    {"EmptySourceFile", EmptyFile, false, &kBadMagicMessage},
};

class HeaderFaultTest : public PatchRunTest, public testing::WithParamInterface<HeaderFaultCase> {};

TEST_P(HeaderFaultTest, PrintsOnlyItsMessageAndTouchesNothing) {
  const HeaderFaultCase& c = GetParam();
  Arrange(c.package != nullptr ? c.package() : Bytes{}, {{"No.00000000", B("12345")}});
  if (c.package == nullptr) std::remove(Source().c_str());
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const PatchResult r = InvokePatch(c.nullSource ? nullptr : Source().c_str(),
                                    Replacements().c_str(), Output().c_str(), Dictionary().c_str());

  EXPECT_EQ(r.stdoutBytes, *c.message);
  EXPECT_TRUE(r.callbacks.empty());
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, HeaderFaultTest, testing::ValuesIn(kHeaderFaults),
                         [](const testing::TestParamInfo<HeaderFaultCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Complete runs: the package left at the source path, every input consumed,
// the progress calls and lines.

struct Scenario {
  PackageBuilder source;
  PackageBuilder expected;  // the package the run must leave behind
  std::map<std::string, Bytes> replacements;
  std::string expectedStdout;  // empty: the progress lines of every entry
  std::string dictionary = "no records here\r\n";
  // Scenarios without replacement files pass "" (no replacement directory),
  // which spares the closing shell deletion and its pauses.
  bool passReplacementDir = false;
  // Non-zero: the dictionary file is this long, zero bytes after its text.
  uint64_t dictionaryFileSize = 0;
};

// n sub-files of distinct sizes and contents, with the same sub-files in
// the expected package.
Scenario Plain(uint32_t n) {
  Scenario s;
  for (uint32_t i = 0; i < n; ++i) {
    const Bytes data = Pattern(10 + 7 * i, static_cast<uint8_t>(i + 1));
    s.source.AddSubFile(data, 0x100 + i);
    s.expected.AddSubFile(data, 0x100 + i);
  }
  return s;
}

Scenario NoEntries() {
  Scenario s;
  s.source.SetExtraTable(Concat({Zeros(16), FxfgRecord()}));
  s.expected.SetExtraTable(Concat({Zeros(16), PatchedFxfgRecord()}));
  s.passReplacementDir = true;  // every closing step runs
  return s;
}

Scenario ThreeEntries() {
  Scenario s = Plain(3);
  s.expectedStdout = kProgressPrefix + "00000000 / 00000003,0.00%" + kProgressPrefix +
                     "00000001 / 00000003,33.33%" + kProgressPrefix + "00000002 / 00000003,66.67%";
  return s;
}

// Entry 3 has an s0, an s1 and a plain file: the s0 file is used.
Scenario S0BesideS1() {
  Scenario s;
  const Bytes s0 = Pattern(33, 0x30);
  for (uint32_t i = 0; i < 5; ++i) {
    const Bytes data = Pattern(20, static_cast<uint8_t>(i));
    s.source.AddSubFile(data, 0x200 + i);
    s.expected.AddSubFile(i == 3 ? s0 : data, i == 3 ? 0 : 0x200 + i);
  }
  s.replacements = {{"No.00000003.s0", s0},
                    {"No.00000003.s1", Pattern(44, 0x31)},
                    {"No.00000003", Pattern(55, 0x32)}};
  return s;
}

Scenario S1Replacement() {
  Scenario s;
  const Bytes s1 = Pattern(70, 0x41);
  s.source.AddSubFile(Pattern(30, 1), 0x1234);
  s.expected.AddSubFile(s1, 0x80000000);
  s.replacements = {{"No.00000000.s1", s1}};
  return s;
}

// Plain replacements of 5 bytes for a larger and a smaller sub-file.
Scenario PlainFiveBytes() {
  Scenario s;
  const Bytes five = B("ABCDE");
  const Bytes other = B("vwxyz");
  s.source.AddSubFile(Pattern(16, 1), 7);
  s.source.AddSubFile(Pattern(100, 2), 8);
  s.source.AddSubFile(Pattern(2, 3), 9);
  s.expected.AddSubFile(Pattern(16, 1), 7);
  s.expected.AddSubFile(five, 0x80000005);
  s.expected.AddSubFile(other, 0x80000005);
  s.replacements = {{"No.00000001", five}, {"No.00000002", other}};
  return s;
}

// Empty replacement files are passed over: entry 1 comes from the source,
// entry 2 from its s1 file after an empty s0 file.
Scenario EmptyReplacementFiles() {
  Scenario s;
  const Bytes s1 = Pattern(9, 0x51);
  s.source.AddSubFile(Pattern(12, 1), 1);
  s.source.AddSubFile(Pattern(12, 2), 2);
  s.source.AddSubFile(Pattern(12, 3), 3);
  s.expected.AddSubFile(Pattern(12, 1), 1);
  s.expected.AddSubFile(Pattern(12, 2), 2);
  s.expected.AddSubFile(s1, 0x80000000);
  s.replacements = {{"No.00000001", {}},
                    {"No.00000001.s0", {}},
                    {"No.00000002.s0", {}},
                    {"No.00000002.s1", s1}};
  return s;
}

// Entries 1 and 3 have empty extents: they get the output's current end,
// no data, their size word, and their replacement files are ignored.
Scenario EmptyExtents() {
  Scenario s;
  const uint32_t words[] = {11, 22, 33, 44};
  for (uint32_t i = 0; i < 4; ++i) {
    const Bytes data = i % 2 == 1 ? Bytes{} : Pattern(25, static_cast<uint8_t>(i));
    s.source.AddSubFile(data, words[i]);
    s.expected.AddSubFile(data, words[i]);
  }
  s.source.SetTrailer({});
  s.replacements = {{"No.00000001", B("ignored")}, {"No.00000003.s0", B("ignored too")}};
  return s;
}

// Bytes after the last sub-file belong to its extent.
Scenario TrailingBytes() {
  Scenario s;
  s.source.AddSubFile(Pattern(10, 1), 5);
  s.source.AddSubFile(Pattern(10, 2), 6);
  s.source.SetTrailer(B("trailing bytes"));
  s.expected.AddSubFile(Pattern(10, 1), 5);
  s.expected.AddSubFile(Concat({Pattern(10, 2), B("trailing bytes")}), 6);
  return s;
}

// Source bytes between the table block and the first sub-file are dropped.
Scenario GapBeforeFirstSubFile() {
  Scenario s = Plain(2);
  s.source.SetGap(B("gap bytes"));
  return s;
}

Scenario FxfgTwice() {
  Scenario s = Plain(1);
  s.source.SetExtraTable(Concat({Zeros(16), FxfgRecord(), B("x"), FxfgRecord()}));
  s.expected.SetExtraTable(Concat({Zeros(16), PatchedFxfgRecord(), B("x"), FxfgRecord()}));
  return s;
}

// A record starting within the first 16 bytes of the extra table stays; one
// starting at byte 16 is patched.
Scenario FxfgInsideFirstSixteenBytes() {
  Scenario s = Plain(1);
  s.source.SetExtraTable(Concat({Zeros(15), FxfgRecord()}));
  s.expected.SetExtraTable(Concat({Zeros(15), FxfgRecord()}));
  return s;
}

Scenario FxfgAtByteSixteen() {
  Scenario s = Plain(1);
  s.source.SetExtraTable(Concat({Zeros(16), FxfgRecord(), Zeros(3)}));
  s.expected.SetExtraTable(Concat({Zeros(16), PatchedFxfgRecord(), Zeros(3)}));
  return s;
}

// The table block ends one byte into the record's value; the rest follows
// as the first sub-file's data, outside the search.
Scenario FxfgNotFitting() {
  Scenario s;
  const Bytes record = FxfgRecord();
  const Bytes cut(record.begin(), record.end() - 1);
  const Bytes data = Concat({Bytes{record.back()}, Pattern(8, 1)});
  s.source.SetExtraTable(Concat({Zeros(16), cut}));
  s.expected.SetExtraTable(Concat({Zeros(16), cut}));
  s.source.AddSubFile(data, 1);
  s.expected.AddSubFile(data, 1);
  return s;
}

// A movie without any translation is appended byte for byte; a sub-file of
// "CRI" alone is too short to be one.
Scenario UntranslatedMovie() {
  Scenario s;
  const Bytes movie = SmallMovie();
  for (const Bytes& data : {movie, B("CRI"), Pattern(10, 1)}) {
    s.source.AddSubFile(data, 3);
    s.expected.AddSubFile(data, 3);
  }
  return s;
}

// The movie's subtitle gets an 11-byte translation: an 80-byte chunk whose
// first 48 bytes come from the source, then the text length 12, the text
// and zero fill.
Scenario TranslatedMovie() {
  Scenario s;
  const Bytes source = SubtitleChunk();
  Bytes rewritten = B("@SBT");
  PutU32BE(rewritten, 72);
  rewritten.insert(rewritten.end(), source.begin() + 8, source.begin() + 0x30);
  PutU32(rewritten, 12);
  const Bytes text = B("ABCDEFGHIJK");
  rewritten.insert(rewritten.end(), text.begin(), text.end());
  rewritten.resize(80, 0);
  s.source.AddSubFile(Pattern(10, 1), 1);
  s.source.AddSubFile(SmallMovie(), 2);
  s.expected.AddSubFile(Pattern(10, 1), 1);
  s.expected.AddSubFile(Concat({CridChunk(), rewritten}), 2);
  s.dictionary = OneEntryDictionary(kSmallMovieKeyAtEntryOne, "ABCDEFGHIJK");
  return s;
}

// The same translation from a dictionary file far above the load's limit,
// padded with zero bytes after its text (a sparse file): its text loads.
Scenario TranslatedMovieFromPaddedDictionary() {
  Scenario s = TranslatedMovie();
  s.dictionaryFileSize = uint64_t{200000000} + 1000;  // the load takes 200,000,000 bytes
  return s;
}

struct CompleteRunCase {
  const char* name;
  Scenario (*make)();
};

void PrintTo(const CompleteRunCase& c, std::ostream* os) { *os << c.name; }

const CompleteRunCase kCompleteRuns[] = {
    {"NoEntries", NoEntries},
    {"ThreeEntries", ThreeEntries},
    {"S0BesideS1", S0BesideS1},
    {"S1Replacement", S1Replacement},
    {"PlainFiveBytes", PlainFiveBytes},
    {"EmptyReplacementFiles", EmptyReplacementFiles},
    {"EmptyExtents", EmptyExtents},
    {"TrailingBytes", TrailingBytes},
    {"GapBeforeFirstSubFile", GapBeforeFirstSubFile},
    {"FxfgTwice", FxfgTwice},
    {"FxfgInsideFirstSixteenBytes", FxfgInsideFirstSixteenBytes},
    {"FxfgAtByteSixteen", FxfgAtByteSixteen},
    {"FxfgNotFitting", FxfgNotFitting},
    {"UntranslatedMovie", UntranslatedMovie},
    {"TranslatedMovie", TranslatedMovie},
    {"TranslatedMovieFromPaddedDictionary", TranslatedMovieFromPaddedDictionary},
};

class CompleteRunTest : public PatchRunTest, public testing::WithParamInterface<CompleteRunCase> {};

TEST_P(CompleteRunTest, LeavesThePatchedPackageAndConsumesTheInputs) {
  const Scenario s = GetParam().make();
  Arrange(s.source.Build(), s.replacements, s.dictionary);
  if (s.dictionaryFileSize != 0 && !MakeSparseFile(Dictionary(), s.dictionaryFileSize)) {
    GTEST_SKIP() << "no sparse files here";
  }
  const uint32_t count = static_cast<uint32_t>(ReadPackageBytes(s.expected.Build()).entries.size());

  const bool passDir = s.passReplacementDir || !s.replacements.empty();

  const PatchResult r = InvokePatch(Source(), passDir ? Replacements() : "", Output(), Dictionary());

  EXPECT_EQ(ReadBytes(Source()), s.expected.Build());
  EXPECT_FALSE(FileExists(Output()));
  EXPECT_FALSE(FileExists(Dictionary()));
  EXPECT_EQ(FileExists(Replacements()), !passDir);
  EXPECT_EQ(r.callbacks, CallsFor(count));
  EXPECT_EQ(r.stdoutBytes, s.expectedStdout.empty() ? ProgressLines(count) : s.expectedStdout);
}

INSTANTIATE_TEST_SUITE_P(Runs, CompleteRunTest, testing::ValuesIn(kCompleteRuns),
                         [](const testing::TestParamInfo<CompleteRunCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Arguments that are null or empty.

TEST_F(PatchRunTest, WithoutDictionaryOrCallbackTheRunCompletes) {
  const Scenario s = UntranslatedMovie();
  Arrange(s.source.Build());
  const PatchResult r = InvokePatch(Source().c_str(), Replacements().c_str(), Output().c_str(),
                                    nullptr, /*withCallback=*/false);
  EXPECT_EQ(ReadBytes(Source()), s.expected.Build());
  EXPECT_TRUE(r.callbacks.empty());
  EXPECT_EQ(r.stdoutBytes, ProgressLines(3));
  EXPECT_TRUE(FileExists(Dictionary()));  // not named, so not deleted
  EXPECT_FALSE(FileExists(Replacements()));
}

TEST_F(PatchRunTest, EmptyReplacementDirMeansNoReplacements) {
  Scenario s = Plain(2);
  Arrange(s.source.Build(), {{"No.00000001", B("unused")}});
  for (const char* none : {"", static_cast<const char*>(nullptr)}) {
    WriteBytes(Source(), s.source.Build());
    WriteText(Dictionary(), "");
    InvokePatch(Source().c_str(), none, Output().c_str(), Dictionary().c_str());
    EXPECT_EQ(ReadBytes(Source()), s.expected.Build());
    EXPECT_EQ(ReadText(ReplacementFile("No.00000001")), "unused");
    EXPECT_FALSE(FileExists(Dictionary()));
  }
}

TEST_F(PatchRunTest, ShellDeletionTakesWhatNoEntryConsumed) {
  Scenario s = Plain(1);
  Arrange(s.source.Build(), {{"No.00000009", B("no such entry")}, {"notes.txt", B("x")}});
  MakeDirectory(ReplacementFile("sub"));
  WriteText(ReplacementFile("sub/deep.bin"), "deep");
  InvokePatch(Source(), Replacements(), Output(), Dictionary());
  EXPECT_EQ(ReadBytes(Source()), s.expected.Build());
  ExpectOnlyPackageLeft();
}

TEST_F(PatchRunTest, FileGivenAsReplacementDirIsLeftAlone) {
  Scenario s = Plain(1);
  Arrange(s.source.Build());
  const std::string notADirectory = tmp_.File("notes.txt");
  WriteText(notADirectory, "a translator's notes");
  InvokePatch(Source(), notADirectory, Output(), Dictionary());
  EXPECT_EQ(ReadBytes(Source()), s.expected.Build());
  EXPECT_EQ(ReadText(notADirectory), "a translator's notes");
  EXPECT_FALSE(FileExists(Dictionary()));
}

// ---------------------------------------------------------------------------
// Refused inputs: the message, no progress call, and nothing touched.

struct RefusalCase {
  const char* name;
  PatchOutcome outcome;
  // Turns the standard paths into the refused ones (and prepares files).
  void (*arrange)(PatchRunTest& t, std::string& source, std::string& replacements,
                  std::string& output, std::string& dictionary, bool& nullOutput);
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public PatchRunTest, public testing::WithParamInterface<RefusalCase> {
 public:
  void WriteSource(const Bytes& package) { WriteBytes(Source(), package); }
  std::string Temp(const std::string& name) const { return tmp_.File(name); }
};

Bytes FourEntries() { return Plain(4).source.Build(); }

void ArrangeNullOutput(PatchRunTest&, std::string&, std::string&, std::string&, std::string&,
                       bool& nullOutput) {
  nullOutput = true;
}
void ArrangeEmptyOutput(PatchRunTest&, std::string&, std::string&, std::string& output,
                        std::string&, bool&) {
  output = "";
}
void ArrangeOutputIsSource(PatchRunTest&, std::string& source, std::string&, std::string& output,
                           std::string&, bool&) {
  // The same file, spelled differently.
  const size_t slash = source.rfind('/');
  output = source.substr(0, slash) + "/./" + source.substr(slash + 1);
}
void ArrangeDictionaryIsSource(PatchRunTest& t, std::string& source, std::string&, std::string&,
                               std::string& dictionary, bool&) {
  // A second name of the same file.
  dictionary = static_cast<RefusalTest&>(t).Temp("hardlink");
  ASSERT_EQ(link(source.c_str(), dictionary.c_str()), 0);
}
void ArrangeOutputIsDictionary(PatchRunTest& t, std::string&, std::string&, std::string& output,
                               std::string& dictionary, bool&) {
  output = static_cast<RefusalTest&>(t).Temp("dict-link.txt");
  MakeSymlink(dictionary, output);
}
void ArrangeSourceInReplacementDir(PatchRunTest& t, std::string& source, std::string& replacements,
                                   std::string&, std::string&, bool&) {
  // The directory holding the package, named through the replacement
  // directory's parent link.
  (void)source;
  replacements = static_cast<RefusalTest&>(t).Temp("repl/..");
}
void ArrangeSourceIsReplacementDir(PatchRunTest&, std::string& source, std::string& replacements,
                                   std::string&, std::string&, bool&) {
  replacements = source;
}
void ArrangeSourceLinkedIntoReplacementDir(PatchRunTest& t, std::string& source,
                                           std::string& replacements, std::string&,
                                           std::string&, bool&) {
  // The package lives in repl/inner and is named through a link to that
  // directory from outside.
  RefusalTest& r = static_cast<RefusalTest&>(t);
  MakeDirectory(replacements + "/inner");
  WriteBytes(replacements + "/inner/pc_rpkg", FourEntries());
  MakeSymlink(replacements + "/inner", r.Temp("shortcut"));
  source = r.Temp("shortcut/pc_rpkg");
}
void ArrangeOutputInReplacementDir(PatchRunTest&, std::string&, std::string& replacements,
                                   std::string& output, std::string&, bool&) {
  output = replacements + "/No.00000002";
}
void ArrangeReplacementDirIsRoot(PatchRunTest&, std::string&, std::string& replacements,
                                 std::string&, std::string&, bool&) {
  replacements = "/";
}
void ArrangeReplacementDirIsRootSpelledLong(PatchRunTest&, std::string&, std::string& replacements,
                                            std::string&, std::string&, bool&) {
  replacements += "/../../../../../../../../../../../../../../../../../../../../..";
}
void ArrangeWildcard(PatchRunTest&, std::string&, std::string& replacements, std::string&,
                     std::string&, bool&) {
  replacements += "/*";
}
void ArrangeQuestionMark(PatchRunTest&, std::string&, std::string& replacements, std::string&,
                         std::string&, bool&) {
  replacements += "?";
}
void ArrangeLongReplacementDir(PatchRunTest&, std::string&, std::string& replacements,
                               std::string&, std::string&, bool&) {
  // "\No.00000003.s0" adds 15 bytes; 1009 + 15 = 1024 needs a 1025-byte buffer.
  replacements += "/";
  while (PathSeenByLibrary(replacements).size() < 1009) replacements += "a";
}
void ArrangeReplacementDirJustTooLong(PatchRunTest&, std::string&, std::string& replacements,
                                      std::string&, std::string&, bool&) {
  // 245 characters and "\No.00000003.s0" make 260, one above the ANSI limit.
  replacements = PathOfLength(replacements, 245);
}
void ArrangeReplacementDirIsRootSpelledWithDots(PatchRunTest&, std::string&,
                                                std::string& replacements, std::string&,
                                                std::string&, bool&) {
  replacements = "/./../.";
}
void ArrangeTablePastEnd(PatchRunTest& t, std::string&, std::string&, std::string&, std::string&,
                         bool&) {
  PackageBuilder b = Plain(2).source;
  b.SetExtraSize(1000);  // the file is far shorter
  static_cast<RefusalTest&>(t).WriteSource(b.Build());
}
void ArrangeHeaderOnlyMagic(PatchRunTest& t, std::string&, std::string&, std::string&,
                            std::string&, bool&) {
  // "GKPR" alone: the rest of the header reads as zero, so it passes, but
  // even an empty table block would end past the file.
  static_cast<RefusalTest&>(t).WriteSource(B("GKPR"));
}
void ArrangeTableTooLarge(PatchRunTest& t, std::string& source, std::string&, std::string&,
                          std::string&, bool&) {
  // A sparse 2.5 GiB package whose extra table is above the buffer limit.
  PackageBuilder b;
  b.SetExtraSize(0x90000000);
  if (!MakeSparseFile(source, 0xA0000000ull, 0, b.Build())) GTEST_SKIP() << "no sparse files";
  (void)t;
}
void ArrangeDecreasingOffsets(PatchRunTest& t, std::string&, std::string&, std::string&,
                              std::string&, bool&) {
  PackageBuilder b = Plain(3).source;
  b.SetDataOffset(2, b.DataStart() + 1);
  static_cast<RefusalTest&>(t).WriteSource(b.Build());
}
void ArrangeOffsetPastEnd(PatchRunTest& t, std::string&, std::string&, std::string&, std::string&,
                          bool&) {
  PackageBuilder b = Plain(3).source;
  b.SetDataOffset(2, 100000);
  static_cast<RefusalTest&>(t).WriteSource(b.Build());
}

const RefusalCase kRefusals[] = {
    {"NullOutput", PatchOutcome::kNoOutputPath, ArrangeNullOutput},
    {"EmptyOutput", PatchOutcome::kNoOutputPath, ArrangeEmptyOutput},
    {"OutputIsSource", PatchOutcome::kOutputIsSource, ArrangeOutputIsSource},
    {"DictionaryIsSource", PatchOutcome::kDictionaryIsSource, ArrangeDictionaryIsSource},
    {"OutputIsDictionary", PatchOutcome::kOutputIsDictionary, ArrangeOutputIsDictionary},
    {"SourceInReplacementDir", PatchOutcome::kSourceInReplacementDir,
     ArrangeSourceInReplacementDir},
    {"SourceIsReplacementDir", PatchOutcome::kSourceInReplacementDir,
     ArrangeSourceIsReplacementDir},
    {"SourceLinkedIntoReplacementDir", PatchOutcome::kSourceInReplacementDir,
     ArrangeSourceLinkedIntoReplacementDir},
    {"OutputInReplacementDir", PatchOutcome::kOutputInReplacementDir,
     ArrangeOutputInReplacementDir},
    {"ReplacementDirIsRoot", PatchOutcome::kReplacementDirIsRoot, ArrangeReplacementDirIsRoot},
    {"ReplacementDirIsRootSpelledLong", PatchOutcome::kReplacementDirIsRoot,
     ArrangeReplacementDirIsRootSpelledLong},
    {"ReplacementDirWithStar", PatchOutcome::kReplacementDirWildcard, ArrangeWildcard},
    {"ReplacementDirWithQuestionMark", PatchOutcome::kReplacementDirWildcard, ArrangeQuestionMark},
    {"ReplacementDirTooLong", PatchOutcome::kReplacementDirTooLong, ArrangeLongReplacementDir},
    {"ReplacementDirJustTooLong", PatchOutcome::kReplacementDirTooLong,
     ArrangeReplacementDirJustTooLong},
    {"ReplacementDirIsRootSpelledWithDots", PatchOutcome::kReplacementDirIsRoot,
     ArrangeReplacementDirIsRootSpelledWithDots},
    {"TableBlockPastEnd", PatchOutcome::kTableBlockPastEnd, ArrangeTablePastEnd},
    {"MagicAlone", PatchOutcome::kTableBlockPastEnd, ArrangeHeaderOnlyMagic},
    {"TableBlockTooLarge", PatchOutcome::kTableBlockTooLarge, ArrangeTableTooLarge},
    {"DecreasingOffsets", PatchOutcome::kBadDataOffsets, ArrangeDecreasingOffsets},
    {"OffsetPastEnd", PatchOutcome::kBadDataOffsets, ArrangeOffsetPastEnd},
};

TEST_P(RefusalTest, RefusesBeforeTouchingAnything) {
  const RefusalCase& c = GetParam();
  Arrange(FourEntries(), {{"No.00000001", B("12345")}, {"No.00000002.s0", B("s0")}});
  std::string source = Source(), replacements = Replacements(), output = Output(),
              dictionary = Dictionary();
  bool nullOutput = false;
  c.arrange(*this, source, replacements, output, dictionary, nullOutput);
  if (IsSkipped()) return;
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const PatchResult r = InvokePatch(source.c_str(), replacements.c_str(),
                                    nullOutput ? nullptr : output.c_str(), dictionary.c_str());

  EXPECT_EQ(r.stdoutBytes, Message(c.outcome));
  EXPECT_EQ(r.stdoutBytes.compare(0, kFatalPrefix.size(), kFatalPrefix), 0);
  EXPECT_TRUE(r.callbacks.empty());
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Failures during the run: the output is removed and every input stays.

TEST_F(PatchRunTest, FailedMoveLeavesSourceAndInputs) {
  // A read-only package cannot be replaced.
  Arrange(FourEntries(), {{"No.00000001", B("12345")}});
  MakeReadOnly(Source());
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const PatchResult r = InvokePatch(Source(), Replacements(), Output(), Dictionary());

  EXPECT_EQ(r.callbacks, CallsFor(4));
  EXPECT_EQ(r.stdoutBytes, ProgressLines(4) + "\n" + Message(PatchOutcome::kMoveFailed));
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

TEST_F(PatchRunTest, PlainReplacementOfTwoGibibytesFailsTheRun) {
  Arrange(FourEntries(), {{"No.00000000", B("fine")}});
  if (!MakeSparseFile(ReplacementFile("No.00000001"), uint64_t{1} << 31)) {
    GTEST_SKIP() << "no sparse files";
  }
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const PatchResult r = InvokePatch(Source(), Replacements(), Output(), Dictionary());

  EXPECT_EQ(r.stdoutBytes, ProgressLines(4, 2) + "\n" + Message(PatchOutcome::kReplacementTooLarge));
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

// The longest replacement directory the run takes: its names have 259
// characters, the most the ANSI file functions take.
TEST_F(PatchRunTest, ReplacementDirAtTheLengthLimitIsUsed) {
  Arrange(FourEntries());
  const std::string dir = PathOfLength(Replacements(), 244);
  MakeDirectory(dir);
  WriteBytes(dir + "/No.00000003.s0", B("s0 data"));

  const PatchResult r = InvokePatch(Source(), dir, Output(), Dictionary());

  EXPECT_EQ(r.stdoutBytes, ProgressLines(4));
  EXPECT_FALSE(FileExists(dir));
}

// Inputs that exist but do not open (a link that leads nowhere stands for a
// file another program holds open without read sharing): the run ends before
// anything is consumed, and the next replacement kind is not taken instead.
TEST_F(PatchRunTest, ReplacementThatDoesNotOpenFailsTheRun) {
  Arrange(FourEntries(), {{"No.00000000", B("fine")}, {"No.00000002.s1", B("not in its place")}});
  MakeSymlink(tmp_.File("nowhere"), ReplacementFile("No.00000002.s0"));
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const PatchResult r = InvokePatch(Source(), Replacements(), Output(), Dictionary());

  EXPECT_EQ(r.callbacks.size(), 3u);  // entries 0 to 2
  EXPECT_EQ(r.stdoutBytes,
            ProgressLines(4, 3) + "\n" + Message(PatchOutcome::kReplacementReadFailed));
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

TEST_F(PatchRunTest, DictionaryThatDoesNotOpenFailsTheRun) {
  Arrange(FourEntries(), {{"No.00000001", B("12345")}});
  ASSERT_EQ(unlink(Dictionary().c_str()), 0);
  MakeSymlink(tmp_.File("nowhere"), Dictionary());
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const PatchResult r = InvokePatch(Source(), Replacements(), Output(), Dictionary());

  EXPECT_TRUE(r.callbacks.empty());
  EXPECT_EQ(r.stdoutBytes, Message(PatchOutcome::kDictionaryReadFailed));
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

// A package that exists but does not open (a link that leads nowhere stands
// for one the game holds without sharing) is called unreadable, not a bad
// package; one whose path is too long to open is called that.
TEST_F(PatchRunTest, PackageThatDoesNotOpenIsCalledUnreadable) {
  Arrange(FourEntries(), {{"No.00000001", B("12345")}});
  ASSERT_EQ(unlink(Source().c_str()), 0);
  MakeSymlink(tmp_.File("nowhere"), Source());
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const PatchResult r = InvokePatch(Source(), Replacements(), Output(), Dictionary());

  EXPECT_TRUE(r.callbacks.empty());
  EXPECT_EQ(r.stdoutBytes, Message(PatchOutcome::kSourceReadFailed));
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

TEST_F(PatchRunTest, PackagePathTooLongToOpenIsCalledThat) {
  Arrange(FourEntries(), {{"No.00000001", B("12345")}});
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const PatchResult r =
      InvokePatch(PathOfLength(tmp_.path(), 4200), Replacements(), Output(), Dictionary());

  EXPECT_TRUE(r.callbacks.empty());
  EXPECT_EQ(r.stdoutBytes, Message(PatchOutcome::kSourcePathTooLong));
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

// A read-only dictionary is an input like any other: consumed after success.
TEST_F(PatchRunTest, ReadOnlyDictionaryIsConsumed) {
  Arrange(FourEntries(), {{"No.00000001", B("12345")}});
  MakeReadOnly(Dictionary());

  const PatchResult r = InvokePatch(Source(), Replacements(), Output(), Dictionary());

  EXPECT_EQ(r.stdoutBytes, ProgressLines(4));
  EXPECT_FALSE(FileExists(Dictionary()));
  EXPECT_FALSE(FileExists(Replacements()));
}

// The closing move cannot cross volumes, so an output on another volume is
// refused before the rebuild. VEMTRA_OTHER_VOLUME_DIR names a directory on
// another filesystem than the test's files (default /dev/shm).
TEST_F(PatchRunTest, OutputOnAnotherVolumeIsRefusedBeforeTheRebuild) {
  const char* configured = std::getenv("VEMTRA_OTHER_VOLUME_DIR");
  const std::string otherDir = configured != nullptr ? configured : "/dev/shm";
  struct stat here, there;
  if (stat(tmp_.path().c_str(), &here) != 0 || stat(otherDir.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no directory on another filesystem";
  }
  Arrange(FourEntries(), {{"No.00000001", B("12345")}});
  const std::string output = otherDir + "/vemtra-other-volume-" + std::to_string(getpid());
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const PatchResult r = InvokePatch(Source(), Replacements(), output, Dictionary());

  EXPECT_TRUE(r.callbacks.empty());
  EXPECT_EQ(r.stdoutBytes, Message(PatchOutcome::kMoveFailed));
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
  EXPECT_FALSE(FileExists(output));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
