// SubtitleTemplate: a TXT dictionary template with one record per subtitle
// chunk that the patch run would look up: the subtitle key, the chunk's
// current text as the translation to replace, and where the chunk is as
// the remark. AddEntry puts the records in key order and SaveToTXTFileA
// writes them, so that the translated template serves as the run's
// dictionary as it is.
#ifndef VEMTRA_TOOLS_SUBTITLETEMPLATE_H_
#define VEMTRA_TOOLS_SUBTITLETEMPLATE_H_

#include <cstdint>
#include <string>

#include "dict/TBCStringDict.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {

struct SubtitleTemplate {
  TBCStringDict dict;     // the records
  uint32_t chunks = 0;    // chunks added (a key met twice gives one record)
  uint32_t cutTexts = 0;  // texts longer than the walk hands out, cut
  bool outOfMemory = false;
};

// The record's remark: "entry E, subtitle N, chunk at offset O; start S,
// duration D, interval I".
std::string TemplateRemark(const CatalogChunk& chunk);

// Adds a record per chunk of catalog to result.dict, in the order of the
// chunk walk (a key met twice keeps its first chunk's text, as the walk
// gave it). Throws std::bad_alloc.
void BuildSubtitleTemplate(const SubtitleCatalog& catalog, SubtitleTemplate* result);

// Saves the template's records to path, which must not exist, and checks
// that the whole file was written; a failed write leaves no file there.
bool SaveSubtitleTemplate(SubtitleTemplate& result, const std::string& path);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBTITLETEMPLATE_H_
