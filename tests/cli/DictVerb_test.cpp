// rpkgpatch dict check and dict sort: each problem that makes a translation
// silently not apply is found (in the library's DictCheck and by the verb),
// a clean file passes, and a sorted file passes the check.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "platform/TextConversion.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WineHostRun.h"
#include "tools/dictionary/DictCheck.h"
#include "tools/base/Files.h"

namespace vemtra {
namespace test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// "没有找到 CHI 段结束关键字，第1个资源" in code page 936.
const char kMissingChiEndOfRecord1[] =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD CHI \xB6\xCE\xBD\xE1\xCA\xF8\xB9\xD8\xBC\xFC\xD7\xD6"
    "\xA3\xAC\xB5\xDA"
    "1\xB8\xF6\xD7\xCA\xD4\xB4";

// Built from pointer and stored length, so the comparison does not depend on where a zero byte
// stands in the text.
std::string EngOf(const DictEntry& e) { return std::string(e.eng, e.engLen); }
std::string ChiOf(const DictEntry& e) { return std::string(e.chi, e.chiLen); }

// A binary dictionary file: format 1, the count, the records, and each
// text followed by a zero byte in the pool.
Bytes BinaryDictionary(const std::vector<std::vector<std::string>>& entries) {
  // Records and pool grow side by side and are joined at the end, because an offset counts from
  // the start of the pool and so needs no knowledge of how many records precede it.
  Bytes records;
  Bytes pool;
  for (const std::vector<std::string>& texts : entries) {
    uint32_t offsets[3];
    // Each entry must bring three texts, as texts[k] is not range checked. For {"b", "B", ""} the
    // offsets are 0, 2 and 4, the pool takes five bytes, and the next entry starts at offset 5.
    for (size_t k = 0; k < 3; ++k) {
      // Taken before the text is appended, so it points at the text's first byte.
      offsets[k] = static_cast<uint32_t>(pool.size());
      pool.insert(pool.end(), texts[k].begin(), texts[k].end());
      pool.push_back(0);
    }
    // A record is its three offsets followed by its three lengths, not offset and length in pairs.
    // The zero byte after each text is left out of the length.
    for (uint32_t offset : offsets) PutU32(records, offset);
    for (size_t k = 0; k < 3; ++k) PutU32(records, static_cast<uint32_t>(texts[k].size()));
  }
  Bytes file;
  PutU32(file, 1);
  PutU32(file, static_cast<uint32_t>(entries.size()));
  file.insert(file.end(), records.begin(), records.end());
  file.insert(file.end(), pool.begin(), pool.end());
  return file;
}

// There is no skip in a SetUp here: the tests of the library's check run without the built
// program, and each test that starts the verb asks HaveRpkgpatch itself.
class DictVerbTest : public testing::Test {
 protected:
  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  // The library's check of text as its file holds it.
  DictCheckReport Check(const std::string& text, TBCStringDict& dict) {
    // The check saves the dictionary to this path and loads it back, to see whether the texts
    // survive. It lies in the test's own folder, which each test gets anew.
    const std::string scratch = tmp_.File("scratch.txt");
    // The size goes along with the pointer because a text may hold a zero byte, and the check has
    // to look past it to count the records hidden behind it.
    return CheckTxtDictionary(text.c_str(), text.size(), dict, scratch.c_str());
  }

