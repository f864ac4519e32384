// Counts for people: "N thing(s)" and byte counts with binary units.
#ifndef VEMTRA_TOOLS_BASE_COUNTTEXT_H_
#define VEMTRA_TOOLS_BASE_COUNTTEXT_H_

#include <cstdint>
#include <string>

namespace vemtra {

// "1 movie", "0 movies", "2 movies": singular only for exactly one.
inline std::string CountOf(uint64_t n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

// "N bytes" with a binary unit for people ("1.5 GiB").
std::string ByteCountText(uint64_t bytes);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_BASE_COUNTTEXT_H_
