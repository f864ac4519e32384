#include "patch/ReplacementChoice.h"

#include "util/FileRegion.h"

namespace vemtra {

uint64_t ProbeReplacement(const char* dir, uint32_t index, ReplacementKind kind) {
  char name[kReplacementPathSize];
  FormatReplacementName(name, dir, index, kind);
  return FileRegionRead(name, 0, 0, nullptr);
}

bool IsUsableReplacementSize(uint64_t size) { return size != 0 && size != kFileRegionNoFile; }

ReplacementChoice ChooseReplacement(const char* dir, uint32_t index, uint64_t* probedSizes) {
  uint32_t position = 0;
  for (ReplacementKind kind : kReplacementSearchOrder) {
    const uint64_t size = ProbeReplacement(dir, index, kind);
    if (probedSizes != nullptr) probedSizes[position] = size;
    ++position;
    if (IsUsableReplacementSize(size)) return ReplacementChoice{true, kind, size};
  }
  return ReplacementChoice{false, ReplacementKind::kPlain, 0};
}

}  // namespace vemtra