  ScopedTempDir tmp_;
};

// One faulty dictionary, used twice: CheckFindsEachProblem hands the library's report to expect,
// and VerbShowsEachProblemAndExitsWithOne writes the same text to a file and looks for shown in
// the output. A new case is thus covered on both sides.
struct CheckCase {
  const char* name;
  std::string text;
  // Receives the dictionary as well as the report, since some cases also prove which texts were
  // loaded.
  std::function<void(const DictCheckReport&, TBCStringDict&)> expect;
  const char* shown;  // what the verb prints about it
};

std::vector<CheckCase> CheckCases() {
  // The zero byte is added as a string of length one; a plain "\0" literal would count as empty
  // and add nothing. It stands right after record 0, with records 1 and 2 behind it.
  const std::string withZero = TxtRecords({{"a", "A"}}) + std::string(1, '\0') +
                               TxtRecord(1, "b", "B") + TxtRecord(2, "c", "C");
  // Record 1 is spelt out by hand, as TxtRecord writes complete records. Its CHI text "B" runs
  // straight into the Remark section with no end marker between.
  const std::string withoutChiEnd =
      TxtRecord(0, "a", "A") + "\r\ndravn_res_No.00000001\r\ndravn_res_ENG_Start\r\nb\r\n"
                               "dravn_res_ENG_End\r\ndravn_res_CHI_Start\r\nB\r\n"
                               "dravn_res_Remark00_Start\r\n\r\ndravn_res_Remark00_End\r\n";
  // Record 0 goes from its ENG section straight to its Remark section. The search for a CHI
  // section therefore runs on into record 1, and the three records written here load as two.
  const std::string lackingChi =
      "\r\ndravn_res_No.00000000\r\ndravn_res_ENG_Start\r\na\r\ndravn_res_ENG_End\r\n"
      "dravn_res_Remark00_Start\r\n\r\ndravn_res_Remark00_End\r\n" +
      TxtRecord(1, "b", "B") + TxtRecord(2, "c", "C");
  return {
      {"out of order", TxtRecords({{"a", "A"}, {"c", "C"}, {"b", "B"}, {"d", "D"}}),
       [](const DictCheckReport& r, TBCStringDict&) {
         EXPECT_TRUE(r.outOfOrder);
         // The index is that of the earlier record of the pair: in a, c, b, d the order breaks
         // between c at 1 and b at 2.
         EXPECT_EQ(1u, r.outOfOrderIndex);
       },
       "records 1 and 2 are out of key order"},
      {"duplicate keys", TxtRecords({{"a", "A"}, {"b", "B1"}, {"b", "B2"}, {"c", "C"}, {"a", "A2"}}),
       [](const DictCheckReport& r, TBCStringDict&) {
         // The keys are a, b, b, c, a. Pairs are listed by the position of the later record, so
         // (1, 2) comes before (0, 4), and the second pair shows that duplicates need not be
         // neighbours.
         ASSERT_EQ(2u, r.duplicates.size());
         EXPECT_EQ(1u, r.duplicates[0].first);
         EXPECT_EQ(2u, r.duplicates[0].duplicate);
         EXPECT_EQ(0u, r.duplicates[1].first);
         EXPECT_EQ(4u, r.duplicates[1].duplicate);
       },
       "duplicate keys (2)"},
      {"outer spaces", TxtRecords({{" a", "A"}, {"b", "B"}, {"c ", "C"}, {"d e", "D"}}),
       [](const DictCheckReport& r, TBCStringDict&) {
         // Records 0 (" a") and 2 ("c ") are listed. "d e" is not, as a space inside a key is
         // allowed.
         EXPECT_EQ((std::vector<uint32_t>{0, 2}), r.spacedKeys);
       },
       "keys that begin or end with a space (2)"},
      {"missing marker", withoutChiEnd,
       [](const DictCheckReport& r, TBCStringDict& dict) {
         EXPECT_TRUE(r.missingMarker);
         // The diagnostic is the library's own wording in code page 936 bytes, so it is compared
         // byte for byte; the marker's name is also given apart, which lets the verb report it in
         // English.
         EXPECT_EQ(kMissingChiEndOfRecord1, r.diagnostic);
         EXPECT_EQ("dravn_res_CHI_End", r.missingMarkerName);
         // Loading stops at the faulty record 1, but record 0 before it stays loaded and readable.
         EXPECT_EQ(1u, r.records);
         EXPECT_EQ("a", EngOf(dict.entries[0]));
       },
       "record 1 lacks the marker \"dravn_res_CHI_End\""},
      {"zero byte", withZero,
       [](const DictCheckReport& r, TBCStringDict&) {
         EXPECT_TRUE(r.zeroByte);
         // The offset counts from the start of the text, so it equals the length of the one record
         // in front of the zero byte.
         EXPECT_EQ(TxtRecords({{"a", "A"}}).size(), r.zeroByteOffset);
         EXPECT_EQ(1u, r.records);
         EXPECT_EQ(2u, r.hiddenRecords);
       },
       "2 more records after it are not loaded"},
      {"text holding an end marker",
       TxtRecords({{"a", "A"}, {"b", "cut dravn_res_CHI_End\r\nhere"}, {"c", "C"}}),
       [](const DictCheckReport& r, TBCStringDict&) {
         // Record 1 now has two CHI end markers, and one is enough to close its text. The other is
         // reported under the record and the field it was found with. The assertion guards the
         // indexing below.
         ASSERT_EQ(1u, r.strayMarkers.size());
         EXPECT_EQ(1u, r.strayMarkers[0].record);
         EXPECT_EQ(DictTextField::kChi, r.strayMarkers[0].field);
       },
       "in or after the chi text of #1"},
      {"record lacking a section", lackingChi,
       [](const DictCheckReport& r, TBCStringDict& dict) {
         // Record 0 took record 1's CHI and Remark sections; record 1's
         // key is lost.
         EXPECT_EQ(2u, r.records);
         EXPECT_EQ("B", ChiOf(dict.entries[0]));
         ASSERT_EQ(4u, r.strayMarkers.size());
         EXPECT_EQ(0u, r.strayMarkers[0].record);
       },
       "markers that are not part of any record (4)"},
      {"no record", "just some text\r\n",
       [](const DictCheckReport& r, TBCStringDict&) {
         // Text without any record is told apart from a dictionary that loads in part: here the
         // load as a whole is refused.
         EXPECT_TRUE(r.loadRefused);
         EXPECT_EQ(0u, r.records);
       },
       "holds no record"},
  };
}

TEST_F(DictVerbTest, CheckFindsEachProblem) {
  for (const CheckCase& c : CheckCases()) {
    SCOPED_TRACE(c.name);
    // A new dictionary for each case, so that no entry of the case before can satisfy an
    // expectation.
    TBCStringDict dict;
    const DictCheckReport report = Check(c.text, dict);
    EXPECT_TRUE(report.HasProblems());
    // An ASSERT that fails inside expect leaves that function alone, so the loop still goes on to
    // the remaining cases; the trace above names the one that failed.
    c.expect(report, dict);
  }
}

TEST_F(DictVerbTest, CleanDictionaryPasses) {
  // Texts with inner line breaks, empty texts, a key with an inner space and
  // markers of other sections inside texts (which they keep) are all fine.
  TBCStringDict dict;
  // The keys are in order, with the empty key first. The text of "m" leaves out dravn_res_CHI_End,
  // the one marker that would end a CHI text early.
  const DictCheckReport report =
      Check(TxtRecords({{"", "empty key"},
                        {"a b", ""},
                        {"line\r\nbreak", "x\r\ny"},
                        {"m", "holds dravn_res_ENG_Start\r\n, dravn_res_ENG_End\r\n and \r\ndravn_res_No.1"}}),
            dict);
  EXPECT_FALSE(report.HasProblems());
  EXPECT_EQ(4u, report.records);
  EXPECT_TRUE(report.strayMarkers.empty());
  EXPECT_TRUE(report.markerTexts.empty());
}

TEST_F(DictVerbTest, BinaryFormIsCheckedLikeTheTxtForm) {
  const std::string path = tmp_.File("dict.bin");
  // Three faults in one file: b before a breaks the order at record 0, "c " ends with a space, and
  // the CHI text of record 1 holds its own end marker.
  WriteBytes(path, BinaryDictionary({{"b", "B", ""},
                                     {"a", "cut dravn_res_CHI_End\r\nhere", "r"},
                                     {"c ", "C", ""}}));
  TBCStringDict dict;
  const DictCheckReport report = CheckBinDictionary(path.c_str(), dict, tmp_.File("s.txt").c_str());
  EXPECT_TRUE(report.binary);
  EXPECT_EQ(3u, report.records);
  EXPECT_TRUE(report.outOfOrder);
  EXPECT_EQ(0u, report.outOfOrderIndex);
  EXPECT_EQ((std::vector<uint32_t>{2}), report.spacedKeys);
  // The binary form stores lengths, so a marker inside a text does no harm on loading. It is
  // listed because the text would be cut once the dictionary is saved as txt and loaded again.
  ASSERT_EQ(1u, report.markerTexts.size());
  EXPECT_EQ(1u, report.markerTexts[0].index);
  EXPECT_EQ(DictTextField::kChi, report.markerTexts[0].field);
  // The scratch file of the save-and-load trial must not be left behind.
  EXPECT_FALSE(FileExists(tmp_.File("s.txt")));

  // A plain return rather than GTEST_SKIP, since the library's half of the test has already run
  // and should count as passed.
  if (!HaveRpkgpatch()) return;
  const VerbRun run = Run({"dict", "check", path});
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(TextContains(run.out, "binary form")) << run.out;
  EXPECT_TRUE(TextContains(run.out, "do not survive a save and load")) << run.out;
}

TEST_F(DictVerbTest, VerbShowsEachProblemAndExitsWithOne) {
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  int n = 0;
  for (const CheckCase& c : CheckCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp_.File("case" + std::to_string(n++) + ".txt");
    WriteText(path, c.text);
    const VerbRun run = Run({"dict", "check", path});
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_TRUE(TextContains(run.out, ShownCp936(c.shown))) << run.out;
    // The report is in English: the library's own words stay out of it.
    EXPECT_FALSE(TextContains(run.out, ShownCp936(kMissingChiEndOfRecord1).substr(0, 12)))
        << run.out;
    const VerbRun json = Run({"dict", "check", "--json", path});
    EXPECT_EQ(1, json.status);
    EXPECT_TRUE(TextContains(json.out, "\"problems\": true")) << json.out;
  }
  const std::string clean = tmp_.File("clean.txt");
  WriteText(clean, TxtRecords({{"a", "A"}, {"b", "B"}}));
  const VerbRun run = Run({"dict", "check", clean});
  EXPECT_EQ(0, run.status) << run.out;
  EXPECT_TRUE(TextContains(run.out, "no problems found"));

  const std::string empty = tmp_.File("empty.txt");
  WriteText(empty, "");
  // Status 1 stands for a file with problems as well as for one that cannot be read; status 2 is
  // kept for a wrong command line, such as a lacking path or an unknown word after dict.
  EXPECT_EQ(1, Run({"dict", "check", empty}).status);
  EXPECT_EQ(1, Run({"dict", "check", tmp_.File("missing.txt")}).status);
  EXPECT_EQ(2, Run({"dict", "check"}).status);
  EXPECT_EQ(2, Run({"dict", "sieve", clean}).status);
}

TEST_F(DictVerbTest, LineFindingsNameFileAndLine) {
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  // Record 0's CHI end marker (line 8) misspelt: record 1 (line 13) is lost.
  std::string text = TxtRecords({{"a", "one"}, {"b", "two"}});
  text.replace(text.find("dravn_res_CHI_End"), 17, "dravn_res_CHI_Edn");
  const std::string path = tmp_.File("misspelt.txt");
  WriteText(path, text);
  // Compared again further down: the check must leave the dictionary as it was.
  const Bytes before = ReadBytes(path);
  const VerbRun run = Run({"dict", "check", path});
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(TextContains(run.out, ShownPath(path) + ":8: 'dravn_res_CHI_Edn' is not a marker the format knows"))
      << run.out;
  EXPECT_TRUE(TextContains(run.out, ShownPath(path) + ":13: this record is not loaded")) << run.out;
  const nlohmann::json json = nlohmann::json::parse(Run({"dict", "check", "--json", path}).out);
  EXPECT_EQ(JsonPath(path), json.at("dictionary"));
  // Asserted before the elements are read, because at() throws when the index is out of range.
  ASSERT_EQ(2u, json.at("lines").size());
  EXPECT_EQ(8, json.at("lines").at(0).at("line"));
  EXPECT_EQ("bad-marker", json.at("lines").at(0).at("kind"));
  EXPECT_EQ(13, json.at("lines").at(1).at("line"));
  EXPECT_EQ(before, ReadBytes(path));

  // An empty translation is a warning: reported, exit status 0.
  const std::string empty = tmp_.File("empty-translation.txt");
  WriteText(empty, TxtRecords({{"a", ""}, {"b", "two"}}));
  const VerbRun warned = Run({"dict", "check", empty});
  EXPECT_EQ(0, warned.status) << warned.out;
  EXPECT_TRUE(TextContains(warned.out, ShownPath(empty) + ":6: warning: empty translation")) << warned.out;
}

TEST_F(DictVerbTest, SavedFileWithoutItsEndMarkerIsTruncated) {
  // A copy cut right after a record loads without a fault; only the
  // missing closing marker of a saved file tells.
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  TBCStringDict dict;
  // The entry has to exist before its texts can be set. The dictionary is then written by the
  // library itself, so the file ends with the closing marker as real saved files do.
  dict.InsertEmptyEntry(0);
  dict.SetEng(0, "a");
  dict.SetChi(0, "one");
  dict.SetRemark(0, "");
  const std::string saved = tmp_.File("saved.txt");
  ASSERT_GT(dict.SaveToTXTFileA(saved.c_str()), 0);
  // The whole file passes first, so the fault found below comes from the cut alone.
  EXPECT_EQ(0, Run({"dict", "check", saved}).status);
  const std::string text = ReadText(saved);
  const std::string cut = tmp_.File("cut.txt");
  // Cuts away the blank lines together with the closing marker. If the marker were not found,
  // substr would keep the whole text and the expected status 1 would not come.
  WriteText(cut, text.substr(0, text.find("\r\n\r\n\r\ndravn_res_All_End")));
  const VerbRun run = Run({"dict", "check", cut});
  EXPECT_EQ(1, run.status) << run.out;
  EXPECT_TRUE(TextContains(
      run.out, ShownPath(cut) + ":14: the file ends without dravn_res_All_End, which "
                                "every saved dictionary ends with: a truncated copy or download?"))
      << run.out;
  const nlohmann::json json = nlohmann::json::parse(Run({"dict", "check", "--json", cut}).out);
  EXPECT_EQ("truncated", json.at("lines").at(0).at("kind"));
}

// The save-and-load check goes through the system's temporary folder, also
// when its name is not ASCII (on Windows it holds the user's name). Had the
// check no file to save to, the marker sequence would count as a problem.
TEST_F(DictVerbTest, ChecksThroughATemporaryFolderOutsideAscii) {
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  const char* lang = std::getenv("LC_ALL");
  // LC_ALL may be unset, which counts as not Chinese. The choice decides both the folder's name
  // and the code page the batch file is written in, and the two must agree.
  const bool chinese = lang != nullptr && std::string(lang).compare(0, 5, "zh_CN") == 0;
  // A name the ANSI code page holds under Wine.
  const std::string temp = tmp_.File(chinese ? "\xE4\xB8\xB4\xE6\x97\xB6" : "caf\xC3\xA9");
  MakeDirectory(temp);
  const std::string path = tmp_.File("marker-inside.txt");
  WriteText(path, TxtRecords({{"a", "see dravn_res_ here"}}));  // survives a save and load
  std::vector<std::string> command;
  if (UnderWine()) {
    // Wine sets TEMP from its registry; a batch file sets it for the run,
    // read by the command interpreter in the OEM code page.
    const std::string win = ToWinePath(temp);
    ConvertedText batch{std::string(), true};
    // The batch file ends by handing on the program's error level, so the status tested below is
    // that of the check and not of the command interpreter.
    ConvertText("@set \"TEMP=" + win + "\"\r\n@set \"TMP=" + win + "\"\r\n@\"" +
                    ToWinePath(WineRpkgpatchPath()) + "\" dict check \"" + ToWinePath(path) +
                    "\"\r\n@exit /b %errorlevel%\r\n",
                kEncodingUtf8, chinese ? "CP936" : "CP437", "?", &batch);
    WriteText(tmp_.File("check.bat"), batch.text);
    // Started inside the test's folder, so the batch file is found by its bare name.
    command = {"env", "-C", tmp_.path(), "wine", "cmd", "/c", "check.bat"};
  } else {
    command = {"env", "LC_ALL=C.UTF-8", "TMPDIR=" + temp, RpkgpatchPath(), "dict", "check", path};
  }
  const VerbRun run = WithLineFeeds(RunProgram(tmp_, command));
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_TRUE(TextContains(run.out, "no problems found")) << run.out;
  bool listed = false;
  // An empty folder shows that the scratch file was removed. An empty list could also mean that
  // the folder was not read, which is why listed is tested too.
  EXPECT_EQ(std::vector<std::string>{}, ListDirectory(temp, &listed));
  EXPECT_TRUE(listed);
}

TEST_F(DictVerbTest, JsonCarriesTextsAsUtf8WithHexWhereTheyDoNotConvert) {
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  const std::string path = tmp_.File("spaced.txt");
  // Both keys begin with a space, which gets them into the report. The byte FF in the second has
  // no meaning in code page 936.
  WriteText(path, TxtRecords({{std::string(" ") + kChineseWord936, "A"}, {" b\xFF", "B"}}));
  const VerbRun run = Run({"dict", "check", "--json", path});
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(TextContains(run.out, std::string("\"eng\": \" ") + kChineseWordUtf8 + "\""))
      << run.out;
  // The byte that does not convert appears as U+FFFD, and engHex keeps the real bytes: 20 for the
  // space, 62 for b, then ff. The first key converts in full and so gets no engHex.
  EXPECT_TRUE(TextContains(run.out, "\"eng\": \" b\xEF\xBF\xBD\"")) << run.out;
  EXPECT_TRUE(TextContains(run.out, "\"engHex\": \"2062ff\"")) << run.out;
  EXPECT_FALSE(TextContains(run.out, "\"engHex\": \"20d6d0cec4\""));
}

TEST_F(DictVerbTest, SortedOutputPassesTheCheck) {
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  const std::string in = tmp_.File("in.txt");
  // Sorting also trims keys: " a " at record 2 becomes "a", which makes record 5 its duplicate.
  // The earlier record wins, so "A" and "first b" are kept.
  WriteText(in, TxtRecords({{"d", "D"}, {"b", "first b"}, {" a ", "A"}, {"b", "second b"},
                            {"c", kChineseWord936}, {"a", "second a"}}));
  const std::string out = tmp_.File("out.txt");
  // The input has to fail first, or passing after the sort would prove nothing.
  ASSERT_EQ(1, Run({"dict", "check", in}).status);

  const VerbRun sort = Run({"dict", "sort", in, out});
  ASSERT_EQ(0, sort.status) << sort.err;
  // The numbers are positions in the input file, before sorting, so that the author can find the
  // records there.
  EXPECT_TRUE(TextContains(sort.out, "record 3 duplicates record 1")) << sort.out;
  EXPECT_TRUE(TextContains(sort.out, "record 5 duplicates record 2")) << sort.out;
  const VerbRun check = Run({"dict", "check", out});
  EXPECT_EQ(0, check.status) << check.out;

  TBCStringDict sorted;
  // Six records less two duplicates leave four; the assertion also keeps the loop below within the
  // loaded entries.
  ASSERT_EQ(4u, sorted.LoadFromTXTText(ReadText(out).c_str()));
  const Pairs expected = {{"a", "A"}, {"b", "first b"}, {"c", kChineseWord936}, {"d", "D"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, EngOf(sorted.entries[i]));
    EXPECT_EQ(expected[i].second, ChiOf(sorted.entries[i]));
  }
}

TEST_F(DictVerbTest, SortRefusesWhatWouldLoseRecords) {
  if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
  const std::string existing = tmp_.File("existing.txt");
  WriteText(existing, "keep");
  const std::string good = tmp_.File("good.txt");
  // A sound dictionary in need of sorting, so the first case can fail for no other reason than the
  // output that already exists.
  WriteText(good, TxtRecords({{"b", "B"}, {"a", "A"}}));
  struct Case {
    const char* name;
    std::string text;  // empty: use good.txt
    std::string out;
  };
  // Apart from the first, each input would load with a record or part of a text lost, and sorting
  // would then write that loss to the new file.
  const std::vector<Case> cases = {
      {"output exists", "", existing},
      {"missing marker", TxtRecord(0, "a", "A") + "\r\ndravn_res_No.1\r\ndravn_res_ENG_Start\r\nb",
       tmp_.File("o1.txt")},
      {"zero byte", TxtRecord(0, "a", "A") + std::string(1, '\0') + TxtRecord(1, "b", "B"),
       tmp_.File("o2.txt")},
      {"cut text", TxtRecords({{"a", "x dravn_res_CHI_End\r\ny"}}), tmp_.File("o3.txt")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = good;
    if (!c.text.empty()) {
      in = tmp_.File("in" + std::to_string(n++) + ".txt");
      WriteText(in, c.text);
    }
    EXPECT_EQ(1, Run({"dict", "sort", in, c.out}).status);
    // A refused sort leaves no output file; the one that existed before is compared after the
    // loop.
    if (c.out != existing) {
      EXPECT_FALSE(FileExists(c.out));
    }
  }
  EXPECT_EQ("keep", ReadText(existing));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
