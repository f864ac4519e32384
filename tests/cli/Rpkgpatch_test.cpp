// The rpkgpatch host as a user runs it: the built program, its exit status
// and its two output streams.
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

// The program: VEMTRA_BUILD_DIR/cli/rpkgpatch, or beside this test's build
// folder when the variable is not set.
std::string ToolPath() {
  const char* buildDir = std::getenv("VEMTRA_BUILD_DIR");
  // An empty variable counts as unset; otherwise the path would become "/cli/rpkgpatch" at the
  // root.
  if (buildDir != nullptr && buildDir[0] != '\0') return std::string(buildDir) + "/cli/rpkgpatch";
  char self[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length n. On
  // failure n is -1 and "." is used instead.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(".");
  dir = dir.substr(0, dir.rfind('/'));  // .../tests
  // Two cuts climb two levels: /b/tests/x becomes /b/tests, then /b, and the result is
  // /b/cli/rpkgpatch. With "." there is no slash, substr keeps everything and the result is
  // "./cli/rpkgpatch".
  return dir.substr(0, dir.rfind('/')) + "/cli/rpkgpatch";
}

// Under Wine the call goes through the shared helper; otherwise the program is started directly,
// with each argument as its own element, so spaces need no quoting.
ProgramRun RunTool(const ScopedTempDir& tmp, const std::vector<std::string>& args) {
  if (UnderWine()) return RunRpkgpatch(tmp, args);
  std::vector<std::string> command = {ToolPath()};
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram(tmp, command);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The string is built from the iterator range, so zero bytes inside a package do not end the
// search early.
bool Contains(const Bytes& bytes, const std::string& part) {
  return Contains(std::string(bytes.begin(), bytes.end()), part);
}

class RpkgpatchTest : public testing::Test {
 protected:
  ProgramRun Run(const std::vector<std::string>& args) { return RunTool(tmp_, args); }
  ScopedTempDir tmp_;
};

TEST_F(RpkgpatchTest, HelpGoesToStdout) {
  for (const char* option : {"--help", "-h"}) {
    const ProgramRun r = Run({option});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "usage: rpkgpatch <verb>")) << r.out;
    EXPECT_TRUE(Contains(r.out, "rpkgpatch patch [--output FILE] [--undo FILE] [--json] [--progress] SOURCE "
                                "REPLACEMENT_DIR DICTIONARY"));
    // Help that was asked for is a result, so stderr stays empty; the usage text after an error
    // goes the other way round.
    EXPECT_EQ(r.err, "");
  }
  const ProgramRun verbHelp = Run({"list", "--help"});
  EXPECT_EQ(verbHelp.status, 0);
  EXPECT_TRUE(Contains(verbHelp.out, "usage: rpkgpatch list PACKAGE")) << verbHelp.out;
}

TEST_F(RpkgpatchTest, UsageErrorsExitTwoWithTheUsageOnStderr) {
  // The argument counts probe both sides of what is allowed: two and five for patch, none and two
  // for list. With --output, a fourth plain argument is already one too many.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"frobnicate"},
      {"--bogus"},
      {"patch", "a", "b"},
      {"patch", "a", "b", "c", "d", "e"},
      {"patch", "--output", "o", "a", "b", "c", "d"},
      {"patch", "--bogus", "a", "b", "c"},
      {"list"},
      {"list", "a", "b"},
      {"example"},
  };
  for (const auto& args : wrong) {
    const ProgramRun r = Run(args);
    // The first case has no arguments, so args[0] may be read only after the empty check.
    const std::string shown = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_TRUE(Contains(r.err, "usage: rpkgpatch")) << shown << ": " << r.err;
  }
}

