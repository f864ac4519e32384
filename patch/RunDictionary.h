// How the patch run reads its dictionary file: the whole file as one
// zero-terminated text, handed to TBCStringDict::LoadFromTXTText. A file that
// is missing, empty, unreadable or above the load's limit gives an empty
// text, hence an empty dictionary.
#ifndef VEMTRA_PATCH_RUNDICTIONARY_H_
#define VEMTRA_PATCH_RUNDICTIONARY_H_

#include <cstdint>
#include <vector>

#include "dict/TBCStringDict.h"
#include "dict/TxtForm.h"

namespace vemtra {

// The load's limit on the text. A dictionary file above this size is read
// only when a zero byte within its first kRunDictionarySizeLimit + 1 bytes
// ends the text; the bytes after it are not read.
constexpr uint64_t kRunDictionarySizeLimit = kMaxTxtTextBytes;

// What became of the dictionary file.
enum class DictionaryFileState {
  kRead,        // the whole file is in the text
  kNoPath,      // null or empty path
  kMissing,     // does not open
  kEmpty,       // 0 bytes
  kTooLarge,    // above kRunDictionarySizeLimit, with no zero byte to end the text in time
  kUnreadable,  // delivered fewer bytes than its size
};

// Reads the file at path into text, followed by one zero byte: on kRead,
// text holds the file's bytes (for a file above the limit, those before its
// first zero byte) and the zero; otherwise text is the zero alone (an empty
// text; kEmpty also for a large file that begins with a zero byte). The
// block is exactly that large, so the dictionary's copy of the text costs no
// more than the file again. *fileSize, when given, receives the size query's
// result (all ones when the file does not open). Throws std::bad_alloc when
// text cannot be allocated.
DictionaryFileState ReadDictionaryText(const char* path, std::vector<char>& text,
                                       uint64_t* fileSize = nullptr);

// Loads dict from text as read by ReadDictionaryText (an empty text leaves it
// empty). Returns LoadFromTXTText's result.
uint32_t LoadRunDictionary(const std::vector<char>& text, TBCStringDict& dict);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_RUNDICTIONARY_H_
