// The source text a record's remark keeps, and the stale translations it
// tells: remarks as po import, subtitles import and dict migrate write them
// (dict migrate once put its note after the source), and remarks people
// wrote.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {
namespace {

TEST(SubtitleCatalogTest, StaleRecordsByTheirRemarksSource) {
  const std::string time = "entry 1, subtitle 0; time 00:00:01.000 --> 00:00:02.000; ";
  struct Case {
    std::string remark, current;
    bool cut;
    bool stale;
    std::string old;
  };
  const std::vector<Case> cases = {
      {time + "source: Old line.", "New line.", false, true, "Old line."},
      {time + "source: Same.", "Same.", false, false, ""},
      {time + "source: Two; parts", "Two; parts", false, false, ""},
      {time + "carried by its text only from No.00000001:00000000:x; source: Moved.", "Moved.",
       false, false, ""},
      {time + "source: Moved.; carried by its text only from No.00000001:00000000:x", "Moved.",
       false, false, ""},
      {time + "source: Long text", "Long", true, false, ""},  // the walk cut the current text
      {time + "source: Long text", "Long", false, true, "Long text"},
      {"my own note; source: Old", "New", false, false, ""},
      {"entry 1, subtitle 0, chunk at offset 12; start 1, duration 2, interval 3", "Any", false,
       false, ""},
  };
  for (const Case& c : cases) {
    std::string old;
    EXPECT_EQ(c.stale, IsStaleRecord(c.remark, c.current, c.cut, &old)) << c.remark;
    EXPECT_EQ(c.old, old) << c.remark;
  }
  EXPECT_EQ(
      "translated for another text: the record's remark has the source \"a\\nb\", the line is now "
      "\"c\\x09\" (review it; po export marks it fuzzy)",
      StaleRecordMessage("a\r\nb", "c\t"));
}

}  // namespace
}  // namespace vemtra
