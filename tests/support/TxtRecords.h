// TXT dictionary records written out by hand, as the dictionary's writer
// lays them out, for fixtures.
#ifndef VEMTRA_TESTS_SUPPORT_TXTRECORDS_H_
#define VEMTRA_TESTS_SUPPORT_TXTRECORDS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vemtra {
namespace test {

// The three texts of one record.
struct TxtTexts {
  TxtTexts(std::string e, std::string c, std::string r = "")
      : eng(std::move(e)), chi(std::move(c)), remark(std::move(r)) {}
  std::string eng, chi, remark;
};

// One record: CR LF, "dravn_res_No." with number in eight digits, and the
// three marker-delimited sections.
std::string TxtRecord(uint32_t number, const std::string& eng, const std::string& chi,
                      const std::string& remark = "");
std::string TxtRecord(uint32_t number, const TxtTexts& texts);
// The records of entries, numbered from 0, in the given order.
std::string TxtRecords(const std::vector<TxtTexts>& entries);

// n Chinese characters in code page 936 (one character repeated), for texts
// of a known length.
std::string Cp936Characters(size_t n);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_SUPPORT_TXTRECORDS_H_
