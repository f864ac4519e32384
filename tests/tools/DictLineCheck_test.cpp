// The line-by-line dictionary check: each finding from a small fixture,
// named by the line an editor jumps to, against the dictionary the run
// loads from the same text.
#include <string>
#include <utility>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "tests/support/TxtRecords.h"
#include "tools/dictionary/DictFindings.h"
#include "tools/dictionary/DictLineCheck.h"

namespace vemtra {
namespace test {
namespace {

using Kind = DictLineFindingKind;

// A header line, then three records. Line numbers: record 0 has its marker
// on line 3 and its CHI text on line 8; record 1 starts on line 13 (the
// empty line) with its marker on line 14; record 2's marker is on line 25.
const char kHead[] = "head\r\n";
std::string Records(const std::string& chi0 = "one", const std::string& chi1 = "two") {
  return TxtRecords({{"a", chi0}, {"b", chi1}, {"c", "three"}});
}

std::string Replace(std::string text, const std::string& from, const std::string& to, int nth = 0) {
  size_t at = text.find(from);
  while (nth-- > 0) at = text.find(from, at + 1);
  EXPECT_NE(std::string::npos, at) << from;
  return text.replace(at, from.size(), to);
}

std::string LfOnly(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

// Record 1 (from its leading empty line to its last marker) with LF line ends.
std::string RecordWithLf() {
  const std::string all = Records();
  const size_t b = all.find("\r\ndravn_res_No.00000001");
  const size_t e = all.find("\r\ndravn_res_No.00000002");
  return kHead + all.substr(0, b) + LfOnly(all.substr(b, e - b)) + all.substr(e);
}

TEST(DictLineCheckTest, EachFindingNamesItsLine) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<uint32_t, Kind>> findings;
  };
  const std::string head = kHead;
  const std::vector<Case> cases = {
      {"clean", head + Records(), {}},
      {"genuine code page 936 that is also valid UTF-8", head + Records("\xC4\xA3\xD6\xD0\xCE\xC4"), {}},
      {"saved as UTF-8", head + Records("\xE4\xB8\xAD\xE6\x96\x87"), {{8, Kind::kLooksUtf8}}},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + head + Records(), {{1, Kind::kByteOrderMark}}},
      {"bytes not in code page 936", head + Records("ok \xFF\xFE"), {{8, Kind::kNotCp936}}},
      {"misspelt end marker", Replace(head + Records(), "dravn_res_CHI_End", "dravn_res_CHI_Edn"),
       {{9, Kind::kBadMarker}, {14, Kind::kRecordNotLoaded}}},
      {"trailing space after an end marker",
       Replace(head + Records(), "dravn_res_CHI_End\r\n", "dravn_res_CHI_End \r\n"),
       {{9, Kind::kBadMarker}, {14, Kind::kRecordNotLoaded}}},
      {"leading space before a marker", Replace(head + Records(), "dravn_res_ENG_End", " dravn_res_ENG_End"),
       {{6, Kind::kBadMarker}}},
      {"a record with LF line ends", RecordWithLf(),
       {{13, Kind::kLfLineEnd}, {14, Kind::kRecordNotLoaded}}},
      {"a record without its CHI section",
       Replace(head + Records(), "dravn_res_CHI_Start\r\ntwo\r\ndravn_res_CHI_End\r\n", ""),
       {{18, Kind::kMisplacedMarker}, {22, Kind::kRecordNotLoaded}}},
      {"a marker outside a record", "dravn_res_ENG_End\r\n" + Records(), {{1, Kind::kMisplacedMarker}}},
      {"a record at the first byte", Records().substr(2), {{1, Kind::kRecordNotLoaded}}},
      {"a file of LF lines", LfOnly(head + Records()),
       {{1, Kind::kLfFile}, {3, Kind::kRecordNotLoaded}, {14, Kind::kRecordNotLoaded},
        {25, Kind::kRecordNotLoaded}}},
      {"an empty translation (a warning)", head + Records(""), {{7, Kind::kEmptyTranslation}}},
  };
  for (const Case& c : cases) {
    TBCStringDict dict;
    dict.LoadFromTXTText(c.text.c_str());
    const DictLineReport report = CheckDictionaryLines(c.text, dict);
    std::vector<std::pair<uint32_t, Kind>> got;
    std::string shown;
    for (const DictLineFinding& f : report.findings) {
      got.emplace_back(f.line, f.kind);
      shown += std::to_string(f.line) + ": " + DictLineFindingText(f) + "\n";
    }
    EXPECT_EQ(c.findings, got) << c.name << "\n" << shown;
    const bool problems = !c.findings.empty() && c.findings[0].second != Kind::kEmptyTranslation;
    EXPECT_EQ(problems, report.HasProblems()) << c.name;
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
