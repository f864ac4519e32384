// Which replacement file the patch run takes for an entry: the first usable
// one of the s0, s1 and plain names, where usable means that the file opens
// for reading and its size is neither 0 nor all ones. A name that exists but
// does not open (held open by another program, say) stops the search: the
// run must not take the next name in its place.
#ifndef VEMTRA_PATCH_REPLACEMENTCHOICE_H_
#define VEMTRA_PATCH_REPLACEMENTCHOICE_H_

#include <cstdint>

#include "patch/Package.h"

namespace vemtra {

// The size query of one replacement file: its size, or all ones
// (kFileRegionNoFile) when it does not open for reading.
uint64_t ProbeReplacement(const char* dir, uint32_t index, ReplacementKind kind);

// True when a replacement file of this probed size is taken.
bool IsUsableReplacementSize(uint64_t size);

// The outcome of the choice for one entry.
struct ReplacementChoice {
  bool found;               // a usable file exists
  ReplacementKind kind;     // its kind, when found or unopenable
  uint64_t size;            // its size, when found
  bool unopenable = false;  // a file of this kind exists but does not open
};

// Probes entry index's replacement files in dir in the run's order and
// returns the first usable one, or the first that exists but does not open.
// probedSizes, when given, receives the probed size of every kind that was
// probed (indexed by the kind's position in kReplacementSearchOrder); kinds
// after the chosen one are not probed and are left as they were.
ReplacementChoice ChooseReplacement(const char* dir, uint32_t index,
                                    uint64_t* probedSizes = nullptr);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_REPLACEMENTCHOICE_H_
