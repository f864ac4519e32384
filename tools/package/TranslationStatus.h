// TranslationStatus: how far a dictionary translates a package's subtitles.
// A chunk is translated when the run applies a dictionary text that differs
// from its current text, unchanged when the applied text equals it, and
// untranslated when the run applies nothing to it.
#ifndef VEMTRA_TOOLS_TRANSLATIONSTATUS_H_
#define VEMTRA_TOOLS_TRANSLATIONSTATUS_H_

#include <cstdint>
#include <string_view>

#include "dict/TBCStringDict.h"

namespace vemtra {

enum class ChunkStatus { kTranslated, kUnchanged, kUntranslated };

// The status of a chunk whose current text is currentText and to which the
// run applies translation (null: nothing).
ChunkStatus StatusOfChunk(std::string_view currentText, const DictEntry* translation);

struct TranslationCounts {
  uint32_t translated = 0;
  uint32_t unchanged = 0;
  uint32_t untranslated = 0;

  void Add(ChunkStatus status);
  void Add(const TranslationCounts& other);
  uint32_t Total() const { return translated + unchanged + untranslated; }
};

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_TRANSLATIONSTATUS_H_
