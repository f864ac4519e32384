/*
 * Formats a byte count for people in steps of 1024, so 1536 gives "1.5 KiB".
 */
#include "tools/base/CountText.h"

#include <cstdio>

namespace vemtra {

std::string ByteCountText(uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  // The second condition stops at TiB, so larger counts just give a bigger number.
  while (value >= 1024.0 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace vemtra
