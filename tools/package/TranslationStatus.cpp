/*
 * Compares a chunk's current text with the dictionary text applied to it, and tallies the
 * resulting states in counters that can be merged.
 */
#include "tools/package/TranslationStatus.h"

namespace vemtra {

ChunkStatus StatusOfChunk(std::string_view currentText, const DictEntry* translation) {
  if (translation == nullptr) return ChunkStatus::kUntranslated;
  // A null chi counts as empty text, so it is unchanged against an empty chunk and translated
  // against any other.
  const std::string_view chi = translation->chi != nullptr
                                   ? std::string_view(translation->chi, translation->chiLen)
                                   : std::string_view();
  return chi == currentText ? ChunkStatus::kUnchanged : ChunkStatus::kTranslated;
}

void TranslationCounts::Add(ChunkStatus status) {
  switch (status) {
    case ChunkStatus::kTranslated: ++translated; break;
    case ChunkStatus::kUnchanged: ++unchanged; break;
    case ChunkStatus::kUntranslated: ++untranslated; break;
  }
}

void TranslationCounts::Add(const TranslationCounts& other) {
  translated += other.translated;
  unchanged += other.unchanged;
  untranslated += other.untranslated;
}

}  // namespace vemtra
