// rpkgpatch po export / import / stats as a translator uses them: exports
// that GNU msgfmt accepts, imports checked record by record, and a patch
// with an imported dictionary that changes exactly the translated chunks.
#include <map>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"
#include "tools/formats/PoFile.h"

namespace vemtra {
namespace test {
namespace {

// The texts of the first movie, one of each kind a package holds.
const std::vector<std::string> kFirstTexts = {
    "Plain ASCII.",
    kChineseWord936,
    "two\r\nlines",
    "\r\nleading and trailing\r\n",
    "bad \xFF end",  // 0xFF starts no character of code page 936
    "",
};
// The second movie's texts use LF.
const std::vector<std::string> kSecondTexts = {"lf\nonly", "stays"};

// A package with a blob, the two movies and another blob; a dictionary
// translating some of the chunks.
class PoVerbTest : public testing::Test {
 protected:
  PoVerbTest() : first_(kFirstTexts), second_(kSecondTexts) {}

  void SetUp() override {
    if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
    PackageBuilder builder;
    builder.AddSubFile(Pattern(40, 1));
    builder.AddSubFile(first_.movie.bytes());
    builder.AddSubFile(second_.movie.bytes());
    builder.AddSubFile(Pattern(10, 2));
    original_ = builder.Build();
    package_ = tmp_.File("data.pc_rpkg");
    WriteBytes(package_, original_);
  }

  std::string Key(uint32_t entry, uint32_t counter) const {
    const SubtitledMovie& m = entry == 1 ? first_ : second_;
    return SubtitleKeyOf(entry, counter, m.movie.bytes().data() + m.subs[counter]);
  }

  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  // msgfmt --check over path: its exit status and what it printed.
  ProgramRun Msgfmt(const std::string& path, const std::string& option = "--check") {
    // In English whatever the suite's locale, as rpkgpatch words it.
    return RunProgram(tmp_, {"env", "LC_ALL=C.UTF-8", "msgfmt", option, "-o", "/dev/null", path});
  }

  PoCatalog ReadPo(const std::string& path) {
    PoCatalog po;
    std::vector<PoProblem> errors;
    EXPECT_TRUE(ReadPoFile(ReadText(path), &po, &errors)) << (errors.empty() ? "" : errors[0].what);
    return po;
  }

  // The entries of a TXT dictionary: key -> {text, remark}.
  std::map<std::string, std::pair<std::string, std::string>> Records(const std::string& path) {
    TBCStringDict dict;
    dict.LoadFromTXTText(ReadText(path).c_str());
    std::map<std::string, std::pair<std::string, std::string>> records;
    for (uint32_t i = 0; i < dict.entryCount; ++i) {
      const DictEntry& e = dict.entries[i];
      records[std::string(e.eng, e.engLen)] = {std::string(e.chi, e.chiLen),
                                               std::string(e.remark, e.remarkLen)};
    }
    return records;
  }

