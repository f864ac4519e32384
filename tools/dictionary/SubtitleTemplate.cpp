/*
 * Turns a subtitle catalog into dictionary records and saves them as a TXT file.
 * BuildSubtitleTemplate fills the dictionary and the counts of one SubtitleTemplate, which
 * SaveSubtitleTemplate then writes out, so the build has to come first.
 */
#include "tools/dictionary/SubtitleTemplate.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/WinApi.h"
#include "util/FileRegion.h"

namespace vemtra {

std::string TemplateRemark(const CatalogChunk& chunk) {
  // Holds the widest values: 65 characters of fixed text, five 32-bit numbers of up to 10 digits
  // and a 64-bit offset of up to 20 come to 135.
  char remark[192];
  std::snprintf(remark, sizeof remark,
                "entry %u, subtitle %u, chunk at offset %llu; start %u, duration %u, interval %u",
                chunk.entryIndex, chunk.counter, static_cast<unsigned long long>(chunk.offset),
                chunk.words[kSubtitleStartWord], chunk.words[kSubtitleDurationWord],
                chunk.words[kSubtitleIntervalWord]);
  return remark;
}

void BuildSubtitleTemplate(const SubtitleCatalog& catalog, SubtitleTemplate* result) {
  // The catalog is in key order; the walk went by entry, then by chunk.
  std::vector<const CatalogChunk*> walked;
  walked.reserve(catalog.chunks.size());
  for (const CatalogChunk& chunk : catalog.chunks) walked.push_back(&chunk);
  std::sort(walked.begin(), walked.end(), [](const CatalogChunk* a, const CatalogChunk* b) {
    return a->entryIndex != b->entryIndex ? a->entryIndex < b->entryIndex : a->counter < b->counter;
  });
  for (const CatalogChunk* chunk : walked) {
    if (chunk->cut) ++result->cutTexts;
    if (result->dict.AddEntry(chunk->key.c_str(), chunk->text.c_str(),
                              TemplateRemark(*chunk).c_str()) == nullptr) {
      result->outOfMemory = true;
    }
    ++result->chunks;
  }
}

bool SaveSubtitleTemplate(SubtitleTemplate& result, const std::string& path) {
  const int32_t written = result.dict.SaveToTXTFileA(path.c_str());
  // The save appends, so the size equals the bytes written only if nothing was at path before; a
  // smaller size means a short write.
  const uint64_t size = FileRegionRead(path.c_str(), 0, 0, nullptr);
  if (written <= 0 || size != static_cast<uint64_t>(written)) {
    DeleteFileA(path.c_str());
    return false;
  }
  return true;
}

}  // namespace vemtra
