// ReplacementFolder: what the closing deletions of a patch run may remove in
// the replacement folder. Nothing is ever deleted through a link out of the
// folder: an entry that is a link (a reparse point), whose final path lies
// outside the folder's final path, or that lies on another volume (a mount
// point) is never deleted through. Where the system removes links themselves
// (RemovesLinksThemselves) a link may go, its target never; elsewhere links
// stay, and with them the folder. Where the checks cannot tell, nothing is
// deleted.
#ifndef VEMTRA_PATCH_REPLACEMENTFOLDER_H_
#define VEMTRA_PATCH_REPLACEMENTFOLDER_H_

#include <cstdint>
#include <string>

#include "patch/FileIdentity.h"

namespace vemtra {

class ReplacementFolder {
 public:
  // Looks the folder at dir up once (its final path and volume); dir is the
  // run's full spelling of it.
  explicit ReplacementFolder(const char* dir);

  // True when the file at path, in the folder, may be deleted: it exists,
  // and it is not a link unless links are removed themselves, and its final
  // path lies in the folder, on the folder's volume.
  bool MayDeleteFile(const char* path) const;

  // True when the whole folder may go to the shell deletion: it is not a
  // link (unless links are removed themselves), and every entry at any depth
  // passes the test of MayDeleteFile (a directory's entries are walked unless
  // it is a link that is removed itself). False when the folder cannot be
  // listed or holds more than kMaxWalkEntries entries or kMaxWalkDepth
  // levels.
  bool MayDeleteTree() const;

  static constexpr uint32_t kMaxWalkEntries = 100000;
  static constexpr int kMaxWalkDepth = 64;

 private:
  // The test of one entry with the given attributes; *descend tells that it
  // is a directory whose entries must be walked too.
  bool MayDeleteEntry(const std::string& path, uint32_t attributes, bool* descend) const;
  bool MayDeleteEntries(const std::string& dir, int depth, uint32_t* entries) const;

  std::string dir_;
  std::string finalPath_;  // empty when it cannot be told
  FileIdentity identity_;
  bool known_;   // the folder exists and its identity was read
  bool isLink_;  // the folder itself is a link
};

}  // namespace vemtra

#endif  // VEMTRA_PATCH_REPLACEMENTFOLDER_H_