  ScopedTempDir tmp_;
  SubtitledMovie first_;
  SubtitledMovie second_;
  Bytes original_;
  std::string package_;
};

// An entry of a hand-written PO file for the subtitle key.
std::string Entry(const std::string& key, const std::string& body, const std::string& lead = "") {
  return lead + "msgctxt \"" + key + "\"\n" + body + "\n";
}

const char kUtf8Header[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=1; plural=0;\\n\"\n\n";

TEST_F(PoVerbTest, ExportHoldsEveryKindOfTextAndGettextAcceptsIt) {
  const std::string dictionary = tmp_.File("dictionary.txt");
  WriteText(dictionary, DictionaryText({{Key(1, 0), kChineseWord936},
                                        {Key(1, 1), kChineseWord936},  // equal to the current text
                                        {Key(1, 3), "lead"},
                                        {Key(2, 0), "bad \xFF too"}}));
  const Bytes dictionaryBytes = ReadBytes(dictionary);
  const std::string po = tmp_.File("out.po");
  const VerbRun exported = Run({"po", "export", package_, dictionary, po});
  ASSERT_EQ(0, exported.status) << exported.err;
  EXPECT_TRUE(TextContains(exported.out, "wrote 8 entries (3 translated) from 2 movies")) << exported.out;
  EXPECT_EQ(original_, ReadBytes(package_));
  EXPECT_EQ(dictionaryBytes, ReadBytes(dictionary));

  const ProgramRun check = Msgfmt(po, "--check");
  EXPECT_EQ(0, check.status) << check.err;
  EXPECT_EQ("", check.err);

  const PoCatalog catalog = ReadPo(po);
  ASSERT_EQ(9u, catalog.messages.size());
  const PoMessage& header = catalog.messages[0];
  ASSERT_TRUE(header.IsHeader());
  EXPECT_EQ("text/plain; charset=UTF-8", PoHeaderField(header.str, "Content-Type"));
  EXPECT_EQ("nplurals=1; plural=0;", PoHeaderField(header.str, "Plural-Forms"));
  EXPECT_EQ("zh_CN", PoHeaderField(header.str, "Language"));
  EXPECT_EQ("data.pc_rpkg", PoHeaderField(header.str, "Project-Id-Version"));

  struct Expected {
    uint32_t entry, counter;
    std::string id, str;
  };
  const std::string bad = "bad \xEF\xBF\xBD end";
  const std::vector<Expected> expected = {
      {1, 0, "Plain ASCII.", kChineseWordUtf8},
      {1, 1, kChineseWordUtf8, ""},
      {1, 2, "two\nlines", ""},
      {1, 3, "\nleading and trailing\n", "\nlead\n"},  // fitted to the source's line breaks
      {1, 4, bad, ""},
      {1, 5, "", ""},
      {2, 0, "lf\nonly", "bad \xEF\xBF\xBD too"},
      {2, 1, "stays", ""},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    const PoMessage& m = catalog.messages[i + 1];
    const Expected& e = expected[i];
    EXPECT_EQ(Key(e.entry, e.counter), m.context) << i;
    EXPECT_EQ(e.id, m.id) << i;
    EXPECT_EQ(e.str, m.str) << i;
    EXPECT_EQ(std::vector<std::string>{"No.0000000" + std::to_string(e.entry) + ":" +
                                       std::to_string(e.counter)},
              m.references)
        << i;
    ASSERT_GE(m.extractedComments.size(), 2u) << i;
    EXPECT_EQ("entry " + std::to_string(e.entry) + ", subtitle " + std::to_string(e.counter),
              m.extractedComments[0]);
  }
  // The movie's subtitles start a second apart and last 900 ms.
  EXPECT_EQ("time 00:00:02.000 --> 00:00:02.900", catalog.messages[3].extractedComments[1]);
  // The text that is not code page 936 carries its bytes; the dictionary
  // text that is not is fuzzy.
  EXPECT_EQ("the text is not valid code page 936; its bytes: 62616420ff20656e64",
            catalog.messages[5].extractedComments[2]);
  EXPECT_TRUE(catalog.messages[7].IsFuzzy());
  EXPECT_FALSE(catalog.messages[1].IsFuzzy());
  // msgfmt --check wants a translation to begin and end like its source:
  // a translator comment says the import sees to it.
  EXPECT_EQ(
      std::vector<std::string>{
          "The source begins or ends with a line break; po import restores it, "
          "whether the translation has it or not."},
      catalog.messages[4].translatorComments);
  EXPECT_TRUE(catalog.messages[3].translatorComments.empty());

  // Imported as it is, the export gives back the dictionary's translations
  // that differ from the current texts (the fuzzy one left out), fitted to
  // their sources.
  const std::string back = tmp_.File("back.txt");
  const VerbRun imported = Run({"po", "import", package_, po, back});
  ASSERT_EQ(0, imported.status) << imported.err;
  std::map<std::string, std::string> records;
  for (const auto& r : Records(back)) records[r.first] = r.second.first;
  EXPECT_EQ((std::map<std::string, std::string>{{Key(1, 0), kChineseWord936},
                                                {Key(1, 3), "\r\nlead\r\n"}}),
            records);

  // The same export again, without a dictionary: msgfmt still accepts it,
  // and it refuses to overwrite.
  const std::string bare = tmp_.File("bare.po");
  ASSERT_EQ(0, Run({"po", "export", package_, bare}).status);
  EXPECT_EQ(0, Msgfmt(bare).status);
  const std::string before = ReadText(bare);
  const VerbRun again = Run({"po", "export", package_, bare});
  EXPECT_EQ(1, again.status);
  EXPECT_TRUE(TextContains(again.err, "already exists")) << again.err;
  EXPECT_EQ(before, ReadText(bare));
}

TEST_F(PoVerbTest, ExportedFileTranslatedAndImportedPatchesExactlyTheTranslatedChunks) {
  const std::string po = tmp_.File("out.po");
  ASSERT_EQ(0, Run({"po", "export", package_, po}).status);
  std::string text = ReadText(po);
  // The translator's work, as a PO editor saves it (LF line breaks): some
  // entries translated, one copied from its source, one left empty.
  auto translate = [&text](const std::string& id, const std::string& str) {
    const std::string from = id + "\nmsgstr \"\"\n";
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << id;
    text.replace(at, from.size(), id + "\nmsgstr " + str + "\n");
  };
  translate("msgid \"Plain ASCII.\"", "\"" + std::string(kChineseWordUtf8) + "\"");
  translate("msgid \"\"\n\"two\\n\"\n\"lines\"", "\"drei\\nZeilen\"");
  translate("msgid \"\"\n\"\\n\"\n\"leading and trailing\\n\"", "\"\\nneu\\n\"");
  translate("msgid \"\"\n\"lf\\n\"\n\"only\"", "\"a\\nb\"");
  translate("msgid \"stays\"", "\"stays\"");
  WriteText(po, text);
  EXPECT_EQ(0, Msgfmt(po).status);

  const std::string dictionary = tmp_.File("imported.txt");
  const VerbRun imported = Run({"po", "import", package_, po, dictionary});
  ASSERT_EQ(0, imported.status) << imported.err << imported.out;
  EXPECT_TRUE(TextContains(imported.out, "wrote 4 records")) << imported.out;
  EXPECT_TRUE(TextContains(imported.out, "1 equal to the current text")) << imported.out;

  const auto records = Records(dictionary);
  ASSERT_EQ(4u, records.size());
  const std::map<std::string, std::string> expected = {
      {Key(1, 0), kChineseWord936},
      {Key(1, 2), "drei\r\nZeilen"},            // CR LF like its source
      {Key(1, 3), "\r\nneu\r\n"},
      {Key(2, 0), "a\nb"},                      // LF like its source
  };
  for (const auto& e : expected) {
    const auto at = records.find(e.first);
    ASSERT_NE(records.end(), at) << e.first;
    EXPECT_EQ(e.second, at->second.first) << e.first;
  }
  EXPECT_EQ("entry 1, subtitle 2; time 00:00:02.000 --> 00:00:02.900; source: two\r\nlines",
            records.at(Key(1, 2)).second);
  // The dictionary passes the check, and plan counts what it translates.
  EXPECT_EQ(0, Run({"dict", "check", dictionary}).status);

  const VerbRun patched = Run({"patch", package_, "-", tmp_.File("out.tmp"), dictionary});
  ASSERT_EQ(0, patched.status) << patched.err;
  const ReadPackage before = ReadPackageBytes(original_);
  const ReadPackage after = ReadPackageBytes(ReadBytes(package_));
  ASSERT_TRUE(after.ok);
  ASSERT_EQ(4u, after.subFiles.size());
  EXPECT_EQ(before.subFiles[0], after.subFiles[0]);
  EXPECT_EQ(before.subFiles[3], after.subFiles[3]);
  EXPECT_EQ(RewrittenMovie(first_.movie, {{first_.subs[0], kChineseWord936},
                                          {first_.subs[2], "drei\r\nZeilen"},
                                          {first_.subs[3], "\r\nneu\r\n"}}),
            after.subFiles[1]);
  EXPECT_EQ(RewrittenMovie(second_.movie, {{second_.subs[0], "a\nb"}}), after.subFiles[2]);
}

TEST_F(PoVerbTest, ImportReadsHandWrittenFilesRecordByRecord) {
  // Wrapped strings, escapes, comments of every kind, a fuzzy entry, an
  // obsolete entry for a real key, an entry equal to its source and one
  // whose key the package does not have.
  const std::string po = tmp_.File("hand.po");
  WriteText(po, std::string(kUtf8Header) +
                    Entry(Key(1, 0), "msgid \"Plain \"\n\"ASCII.\"\nmsgstr \"\"\n\"Tab\\there, \"\n"
                                     "\"\\\"quoted\\\" \\\\ \\101\\x42\"",
                          "# translator's note\n#. extracted\n#: somewhere:1\n#, c-format\n") +
                    "\n" + Entry(Key(1, 1), "msgid \"\"\nmsgstr \"" + std::string(kChineseWordUtf8) + "!\"",
                                 "#, fuzzy\n#| msgid \"old\"\n") +
                    "\n" + Entry(Key(2, 1), "msgid \"stays\"\nmsgstr \"stays\"") +
                    "\n#~ msgctxt \"" + Key(2, 0) + "\"\n#~ msgid \"lf\\nonly\"\n#~ msgstr \"obsolete\"\n" +
                    "\nmsgctxt \"No.00000009:nothing\"\nmsgid \"x\"\nmsgstr \"y\"\n" +
                    "\n" + Entry(" " + Key(1, 2) + " ", "msgid \"two\\nlines\"\nmsgstr \"zwei\\nZeilen\""));
  ASSERT_EQ(0, Msgfmt(po).status) << Msgfmt(po).err;

  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::map<std::string, std::string> records;
  };
  const std::vector<Case> cases = {
      {"without fuzzy", {},
       {{Key(1, 0), "Tab\there, \"quoted\" \\ AB"}, {Key(1, 2), "zwei\r\nZeilen"}}},
      {"with fuzzy", {"--use-fuzzy"},
       {{Key(1, 0), "Tab\there, \"quoted\" \\ AB"},
        {Key(1, 1), std::string(kChineseWord936) + "!"},
        {Key(1, 2), "zwei\r\nZeilen"}}},
  };
  for (const Case& c : cases) {
    const std::string out = tmp_.File(std::string("dict ") + c.name + ".txt");
    std::vector<std::string> args = {"po", "import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {package_, po, out});
    const VerbRun run = Run(args);
    ASSERT_EQ(0, run.status) << c.name << run.err;
    // The orphan is a warning naming its line (the msgctxt of the 5th entry).
    EXPECT_TRUE(TextContains(run.err, ShownPath(po) + ":31: no such subtitle")) << c.name << run.err;
    std::map<std::string, std::string> got;
    for (const auto& r : Records(out)) got[r.first] = r.second.first;
    EXPECT_EQ(c.records, got) << c.name;
  }
}

TEST_F(PoVerbTest, ImportConvertsAnotherCharset) {
  // The same translation saved in GBK, where a trail byte of 乗 (0x81 0x5C)
  // is a backslash: it must not be taken for an escape.
  const std::string utf8Po = std::string(kUtf8Header) + Entry(Key(1, 0), "msgid \"Plain ASCII.\"\nmsgstr \"" +
                                                                         std::string(kChineseWordUtf8) + "\xE4\xB9\x97\"");
  std::string gbkPo = utf8Po;
  gbkPo.replace(gbkPo.find("charset=UTF-8"), 13, "charset=GBK");
  const std::string po = tmp_.File("gbk.po");
  const std::string utf8Path = tmp_.File("utf8.po");
  WriteText(utf8Path, gbkPo);
  ASSERT_EQ(0, RunProgram(tmp_, {"sh", "-c", "iconv -f UTF-8 -t GBK '" + utf8Path + "' > '" + po + "'"}).status);
  ASSERT_NE(std::string::npos, ReadText(po).find("\x81\x5C"));
  EXPECT_EQ(0, Msgfmt(po).status);
  const std::string out = tmp_.File("gbk.txt");
  const VerbRun run = Run({"po", "import", package_, po, out});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ(std::string(kChineseWord936) + "\x81\x5C", Records(out).at(Key(1, 0)).first);
}

TEST_F(PoVerbTest, ImportRefusesWhatWouldPutWrongTextIntoTheGame) {
  struct Case {
    const char* name;
    std::string po;
    std::vector<std::string> messages;  // each on stderr
  };
  const std::string header = kUtf8Header;
  const std::vector<Case> cases = {
      {"characters code page 936 lacks",
       header +
           Entry(Key(1, 0), "msgid \"Plain ASCII.\"\nmsgstr \"\xE2\x98\x83 and \xF0\x9F\x98\x80\""),
       {":8: U+2603 '\xE2\x98\x83' cannot be written in code page 936",
        ":8: U+1F600 '\xF0\x9F\x98\x80' cannot be written in code page 936"}},
      {"a copy of a text that is not code page 936",
       header + Entry(Key(1, 4), "msgid \"bad \xEF\xBF\xBD end\"\nmsgstr \"bad \xEF\xBF\xBD end\""),
       {":8: U+FFFD"}},
      {"two entries for one subtitle",
       header + Entry(Key(1, 0), "msgid \"Plain ASCII.\"\nmsgstr \"a\"") + "\n" +
           Entry(Key(1, 0), "msgid \"other\"\nmsgstr \"b\""),
       {":10: a second entry for this subtitle (the first is at line 6)"}},
      {"a syntax error",
       header + "msgctxt \"x\"\nmsgid \"a\nmsgstr \"b\"\n",
       {":7: unterminated string"}},
      {"a zero byte by escape",
       header + Entry(Key(1, 0), "msgid \"Plain ASCII.\"\nmsgstr \"a\\0b\""),
       {":8: the translation holds a zero byte"}},
      // msgcat's merge of two files, fuzzy: refused even without --use-fuzzy.
      {"msgcat's conflict markers",
       header + Entry(Key(1, 0),
                      "msgid \"Plain ASCII.\"\nmsgstr \"\"\n\"#-#-#-#-#  a.po  "
                      "#-#-#-#-#\\n\"\n\"Eins\\n\"\n"
                      "\"#-#-#-#-#  b.po  #-#-#-#-#\\n\"\n\"Zwei\"",
                      "#, fuzzy\n"),
       {":9: the translation holds msgcat's conflict markers (#-#-#-#-#): keep one of its "
        "translations"}},
  };
  for (const Case& c : cases) {
    const std::string po = tmp_.File(std::string(c.name) + ".po");
    WriteText(po, c.po);
    const std::string out = tmp_.File(std::string(c.name) + ".txt");
    const VerbRun run = Run({"po", "import", package_, po, out});
    EXPECT_EQ(1, run.status) << c.name;
    for (const std::string& m : c.messages) EXPECT_TRUE(TextContains(run.err, ShownPath(po) + ShownUtf8(m))) << c.name << run.err;
    EXPECT_FALSE(FileExists(out)) << c.name;
  }
  EXPECT_EQ(original_, ReadBytes(package_));

  // A translation holding a marker line would cut the dictionary: the
  // written file fails its check and is removed again.
  const std::string marker = tmp_.File("marker.po");
  WriteText(marker, header + Entry(Key(1, 2), "msgid \"two\\nlines\"\nmsgstr \"a\\ndravn_res_CHI_End\\nb\""));
  const VerbRun cut = Run({"po", "import", package_, marker, tmp_.File("marker.txt")});
  EXPECT_EQ(1, cut.status);
  EXPECT_TRUE(TextContains(cut.out, "the written dictionary has problems")) << cut.out;
  EXPECT_FALSE(FileExists(tmp_.File("marker.txt")));

  // A translation of line breaks alone leaves its subtitle as it is.
  const std::string breaks = tmp_.File("breaks.po");
  WriteText(breaks, header + Entry(Key(1, 0), "msgid \"Plain ASCII.\"\nmsgstr \"\\n\"") + "\n" +
                        Entry(Key(2, 1), "msgid \"stays\"\nmsgstr \"bleibt\""));
  const VerbRun kept = Run({"po", "import", package_, breaks, tmp_.File("breaks.txt")});
  EXPECT_EQ(0, kept.status) << kept.err;
  EXPECT_TRUE(TextContains(kept.err, ShownPath(breaks) + ":8: the translation holds only line breaks")) << kept.err;
  EXPECT_EQ(1u, Records(tmp_.File("breaks.txt")).size());

  // Nothing translated: nothing to import, and an existing OUT is kept.
  const std::string po = tmp_.File("empty.po");
  ASSERT_EQ(0, Run({"po", "export", package_, po}).status);
  EXPECT_EQ(1, Run({"po", "import", package_, po, tmp_.File("none.txt")}).status);
  EXPECT_FALSE(FileExists(tmp_.File("none.txt")));
  const std::string existing = tmp_.File("existing.txt");
  WriteText(existing, "mine");
  const VerbRun refused = Run({"po", "import", package_, po, existing});
  EXPECT_EQ(1, refused.status);
  EXPECT_EQ("mine", ReadText(existing));
}

TEST_F(PoVerbTest, StatsPrintWhatMsgfmtPrints) {
  const std::string exported = tmp_.File("exported.po");
  const std::string dictionary = tmp_.File("dictionary.txt");
  WriteText(dictionary, DictionaryText({{Key(1, 0), kChineseWord936}, {Key(2, 0), "bad \xFF"}}));
  ASSERT_EQ(0, Run({"po", "export", package_, dictionary, exported}).status);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"exported", ReadText(exported)},
      {"one of each", std::string(kUtf8Header) + "msgid \"a\"\nmsgstr \"b\"\n\n#, fuzzy\nmsgid \"c\"\n"
                                                 "msgstr \"d\"\n\nmsgid \"e\"\nmsgstr \"\"\n"},
      {"plurals", std::string(kUtf8Header) + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n"
                                             "msgstr[1] \"\"\n\nmsgid \"b\"\nmsgid_plural \"bs\"\n"
                                             "msgstr[0] \"\"\nmsgstr[1] \"y\"\n"},
      {"header only", kUtf8Header},
  };
  for (const auto& f : files) {
    const std::string path = tmp_.File(f.first + ".po");
    if (f.first != "exported") WriteText(path, f.second);
    const ProgramRun gettext = Msgfmt(path, "--statistics");
    ASSERT_EQ(0, gettext.status) << f.first << gettext.err;
    const VerbRun ours = Run({"po", "stats", path});
    EXPECT_EQ(0, ours.status) << f.first;
    EXPECT_EQ(gettext.err, ours.out) << f.first;
  }
}

// A program of Debian's translate-toolkit, or empty when it is missing.
bool HaveTranslateToolkit(const ScopedTempDir& tmp) {
  return RunProgram(tmp, {"sh", "-c", "command -v po2xliff && command -v po2csv"}).status == 0;
}

TEST_F(PoVerbTest, XliffAndCsvRoundTripsImportByReference) {
  // Converters to XLIFF and CSV drop msgctxt, or put the reference there
  // for a msgid that repeats; the reference and the msgid find the key.
  if (!HaveTranslateToolkit(tmp_)) GTEST_SKIP() << "translate-toolkit is not installed";
  const SubtitledMovie movie({"Yes.", "No.", "Yes.", "two\r\nlines"});
  PackageBuilder builder;
  builder.AddSubFile(Pattern(10, 1));
  builder.AddSubFile(movie.movie.bytes());
  const std::string package = tmp_.File("repeated.pc_rpkg");
  WriteBytes(package, builder.Build());
  const std::string po = tmp_.File("exported.po");
  ASSERT_EQ(0, Run({"po", "export", package, po}).status);
  PoCatalog catalog = ReadPo(po);
  const std::vector<std::string> translations = {"Ja.", "Nein.", "Jawohl.", "zwei\nZeilen"};
  for (size_t i = 0; i < translations.size(); ++i) catalog.messages[i + 1].str = translations[i];
  const std::string translated = tmp_.File("translated.po");
  WriteText(translated, WritePoFile(catalog));
  const std::string direct = tmp_.File("direct.txt");
  ASSERT_EQ(0, Run({"po", "import", package, translated, direct}).status);
  ASSERT_EQ(4u, Records(direct).size());

  struct Case {
    const char* name;
    std::vector<std::string> there, back;
  };
  const std::string xliff = tmp_.File("t.xlf"), csv = tmp_.File("t.csv");
  const std::vector<Case> cases = {
      {"xliff", {"po2xliff", translated, xliff}, {"xliff2po", xliff}},
      {"csv", {"po2csv", translated, csv}, {"csv2po", csv}},
  };
  for (const Case& c : cases) {
    const std::string returned = tmp_.File(std::string(c.name) + ".po");
    ASSERT_EQ(0, RunProgram(tmp_, c.there).status) << c.name;
    std::vector<std::string> back = c.back;
    back.push_back(returned);
    ASSERT_EQ(0, RunProgram(tmp_, back).status) << c.name;
    ASSERT_EQ(std::string::npos, ReadText(returned).find("msgctxt \"No.00000001:00000000:"))
        << ReadText(returned);
    const std::string out = tmp_.File(std::string(c.name) + ".txt");
    const VerbRun run = Run({"po", "import", package, returned, out});
    ASSERT_EQ(0, run.status) << c.name << run.err;
    EXPECT_TRUE(TextContains(run.err,
                             "no subtitle key in msgctxt (removed by another tool); the key was "
                             "recovered from the reference No.00000001:2 and the msgid"))
        << c.name << run.err;
    EXPECT_EQ(Records(direct), Records(out)) << c.name;
  }
}

TEST_F(PoVerbTest, ImportSaysWhenAKeyWasLost) {
  const std::string po = tmp_.File("lost.po");
  WriteText(po, std::string(kUtf8Header) + "msgid \"Plain ASCII.\"\nmsgstr \"Klar.\"\n\n" +
                    "#: No.00000002:1\nmsgid \"not that text\"\nmsgstr \"x\"\n\n" +
                    Entry(Key(2, 1), "msgid \"stays\"\nmsgstr \"bleibt\""));
  const VerbRun run = Run({"po", "import", package_, po, tmp_.File("lost.txt")});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_TRUE(TextContains(run.err, ShownPath(po) +
                                        ":6: the key was removed by another tool; no reference "
                                        "No.%08d:N tells its subtitle"))
      << run.err;
  EXPECT_TRUE(TextContains(run.err, ShownPath(po) +
                                        ":10: the key was removed by another tool; the reference "
                                        "No.00000002:1 names no subtitle with this msgid"))
      << run.err;
  EXPECT_FALSE(TextContains(run.err, "no such subtitle")) << run.err;
  EXPECT_EQ(1u, Records(tmp_.File("lost.txt")).size());
}

}  // namespace
}  // namespace test
}  // namespace vemtra
