/*
 * Writes one package entry to a file named as a plain replacement. ExtractSubFile turns away empty
 * entries and names already taken, copies the extent to a partial file, and gives it the final
 * name as its last step.
 */
#include "tools/package/SubFileExtract.h"

#include "patch/Transfer.h"
#include "platform/WinApi.h"
#include "tools/base/Files.h"
#include "tools/package/PatchPlan.h"
#include "util/FileRegion.h"

namespace vemtra {

ExtractedEntry ExtractSubFile(const char* path, const std::string& dir, PackageIndex& index,
                              uint32_t entry, ByteBuffer& window) {
  ExtractedEntry result;
  const EntryExtent extent = index.Extent(entry);
  result.leaf = ReplacementLeafName(entry, ReplacementKind::kPlain);
  result.length = extent.length();
  result.sizeWord = EntryStoredSizeWord(index.table, entry);
  if (extent.length() == 0) {
    result.status = ExtractStatus::kEmpty;
    return result;
  }
  char name[kReplacementPathSize];
  FormatReplacementName(name, dir.c_str(), entry, ReplacementKind::kPlain);
  // PathExists also catches a name that is there but cannot be read as a file, such as a
  // directory.
  if (FileRegionRead(name, 0, 0, nullptr) != kFileRegionNoFile || PathExists(name)) {
    result.status = ExtractStatus::kExists;
    return result;
  }
  const std::string partial = std::string(name) + kPartialSuffix;
  if (PathExists(partial)) {
    result.status = ExtractStatus::kPartialExists;
    return result;
  }
  // MoveFileExA without flags does not replace an existing file, so a name taken since the check
  // also ends here.
  if (CopyExtent(path, extent.start, extent.length(), partial.c_str(), window) !=
          TransferStatus::kOk ||
      !MoveFileExA(partial.c_str(), name, 0)) {
    DeleteFileA(partial.c_str());
    result.status = ExtractStatus::kWriteFailed;
    return result;
  }
  result.status = ExtractStatus::kWritten;
  return result;
}

}  // namespace vemtra
