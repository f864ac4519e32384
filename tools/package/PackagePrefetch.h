// PackagePrefetch: read-ahead hints for the passes over a package that jump
// from entry to entry (the plan, the subtitle catalog). Such a pass reads the
// first bytes of every entry and the whole of every movie, skipping the rest;
// from a cold cache each jump would wait for the disk in turn. The hints ask
// for these bytes up front, so the reads find them arriving.
#ifndef VEMTRA_TOOLS_PACKAGEPREFETCH_H_
#define VEMTRA_TOOLS_PACKAGEPREFETCH_H_

#include "patch/PackageIndex.h"

namespace vemtra {

// The first page of every entry's extent (where a movie's signature is).
void PrefetchEntryHeads(const char* path, PackageIndex& index);

// The start of a movie's extent, up to kMoviePrefetchSize bytes; the
// system's own read-ahead takes the rest of a longer one.
constexpr uint64_t kMoviePrefetchSize = uint64_t{32} << 20;
void PrefetchMovie(const char* path, const EntryExtent& extent);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_PACKAGEPREFETCH_H_
