/*
 * Collects a package's subtitle chunks into a catalog sorted by key, and writes and reads the
 * dictionary remarks that record a translation's source text. ReadSubtitleCatalog walks each movie
 * with AddChunk as the callback, then puts the chunks in order, which both find methods need for
 * their binary search. TranslatedRecordRemark and RemarkSourceText share the source label and must
 * change together; IsStaleRecord builds on the latter to tell whether a line has changed.
 */
#include "tools/package/SubtitleCatalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "patch/PackageIndex.h"
#include "patch/PatchOutcome.h"
#include "tools/package/PackagePrefetch.h"

namespace vemtra {

namespace {

// The leading "; " belongs to the search pattern; TranslatedRecordRemark skips these two
// characters because the piece before already ends with them.
constexpr char kSourceLabel[] = "; source: ";
constexpr char kOldCarriedNote[] = "; carried by its text only from ";

void AddChunk(void* context, const SubtitleChunk& chunk) {
  SubtitleCatalog& catalog = *static_cast<SubtitleCatalog*>(context);
  CatalogChunk c;
  c.entryIndex = chunk.entryIndex;
  c.counter = chunk.counter;
  c.offset = chunk.offset;
  std::memcpy(c.words, chunk.words, sizeof c.words);
  // Key and text are copied into strings of the record's own, which does not then depend on the
  // walk's buffers.
  c.key.assign(chunk.key, chunk.keyLength);
  c.text.assign(reinterpret_cast<const char*>(chunk.text), chunk.textLength);
  // A text of exactly the maximum size also counts as cut, as it cannot be told from a longer one
  // here.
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
  // A tie goes to CR LF: three texts of each kind give kCrLf.
  return crlf >= lf ? LineBreaks::kCrLf : LineBreaks::kLf;
}

}  // namespace

const CatalogChunk* SubtitleCatalog::Find(const std::string& key) const {
  const auto at = std::lower_bound(chunks.begin(), chunks.end(), key,
                                   [](const CatalogChunk& c, const std::string& k) { return c.key < k; });
  // lower_bound stops at the first key not below the wanted one, which may be a different key,
  // hence the equality test.
  return at != chunks.end() && at->key == key ? &*at : nullptr;
}

const CatalogChunk* SubtitleCatalog::FindByNumber(uint32_t entryIndex, uint32_t counter) const {
  // Keys begin with the entry and the number, so key order is their order.
  const auto at =
      std::lower_bound(chunks.begin(), chunks.end(), std::make_pair(entryIndex, counter),
                       [](const CatalogChunk& c, const std::pair<uint32_t, uint32_t>& n) {
                         return std::make_pair(c.entryIndex, c.counter) < n;
                       });
  return at != chunks.end() && at->entryIndex == entryIndex && at->counter == counter ? &*at
                                                                                      : nullptr;
}

std::string TranslatedRecordRemark(const CatalogChunk& chunk, const std::string& note) {
  // The source goes last because it may itself hold semicolons. Without a note the result reads
  // "entry 2, subtitle 0; time 00:00:01.000 --> 00:00:02.500; source: TEXT".
  return "entry " + std::to_string(chunk.entryIndex) + ", subtitle " +
         std::to_string(chunk.counter) + "; time " + FormatTimeSpan(chunk.timing) + "; " +
         (note.empty() ? "" : note + "; ") + (kSourceLabel + 2) + chunk.text;
}

bool RemarkSourceText(std::string_view remark, std::string_view* source) {
  if (remark.substr(0, 6) != "entry ") return false;
  // The first label counts, so the same characters inside the source text stay part of it.
  const size_t at = remark.find(kSourceLabel);
  if (at == std::string_view::npos) return false;
  std::string_view text = remark.substr(at + std::strlen(kSourceLabel));
  // Migrations once put their note after the source; it ends in a key,
  // which holds no ';'.
  const size_t note = text.rfind(kOldCarriedNote);
  // The note is removed only when a key starting with "No." follows it and no semicolon comes
  // after; otherwise the words are taken as part of the subtitle.
  if (note != std::string_view::npos &&
      text.find(';', note + std::strlen(kOldCarriedNote)) == std::string_view::npos &&
      text.substr(note + std::strlen(kOldCarriedNote), 3) == "No.") {
    text = text.substr(0, note);
  }
  *source = text;
  return true;
}

// A remark without a source text is never stale, as there is nothing to compare. For a cut text a
// matching beginning is enough: current "ABC" against source "ABCDE" is not stale. *oldSource is
// written only when the result is true, and may be null.
bool IsStaleRecord(std::string_view remark, std::string_view current, bool cut,
                   std::string* oldSource) {
  std::string_view source;
  if (!RemarkSourceText(remark, &source) || source == current) return false;
  // A text the walk cut holds only its first bytes.
  if (cut && source.substr(0, current.size()) == current) return false;
  if (oldSource != nullptr) oldSource->assign(source.data(), source.size());
  return true;
}

std::string StaleRecordMessage(std::string_view oldSource, std::string_view current) {
  // Each text on one line, and not beyond a line's worth of it.
  constexpr size_t kShownBytes = 200;
  auto shown = [](std::string_view cp936) {
    std::string out = "\"";
    const std::string utf8 = Cp936ToTranslatorText(cp936).utf8;
    for (size_t i = 0; i < utf8.size(); ++i) {
      const char c = utf8[i];
      const unsigned char b = static_cast<unsigned char>(c);
      // The cut waits for a byte that does not continue a UTF-8 character. A three-byte character
      // starting at byte 199 is kept whole, and the text ends before byte 202.
      if (i >= kShownBytes && (b & 0xC0) != 0x80) {
        out += "...";
        break;
      }
      if (c == '\n') {
        out += "\\n";
      } else if (b < 0x20 || b == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        out += hex;
      } else {
        out += c;
      }
    }
    return out + "\"";
  };
  return "translated for another text: the record's remark has the source " + shown(oldSource) +
         ", the line is now " + shown(current) + " (review it; po export marks it fuzzy)";
}

// The catalog is emptied first. On kUnreadable it keeps the chunks read before the failure, with
// neither the order check nor lineBreaks done, so only kOk leaves it ready for searching.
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
    // No dictionary is passed, since AddChunk records the current text and never looks at a
    // translation.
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
