#include "tools/package/SubtitleCatalog.h"

#include <algorithm>
#include <cstring>

#include "patch/PackageIndex.h"
#include "patch/PatchOutcome.h"
#include "tools/package/PackagePrefetch.h"

namespace vemtra {

namespace {

void AddChunk(void* context, const SubtitleChunk& chunk) {
  SubtitleCatalog& catalog = *static_cast<SubtitleCatalog*>(context);
  CatalogChunk c;
  c.entryIndex = chunk.entryIndex;
  c.counter = chunk.counter;
  c.offset = chunk.offset;
  std::memcpy(c.words, chunk.words, sizeof c.words);
  c.key.assign(chunk.key, chunk.keyLength);
  c.text.assign(reinterpret_cast<const char*>(chunk.text), chunk.textLength);
  c.cut = chunk.textLength == kMaxVisitedTextSize;
  c.timing = TimingOfChunk(chunk.words);
  catalog.chunks.push_back(std::move(c));
}

LineBreaks MostUsedLineBreaks(const std::vector<CatalogChunk>& chunks) {
  size_t crlf = 0, lf = 0;
  for (const CatalogChunk& c : chunks) {
    switch (LineBreaksOf(c.text)) {
      case LineBreaks::kCrLf: ++crlf; break;
      case LineBreaks::kLf: ++lf; break;
      case LineBreaks::kNone: break;
    }
  }
  if (crlf == 0 && lf == 0) return LineBreaks::kNone;
  return crlf >= lf ? LineBreaks::kCrLf : LineBreaks::kLf;
}

}  // namespace

const CatalogChunk* SubtitleCatalog::Find(const std::string& key) const {
  const auto at = std::lower_bound(chunks.begin(), chunks.end(), key,
                                   [](const CatalogChunk& c, const std::string& k) { return c.key < k; });
  return at != chunks.end() && at->key == key ? &*at : nullptr;
}

std::string TranslatedRecordRemark(const CatalogChunk& chunk) {
  return "entry " + std::to_string(chunk.entryIndex) + ", subtitle " + std::to_string(chunk.counter) +
         "; time " + FormatTimeSpan(chunk.timing) + "; source: " + chunk.text;
}

CatalogRead ReadSubtitleCatalog(const char* path, SubtitleCatalog* catalog, std::string* refusal) {
  *catalog = SubtitleCatalog();
  PackageIndex index;
  const PatchFailure failure = OpenPackage(path, index);
  if (failure) {
    if (refusal != nullptr) *refusal = PatchOutcomeReason(*failure);
    return CatalogRead::kNotAPackage;
  }
  ByteBuffer window(0);
  PrefetchEntryHeads(path, index);
  for (uint32_t i = 0; i < index.count(); ++i) {
    const EntryExtent extent = index.Extent(i);
    bool readFailed = false;
    if (!IsMovieExtent(path, extent, &readFailed)) {
      if (readFailed) return CatalogRead::kUnreadable;
      continue;
    }
    ++catalog->movies;
    PrefetchMovie(path, extent);
    const TransferStatus status = WalkMovieSubtitles(
        i, MovieInFile(path, extent.start, extent.length(), window), nullptr, AddChunk, catalog, nullptr);
    if (status != TransferStatus::kOk) return CatalogRead::kUnreadable;
  }
  // Keys compare as the dictionary compares them: bytes, unsigned. The walk
  // in entry order gives them in that order already unless an entry index
  // or counter outgrows eight digits; the sort (and its buffer) is for then.
  const auto byKey = [](const CatalogChunk& a, const CatalogChunk& b) { return a.key < b.key; };
  if (!std::is_sorted(catalog->chunks.begin(), catalog->chunks.end(), byKey)) {
    std::stable_sort(catalog->chunks.begin(), catalog->chunks.end(), byKey);
  }
  catalog->lineBreaks = MostUsedLineBreaks(catalog->chunks);
  return CatalogRead::kOk;
}

}  // namespace vemtra