TEST_F(RpkgpatchTest, ExampleListPatchList) {
  const std::string dir = tmp_.File("example");
  const ProgramRun example = Run({"example", dir});
  ASSERT_EQ(example.status, 0);
  const std::string package = dir + "/pc_rpkg";
  // The hint shows the documented three-argument form.
  const std::string shown = ShownPath(dir);
  // The line break at the end of the search string shows that the hint stops after the dictionary,
  // without a fourth path.
  EXPECT_TRUE(Contains(example.out, "rpkgpatch patch " + shown + "/pc_rpkg " + shown +
                                        "/replacements " + shown + "/dictionary.txt\n"))
      << example.out;

  const ProgramRun before = Run({"list", package});
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_TRUE(Contains(before.out, "6 sub-files")) << before.out;
  EXPECT_TRUE(Contains(before.out, "movie, 3 subtitle chunks selected")) << before.out;
  EXPECT_TRUE(Contains(before.out, "value 0x000577C9")) << before.out;
  const Bytes original = ReadBytes(package);
  // Finding the English line before the patch gives its absence afterwards a meaning.
  EXPECT_TRUE(Contains(original, "Welcome to the example."));

  // In the four-argument form the third path is a working file. The result ends up in the package
  // itself and the working file must be gone afterwards, while the replacements and the dictionary
  // stay.
  const ProgramRun patch = Run({"patch", package, dir + "/replacements", dir + "/pc_rpkg.tmp",
                             dir + "/dictionary.txt"});
  EXPECT_EQ(patch.status, 0) << patch.err;
  EXPECT_EQ(patch.out, "");
  EXPECT_TRUE(Contains(patch.err, ShownPath(package) + " patched: 2 sub-files replaced")) << patch.err;
  EXPECT_TRUE(FileExists(dir + "/replacements/No.00000001"));
  EXPECT_TRUE(FileExists(dir + "/dictionary.txt"));
  EXPECT_FALSE(FileExists(dir + "/pc_rpkg.tmp"));

  // Entry 1 took the plain replacement, entry 4 the s0 file, and the movie
  // carries two translations while its untranslated line stays.
  const ReadPackage patched = ReadPackageBytes(ReadBytes(package));
  ASSERT_TRUE(patched.ok);
  ASSERT_EQ(patched.subFiles.size(), 6u);
  // For entry 1 the word is the size with the top bit set; a size of 21 bytes, for example, gives
  // 0x80000015.
  EXPECT_EQ(patched.entries[1].storedSizeWord, 0x80000000u | patched.subFiles[1].size());
  // Entry 4 keeps a size word of 0 although its 26 bytes are there, so its length cannot be read
  // from this word.
  EXPECT_EQ(patched.entries[4].storedSizeWord, 0u);
  EXPECT_EQ(patched.subFiles[4], B("s0 replacement of entry 4\n"));
  EXPECT_TRUE(patched.subFiles[3].empty());
  const Bytes& movie = patched.subFiles[2];
  EXPECT_FALSE(Contains(movie, "Welcome to the example."));
  // The movie holds code page 936, so the expected texts are spelled as bytes and not as the UTF-8
  // of this source.
  EXPECT_TRUE(Contains(movie, "\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD\xCA\xBE\xC0\xFD\xA1\xA3"));  // 欢迎来到示例。
  EXPECT_TRUE(Contains(movie, "\xBE\xE7\xD6\xD5\xA1\xA3"));                                  // 剧终。
  EXPECT_TRUE(Contains(movie, "This line has no translation."));
  EXPECT_TRUE(Contains(movie, "Bienvenue dans l'exemple."));

  const ProgramRun after = Run({"list", package});
  EXPECT_EQ(after.status, 0);
  EXPECT_TRUE(Contains(after.out, "value 0x01000100")) << after.out;
  EXPECT_TRUE(Contains(after.out, "0x80000015")) << after.out;
}

TEST_F(RpkgpatchTest, FailuresExitOneWithTheReason) {
  // The two "-" leave out the replacements and the dictionary, so the missing source is the only
  // thing that can fail.
  const ProgramRun missing = Run({"patch", tmp_.File("missing"), "-", tmp_.File("out"), "-"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Contains(missing.err, "missing: ") && SaysMissing(missing.err)) << missing.err;

  WriteText(tmp_.File("not-a-package"), "hello, world, this is text");
  const ProgramRun list = Run({"list", tmp_.File("not-a-package")});
  EXPECT_EQ(list.status, 1);
  EXPECT_TRUE(Contains(list.err, "wrong magic")) << list.err;

  ASSERT_EQ(Run({"example", tmp_.File("ex")}).status, 0);
  const ProgramRun again = Run({"example", tmp_.File("ex")});
  // A second run must not overwrite the first example. This is status 1, not 2, because the
  // command line itself is correct.
  EXPECT_EQ(again.status, 1);
  EXPECT_TRUE(Contains(again.err, "already exists")) << again.err;

  // A refused patch leaves everything in place.
  const std::string ex = tmp_.File("ex");
  // The replacement directory is ex itself, which also holds the package and the output path.
  const ProgramRun refused = Run({"patch", ex + "/pc_rpkg", ex, ex + "/out", ex + "/dictionary.txt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Contains(refused.err, "inside the replacement directory")) << refused.err;
  EXPECT_TRUE(FileExists(ex + "/replacements/No.00000001"));
}

TEST_F(RpkgpatchTest, PathsTheAnsiCodePageCannotHoldAreNamed) {
  // Hangul is in neither code page 1252 nor 936: the narrow command line
  // would hold '?' for it and the file would be looked for under another
  // name. The wide command line is read and the characters named.
  if (!UnderWine()) GTEST_SKIP() << "a Windows host's command line";
  // The three bytes are U+D55C in UTF-8, the code point the message must name. The file is written
  // with a valid header, so only its path can be at fault.
  const std::string po = tmp_.File("\xED\x95\x9C.po");
  WriteText(po, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n");
  const ProgramRun r = Run({"po", "stats", po});
  EXPECT_EQ(1, r.status);
  EXPECT_TRUE(Contains(r.err, "cannot hold U+D55C; the tools take paths in code page ")) << r.err;
  EXPECT_EQ("", r.out);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
