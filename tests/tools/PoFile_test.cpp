// The PO reader and writer against GNU gettext's own reading of the same
// files (msgexec hands each entry's strings to a command), and the reader's
// errors with their lines.
#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"
#include "tools/formats/PoFile.h"

namespace vemtra {
namespace test {
namespace {

using Strings = std::tuple<std::string, std::string, std::string>;  // context, msgid, msgstr

// A file with what PO editors write and what they may: wrapped strings,
// every escape, comments of every kind, flags, an obsolete entry, entries
// separated without blank lines, Windows line ends in one entry, blanks
// before keywords.
const char kTricky[] =
    "# translator\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=1; plural=0;\\n\"\n"
    "\n"
    "#. extracted\n"
    "#: a.c:1 b.c:2\n"
    "#, fuzzy, c-format\n"
    "#| msgid \"before\"\n"
    "msgctxt \"ctx\"\n"
    "msgid \"wrapped \"\n"
    "\"over \"  \"two\"\n"
    "msgstr \"\"\n"
    "\"esc \\\\ \\\" \\a\\b\\f\\n\\r\\t\\v \\101\\60\\7 \\x41\\x4a\"\n"
    "msgid \"no blank line before\"\n"
    "msgstr \"\xE4\xB8\xAD\xE6\x96\x87\"\r\n"
    "\n"
    "   msgid   \"indented\"\n"
    "\tmsgstr \"\"\n"
    "\n"
    "#~ msgid \"old\"\n"
    "#~ msgstr \"gone\"\n";

// The entries as gettext reads them, obsolete ones left out.
std::vector<Strings> GettextStrings(const ScopedTempDir& tmp, const std::string& path) {
  const std::string script =
      "msgattrib --no-obsolete '" + path + "' | msgexec -i - sh -c "
      "'printf \"%s\\037%s\\037\" \"${MSGEXEC_MSGCTXT-}\" \"$MSGEXEC_MSGID\"; cat; printf \"\\036\"'";
  const ProgramRun run = RunProgram(tmp, {"sh", "-c", script});
  EXPECT_EQ(0, run.status) << run.err;
  std::vector<Strings> entries;
  for (size_t at = 0; at < run.out.size();) {
    const size_t end = run.out.find('\036', at);
    const std::string entry = run.out.substr(at, end - at);
    const size_t a = entry.find('\037');
    const size_t b = entry.find('\037', a + 1);
    entries.emplace_back(entry.substr(0, a), entry.substr(a + 1, b - a - 1), entry.substr(b + 1));
    at = end + 1;
  }
  return entries;
}

std::vector<Strings> OurStrings(const PoCatalog& po) {
  std::vector<Strings> entries;
  for (const PoMessage& m : po.messages) entries.emplace_back(m.context, m.id, m.str);
  return entries;
}

TEST(PoFileTest, ReadsWhatGettextReads) {
  ScopedTempDir tmp;
  const std::string path = tmp.File("tricky.po");
  WriteText(path, kTricky);
  PoCatalog po;
  std::vector<PoProblem> errors;
  const bool read = ReadPoFile(kTricky, &po, &errors);
  ASSERT_TRUE(read) << errors[0].line << ": " << errors[0].what;
  EXPECT_EQ(GettextStrings(tmp, path), OurStrings(po));
  EXPECT_EQ(1u, po.obsolete);
  ASSERT_EQ(1u, po.obsoleteMessages.size());
  EXPECT_EQ("old", po.obsoleteMessages[0].id);
  EXPECT_EQ("gone", po.obsoleteMessages[0].str);
  ASSERT_EQ(4u, po.messages.size());
  const PoMessage& m = po.messages[1];
  EXPECT_EQ(std::vector<std::string>({"a.c:1", "b.c:2"}), m.references);
  EXPECT_EQ(std::vector<std::string>({"fuzzy", "c-format"}), m.flags);
  EXPECT_EQ(std::vector<std::string>{"extracted"}, m.extractedComments);
  EXPECT_TRUE(m.IsFuzzy());
  EXPECT_TRUE(m.hasPreviousId);
  EXPECT_EQ("before", m.previousId);
  EXPECT_FALSE(m.hasPreviousContext);
  EXPECT_EQ(11u, m.line);
  EXPECT_EQ(14u, m.strLine);
  EXPECT_EQ(16u, po.messages[2].line);

  // Written back and read again by both: the same strings, and msgfmt
  // --check has nothing to say.
  const std::string written = tmp.File("written.po");
  WriteText(written, WritePoFile(po));
  PoCatalog again;
  ASSERT_TRUE(ReadPoFile(ReadText(written), &again, &errors));
  EXPECT_EQ(OurStrings(po), OurStrings(again));
  EXPECT_EQ(OurStrings(po), GettextStrings(tmp, written));
  // The previous source and the obsolete entry come back too.
  EXPECT_EQ("before", again.messages[1].previousId);
  ASSERT_EQ(1u, again.obsoleteMessages.size());
  EXPECT_EQ("gone", again.obsoleteMessages[0].str);
  const ProgramRun obsolete = RunProgram(tmp, {"msgattrib", "--only-obsolete", written});
  EXPECT_NE(std::string::npos, obsolete.out.find("#~ msgid \"old\"\n#~ msgstr \"gone\"\n"))
      << obsolete.out;
  const ProgramRun check = RunProgram(tmp, {"msgfmt", "--check", "-o", "/dev/null", written});
  EXPECT_EQ(0, check.status) << check.err;
}

TEST(PoFileTest, ObsoleteMarksDoNotNest) {
  // Each "#~" would be a reader within a reader; a file of them must not
  // take the stack.
  std::string repeated;
  for (int i = 0; i < 200000; ++i) repeated += "#~ ";
  const std::string text = repeated + "msgid \"a\"\n" + repeated + "msgstr \"b\"\n";
  PoCatalog po;
  std::vector<PoProblem> errors;
  ASSERT_TRUE(ReadPoFile(text, &po, &errors));
  ASSERT_EQ(1u, po.obsoleteMessages.size());
  EXPECT_EQ("b", po.obsoleteMessages[0].str);
}

TEST(PoFileTest, ReportsErrorsWithTheirLines) {
  struct Case {
    const char* text;
    uint32_t line;
    const char* what;
  };
  const Case cases[] = {
      {"msgid \"a\"\nmsgstr \"b\n", 2, "unterminated string"},
      {"msgid \"a\"\nmsgstr \"\\q\"\n", 2, "invalid escape sequence \\q"},
      {"msgid \"a\"\nmsgstr \"b\" x\n", 2, "text after the closing quote"},
      {"msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"\"\n", 3, "a msgstr is missing"},
      {"msgid \"a\"\n", 1, "missing msgstr"},
      {"msgstr \"a\"\n", 1, "msgstr without msgid"},
      {"msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n", 4, "duplicate message definition"},
      {"msgid \"a\"\nmsgstr \"b\"\n\"c\"\nfoo \"d\"\n", 4, "unknown keyword 'foo'"},
      {"\"c\"\nmsgid \"a\"\nmsgstr \"b\"\n", 1, "a string without a keyword"},
      {"msgid \"a\"\nmsgstr \"\xC3\"\n", 2, "invalid UTF-8"},
      {"msgid \"a\"\nmsgstr \"\\303\"\n", 1, "invalid UTF-8"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NO-SUCH-SET\\n\"\n", 1, "not known"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=GBK\\n\"\n\nmsgid \"a\"\nmsgstr \"\xFF\xFF\"\n",
       5, "not valid in charset 'GBK'"},
  };
  for (const Case& c : cases) {
    PoCatalog po;
    std::vector<PoProblem> errors;
    EXPECT_FALSE(ReadPoFile(c.text, &po, &errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    EXPECT_EQ(c.line, errors[0].line) << c.text << errors[0].what;
    EXPECT_NE(std::string::npos, errors[0].what.find(c.what)) << c.text << errors[0].what;
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
