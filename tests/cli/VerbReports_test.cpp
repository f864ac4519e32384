// What the verbs of rpkgpatch tell their users, run on the example files:
// the dictionary refusals every verb that reads translations shares, the
// library's own console text kept out of the output, output that cannot be
// written, PO files that are not PO files, help per sub-verb, paths in JSON.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TxtRecords.h"
#include "tools/base/Files.h"

namespace vemtra {
namespace test {
namespace {

// The cast keeps bytes from 0x80 up above the limit where plain char is signed and would make them
// negative. Empty text counts as ASCII.
bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The example (a package, replacements, a dictionary) in ex/.
class VerbReportsTest : public testing::Test {
 protected:
  // Both exits end SetUp before the test body: a skip when RpkgpatchPath is empty, a fatal failure
  // when the example verb fails. Test bodies can therefore rely on ex/ holding pc_rpkg,
  // replacements and dictionary.txt.
  void SetUp() override {
    if (RpkgpatchPath().empty()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
    ASSERT_EQ(0, Run({"example", Ex("")}).status);
  }

  std::string Ex(const std::string& name) const { return tmp_.File("ex/" + name); }
  std::string File(const std::string& name) const { return tmp_.File(name); }

  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  // Runs rpkgpatch with its standard output on a full disk.
  VerbRun RunToFullDisk(const std::vector<std::string>& args) {
    // The word after the script becomes $0 and the rest become "$@", so arguments with spaces or
    // empty ones survive the shell. exec puts the program in the shell's place, which makes the
    // exit status its own. Standard error is not redirected, so the tests can still read the
    // message. The path goes in directly, without the locale setting that RpkgpatchCommand adds.
    std::vector<std::string> command = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full",
                                        RpkgpatchPath()};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram(tmp_, command);
  }

