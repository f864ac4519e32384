/*
 * Builds lists of byte ranges from entry extents and hands them to PrefetchFileRanges, all entry
 * heads in one call and each movie in its own.
 */
#include "tools/package/PackagePrefetch.h"

#include <algorithm>
#include <vector>

#include "platform/HostSystem.h"

namespace vemtra {

namespace {

constexpr uint64_t kHeadPrefetchSize = 4096;

}  // namespace

void PrefetchEntryHeads(const char* path, PackageIndex& index) {
  std::vector<FileRange> ranges;
  ranges.reserve(index.count());
  for (uint32_t i = 0; i < index.count(); ++i) {
    const EntryExtent extent = index.Extent(i);
    // An entry shorter than the head size asks for just its own length, 100 bytes for 100.
    if (!extent.valid || extent.length() == 0) continue;
    ranges.push_back(FileRange{extent.start, std::min(extent.length(), kHeadPrefetchSize)});
  }
  PrefetchFileRanges(path, ranges);
}

void PrefetchMovie(const char* path, const EntryExtent& extent) {
  PrefetchFileRanges(path,
                     {FileRange{extent.start, std::min(extent.length(), kMoviePrefetchSize)}});
}

}  // namespace vemtra
