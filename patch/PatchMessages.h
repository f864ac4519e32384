// Console texts of the patch run, as code page 936 bytes.
#ifndef VEMTRA_PATCH_PATCHMESSAGES_H_
#define VEMTRA_PATCH_PATCHMESSAGES_H_

namespace vemtra {

// "\r进度：%08d / %08d,%02.02f%%": entry index, entry count, percentage.
extern const char kProgressLineFormat[];

}  // namespace vemtra

#endif  // VEMTRA_PATCH_PATCHMESSAGES_H_
