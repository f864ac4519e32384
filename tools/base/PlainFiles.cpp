/*
 * Opens and reads files only when the platform layer reports them as regular, and puts the other
 * kinds into words. PlainInput remembers the kind even when opening fails, which lets
 * ReadPlainText tell a special file from an unreadable one.
 */
#include "tools/base/PlainFiles.h"

#include <vector>

#include "tools/base/ToolFile.h"

namespace vemtra {

const char* PlainFileKindText(PlainFileKind kind) {
  switch (kind) {
    case PlainFileKind::kRegular:
      return "is a file";
    case PlainFileKind::kMissing:
      return "is missing";
    case PlainFileKind::kLink:
      return "is a link";
    case PlainFileKind::kFifo:
      return "is a FIFO";
    case PlainFileKind::kDirectory:
      return "is a folder";
    case PlainFileKind::kDevice:
      return "is a device";
    case PlainFileKind::kUnreadable:
      break;
  }
  return "cannot be opened";
}

bool IsSpecialFile(PlainFileKind kind) {
  return kind == PlainFileKind::kLink || kind == PlainFileKind::kFifo ||
         kind == PlainFileKind::kDirectory || kind == PlainFileKind::kDevice;
}

bool PlainInput::Open(const char* path) {
  // Closes a file left from an earlier Open, so one object can be used for several files in turn.
  ClosePlainFile(file_);
  size_ = 0;
  file_ = OpenPlainFile(path, &kind_, &size_);
  return file_ != nullptr;
}

FileDigest HashPlainInput(PlainInput& file, PassProgress* progress) {
  return HashOpenFile(file, progress);
}

// *text is meant for use only after kRead; a failure during reading leaves partly filled data in
// it.
PlainRead ReadPlainText(const char* path, uint64_t limit, std::string* text, PlainFileKind* kind) {
  PlainInput file;
  const bool opened = file.Open(path);
  *kind = file.kind();
  if (!opened) return IsSpecialFile(*kind) ? PlainRead::kNotPlain : PlainRead::kUnreadable;
  if (file.size() > limit) return PlainRead::kTooLarge;
  // One byte more than the size it had: a file that grew meanwhile is not
  // read on.
  text->assign(static_cast<size_t>(file.size()) + 1, '\0');
  size_t done = 0;
  for (;;) {
    const int64_t n = file.ReadNext(&(*text)[done], static_cast<uint32_t>(text->size() - done));
    if (n < 0) return PlainRead::kUnreadable;
    if (n == 0) break;
    done += static_cast<size_t>(n);
    // A 5-byte file gets a 6-byte buffer. Filling all 6 means it grew, so it is refused; a file
    // that shrank is accepted at its new length.
    if (done == text->size()) return done > limit ? PlainRead::kTooLarge : PlainRead::kUnreadable;
  }
  text->resize(done);
  return PlainRead::kRead;
}

}  // namespace vemtra
