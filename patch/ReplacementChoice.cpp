/*
 * Finds the file that replaces an entry by trying the kinds in kReplacementSearchOrder and taking
 * the first that exists and is not empty.
 */
#include "patch/ReplacementChoice.h"

#include "patch/FileIdentity.h"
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
    // Most names do not exist: one attribute query, and no open, tells so.
    char name[kReplacementPathSize];
    FormatReplacementName(name, dir, index, kind);
    const bool exists = IsExistingFile(name);
    const uint64_t size = exists ? FileRegionRead(name, 0, 0, nullptr) : kFileRegionNoFile;
    // Slots after the kind that ends the search stay unwritten.
    if (probedSizes != nullptr) probedSizes[position] = size;
    ++position;
    // An empty file (size 0) passes both tests, so the next kind is tried.
    if (IsUsableReplacementSize(size)) return ReplacementChoice{true, kind, size};
    // Stopping here lets the run fail instead of falling back to a later kind or the source data.
    if (exists && size == kFileRegionNoFile) return ReplacementChoice{false, kind, 0, true};
  }
  return ReplacementChoice{false, ReplacementKind::kPlain, 0};
}

}  // namespace vemtra
