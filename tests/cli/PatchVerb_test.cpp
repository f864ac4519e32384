// rpkgpatch patch as a user runs it: inputs kept, mistakes refused before
// anything is written, the summary and the JSON report, progress, signals.
// With VEMTRA_WINE_RPKGPATCH naming rpkgpatch.exe the cases that do not
// depend on POSIX signals or mounts run it under Wine.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "platform/TextConversion.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PatchInvoker.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TxtRecords.h"
#include "tests/support/UsmBuilder.h"
#include "tests/support/WineHostRun.h"
#include "tools/base/Files.h"

namespace vemtra {
namespace test {
namespace {

// Waits (up to a few seconds) until the file exists with at least one byte.
bool WaitForGrowth(const std::string& path) {
  // 20000 looks 200 microseconds apart make at least 4 seconds. The short step matters because the
  // callers must act while the file is still being written.
  for (int i = 0; i < 20000; ++i) {
    if (FileSize(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Waits until some "*.partial" file in dir holds bytes.
bool WaitForPartialFile(const std::string& dir) {
  for (int i = 0; i < 20000; ++i) {
    bool listed = false;
    // The listed flag is ignored on purpose: the program may not have created the folder yet, and
    // then the loop simply looks again.
    for (const std::string& name : ListDirectory(dir, &listed)) {
      // The suffix has 8 characters. Requiring more than 8 keeps the unsigned subtraction from
      // wrapping on short names and asks for a stem before the suffix.
      if (name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0 &&
          FileSize(dir + "/" + name) > 0) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// A game folder with the package, and the translator's folder with the
// replacement files, other work and the dictionary:
//   work/game/pc_rpkg      entries: blob, movie (3 subtitles), blob, blob
//   work/trans/No.00000000           plain replacement of entry 0
//   work/trans/No.00000002.s0        s0 replacement of entry 2 (read-only)
//   work/trans/No.00000009           names no entry
//   work/trans/notes.txt, work/trans/drafts/draft.txt
//   work/trans/dictionary.txt        two of the three subtitles, one unused record
class PatchVerbTest : public testing::Test {
 protected:
  // The three subtitles serve the three outcomes of the summary: the first is translated, the
  // second has no record and the third gets a record equal to its own text.
  PatchVerbTest() : movie_({"Hello.", "Goodbye.", "Unchanged line."}) {}

  void SetUp() override {
    if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
    MakeDirectory(Work());
    MakeDirectory(Game());
    MakeDirectory(Trans());
    MakeDirectory(Trans() + "/drafts");
    PackageBuilder builder;
    builder.AddSubFile(Pattern(60, 1));
    // The movie is entry 1, which is why the dictionary keys below are made with entry index 1.
    builder.AddSubFile(movie_.movie.bytes());
    builder.AddSubFile(Pattern(80, 2));
    builder.AddSubFile(Pattern(40, 3));
    original_ = builder.Build();
    WriteBytes(Source(), original_);
    WriteBytes(Trans() + "/No.00000000", Pattern(20, 7));
    WriteBytes(Trans() + "/No.00000002.s0", Pattern(30, 8));
    // A read-only input shows whether the run can stage and clean up such a file without clearing
    // its attribute.
    MakeReadOnly(Trans() + "/No.00000002.s0");
    // The package has entries 0 to 3, so this name matches none and must be counted as an unused
    // file.
    WriteBytes(Trans() + "/No.00000009", Pattern(5, 9));
    WriteText(Trans() + "/notes.txt", "notes of the translator");
    WriteText(Trans() + "/drafts/draft.txt", "a draft");
    const Bytes& m = movie_.movie.bytes();
    // Subtitle 1 is left out and becomes the untranslated chunk. The record for subtitle 2 repeats
    // the original text and counts as unchanged. The last key matches nothing and counts as
    // unused.
    WriteText(Dictionary(),
              DictionaryText({{SubtitleKeyOf(1, 0, m.data() + movie_.subs[0]), "Bonjour."},
                              {SubtitleKeyOf(1, 2, m.data() + movie_.subs[2]), "Unchanged line."},
                              {"No.00000077:unused", "never used"}}));
  }

  std::string Work() const { return tmp_.File("work"); }
  std::string Game() const { return Work() + "/game"; }
  std::string Trans() const { return Work() + "/trans"; }
  std::string Source() const { return Game() + "/pc_rpkg"; }
  std::string Dictionary() const { return Trans() + "/dictionary.txt"; }

  // Line ends are normalised so that the same expected texts hold for a native run and for one
  // under Wine. A cwd matters only to tests that pass relative paths.
  ProgramRun Run(const std::vector<std::string>& args, const std::string& cwd = "") {
    return WithLineFeeds(RunProgram(tmp_, RpkgpatchCommand(args, cwd)));
  }

  // A path as the tool names it.
  static std::string Shown(const std::string& path) { return ShownPath(path); }

  // Everything under work/ but the package.
  TreeSnapshot Inputs() const {
    // The package is taken out because a successful run changes it; whatever remains must be equal
    // before and after.
    TreeSnapshot tree = SnapshotTree(Work());
    tree.erase("game/pc_rpkg");
    return tree;
  }

  // The package as the run makes it from the fixture.
  void ExpectPatched() {
    // Reads the package back from disk and checks each entry by content. A failed ASSERT leaves
    // only this helper, so the calling test goes on to its next statement.
    const ReadPackage patched = ReadPackageBytes(ReadBytes(Source()));
    ASSERT_TRUE(patched.ok);
    ASSERT_EQ(4u, patched.subFiles.size());
    EXPECT_EQ(Pattern(20, 7), patched.subFiles[0]);
    EXPECT_EQ(Pattern(30, 8), patched.subFiles[2]);
    // Entry 3 has no replacement, so its original bytes must come through although the entries
    // before it changed size.
    EXPECT_EQ(Pattern(40, 3), patched.subFiles[3]);
    // The expected movie is built from the pristine one with the two records that match; the
    // middle subtitle is not listed and keeps its text.
    EXPECT_EQ(RewrittenMovie(movie_.movie,
                             {{movie_.subs[0], "Bonjour."}, {movie_.subs[2], "Unchanged line."}}),
              patched.subFiles[1]);
  }

  // Nothing but the package and the inputs is left in the game folder.
  void ExpectNoLeftovers() {
    bool exists = false;
    // Comparing the whole listing catches staging folders, outputs and temporary files whatever
    // their names are.
    EXPECT_EQ(std::vector<std::string>{"pc_rpkg"}, ListDirectory(Game(), &exists));
  }

  ScopedTempDir tmp_;
  // Keeps the offsets of the subtitle chunks beside the movie's bytes, so that keys and expected
  // results come from the same source.
  SubtitledMovie movie_;
  // The package as first built. Tests that run the program more than once write it back in
  // between, since a successful run replaces the package.
  Bytes original_;
};

TEST_F(PatchVerbTest, RunFromTheTranslatorsFolderKeepsEveryInput) {
  const TreeSnapshot before = Inputs();
  // The export's order, run from the folder holding the work, and the documented form.
  const ProgramRun older =
      Run({"patch", "../game/pc_rpkg", ".", "../game/pc_rpkg.tmp", "dictionary.txt"}, Trans());
  ASSERT_EQ(0, older.status) << older.err;
  ExpectPatched();
  EXPECT_EQ(before, Inputs());
  ExpectNoLeftovers();

  // The first run patched the package, so it is restored to give the second form of the command
  // the same starting point.
  WriteBytes(Source(), original_);
  const ProgramRun r = Run({"patch", Source(), Trans(), Dictionary()});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.out);
  // The two replaced sub-files are entry 0 (plain) and entry 2 (s0). The unused record is
  // No.00000077 and the unused file is No.00000009; notes.txt and drafts are not counted.
  EXPECT_EQ("rpkgpatch patch: " + Shown(Source()) +
                " patched: 2 sub-files replaced (1 s0, 0 s1, 1 plain), 1 movie rewritten, "
                "subtitle chunks 1 translated / 1 unchanged / 1 untranslated, 1 dictionary "
                "record unused, 1 replacement file unused\n",
            r.err);
  ExpectPatched();
  EXPECT_EQ(before, Inputs());
  EXPECT_TRUE(IsReadOnly(Trans() + "/No.00000002.s0"));
  ExpectNoLeftovers();
}

// Inputs and a package reached through relative symbolic links are staged
// as the files they lead to; the links stay.
TEST_F(PatchVerbTest, RelativeSymbolicLinksAreFollowed) {
  if (UnderWine()) GTEST_SKIP() << "POSIX links";
  const std::string links = Work() + "/links";
  MakeDirectory(links);
  // The targets are relative to the links folder. A program that resolved them from its own
  // working folder, or moved the links elsewhere without resolving them, would not find the files.
  MakeSymlink("../trans/No.00000000", links + "/No.00000000");
  MakeSymlink("../trans/No.00000002.s0", links + "/No.00000002.s0");
  MakeSymlink("../trans/dictionary.txt", links + "/dictionary.txt");
  const TreeSnapshot before = Inputs();
  const ProgramRun r = Run({"patch", Source(), links, links + "/dictionary.txt"});
  ASSERT_EQ(0, r.status) << r.err;
  ExpectPatched();
  EXPECT_EQ(before, Inputs());
}

TEST_F(PatchVerbTest, JsonReportOnStdout) {
  const ProgramRun r = Run({"patch", "--json", Source(), Trans(), Dictionary()});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  // The members are matched as text, so the expected unusedFiles value includes the report's line
  // breaks and two-space indentation. Changing the JSON layout breaks this check even if the data
  // stays the same.
  for (const char* member :
       {"\"outcome\": \"patched\"", "\"replaced\": 2", "\"s0\": 1", "\"plain\": 1",
        "\"translated\": 1", "\"unchanged\": 1", "\"untranslated\": 1", "\"unusedRecords\": 1",
        "\"unusedFiles\": [\n    \"No.00000009\"\n  ]", "\"notes.txt\"", "\"drafts\"",
        "\"message\": "}) {
    EXPECT_TRUE(TextContains(r.out, member)) << member << "\n" << r.out;
  }

  // The folder "transx" does not exist. With --json the refusal is reported on stdout in the same
  // kind of document, and the exit status is still 1.
  const ProgramRun refused = Run({"patch", "--json", Source(), Trans() + "x", Dictionary()});
  EXPECT_EQ(1, refused.status);
  EXPECT_TRUE(TextContains(refused.out, "\"outcome\": \"refused\"")) << refused.out;
  EXPECT_TRUE(TextContains(refused.out, "transx")) << refused.out;
}

// JSON documents name paths in UTF-8 whatever the system's code page (the
// parse refuses anything else); a message that quotes a character beside a
// path is in one encoding, the path's.
TEST_F(PatchVerbTest, PathsInJsonAreUtf8AndMessagesOneEncoding) {
  const std::string source = UnderWine() ? ToWinePath(Source()) : Source();
  const std::string dictionary = UnderWine() ? ToWinePath(Dictionary()) : Dictionary();
  struct Document {
    std::vector<std::string> args;
    const char* member;
    // A reference to one of the two strings above, which must therefore outlive the array.
    const std::string& path;
  };
  // The patch comes last because it changes the package; plan has to see the fixture as it was
  // made.
  const Document documents[] = {
      {{"plan", "--json", Source(), Trans(), Dictionary()}, "source", source},
      {{"dict", "check", "--json", Dictionary()}, "dictionary", dictionary},
      {{"patch", "--json", Source(), Trans(), Dictionary()}, "source", source},
  };
  for (const Document& d : documents) {
    SCOPED_TRACE(d.args[0]);
    const ProgramRun r = Run(d.args);
    nlohmann::json json;
    // The parser throws on text that is not valid UTF-8, so this line checks the encoding as well
    // as the syntax.
    ASSERT_NO_THROW(json = nlohmann::json::parse(r.out)) << r.out;
    EXPECT_EQ(d.path, json.at(d.member).get<std::string>());
    if (json.contains("message")) {
      EXPECT_TRUE(TextContains(json.at("message").get<std::string>(), d.path)) << r.out;
    }
  }

  const std::string po = Trans() + "/po.po";
  ASSERT_EQ(0, Run({"po", "export", Source(), po}).status);
  std::string text = ReadText(po);
  // Searching from the end picks the last empty translation rather than the header entry that a PO
  // file opens with.
  const size_t last = text.rfind("msgstr \"\"");
  ASSERT_NE(std::string::npos, last);
  // The 9 characters replaced are msgstr, a space and two quotes.
  text.replace(last, 9, "msgstr \"\xE2\x98\x83\"");  // U+2603, not in code page 936
  WriteText(po, text);
  const ProgramRun imported = Run({"po", "import", Source(), po, Trans() + "/po.txt"});
  EXPECT_EQ(1, imported.status);
  // Under Wine the message is in the system's code page, which lacks this character, so a question
  // mark stands in its place. The code point U+2603 is spelled out in both cases.
  const std::string shown = UnderWine() ? "'?'" : "'\xE2\x98\x83'";
  EXPECT_TRUE(TextContains(imported.err, Shown(po) + ":")) << imported.err;
  EXPECT_TRUE(TextContains(imported.err, ": U+2603 " + shown + " cannot be written")) << imported.err;
}

TEST_F(PatchVerbTest, OutputOptionAndNoneForDirectoryAndDictionary) {
  const std::string output = Game() + "/chosen.tmp";
  const ProgramRun r = Run({"patch", "--output", output, Source(), "-", "-"});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_TRUE(TextContains(r.err, "0 sub-files replaced")) << r.err;
  // With neither directory nor dictionary the run still goes through to the end, and rebuilding
  // must reproduce the package byte for byte.
  EXPECT_EQ(original_, ReadBytes(Source()));  // nothing to change: the same bytes
  EXPECT_FALSE(FileExists(output));
  ExpectNoLeftovers();
}

// A mistake: how it is made, and what the user must be told. Every file
// under the test folder stays as it was, the package included.
struct Mistake {
  // Also becomes the name of the generated test, so it may hold only letters and digits and must
  // be unique in the table.
  const char* name;
  // Prepares files and returns the arguments after "patch".
  std::function<std::vector<std::string>(PatchVerbTest&)> arrange;
  std::vector<std::string> told;  // each must be in the message
  bool saysMissing;               // the system's "no such file" text is in it
  bool nativeOnly;                // the fixture means something else under Wine
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the parameter would be shown as raw bytes.
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

// The table's lambdas are not members of the fixture and cannot reach its protected paths, so
// these short public methods pass them on.
class PatchMistakeTest : public PatchVerbTest, public testing::WithParamInterface<Mistake> {
 public:
  std::string S() { return Source(); }
  std::string T() { return Trans(); }
  std::string D() { return Dictionary(); }
  std::string W(const std::string& name) { return Work() + "/" + name; }
};

const Mistake kMistakes[] = {
    {"PlanOrderWithOutputAppended",
     [](PatchVerbTest& t) {
       // With four positional arguments the third is the output and the fourth the dictionary. The
       // appended name is thus read as a dictionary, and since no such file exists the message
       // names pc_rpkg.tmp.
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{m.S(), m.T(), m.D(), m.S() + ".tmp"};
     },
     {"pc_rpkg.tmp"},
     true,
     false},
    {"DirectoryAndDictionarySwapped",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{m.S(), m.D(), m.T()};
     },
     {"dictionary.txt: not a directory"},
     false,
     false},
    {"MisspeltDirectory",
     [](PatchVerbTest& t) {
       // Adding one letter gives "transs", which is what the message must quote.
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{m.S(), m.T() + "s", m.D()};
     },
     {"replacement directory ", "transs: "},
     true,
     false},
    {"MisspeltDictionary",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{m.S(), m.T(), m.D() + "t"};
     },
     {"dictionary ", "dictionary.txtt: "},
     true,
     false},
    {"DictionaryIsADirectory",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{m.S(), m.T(), m.T() + "/drafts"};
     },
     {"drafts: not a regular file"},
     false,
     false},
    {"UnrelatedFileAsOutput",
     [](PatchVerbTest& t) {
       // Here the order is right but the output names an existing file. The refusal protects the
       // translator's notes from being overwritten.
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{m.S(), m.T(), m.T() + "/notes.txt", m.D()};
     },
     {"output ", "notes.txt: the file already exists"},
     false,
     false},
    {"MissingSource",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{m.S() + "2", m.T(), m.D()};
     },
     {"package ", "pc_rpkg2: "},
     true,
     false},
    {"SourceIsADirectory",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{m.T() + "/drafts", m.T(), m.D()};
     },
     {"drafts: not a regular file"},
     false,
     false},
    {"SourceWithWrongMagic",
     [](PatchVerbTest& t) {
       // The file starts with "notes" instead of the four magic bytes, so the very first header
       // test fails.
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{m.T() + "/notes.txt", "-", "-"};
     },
     {"notes.txt: not a pc_rpkg package: it fails the header test of the magic \"GKPR\""},
     false,
     false},
    {"SourceWithWrongCount",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       // The index holds one entry of 20 bytes while the count says 2, which would need 40. The
       // magic is correct, so the refusal must come from the size test.
       PackageBuilder b;
       b.AddSubFile(Pattern(10, 1));
       b.SetCount(2);
       WriteBytes(m.W("game/other"), b.Build());
       return std::vector<std::string>{m.W("game/other"), "-", "-"};
     },
     {"other: not a pc_rpkg package: it fails the header test of the index size"},
     false,
     false},
    {"ReadOnlySource",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       // Set before the snapshot is taken, so the test also shows that the refused run leaves the
       // attribute in place.
       MakeReadOnly(m.S());
       return std::vector<std::string>{m.S(), m.T(), m.D()};
     },
     {"pc_rpkg: the file is read-only"},
     false,
     false},
    {"DictionaryWithLfLineEnds",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       std::string text = TxtRecords({{"a", "A"}, {"b", "B"}});
       std::string lf;
       // Dropping every CR from otherwise well-formed records leaves the line ends as the only
       // thing wrong with the dictionary.
       for (char c : text) {
         if (c != '\r') lf += c;
       }
       WriteText(m.W("lf.txt"), lf);
       return std::vector<std::string>{m.S(), m.T(), m.W("lf.txt")};
     },
     {"lf.txt: the dictionary has LF line ends"},
     false,
     false},
    {"DictionaryRecordWithoutChiEnd",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       std::string second = TxtRecord(1, "b", "B");
       // The marker has 17 characters, and the 2 more are its CR and LF, so the whole line
       // disappears and no blank line is left behind.
       second.erase(second.find("dravn_res_CHI_End"), 19);
       WriteText(m.W("cut.txt"), TxtRecord(0, "a", "A") + second + TxtRecord(2, "c", "C"));
       return std::vector<std::string>{m.S(), m.T(), m.W("cut.txt")};
     },
     // Record 0 takes lines 1 to 11; record 1's header is line 13.
     {"cut.txt:13: record 1 lacks the marker \"dravn_res_CHI_End\""},
     false,
     false},
    {"DictionaryWithoutRecords",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       // The line ends in CR LF so that the check for LF line ends passes and the lack of records
       // is what gets reported.
       WriteText(m.W("none.txt"), "just some words\r\n");
       return std::vector<std::string>{m.S(), m.T(), m.W("none.txt")};
     },
     {"none.txt: the dictionary holds no record"},
     false,
     false},
    {"DictionaryIsTheSource",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       // A header that passes the header test (no zero byte in it, so the
       // dictionary's load reads past it) followed by a loadable record.
       const std::string header = std::string("GKPR\1\1\1\1", 8) + "\x14\x14\x14\x14\1\1\1\1";
       WriteText(m.W("both"), header + "\r\n" + TxtRecord(0, "a", "A"));
       return std::vector<std::string>{m.W("both"), "-", m.W("./both")};
     },
     {"patch: dictionary ", "both: the dictionary is the source package itself"},
     false,
     false},
    {"SourceInsideTheReplacementDirectory",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       // The copy is a valid package; only its place in the replacement folder is wrong.
       WriteBytes(m.T() + "/pc_rpkg", ReadBytes(m.S()));
       return std::vector<std::string>{m.T() + "/pc_rpkg", m.T(), m.D()};
     },
     {"the source package lies inside the replacement directory"},
     false,
     false},
    {"OutputInsideTheReplacementDirectory",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{"--output", m.T() + "/out", m.S(), m.T(), m.D()};
     },
     // The output is named, not SOURCE.
     {"patch: output ", "out: the output lies inside the replacement directory"},
     false,
     false},
    {"OutputInAFolderThatDoesNotExist",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       return std::vector<std::string>{"--output", m.W("nodir/out"), m.S(), m.T(), m.D()};
     },
     {"patch: output ", "nodir does not exist: "},
     true,
     false},
    {"PlainReplacementOfTwoGibibytes",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       MakeDirectory(m.W("big"));
       // The size is 2^31 = 2147483648 bytes, one more than fits below the flag bit 0x80000000 of
       // a plain replacement's size word. The file is sparse so that it need not take up that much
       // disk space.
       if (!MakeSparseFile(m.W("big/No.00000003"), uint64_t{1} << 31))
         return std::vector<std::string>{};
       return std::vector<std::string>{m.S(), m.W("big"), "-"};
     },
     {"a plain replacement file is 2 GiB or larger"},
     false,
     false},
    {"OutputOnAnotherVolume",
     [](PatchVerbTest& t) {
       auto& m = static_cast<PatchMistakeTest&>(t);
       // Different device numbers mean different volumes. Where /dev/shm is absent or on the
       // package's own device, the empty list skips the case.
       struct stat shm, here;
       if (stat("/dev/shm", &shm) != 0 || stat(m.S().c_str(), &here) != 0 ||
           shm.st_dev == here.st_dev) {
         return std::vector<std::string>{};
       }
       return std::vector<std::string>{m.S(), m.T(), "/dev/shm/rpkgpatch-test.tmp", m.D()};
     },
     {"rpkgpatch-test.tmp: the output must be on the package's volume"},
     false,
     true},
};

