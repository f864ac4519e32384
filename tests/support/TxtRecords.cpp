/*
 * Writes dictionary records as plain text with fixed markers and CR LF line ends; the overloads
 * all end in the one that takes three strings.
 */
#include "tests/support/TxtRecords.h"

#include <cstdio>

namespace vemtra {
namespace test {

std::string TxtRecord(uint32_t number, const std::string& eng, const std::string& chi,
                      const std::string& remark) {
  char digits[32];
  // Eight digits is the minimum width: 7 becomes 00000007, while a ten-digit number is written in
  // full.
  std::snprintf(digits, sizeof digits, "%08u", number);
  return "\r\ndravn_res_No." + std::string(digits) + "\r\ndravn_res_ENG_Start\r\n" + eng +
         "\r\ndravn_res_ENG_End\r\ndravn_res_CHI_Start\r\n" + chi +
         "\r\ndravn_res_CHI_End\r\ndravn_res_Remark00_Start\r\n" + remark +
         "\r\ndravn_res_Remark00_End\r\n";
}

std::string TxtRecord(uint32_t number, const TxtTexts& texts) {
  return TxtRecord(number, texts.eng, texts.chi, texts.remark);
}

std::string TxtRecords(const std::vector<TxtTexts>& entries) {
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) text += TxtRecord(static_cast<uint32_t>(i), entries[i]);
  return text;
}

// Each character takes two bytes, so n = 3 gives a text of 6 bytes.
std::string Cp936Characters(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += "\xD6\xD0";  // "中"
  return text;
}

}  // namespace test
}  // namespace vemtra
