// How the patch run reads its dictionary file: the whole file as one
// zero-terminated text, handed to TBCStringDict::LoadFromTXTText. A file that
// is missing, empty, unreadable or above the load's limit gives an empty
// text, hence an empty dictionary.
#ifndef VEMTRA_PATCH_RUNDICTIONARY_H_
#define VEMTRA_PATCH_RUNDICTIONARY_H_

#include <cstdint>

#include "dict/TBCStringDict.h"
#include "dict/TxtForm.h"
#include "util/ByteBuffer.h"

namespace vemtra {

// A dictionary file above this size is not read: the load would refuse it.
constexpr uint64_t kRunDictionarySizeLimit = kMaxTxtTextBytes;

// What became of the dictionary file.
enum class DictionaryFileState {
  kRead,        // the whole file is in the text
  kNoPath,      // null or empty path
  kMissing,     // does not open
  kEmpty,       // 0 bytes
  kTooLarge,    // above kRunDictionarySizeLimit
  kUnreadable,  // delivered fewer bytes than its size
};

// Reads the file at path into text: on kRead, text.size is the file's size
// and text.data[text.size] is zero; otherwise text.size is 0 and the text is
// empty. *fileSize, when given, receives the size query's result (all ones
// when the file does not open). Throws std::bad_alloc when text cannot
// grow.
DictionaryFileState ReadDictionaryText(const char* path, ByteBuffer& text,
                                       uint64_t* fileSize = nullptr);

// Loads dict from text as read by ReadDictionaryText (an empty text leaves it
// empty). Returns LoadFromTXTText's result.
uint32_t LoadRunDictionary(const ByteBuffer& text, TBCStringDict& dict);

}  // namespace vemtra

#endif  // VEMTRA_PATCH_RUNDICTIONARY_H_
