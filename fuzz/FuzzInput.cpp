/*
 * Cuts the unread bytes at each separator and uses them up; there is one more part than separators
 * found, so an empty rest gives one empty part.
 */
#include "fuzz/FuzzInput.h"

namespace vemtra {
namespace fuzz {

std::vector<std::string> FuzzInput::SplitRest(const std::string& separator) {
  std::vector<std::string> parts;
  const std::string rest(reinterpret_cast<const char*>(data_ + pos_), Remaining());
  pos_ = size_;
  size_t start = 0;
  for (;;) {
    const size_t hit = rest.find(separator, start);
    if (hit == std::string::npos) {
      parts.push_back(rest.substr(start));
      return parts;
    }
    parts.push_back(rest.substr(start, hit - start));
    start = hit + separator.size();
  }
}

}  // namespace fuzz
}  // namespace vemtra
