// PlainFiles: reading the files of a folder someone else made (a bundle, an
// undo file passed on) only when each is a regular file of its own: no link
// is followed, no FIFO or device opened (platform/HostSystem.h), so a
// crafted folder can neither lead outside itself nor block the reader.
#ifndef VEMTRA_TOOLS_PLAINFILES_H_
#define VEMTRA_TOOLS_PLAINFILES_H_

#include <cstdint>
#include <string>

#include "platform/HostSystem.h"
#include "tools/base/FileHash.h"

namespace vemtra {

// What is at a path that is not a plain file, for people: "is a link",
// "is a FIFO", "is a folder", "is a device"; "is missing", "cannot be
// opened" for the others.
const char* PlainFileKindText(PlainFileKind kind);

// True for the kinds that are there but are no plain file (link, FIFO,
// folder, device).
bool IsSpecialFile(PlainFileKind kind);

// A regular file opened for reading; closed by the destructor.
class PlainInput {
 public:
  PlainInput() = default;
  ~PlainInput() { ClosePlainFile(file_); }
  PlainInput(const PlainInput&) = delete;
  PlainInput& operator=(const PlainInput&) = delete;

  // Opens path; false when it is not a regular file (kind() tells what).
  bool Open(const char* path);
  PlainFileKind kind() const { return kind_; }
  uint64_t size() const { return size_; }
  int64_t ReadNext(void* destination, uint32_t length) {
    return ReadPlainFile(file_, destination, length);
  }
  bool ReadAt(uint64_t offset, void* destination, uint32_t length) {
    return ReadPlainFileAt(file_, offset, destination, length);
  }

 private:
  PlainFile* file_ = nullptr;
  PlainFileKind kind_ = PlainFileKind::kMissing;
  uint64_t size_ = 0;
};

// A plain file opened already: its size and hash in one pass from its
// start (progress told when given).
FileDigest HashPlainInput(PlainInput& file, PassProgress* progress = nullptr);

enum class PlainRead { kRead, kNotPlain, kTooLarge, kUnreadable };
// Reads the whole plain file at path into *text when it holds at most
// limit bytes; *kind tells what is there.
PlainRead ReadPlainText(const char* path, uint64_t limit, std::string* text, PlainFileKind* kind);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_PLAINFILES_H_