TEST_P(PatchMistakeTest, IsRefusedAndTouchesNothing) {
  const Mistake& m = GetParam();
  if (m.nativeOnly && UnderWine()) GTEST_SKIP() << "not under Wine";
  // The fixture passes itself, which is what makes the table's casts to PatchMistakeTest valid.
  std::vector<std::string> args = m.arrange(*this);
  if (args.empty()) GTEST_SKIP() << "the fixture cannot be made here";
  args.insert(args.begin(), "patch");
  // Taken after arrange has run, so the files it added count as part of the state that must not
  // change.
  const TreeSnapshot before = SnapshotTree(Work());
  const ProgramRun r = Run(args);
  EXPECT_EQ(1, r.status) << r.err;
  EXPECT_EQ("", r.out);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // Together with the newline count it demands exactly one line of message.
  EXPECT_EQ(0, r.err.rfind("rpkgpatch patch: ", 0)) << r.err;
  EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  for (const std::string& part : m.told) EXPECT_TRUE(TextContains(r.err, part)) << r.err;
  // The wording for a missing file comes from the system and differs between platforms, so it is
  // left to a helper instead of the told list.
  if (m.saysMissing) {
    EXPECT_TRUE(SaysMissing(r.err)) << r.err;
  }
  EXPECT_EQ(before, SnapshotTree(Work()));
  EXPECT_EQ(original_, ReadBytes(Source()));
}

