// The command line of every verb read by the one parser: each case is a
// command line, the exit status it gives and the first line on stderr.
// Usage errors (exit 2) also show the verb's usage line and print nothing
// on stdout; none of the cases writes a file.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/WineHostRun.h"

namespace vemtra {
namespace test {
namespace {

struct CommandLineCase {
  // The arguments without the program's name. The first must be the verb, because the test builds
  // the expected usage line from it.
  std::vector<std::string> args;
  // In the table, 2 is a command line that was refused, 1 a well-formed one whose file cannot be
  // opened, and 0 a request for help.
  int status;
  // Compared as a whole line, not as a prefix. Empty means that the first line on stderr must be
  // empty, as it is for help.
  std::string firstErrLine;
};

// Text without a newline comes back whole, because find then gives npos and substr stops at the
// end.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// For "a\nb\nc" this gives "b". The check for npos matters: npos + 1 wraps round to 0, and a text
// of one line would return that line as its own second. A newline at the very end gives an empty
// string.
std::string SecondLine(const std::string& text) {
  const size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : FirstLine(text.substr(end + 1));
}

// Operands such as a and b name no real files; a usage error has to come before anything is
// opened. Many rows show that an option was accepted by failing on something later: apply with
// --undo=u.undo and one operand complains about the operands, not the option. An empty value is
// fine for --notes= but not for --undo=. The rows with status 1 need a working directory that has
// no file called --json or -.
const CommandLineCase kCases[] = {
    // --name=value is the same as --name value, for every value option.
    {{"apply", "--undo=u.undo", "a"}, 2, "rpkgpatch apply: expected BUNDLE_DIR PACKAGE"},
    {{"bundle", "create", "--title=T", "--notes=", "a"},
     2,
     "rpkgpatch bundle: create expects BUNDLE_DIR SOURCE REPLACEMENT_DIR DICTIONARY"},
    {{"patch", "--undo=", "a", "b", "c"}, 2, "rpkgpatch patch: --undo needs FILE"},
    {{"plan", "a", "b", "c", "--max-cps=x"},
     2,
     "rpkgpatch plan: --max-cps x: expected a number, 0 for off"},
    {{"dict", "check", "d", "--max-line", "1.5", "--package=p"},
     2,
     "rpkgpatch dict: --max-line 1.5: expected a whole number, 0 for off"},
    {{"subtitles", "--format=txt", "a", "b"},
     2,
     "rpkgpatch subtitles: --format txt: expected srt, vtt or ass"},
    {{"po", "export", "--language=zh CN", "a", "b"},
     2,
     "rpkgpatch po: --language takes a language tag such as zh_CN (letters, digits, _ - @ .)"},
    // "--" ends the options; "-" is an operand.
    {{"list", "--", "--json"}, 1, "rpkgpatch list: --json: cannot open the file"},
    {{"list", "-"}, 1, "rpkgpatch list: -: cannot open the file"},
    {{"restore", "--", "-x"}, 2, "rpkgpatch restore: expected PACKAGE UNDO_FILE"},
    {{"extract", "--", "-a"}, 2, "rpkgpatch extract: expected PACKAGE DIR [INDEX...]"},
    // A value option at the end lacks its value.
    {{"patch", "a", "b", "c", "--undo"}, 2, "rpkgpatch patch: --undo needs FILE"},
    {{"apply", "a", "b", "--undo"}, 2, "rpkgpatch apply: --undo needs FILE"},
    {{"bundle", "create", "a", "b", "c", "d", "--title"},
     2,
     "rpkgpatch bundle: --title needs TEXT"},
    {{"po", "export", "a", "b", "--language"}, 2, "rpkgpatch po: --language needs LL"},
    {{"subtitles", "a", "b", "--format"}, 2, "rpkgpatch subtitles: --format needs srt|vtt|ass"},
    {{"dict", "check", "d", "--package"}, 2, "rpkgpatch dict: --package needs PACKAGE"},
    {{"plan", "a", "b", "c", "--min-duration"}, 2, "rpkgpatch plan: --min-duration needs MS"},
    // An option the verb does not know, a flag given a value.
    {{"example", "--json"}, 2, "rpkgpatch example: unknown option --json"},
    {{"list", "--json", "a"}, 2, "rpkgpatch list: unknown option --json"},
    {{"restore", "--force", "a", "b"}, 2, "rpkgpatch restore: unknown option --force"},
    {{"extract", "a", "b", "-1"}, 2, "rpkgpatch extract: unknown option -1"},
    {{"dict", "sort", "--json", "a", "b"}, 2, "rpkgpatch dict: unknown option --json"},
    {{"dict", "migrate", "--strict", "a", "b", "c", "d"},
     2,
     "rpkgpatch dict: unknown option --strict"},
    {{"po", "stats", "--use-fuzzy", "a"}, 2, "rpkgpatch po: unknown option --use-fuzzy"},
    {{"po", "import", "--language", "zh", "a", "b", "c"},
     2,
     "rpkgpatch po: unknown option --language"},
    {{"subtitles", "import", "--format", "srt", "a", "b", "c"},
     2,
     "rpkgpatch subtitles: unknown option --format"},
    {{"plan", "--package", "p", "a", "b", "c"}, 2, "rpkgpatch plan: unknown option --package"},
    {{"patch", "--json=yes", "a", "b", "c"}, 2, "rpkgpatch patch: --json takes no value"},
    // A once-only option given twice, in either spelling.
    {{"patch", "--undo", "u1", "--undo=u2", "a", "b", "c"},
     2,
     "rpkgpatch patch: --undo given more than once"},
    {{"patch", "--json", "--json", "a", "b", "c"},
     2,
     "rpkgpatch patch: --json given more than once"},
    {{"apply", "--undo", "u1", "--undo", "u2", "a", "b"},
     2,
     "rpkgpatch apply: --undo given more than once"},
    {{"po", "export", "--language", "de", "--language=fr", "a", "b"},
     2,
     "rpkgpatch po: --language given more than once"},
    {{"subtitles", "--format", "srt", "--format", "vtt", "a", "b"},
     2,
     "rpkgpatch subtitles: --format given more than once"},
    {{"dict", "check", "--strict", "d", "--strict"},
     2,
     "rpkgpatch dict: --strict given more than once"},
    {{"bundle", "create", "--title", "A", "--title", "B", "a", "b", "c", "d"},
     2,
     "rpkgpatch bundle: --title given more than once"},
    // Operands, sub-verbs and the rules of single verbs.
    {{"list"}, 2, "rpkgpatch list: expected PACKAGE"},
    {{"patch", "a", "b"}, 2, "rpkgpatch patch: expected SOURCE REPLACEMENT_DIR DICTIONARY"},
    {{"patch", "--output", "o", "a", "b", "o2", "c"},
     2,
     "rpkgpatch patch: OUTPUT given twice (as --output and as the third of four arguments)"},
    {{"po", "export", "a"}, 2, "rpkgpatch po: export expects PACKAGE [DICTIONARY] OUT.po"},
    {{"po"}, 2, "rpkgpatch po: expected export, import, migrate or stats"},
    {{"dict", "frob"}, 2, "rpkgpatch dict: unknown sub-verb 'frob'"},
    {{"bundle"}, 2, "rpkgpatch bundle: expected create or info"},
    {{"subtitles", "--bilingual", "a", "b"},
     2,
     "rpkgpatch subtitles: --bilingual needs --format srt|vtt|ass"},
    {{"subtitles", "a", "b", "c"}, 2, "rpkgpatch subtitles: expected PACKAGE OUT.txt"},
    {{"dict", "check", "d", "--max-cps", "5"},
     2,
     "rpkgpatch dict: --max-cps, --max-line and --min-duration need --package"},
    // Help anywhere among the options, for the verb or its sub-verb.
    {{"po", "export", "a", "--help"}, 0, ""},
    {{"restore", "-h"}, 0, ""},
};

// gtest builds a new fixture for each row of the table, so each command line runs with its own
// temporary folder.
class CommandLineTest : public testing::TestWithParam<CommandLineCase> {
 protected:
  ScopedTempDir tmp_;
};

TEST_P(CommandLineTest, GivesTheStatusAndTheFirstLine) {
  // Without a built program there is nothing to run, so the case is skipped and does not fail.
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  const CommandLineCase& c = GetParam();
  const VerbRun run = RunRpkgpatch(tmp_, c.args);
  EXPECT_EQ(c.status, run.status) << run.err;
  EXPECT_EQ(c.firstErrLine, FirstLine(run.err)) << run.err;
  if (c.status == 2) {
    EXPECT_EQ("", run.out);
    // find returns 0 only when the line starts with the text, so a usage line further along does
    // not pass. The space after the verb keeps a longer verb with the same beginning from
    // matching. For a row such as bundle create only the verb is checked, and the sub-verb's part
    // of the line is left open.
    EXPECT_EQ(0u, SecondLine(run.err).find("usage: rpkgpatch " + c.args[0] + " ")) << run.err;
  }
  if (c.status == 0) {
    // Help that was asked for goes to stdout, while a usage error puts the same kind of line on
    // stderr.
    EXPECT_EQ(0u, run.out.find("usage: rpkgpatch " + c.args[0] + " ")) << run.out;
  }
}

// A new row in kCases becomes a test without further work. gtest numbers the tests by position, so
// a row put in the middle shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(EveryVerb, CommandLineTest, testing::ValuesIn(kCases));

// The forms the older parsers refused, now read as every verb reads them.
TEST(CommandLineFormsTest, ValuesAfterEqualsAndOperandsAfterTheEnd) {
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  ScopedTempDir tmp;
  const std::string dir = tmp.File("ex");
  // The example folder supplies the package and the dictionary that the next two commands read, so
  // a failure here ends the test. The "--" before the folder must not be taken for the folder
  // itself.
  ASSERT_EQ(0, RunRpkgpatch(tmp, {"example", "--", dir}).status);
  // A lone "-" counts as the second operand, and the path after "--" is still the third, so the
  // operands on both sides of the marker are joined in order.
  const VerbRun plan = RunRpkgpatch(
      tmp, {"plan", "--max-line=40", dir + "/pc_rpkg", "-", "--", dir + "/dictionary.txt"});
  EXPECT_EQ(0, plan.status) << plan.out << plan.err;
  // Here --max-cps is accepted because --package is given; the table has the same option refused
  // without it. Under Wine the path joined to --package= is converted at this point, while the
  // dictionary's path is passed as it is.
  const VerbRun check = RunRpkgpatch(
      tmp, {"dict", "check",
            "--package=" + (UnderWine() ? ToWinePath(dir + "/pc_rpkg") : dir + "/pc_rpkg"),
            "--max-cps", "30", dir + "/dictionary.txt"});
  EXPECT_EQ(0, check.status) << check.out << check.err;
}

}  // namespace
}  // namespace test
}  // namespace vemtra