  ScopedTempDir tmp_;
};

TEST_F(VerbReportsTest, VerbsReadingTranslationsRefuseWhatPatchRefuses) {
  const std::string good = ReadText(Ex("dictionary.txt"));
  std::string lf;
  // Dropping the carriage returns turns CR LF line ends into LF and leaves the records as they
  // were, so the line ends are the one thing to refuse.
  for (char c : good) {
    if (c != '\r') lf.push_back(c);
  }
  std::string misspelt = good;
  // The marker is 17 characters long and its replacement has the same length, so two letters trade
  // places and nothing else moves. Were the marker absent, find would give npos and replace would
  // throw.
  misspelt.replace(misspelt.find("dravn_res_CHI_End"), 17, "dravn_res_CHI_Edn");
  struct Dictionary {
    const char* name;
    std::string text;
    const char* reason;
  };
  // The third text is well-formed PO, but its one entry is the header (empty msgid), which
  // translates nothing.
  const Dictionary dictionaries[] = {
      {"lf.txt", lf, "LF line ends"},
      {"misspelt.txt", misspelt, "lacks the marker \"dravn_res_CHI_End\""},
      {"translated.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n",
       "holds no record"},
  };
  for (const Dictionary& d : dictionaries) {
    const std::string path = File(d.name);
    WriteText(path, d.text);
    // The translations stand at a different position in each verb: after the package, after the
    // output folder, or after two packages. The same package serves as old and new for the
    // migration, so the dictionary is the one bad input.
    const std::vector<std::vector<std::string>> commands = {
        {"po", "export", Ex("pc_rpkg"), path, File("out.po")},
        {"subtitles", "--format", "srt", Ex("pc_rpkg"), File("srt"), path},
        {"dict", "migrate", Ex("pc_rpkg"), Ex("pc_rpkg"), path, File("out.txt")},
    };
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(std::string(d.name) + " " + command[0]);
      const VerbRun run = Run(command);
      EXPECT_EQ(1, run.status) << run.out;
      // The message has to name the file at fault, as path and colon, besides giving the reason.
      EXPECT_TRUE(TextContains(run.err, path + ":")) << run.err;
      EXPECT_TRUE(TextContains(run.err, d.reason)) << run.err;
    }
    // Checked after the three verbs have run: a refusal must come before an output file or folder
    // is created.
    EXPECT_FALSE(FileExists(File("out.po")));
    EXPECT_FALSE(IsDirectory(File("srt")));
    EXPECT_FALSE(FileExists(File("out.txt")));
  }
}

TEST_F(VerbReportsTest, NotAPackageIsToldInEnglishOnStderrOnly) {
  // A real, readable file that is no package, so the verbs fail on its content and not on a
  // missing path.
  const std::string notPackage = Ex("dictionary.txt");
  WriteText(File("in.po"), "msgid \"\"\nmsgstr \"\"\n");
  const std::vector<std::vector<std::string>> commands = {
      {"po", "export", notPackage, File("out.po")},
      {"po", "import", notPackage, File("in.po"), File("out.txt")},
      {"subtitles", notPackage, File("template.txt")},
      {"subtitles", "--format", "vtt", notPackage, File("vtt")},
      {"extract", notPackage, File("extracted")},
      {"list", notPackage},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    const VerbRun run = Run(command);
    EXPECT_EQ(1, run.status);
    // A script that reads standard output must not find error text there. The ASCII check that
    // follows catches library text in Chinese that slips into standard error.
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(IsAscii(run.err)) << run.err;
    EXPECT_TRUE(TextContains(run.err, "package")) << run.err;
  }
}

TEST_F(VerbReportsTest, OutputThatCannotBeWrittenFailsTheVerb) {
  const std::string package = Ex("pc_rpkg");
  const std::string dictionary = Ex("dictionary.txt");
  // Made with a working standard output, because po stats below needs a PO file to read before it
  // can fail on its own output.
  ASSERT_EQ(0, Run({"po", "export", package, File("stats.po")}).status);
  // Text and JSON forms are both listed, as are verbs whose whole result is what they print. For
  // these a lost output means a failed run, even though the inputs were fine.
  const std::vector<std::vector<std::string>> commands = {
      {"plan", package, Ex("replacements"), dictionary},
      {"plan", "--json", package, "-", dictionary},
      {"dict", "check", dictionary},
      {"dict", "check", "--json", dictionary},
      {"po", "stats", File("stats.po")},
      {"list", package},
      {"--help"},
  };
  for (const std::vector<std::string>& command : commands) {
    // The --help row has a single word, so command[1] must not be touched there.
    SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
    const VerbRun run = RunToFullDisk(command);
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_TRUE(TextContains(run.err, "standard output could not be written")) << run.err;
  }

  // patch's result is the package: a report that cannot be written is told,
  // and the patch stands.
  const Bytes original = ReadBytes(package);
  const VerbRun patch = RunToFullDisk({"patch", "--json", package, "-", dictionary});
  EXPECT_EQ(0, patch.status) << patch.err;
  EXPECT_TRUE(TextContains(patch.err, "the report could not be written")) << patch.err;
  EXPECT_NE(original, ReadBytes(package));
}

TEST_F(VerbReportsTest, PoExportTakesOnlyALanguageTag) {
  const std::string package = Ex("pc_rpkg");
  // The tag goes into a quoted header line of the PO file. A line feed would add a header of its
  // own and a quote would end the string early; the empty tag, the space and the semicolon are
  // refused as well.
  for (const char* bad : {"zh\nX-Injected: yes", "", "zh CN", "zh\"", "zh;"}) {
    SCOPED_TRACE(bad);
    const VerbRun run = Run({"po", "export", "--language", bad, package, File("bad.po")});
    // Status 2 marks a wrong command line, as against 1 for a run that failed on its files.
    EXPECT_EQ(2, run.status);
    EXPECT_TRUE(TextContains(run.err, "language tag")) << run.err;
    EXPECT_FALSE(FileExists(File("bad.po")));
  }
  // The loop variable is a std::string so that the + below joins text. These runs use the
  // --language=TAG spelling, while the refusals above pass the tag as a separate argument.
  for (const std::string good : {"pt-BR", "sr@latin", "zh_CN.UTF-8"}) {
    SCOPED_TRACE(good);
    const std::string out = File(good + ".po");
    ASSERT_EQ(0, Run({"po", "export", "--language=" + good, package, out}).status);
    // The doubled backslash looks for the two characters \n as PO writes them, then the closing
    // quote and a real line end. For pt-BR the line sought is "Language: pt-BR\n", quotes
    // included.
    EXPECT_TRUE(TextContains(ReadText(out), "\"Language: " + good + "\\n\"\n"));
  }
}

TEST_F(VerbReportsTest, ExistingOutputIsRefusedPlainly) {
  const std::string out = File("taken.po");
  WriteText(out, "mine");
  const VerbRun run = Run({"po", "export", Ex("pc_rpkg"), out});
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(
      TextContains(run.err, out + ": already exists (choose a new file name, or give --force to "
                                  "replace it)"))
      << run.err;
  // The refusal must leave the user's file as it was, not emptied by an early open.
  EXPECT_EQ("mine", ReadText(out));
}

TEST_F(VerbReportsTest, InputsAreReadBeforeTheOutputAndSwappedArgumentsAreTold) {
  // A genuine PO file, needed to tell swapped arguments from missing ones. As it already exists,
  // it also serves as an output that must not be overwritten.
  const std::string po = File("subtitles.po");
  ASSERT_EQ(0, Run({"po", "export", Ex("pc_rpkg"), po}).status);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // on stderr
  };
  // Swapped arguments count as wrong usage (2), while a missing input or a folder in a file's
  // place is a failed run (1). Rows with a missing input name the existing dictionary.txt as
  // output: if the output were looked at first, the user would read "already exists" instead of
  // the real cause.
  const std::vector<Case> cases = {
      {{"po", "export", File("new.po"), Ex("pc_rpkg")},
       2,
       "arguments swapped? " + ShownPath(Ex("pc_rpkg")) +
           " is a package, where OUT.po belongs\n"
           "usage: rpkgpatch po export"},
      {{"po", "import", po, Ex("pc_rpkg"), File("out.txt")},
       2,
       "arguments swapped? " + ShownPath(Ex("pc_rpkg")) + " is a package, where IN.po belongs"},
      {{"po", "import", Ex("pc_rpkg"), Ex("dictionary.txt"), po},
       2,
       "arguments swapped? " + ShownPath(po) + " is a PO file, where OUT.txt belongs"},
      {{"po", "import", File("missing.pc_rpkg"), po, Ex("dictionary.txt")},
       1,
       ShownPath(File("missing.pc_rpkg")) + ": no such file"},
      {{"po", "import", Ex("pc_rpkg"), File("missing.po"), Ex("dictionary.txt")},
       1,
       ShownPath(File("missing.po")) + ": no such file"},
      {{"po", "export", Ex("replacements"), File("new.po")},
       1,
       ShownPath(Ex("replacements")) + ": a folder, not a file"},
      {{"po", "stats", Ex("replacements")},
       1,
       ShownPath(Ex("replacements")) + ": a folder, not a file"},
      {{"dict", "check", Ex("replacements")},
       1,
       ShownPath(Ex("replacements")) + ": a folder, not a file"},
      {{"po", "export", Ex("pc_rpkg"), Ex("replacements")},
       1,
       ShownPath(Ex("replacements")) + ": a folder, not a file (give the name of a new file)"},
  };
  const std::string dictionary = ReadText(Ex("dictionary.txt"));
  for (const Case& c : cases) {
    const VerbRun run = Run(c.args);
    // The shortest rows have three words, so index 2 is valid for every case.
    EXPECT_EQ(c.status, run.status) << c.args[2];
    EXPECT_TRUE(TextContains(run.err, c.message)) << run.err;
    EXPECT_FALSE(TextContains(run.err, "already exists")) << run.err;
  }
  // Two rows name this dictionary as OUT.txt, so a verb that opened its output too soon would show
  // here.
  EXPECT_EQ(dictionary, ReadText(Ex("dictionary.txt")));
  EXPECT_FALSE(FileExists(File("new.po")));
}

TEST_F(VerbReportsTest, ForceReplacesARegeneratedOutput) {
  // po export and both subtitles forms: the old file stays until the new
  // one is complete, and nothing is left beside it.
  const std::string po = File("subtitles.po");
  const std::string txt = File("template.txt");
  const std::string dir = File("srt");
  for (const std::string& path : {po, txt}) WriteText(path, "old");
  // The first run creates the folder, which tells the test what names the subtitle files get. One
  // of them is then overwritten with "old" so that its replacement can be seen.
  ASSERT_EQ(0, Run({"subtitles", "--format", "srt", Ex("pc_rpkg"), dir}).status);
  bool listed = false;
  const std::vector<std::string> files = ListDirectory(dir, &listed);
  // Fatal on purpose, as files[0] is used below.
  ASSERT_FALSE(files.empty());
  WriteText(dir + "/" + files[0], "old");
  const std::vector<std::vector<std::string>> commands = {
      {"po", "export", Ex("pc_rpkg"), Ex("dictionary.txt"), po},
      {"subtitles", Ex("pc_rpkg"), txt},
      {"subtitles", "--format", "srt", Ex("pc_rpkg"), dir, Ex("dictionary.txt")},
  };
  // Taken by copy because --force is appended. The same command first has to fail with 1 on the
  // existing output, then succeed once the option is there, even as the last word.
  for (std::vector<std::string> args : commands) {
    EXPECT_EQ(1, Run(args).status) << args[1];
    args.push_back("--force");
    const VerbRun forced = Run(args);
    EXPECT_EQ(0, forced.status) << args[1] << forced.err;
  }
  EXPECT_TRUE(TextContains(ReadText(po), "msgctxt \"No.")) << ReadText(po);
  // The marker is looked for because a template cut short would lack it.
  EXPECT_TRUE(TextContains(ReadText(txt), "dravn_res_All_End")) << ReadText(txt);
  EXPECT_NE("old", ReadText(dir + "/" + files[0]));
  // Both places where outputs were written are searched: the temporary folder for the PO and TXT
  // files, and the srt folder for its own.
  for (const std::string& folder : {tmp_.path(), dir}) {
    for (const std::string& name : ListDirectory(folder, &listed)) {
      EXPECT_EQ(std::string::npos, name.find(".new")) << name;
    }
  }
}

TEST_F(VerbReportsTest, TranslationsOfAnotherVersionPointToTheMigrations) {
  const std::string other = File("other.txt");
  // The record is well formed, but its key is not in the example package. That makes it a
  // dictionary without a match rather than a damaged one.
  WriteText(other, TxtRecords({{"No.00000099:00000000:no such key", "x"}}));
  const VerbRun po = Run({"po", "export", Ex("pc_rpkg"), other, File("other.po")});
  EXPECT_EQ(0, po.status) << po.err;
  // The expected text stops after OLD_PACKAGE, so the remaining arguments of the suggested command
  // are not fixed by this test.
  const std::string hint =
      "no record of " + ShownPath(other) + " is a subtitle of " + ShownPath(Ex("pc_rpkg")) +
      ": made for another version of the game? 'rpkgpatch dict migrate OLD_PACKAGE";
  EXPECT_TRUE(TextContains(po.err, hint)) << po.err;
  const VerbRun srt = Run({"subtitles", "--format", "srt", Ex("pc_rpkg"), File("srt"), other});
  // Exporting without any matching translation still gives a usable result, hence status 0 with a
  // hint. The import further down fails instead, since no entry of its PO file fits the package.
  EXPECT_EQ(0, srt.status) << srt.err;
  EXPECT_TRUE(TextContains(srt.err, hint)) << srt.err;

  const std::string stray = File("stray.po");
  WriteText(stray, "msgctxt \"No.00000099:00000000:x\"\nmsgid \"a\"\nmsgstr \"b\"\n");
  const VerbRun imported = Run({"po", "import", Ex("pc_rpkg"), stray, File("stray.txt")});
  EXPECT_EQ(1, imported.status);
  EXPECT_TRUE(TextContains(imported.err, ShownPath(stray) + ": no entry is a subtitle of"))
      << imported.err;
  // The advice follows the kind of file: a PO file is sent to po migrate, a TXT dictionary to dict
  // migrate.
  EXPECT_TRUE(TextContains(imported.err, "'rpkgpatch po migrate OLD_PACKAGE")) << imported.err;
}

TEST_F(VerbReportsTest, FileThatIsNoPoFileGivesAFewErrors) {
  std::string garbage;
  // The bytes FF and FE cannot occur in UTF-8, and none of the 30 lines has a PO keyword, so a
  // parser could complain about each line.
  for (int line = 0; line < 30; ++line) garbage += "\xFF\xFE word " + std::to_string(line) + "\n";
  WriteText(File("notes.po"), garbage);
  for (const char* verb : {"import", "stats"}) {
    SCOPED_TRACE(verb);
    const std::vector<std::string> command =
        std::string(verb) == "import"
            ? std::vector<std::string>{"po", "import", Ex("pc_rpkg"), File("notes.po"), File("o.txt")}
            : std::vector<std::string>{"po", "stats", File("notes.po")};
    const VerbRun run = Run(command);
    EXPECT_EQ(1, run.status);
    // The bad bytes of the input must not be echoed to the terminal.
    EXPECT_TRUE(IsAscii(run.err)) << run.err;
    size_t lines = 0;
    // Counts how often the file is named with a colon, stepping one character past each match.
    // With 30 bad lines, a report that did not stop early would go well over the limit of 7.
    for (size_t at = run.err.find(File("notes.po") + ":"); at != std::string::npos;
         at = run.err.find(File("notes.po") + ":", at + 1)) {
      ++lines;
    }
    EXPECT_LE(lines, 7u) << run.err;
    EXPECT_TRUE(TextContains(run.err, "more errors)")) << run.err;
    EXPECT_TRUE(TextContains(run.err, "does not look like a PO file")) << run.err;
    EXPECT_FALSE(FileExists(File("o.txt")));
  }
}

TEST_F(VerbReportsTest, EachSubVerbHasItsOwnHelp) {
  struct Help {
    std::vector<std::string> command;
    const char* usage;
    // A label from a sibling sub-verb's section; finding it would mean that the help of the whole
    // verb was printed.
    const char* otherSubVerb;  // must not show
  };
  const Help helps[] = {
      {{"po", "export", "--help"},
       "usage: rpkgpatch po export [--language LL] [--force] PACKAGE",
       "import:"},
      {{"po", "import", "-h"},
       "usage: rpkgpatch po import [--use-fuzzy] PACKAGE IN.po OUT.txt\n",
       "stats:"},
      {{"po", "stats", "--help"}, "usage: rpkgpatch po stats FILE.po\n", "export:"},
      {{"dict", "check", "--help"}, "usage: rpkgpatch dict check DICTIONARY", "sort:"},
      {{"dict", "migrate", "--help"}, "usage: rpkgpatch dict migrate OLD_PACKAGE", "check:"},
      {{"subtitles", "import", "--help"},
       "usage: rpkgpatch subtitles import [--bilingual]",
       "--format:"},
  };
  for (const Help& h : helps) {
    SCOPED_TRACE(h.command[0] + " " + h.command[1]);
    const VerbRun run = Run(h.command);
    EXPECT_EQ(0, run.status);
    // Position 0 means that the usage line comes first, with nothing printed before it.
    EXPECT_EQ(0u, run.out.find(h.usage)) << run.out;
    // The sub-verb's own section is recognised by its label, indented by four spaces and followed
    // by a colon, for example "    export:".
    EXPECT_TRUE(TextContains(run.out, "    " + h.command[1] + ":")) << run.out;
    EXPECT_FALSE(TextContains(run.out, h.otherSubVerb)) << run.out;
  }
}

TEST_F(VerbReportsTest, CountsOfOneAreSingular) {
  const VerbRun exported = Run({"po", "export", Ex("pc_rpkg"), File("one.po")});
  // The space after "movie" matters: "1 movies to" would not match.
  EXPECT_TRUE(TextContains(exported.out, " from 1 movie to ")) << exported.out;
  const VerbRun plan = Run({"plan", Ex("pc_rpkg"), "-", Ex("dictionary.txt")});
  EXPECT_TRUE(TextContains(plan.out, ", 1 movie, ")) << plan.out;
  EXPECT_FALSE(TextContains(plan.out, " 1 movies")) << plan.out;
}

// Paths are carried as UTF-8 in every JSON document; bytes that are not
// UTF-8 become U+FFFD and the document stays valid.
TEST_F(VerbReportsTest, JsonCarriesPathsAsValidUtf8) {
  const std::string chinese = File("\xE6\xB8\xB8\xE6\x88\x8F \xE7\x9B\xAE\xE5\xBD\x95");  // 游戏 目录
  // FF is not valid anywhere in UTF-8, yet a Linux file name may contain it, so such a folder can
  // really be created.
  const std::string invalid = File("bad\xFF");
  for (const std::string& dir : {chinese, invalid}) {
    ASSERT_EQ(0, Run({"example", dir}).status);
    const std::string package = dir + "/pc_rpkg";
    const std::string dictionary = dir + "/dictionary.txt";
    // EF BF BD is U+FFFD in UTF-8: the one bad byte becomes one replacement character, and the
    // rest of the path stays readable.
    const std::string utf8 = dir == chinese ? chinese : File("bad\xEF\xBF\xBD");
    const VerbRun plan = Run({"plan", "--json", package, "-", dictionary});
    // parse throws on malformed JSON, invalid UTF-8 included, so reaching the next line already
    // shows that the document is valid.
    const nlohmann::json p = nlohmann::json::parse(plan.out);
    EXPECT_EQ(utf8 + "/pc_rpkg", p.at("source").get<std::string>());
    const VerbRun check = Run({"dict", "check", "--json", dictionary});
    EXPECT_EQ(utf8 + "/dictionary.txt",
              nlohmann::json::parse(check.out).at("dictionary").get<std::string>());
    // Run last because it changes the package that plan reads above.
    const VerbRun patch = Run({"patch", "--json", package, "-", dictionary});
    EXPECT_EQ(0, patch.status) << patch.err;
    const nlohmann::json r = nlohmann::json::parse(patch.out);
    EXPECT_EQ(utf8 + "/pc_rpkg", r.at("source").get<std::string>());
    EXPECT_TRUE(TextContains(r.at("message").get<std::string>(), utf8)) << patch.out;
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
