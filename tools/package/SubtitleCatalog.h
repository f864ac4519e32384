// SubtitleCatalog: every subtitle chunk of a package that a patch run looks
// up in its dictionary, with its key, current text and time, read by the
// run's own chunk walk. The translators' formats (PO, subtitle files) are
// made from it and checked against it.
#ifndef VEMTRA_TOOLS_SUBTITLECATALOG_H_
#define VEMTRA_TOOLS_SUBTITLECATALOG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/MovieSubtitles.h"
#include "tools/package/SubtitleTiming.h"
#include "tools/base/TranslationText.h"

namespace vemtra {

struct CatalogChunk {
  uint32_t entryIndex;
  uint32_t counter;  // the chunk's number among its movie's selected chunks
  uint64_t offset;   // in the movie
  uint32_t words[kSubtitleKeyWordCount];
  std::string key;   // the subtitle key
  std::string text;  // the current text (code page 936 bytes as stored)
  bool cut;          // the text is longer than the walk hands out
  SubtitleTiming timing;
};

struct SubtitleCatalog {
  std::vector<CatalogChunk> chunks;  // in key order
  uint32_t movies = 0;
  // The line breaks most of the package's texts use (kNone when none has
  // one): the convention of a translation whose source has no line break.
  LineBreaks lineBreaks = LineBreaks::kNone;

  // The chunk with this key, or null.
  const CatalogChunk* Find(const std::string& key) const;
  // The subtitle numbered counter of entry entryIndex's movie, or null.
  const CatalogChunk* FindByNumber(uint32_t entryIndex, uint32_t counter) const;
};

// The remark of a dictionary record that translates chunk: where the chunk
// is, its time on screen, a note (when not empty) and its source text
// (code page 936) last, so that the dictionary alone shows what was
// translated: "entry 2, subtitle 0; time ...; NOTE; source: TEXT".
std::string TranslatedRecordRemark(const CatalogChunk& chunk,
                                   const std::string& note = std::string());

// The source text a remark written by TranslatedRecordRemark holds; false
// for any other remark.
bool RemarkSourceText(std::string_view remark, std::string_view* source);

// True when remark holds a source text that differs from a chunk's current
// text (cut: the text is the walk's first kMaxVisitedTextSize bytes): the
// game changed the line after it was translated, and the translation is
// of the old line. *oldSource receives that text.
bool IsStaleRecord(std::string_view remark, std::string_view current, bool cut,
                   std::string* oldSource);

// The warning for a stale record, in UTF-8 (both texts on one line).
std::string StaleRecordMessage(std::string_view oldSource, std::string_view current);

enum class CatalogRead {
  kOk,
  kNotAPackage,  // the run would refuse the package; *refusal says why
  kUnreadable,   // a read failed
};

// Reads every selected subtitle chunk of the package at path. On
// kNotAPackage, *refusal (when given) receives the English reason the run
// refuses it for. Throws std::bad_alloc.
CatalogRead ReadSubtitleCatalog(const char* path, SubtitleCatalog* catalog,
                                std::string* refusal = nullptr);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBTITLECATALOG_H_
