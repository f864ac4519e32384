// Whole-file reads and writes of the tools' own files (PO files, subtitle
// files), through the same file functions as the library.
#ifndef VEMTRA_TOOLS_TOOLFILES_H_
#define VEMTRA_TOOLS_TOOLFILES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vemtra {

// The largest file the tools read whole.
constexpr uint64_t kMaxToolFileBytes = 200000000;

enum class FileRead { kRead, kMissing, kTooLarge, kUnreadable };

// Reads the whole file at path into *text. Throws std::bad_alloc.
FileRead ReadWholeFile(const std::string& path, std::string* text);

// Creates a new file at path (refused when a file is there) holding bytes.
// Returns false, leaving no file behind, when it cannot.
bool WriteNewFile(const std::string& path, std::string_view bytes);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_TOOLFILES_H_
