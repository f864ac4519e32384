// SubFileExtract: a package's sub-files written out under the names the
// patch run takes as plain replacements (No.%08d), each through a partial
// file renamed once complete, so that an interrupted extract leaves no file
// that passes for a replacement. Files already there are never overwritten.
#ifndef VEMTRA_TOOLS_SUBFILEEXTRACT_H_
#define VEMTRA_TOOLS_SUBFILEEXTRACT_H_

#include <cstdint>
#include <string>

#include "patch/PackageIndex.h"
#include "util/ByteBuffer.h"

namespace vemtra {

// The suffix of a sub-file's name while it is being written.
constexpr char kPartialSuffix[] = ".partial";

enum class ExtractStatus {
  kWritten,
  kEmpty,          // the entry holds no data; nothing was written
  kExists,         // a file of the name is there already; it is kept
  kPartialExists,  // a file of the partial name is there already; it is kept
  kWriteFailed,    // nothing of the entry is left behind
};

struct ExtractedEntry {
  ExtractStatus status = ExtractStatus::kWriteFailed;
  std::string leaf;       // the plain replacement name ("No.00000007")
  uint64_t length = 0;    // the entry's data
  uint32_t sizeWord = 0;  // the entry's stored size word
};

// Writes entry's data from the package at path (index read with
// OpenPackage) into dir, which exists.
ExtractedEntry ExtractSubFile(const char* path, const std::string& dir, PackageIndex& index,
                              uint32_t entry, ByteBuffer& window);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBFILEEXTRACT_H_