INSTANTIATE_TEST_SUITE_P(Refused, PatchMistakeTest, testing::ValuesIn(kMistakes),
                         [](const testing::TestParamInfo<Mistake>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(PatchVerbTest, ProgressByBytesEndsAtOneHundredPercent) {
  const ProgramRun quiet = Run({"patch", Source(), Trans(), Dictionary()});
  ASSERT_EQ(0, quiet.status) << quiet.err;
  // Here stderr is captured rather than shown on a terminal, so progress must stay off unless it
  // is asked for.
  EXPECT_FALSE(TextContains(quiet.err, "progress")) << quiet.err;  // not a terminal

  WriteBytes(Source(), original_);
  const ProgramRun r = Run({"patch", "--progress", Source(), Trans(), Dictionary()});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.out);  // the library's own progress line is not shown
  const size_t last = r.err.rfind("progress: ");
  ASSERT_NE(std::string::npos, last) << r.err;
  // The 17 characters compared are the whole text "progress: 100.0 %", so the last progress shown
  // must be the final one. The next check demands that 100.0 % appears only once.
  EXPECT_EQ(0, r.err.compare(last, 17, "progress: 100.0 %")) << r.err;
  EXPECT_EQ(r.err.find("100.0 %"), r.err.rfind("100.0 %")) << r.err;  // once
}

TEST_F(PatchVerbTest, ClosedStdoutDoesNotKillTheRun) {
  if (UnderWine()) GTEST_SKIP() << "POSIX pipes";
  // head exits at once; the report written later meets a closed pipe.
  const ProgramRun r =
      RunProgram(tmp_, {"bash", "-c", "\"$@\" | head -c 0; exit \"${PIPESTATUS[0]}\"", "bash",
                        RpkgpatchPath(), "patch", "--json", Source(), Trans(), Dictionary()});
  // The shell exits with the status of the pipeline's first program. Had SIGPIPE ended that
  // program, the status would be 128 + 13 = 141 instead of 0.
  EXPECT_EQ(0, r.status) << r.err;
  ExpectPatched();
}

TEST_F(PatchVerbTest, StagesByCopyingWhenTheInputsAreOnAnotherVolume) {
  if (UnderWine()) GTEST_SKIP() << "one volume under Wine";
  struct stat shm, here;
  if (stat("/dev/shm", &shm) != 0 || stat(Source().c_str(), &here) != 0 ||
      shm.st_dev == here.st_dev) {
    GTEST_SKIP() << "no second volume";
  }
  // The process id keeps test processes that run at the same time apart, as this folder lies
  // outside the test's own temporary one.
  const std::string dir = "/dev/shm/rpkgpatch-test-" + std::to_string(getpid());
  MakeDirectory(dir);
  WriteBytes(dir + "/No.00000000", Pattern(20, 7));
  WriteBytes(dir + "/No.00000002.s0", Pattern(30, 8));
  WriteText(dir + "/dictionary.txt", ReadText(Dictionary()));
  const TreeSnapshot before = SnapshotTree(dir);
  const ProgramRun r = Run({"patch", Source(), dir, dir + "/dictionary.txt"});
  // EXPECT rather than ASSERT from here on, so that a failure still reaches the removal of the
  // folder at the end.
  EXPECT_EQ(0, r.status) << r.err;
  ExpectPatched();
  EXPECT_EQ(before, SnapshotTree(dir));
  ExpectNoLeftovers();
  RunProgram(tmp_, {"rm", "-rf", dir});
}

// A write that fails during the run (a file-size limit of 2 KiB on a
// 2.5 KiB output): reported, and nothing of the user's changed.
TEST_F(PatchVerbTest, WriteFailureDuringTheRunChangesNothing) {
  if (UnderWine()) GTEST_SKIP() << "POSIX limits";
  const TreeSnapshot before = SnapshotTree(Work());
  const ProgramRun r =
      RunProgram(tmp_, {"bash", "-c", "ulimit -f 2 && exec \"$@\"", "bash", RpkgpatchPath(),
                        "patch", Source(), Trans(), Dictionary()});
  // A write beyond the limit raises SIGXFSZ, which ends a process by default. Status 1 with a
  // message shows that the program outlived it and handled the failed write.
  EXPECT_EQ(1, r.status);
  EXPECT_TRUE(TextContains(r.err, "pc_rpkg: the output could not be written")) << r.err;
  EXPECT_TRUE(TextContains(r.err, "free on the volume now); it is unchanged")) << r.err;
  EXPECT_EQ(before, SnapshotTree(Work()));
}

// A tmpfs of 1 MiB holding a package of 600 KiB: the output does not fit.
TEST_F(PatchVerbTest, TooLittleFreeSpaceIsRefusedUpFront) {
  if (UnderWine()) GTEST_SKIP() << "mounts are POSIX";
  const std::string mountPoint = tmp_.File("small");
  MakeDirectory(mountPoint);
  // Mounting needs privileges that many test machines do not give, so a failed mount skips the
  // test instead of failing it.
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root): the free-space case is not run";
  }
  PackageBuilder builder;
  // 600 * 1024 = 614400 bytes leave at most 424 KiB of the 1 MiB free, less than the second copy
  // the run has to write. Header and index add too little to change the rounded 600.0 KiB in the
  // message.
  builder.AddSubFile(Pattern(600 * 1024, 5));
  const Bytes package = builder.Build();
  const std::string source = mountPoint + "/pc_rpkg";
  WriteBytes(source, package);
  const TreeSnapshot before = SnapshotTree(mountPoint);
  const ProgramRun r = Run({"patch", source, "-", "-"});
  EXPECT_EQ(1, r.status);
  EXPECT_TRUE(TextContains(r.err, "not enough free space: the run writes 600.0 KiB")) << r.err;
  EXPECT_EQ(before, SnapshotTree(mountPoint));
  EXPECT_EQ(package, ReadBytes(source));
  // The checks above use EXPECT so that control gets here; a folder that is still mounted could
  // not be removed with the temporary directory.
  umount(mountPoint.c_str());
}

