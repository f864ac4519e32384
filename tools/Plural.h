// "N thing" or "N things": a count with its noun for people.
#ifndef VEMTRA_TOOLS_PLURAL_H_
#define VEMTRA_TOOLS_PLURAL_H_

#include <cstdint>
#include <string>

namespace vemtra {

// "1 movie", "0 movies", "2 movies": singular only for exactly one.
inline std::string CountOf(uint64_t n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_PLURAL_H_