// The game folder mounted read-only: the patched package could not be
// put there, so nothing is started.
TEST_F(PatchVerbTest, FolderThatTakesNoFilesIsRefused) {
  if (UnderWine()) GTEST_SKIP() << "mounts are POSIX";
  if (mount(Game().c_str(), Game().c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount here (needs root)";
  }
  // Linux ignores the read-only flag when a bind mount is first made, so a second call has to
  // remount it with that flag.
  if (mount(nullptr, Game().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    umount(Game().c_str());
    GTEST_SKIP() << "cannot remount read-only here";
  }
  const TreeSnapshot before = SnapshotTree(Work());
  const ProgramRun r = Run({"patch", Source(), Trans(), Dictionary()});
  // Unmounted before the checks, so that no failure can leave the mount behind.
  umount(Game().c_str());
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("rpkgpatch patch: " + Game() +
                ": cannot create files in the package's folder: Read-only file system\n",
            r.err);
  EXPECT_EQ(before, SnapshotTree(Work()));
}

// Replacement names in another case: where the system's names ignore case
// the run opens them, so they are staged and used; on POSIX they name other
// files and are left alone. plan and the summary say what the run does.
TEST_F(PatchVerbTest, ReplacementNamesInAnotherCaseFollowTheSystemsRule) {
  ASSERT_EQ(0, std::rename((Trans() + "/No.00000000").c_str(), (Trans() + "/no.00000000").c_str()));
  ASSERT_EQ(0, std::rename((Trans() + "/No.00000002.s0").c_str(),
                           (Trans() + "/No.00000002.S0").c_str()));
  const TreeSnapshot before = Inputs();
  // plan runs before patch because patch changes the package; both must judge the names by the
  // same rule.
  const ProgramRun plan = Run({"plan", Source(), Trans(), Dictionary()});
  const ProgramRun r = Run({"patch", Source(), Trans(), Dictionary()});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(before, Inputs());
  ExpectNoLeftovers();
  const ReadPackage patched = ReadPackageBytes(ReadBytes(Source()));
  ASSERT_TRUE(patched.ok);
  if (UnderWine()) {
    ExpectPatched();
    EXPECT_TRUE(TextContains(r.err, "2 sub-files replaced (1 s0, 0 s1, 1 plain)")) << r.err;
    EXPECT_TRUE(TextContains(plan.out, "entry 0 ")) << plan.out;
    EXPECT_FALSE(TextContains(plan.out, "no.00000000: not named")) << plan.out;
    EXPECT_FALSE(TextContains(plan.out, "No.00000002.S0: not named")) << plan.out;
    // The list is in byte order, where the capital N sorts before the small n, so no.00000000
    // comes last.
    EXPECT_TRUE(TextContains(plan.out, "a patch stages: 3: No.00000002.S0, No.00000009, no.00000000"))
        << plan.out;
  } else {
    // On POSIX the renamed files match no entry, so entries 0 and 2 keep the bytes they were built
    // with.
    EXPECT_EQ(Pattern(60, 1), patched.subFiles[0]);
    EXPECT_EQ(Pattern(80, 2), patched.subFiles[2]);
    EXPECT_TRUE(TextContains(r.err, "0 sub-files replaced")) << r.err;
    EXPECT_TRUE(TextContains(plan.out, "no.00000000: not named like a replacement file"))
        << plan.out;
    EXPECT_TRUE(TextContains(plan.out, "No.00000002.S0: not named like a replacement file"))
        << plan.out;
  }
}

// A SOURCE that is a symbolic link: the file it leads to is patched and
// named, the link stays a link.
TEST_F(PatchVerbTest, SymbolicLinkAsSourcePatchesTheFileItLeadsTo) {
  if (UnderWine()) GTEST_SKIP() << "POSIX links";
  const std::string ex = Work() + "/ex";
  MakeDirectory(ex);
  MakeSymlink("../game/pc_rpkg", ex + "/pc_rpkg");
  // The message names the resolved file, and the temporary directory may itself lie behind a link,
  // so the expected path is resolved too. realpath allocates this result, which must be freed.
  char* real = realpath(Source().c_str(), nullptr);
  ASSERT_NE(nullptr, real);
  const std::string resolved = real;
  free(real);
  const ProgramRun r = Run({"patch", ex + "/pc_rpkg", Trans(), Dictionary()});
  ASSERT_EQ(0, r.status) << r.err;
  ExpectPatched();
  ExpectNoLeftovers();
  struct stat link;
  // lstat looks at the link itself; stat would follow it and report a regular file.
  ASSERT_EQ(0, lstat((ex + "/pc_rpkg").c_str(), &link));
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  bool exists = false;
  // The link's folder must hold nothing but the link, which shows that no temporary file was left
  // beside it.
  EXPECT_EQ(std::vector<std::string>{"pc_rpkg"}, ListDirectory(ex, &exists));
  EXPECT_EQ(0, r.err.rfind("rpkgpatch patch: " + resolved + " (the file the link " + ex +
                               "/pc_rpkg leads to) patched: 2 sub-files replaced",
                           0))
      << r.err;
}

// The patched package keeps the package's permission bits, whatever the
// umask would give a new file.
TEST_F(PatchVerbTest, PatchedPackageKeepsTheFileMode) {
  if (UnderWine()) GTEST_SKIP() << "POSIX modes";
  // In each pair the mode differs from what a new file would get from 0666 and the umask. For
  // example, 0666 with umask 022 gives 0644, not 0664, so a program that just creates the file
  // fails the check.
  const struct {
    mode_t mode;
    mode_t umask;
  } kCases[] = {{0600, 022}, {0664, 022}, {0640, 077}, {0604, 002}};
  for (const auto& c : kCases) {
    WriteBytes(Source(), original_);
    ASSERT_EQ(0, chmod(Source().c_str(), c.mode));
    // The child process inherits this umask. It is put back before the ASSERT below, because an
    // early return would otherwise leave it set for later tests.
    const mode_t previous = umask(c.umask);
    const ProgramRun r = Run({"patch", Source(), "-", "-"});
    umask(previous);
    ASSERT_EQ(0, r.status) << r.err;
    struct stat st;
    ASSERT_EQ(0, stat(Source().c_str(), &st));
    // The mask 07777 drops the file type from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(c.mode, st.st_mode & 07777) << std::oct << c.mode << " with umask " << c.umask;
  }
}

// A dictionary that `dict check` flags is applied all the same, with a
// warning that names the finding and points to the check.
struct DictionaryWarning {
  const char* name;
  // Takes the dictionary text written by SetUp and returns the flawed one to write in its place; a
  // case may ignore its argument and build a new text.
  std::function<std::string(const std::string& fixture)> text;  // from the fixture's text
  const char* finding;
};

void PrintTo(const DictionaryWarning& w, std::ostream* os) { *os << w.name; }

// Adds only the parameter; the folders and the package are those of the base fixture.
class PatchDictionaryWarningTest : public PatchVerbTest,
                                   public testing::WithParamInterface<DictionaryWarning> {};

const DictionaryWarning kDictionaryWarnings[] = {
    {"ByteOrderMark", [](const std::string& text) { return "\xEF\xBB\xBF" + text; },
     "byte-order mark"},
    {"TranslationSavedAsUtf8",
     [](const std::string& text) {
       std::string utf8 = text;
       utf8.replace(utf8.find("Bonjour."), 8, "\xE4\xB8\xAD\xE6\x96\x87");  // 中文 in UTF-8
       return utf8;
     },
     "looks saved as UTF-8"},
    {"BytesNotCodePage936",
     [](const std::string& text) {
       std::string bad = text;
       bad.replace(bad.find("Bonjour."), 8, "Bon\xFFjour.");
       return bad;
     },
     "not code page 936"},
    {"RecordsOutOfKeyOrder",
     [](const std::string&) {
       return TxtRecords({{"No.00000077:unused", "never used"}, {"No.00000001:a", "A"}});
     },
     "out of key order"},
    {"DuplicateKeysAndAnEmptyTranslation",
     [](const std::string&) {
       return TxtRecords({{"No.00000001:a", "A"}, {"No.00000001:a", "B"}, {"No.00000002:b", ""}});
     },
     "duplicate keys"},
};

TEST_P(PatchDictionaryWarningTest, IsAppliedWithAWarning) {
  const DictionaryWarning& w = GetParam();
  WriteText(Dictionary(), w.text(ReadText(Dictionary())));
  const TreeSnapshot before = Inputs();
  const ProgramRun r = Run({"patch", Source(), Trans(), Dictionary()});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ(before, Inputs());
  EXPECT_TRUE(TextContains(r.err, "rpkgpatch patch: warning: " + Shown(Dictionary())))
      << r.err;
  EXPECT_TRUE(TextContains(r.err, w.finding)) << r.err;
  EXPECT_TRUE(TextContains(r.err, "rpkgpatch dict check")) << r.err;
  // Each finding in the words of `dict check`: the sentence after the
  // file (and line) is the one it prints.
  const ProgramRun check = Run({"dict", "check", Dictionary()});
  const std::string warningHead = "rpkgpatch patch: warning: " + Shown(Dictionary());
  size_t sentences = 0;
  for (size_t at = r.err.find(warningHead); at != std::string::npos;
       at = r.err.find(warningHead, at + 1)) {
    std::string line = r.err.substr(at + warningHead.size());
    line = line.substr(0, line.find('\n'));
    if (TextContains(line, "rpkgpatch dict check")) continue;
    const std::string sentence = line.substr(line.find(": ") + 2);
    EXPECT_TRUE(TextContains(check.out, sentence)) << sentence << "\n" << check.out;
    ++sentences;
  }
  EXPECT_GT(sentences, 0u) << r.err;
  // The summary stays the last line.
  EXPECT_TRUE(TextContains(r.err.substr(r.err.rfind("rpkgpatch patch: ")), " patched: "))
      << r.err;

  WriteBytes(Source(), original_);
  const ProgramRun json = Run({"patch", "--json", Source(), Trans(), Dictionary()});
  ASSERT_EQ(0, json.status) << json.err;
  const size_t warnings = json.out.find("\"warnings\": [");
  ASSERT_NE(std::string::npos, warnings) << json.out;
  EXPECT_NE(std::string::npos, json.out.find(w.finding, warnings)) << json.out;
}

INSTANTIATE_TEST_SUITE_P(Dictionaries, PatchDictionaryWarningTest,
                         testing::ValuesIn(kDictionaryWarnings),
                         [](const testing::TestParamInfo<DictionaryWarning>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(PatchVerbTest, CleanDictionaryGivesNoWarning) {
  const ProgramRun r = Run({"patch", Source(), Trans(), Dictionary()});
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_FALSE(TextContains(r.err, "warning")) << r.err;
  WriteBytes(Source(), original_);
  const ProgramRun json = Run({"patch", "--json", Source(), Trans(), Dictionary()});
  // The member is present even when there is nothing to warn about, so a reader of the report can
  // rely on finding an array.
  EXPECT_TRUE(TextContains(json.out, "\"warnings\": []")) << json.out;
}

TEST_F(PatchVerbTest, OutputGivenTwiceIsAUsageError) {
  const TreeSnapshot before = SnapshotTree(Work());
  // One value is given as a separate argument and the other after an equals sign, so both
  // spellings must count as the same option.
  const ProgramRun r = Run({"patch", "--output", Game() + "/a.tmp", "--output=" + Game() + "/b.tmp",
                            Source(), Trans(), Dictionary()});
  EXPECT_EQ(2, r.status) << r.err;
  EXPECT_TRUE(TextContains(r.err, "--output given more than once")) << r.err;
  EXPECT_EQ(before, SnapshotTree(Work()));
}

TEST_F(PatchVerbTest, HelpSaysInputsAreKeptAndWhatIsRefused) {
  const ProgramRun r = Run({"patch", "--help"});
  // Help that was asked for is a success: it goes to stdout with status 0, unlike the usage error
  // above with its status 2.
  EXPECT_EQ(0, r.status);
  for (const char* part : {"usage: rpkgpatch patch [--output FILE] [--undo FILE] [--json] [--progress] SOURCE "
                           "REPLACEMENT_DIR DICTIONARY",
                           "Inputs are kept", "Refused before anything is written", "not a package",
                           "read-only", "LF line ends", "another volume", "free space",
                           "SIGHUP"}) {
    EXPECT_TRUE(TextContains(r.out, part)) << part << "\n" << r.out;
  }
}

// A package of 1 GiB held sparse (its 512 sub-files read as zeros), so that
// a run or an extract takes a while to write: signals land while the output
// grows.
class LargePackageTest : public PatchVerbTest {
 protected:
  static constexpr uint32_t kEntries = 512;
  // 2 MiB per entry; 512 of them make 1 GiB.
  static constexpr uint64_t kEntrySize = 2u << 20;

  // Header and index of a package whose data follows as one sparse region.
  bool MakeLargePackage() {
    // An index entry takes 20 bytes: 8 zero bytes, an 8-byte data offset and a 4-byte size. For
    // 512 entries that is 10240 bytes.
    const uint32_t infoSize = 20 * kEntries;
    Bytes head = B("GKPR");
    PutU32(head, kEntries);
    PutU32(head, infoSize);
    PutU32(head, 0);  // no extra table
    // The header is four fields of 4 bytes, so the data starts at 16 + 10240 = 10256. Entry 1 then
    // begins at 10256 + 2097152 = 2107408.
    const uint64_t dataStart = 16 + infoSize;
    for (uint32_t i = 0; i < kEntries; ++i) {
      head.insert(head.end(), 8, 0);
      PutU64(head, dataStart + i * kEntrySize);
      PutU32(head, static_cast<uint32_t>(kEntrySize));
    }
    // Replaces the small package that SetUp wrote. A false result means the file could not be
    // made, and the tests then skip.
    return MakeSparseFile(Source(), dataStart + kEntries * kEntrySize, 0, head);
  }
};

class PatchSignalTest : public LargePackageTest, public testing::WithParamInterface<int> {};

TEST_P(PatchSignalTest, EndsTheRunAndLeavesSourceUnchanged) {
  // Wine turns SIGINT into the console's Ctrl-C event; other signals end it.
  if (UnderWine() && GetParam() != SIGINT) GTEST_SKIP() << "only SIGINT reaches a Wine program";
  if (!MakeLargePackage()) GTEST_SKIP() << "no sparse files here";
  // Identity, size and time of the file are compared instead of its 1 GiB of contents; a new inode
  // number would mean that the package had been replaced.
  struct stat sourceBefore;
  ASSERT_EQ(0, stat(Source().c_str(), &sourceBefore));
  const TreeSnapshot inputs = Inputs();
  const std::string output = Game() + "/out.tmp";
  StartedProgram program = StartProgram(
      tmp_, RpkgpatchCommand({"patch", "--output", output, Source(), Trans(), Dictionary()}, ""));
  ASSERT_GT(program.pid, 0);
  // Once the output holds a byte the run is past its checks and is writing, which is the phase the
  // signal is meant to hit.
  ASSERT_TRUE(WaitForGrowth(output));
  kill(program.pid, GetParam());
  const ProgramRun r = WithLineFeeds(WaitForProgram(program));
  // All three signals must give 130, which is 128 + 2 for SIGINT; SIGTERM and SIGHUP do not get
  // numbers of their own.
  EXPECT_EQ(130, r.status) << r.err;
  EXPECT_EQ("rpkgpatch patch: interrupted; " + Shown(Source()) + " is unchanged\n", r.err);
  struct stat sourceAfter;
  ASSERT_EQ(0, stat(Source().c_str(), &sourceAfter));
  EXPECT_EQ(sourceBefore.st_ino, sourceAfter.st_ino);  // never replaced
  EXPECT_EQ(sourceBefore.st_size, sourceAfter.st_size);
  EXPECT_EQ(sourceBefore.st_mtime, sourceAfter.st_mtime);
  EXPECT_EQ(inputs, Inputs());
  ExpectNoLeftovers();
}

// An extract stopped while it writes leaves only complete files under the
// names the run takes.
TEST_F(LargePackageTest, InterruptedExtractLeavesNoTruncatedReplacement) {
  if (UnderWine()) GTEST_SKIP() << "POSIX signals";
  if (!MakeLargePackage()) GTEST_SKIP() << "no sparse files here";
  const std::string dir = Work() + "/extracted";
  StartedProgram program = StartProgram(tmp_, RpkgpatchCommand({"extract", Source(), dir}, ""));
  ASSERT_GT(program.pid, 0);
  // Any sub-file being written will do: under load a single entry's
  // partial file may come and go between two looks.
  ASSERT_TRUE(WaitForPartialFile(dir));
  kill(program.pid, SIGINT);
  // The folder may be listed only after the program has ended, as files could still be renamed or
  // removed before that. The exit status is not checked here.
  WaitForProgram(program);
  bool listed = false;
  for (const std::string& name : ListDirectory(dir, &listed)) {
    // A finished name such as No.00000007 has 11 characters and must hold the full 2 MiB. A longer
    // name may only be the same 11 characters followed by ".partial".
    if (name.size() == 11) {
      EXPECT_EQ(static_cast<int64_t>(kEntrySize), FileSize(dir + "/" + name)) << name;
    } else {
      EXPECT_EQ(".partial", name.substr(11)) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, PatchSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           // The names are chosen by constant because signal numbers would say
                           // little in a test's name.
                           return std::string(info.param == SIGINT    ? "Sigint"
                                              : info.param == SIGTERM ? "Sigterm"
                                                                      : "Sighup");
                         });

// A signal in the run's closing second (the output is complete and gone
// from its name) ends with the truth: patched and exit 0, or interrupted
// with the package untouched.
TEST_F(PatchVerbTest, SignalInTheClosingSecondReportsWhatHappened) {
  const std::string output = Game() + "/out.tmp";
  StartedProgram program = StartProgram(
      tmp_, RpkgpatchCommand({"patch", "--output", output, Source(), Trans(), Dictionary()}, ""));
  ASSERT_GT(program.pid, 0);
  // The package is small, so the output may have come and gone before the first look. Either sight
  // of it is accepted, and the loop below then waits until the name is free.
  ASSERT_TRUE(WaitForGrowth(output) || !FileExists(output));
  while (FileExists(output)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  kill(program.pid, SIGINT);
  const ProgramRun r = WithLineFeeds(WaitForProgram(program));
  // Which branch is taken depends on timing and both are right; what counts is that exit status,
  // message and package agree with each other.
  if (r.status == 0) {
    EXPECT_TRUE(TextContains(r.err, "patched:")) << r.err;
    ExpectPatched();
  } else {
    EXPECT_EQ(130, r.status) << r.err;
    EXPECT_TRUE(TextContains(r.err, "interrupted;")) << r.err;
    // An interrupted run must leave the original bytes, even though the complete output had
    // already been written.
    EXPECT_EQ(original_, ReadBytes(Source()));
  }
  ExpectNoLeftovers();
}

}  // namespace
}  // namespace test
}  // namespace vemtra
