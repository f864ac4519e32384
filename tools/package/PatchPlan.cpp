/*
 * Predicts the result of a patch run and gathers it in a PatchPlan. PlanPatch reads the header and
 * the table, then PlanEntries settles an action for each entry through PlanReplacement or
 * PlanCopy; for a movie, PlanCopy walks the subtitle chunks with MarkTranslation as the callback.
 * FindUnusedReplacements comes last because it compares the directory's names with the finished
 * entries. The plan is the state these steps share: they add counts and sizes to it, and
 * NoteFailure records a failure in it without stopping the planning.
 */
#include "tools/package/PatchPlan.h"

#include <cstring>
#include <string>
#include <utility>

#include "patch/MovieSubtitles.h"
#include "patch/PackageIndex.h"
#include "patch/ReplacementChoice.h"
#include "patch/RunPaths.h"
#include "patch/UsmChunk.h"
#include "platform/HostSystem.h"
#include "tools/package/SubtitleCatalog.h"
#include "tools/package/PackagePrefetch.h"
#include "util/ByteBuffer.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

// A replacement name leaf begins with this; the index digits follow.
constexpr char kLeafPrefix[] = "No.";
// sizeof counts the terminating null, so 4 - 1 leaves the three characters of the prefix.
constexpr size_t kLeafPrefixLength = sizeof kLeafPrefix - 1;

// Keeps the first failure the run would meet.
void NoteFailure(PatchPlan& plan, PatchOutcome outcome) {
  // kPatched stands for "no failure so far"; once another outcome is stored, later ones are
  // dropped.
  if (plan.verdict == PatchOutcome::kPatched) plan.verdict = outcome;
}

// Marks the dictionary entries the walk applies; counts the chunks by
// translation status and the bytes the rewrite adds to the movie.
struct UseMarker {
  TBCStringDict* dict;
  std::vector<bool>* used;
  std::vector<StaleTranslation>* stale;
  TranslationCounts* status;
  std::vector<RewrittenChunkPlace>* rewritten;
  int64_t growth;
};

void MarkTranslation(void* context, const SubtitleChunk& chunk) {
  UseMarker& marker = *static_cast<UseMarker*>(context);
  const DictEntry* translation = chunk.translation;
  const std::string_view text(reinterpret_cast<const char*>(chunk.text), chunk.textLength);
  const ChunkStatus status = StatusOfChunk(text, translation);
  marker.status->Add(status);
  if (translation == nullptr) return;
  marker.rewritten->push_back(RewrittenChunkPlace{chunk.entryIndex, chunk.size, chunk.offset});
  // The subtraction yields the dictionary index only because translation points into the
  // dict->entries array itself.
  const size_t index = static_cast<size_t>(translation - marker.dict->entries);
  std::string oldSource;
  // A text that fills kMaxVisitedTextSize exactly is passed as cut, so a longer source in the
  // remark that begins with it does not count as stale.
  if (status == ChunkStatus::kTranslated && translation->remark != nullptr &&
      IsStaleRecord(std::string_view(translation->remark, translation->remarkLen), text,
                    chunk.textLength == kMaxVisitedTextSize, &oldSource)) {
    marker.stale->push_back(StaleTranslation{static_cast<uint32_t>(index),
                                             std::string(chunk.key, chunk.keyLength),
                                             std::move(oldSource), std::string(text)});
  }
  // dictEntryUsed is empty when the dictionary has no entries array, hence the bound. Chunks that
  // share an entry just set its flag again.
  if (index < marker.used->size()) (*marker.used)[index] = true;
  // Signed, since a translation may make the chunk shorter. If the rebuilt chunk takes 96 bytes
  // and the old one had S = 72 after an 8-byte head, growth rises by 96 - 80 = 16.
  marker.growth += static_cast<int64_t>(RewrittenSubtitleChunkLength(translation->chiLen)) -
                   static_cast<int64_t>(uint64_t{chunk.size} + usm::kHeadSize);
}

void PlanReplacement(PatchPlan& plan, const ReplacementChoice& choice, PlannedEntry& entry) {
  entry.action = PlannedAction::kReplaced;
  entry.kind = choice.kind;
  entry.replacementSize = choice.size;
  // Only the plain kind has this limit, and a size equal to it already fails. The entry stays
  // planned as replaced, so counts and sizes go on as for any other.
  if (choice.kind == ReplacementKind::kPlain && choice.size >= kPlainReplacementLimit) {
    NoteFailure(plan, PatchOutcome::kReplacementTooLarge);
  }
  entry.newSizeWord = ReplacementSizeWord(choice.kind, choice.size);
}

// A copied extent: a movie when its first four bytes are "CRID".
void PlanCopy(PatchPlan& plan, const char* source, uint32_t index, const EntryExtent& extent,
              TBCStringDict& dict, ByteBuffer& window, PlannedEntry& entry) {
  entry.action = PlannedAction::kCopied;
  bool readFailed = false;
  const bool movie = IsMovieExtent(source, extent, &readFailed);
  // A failed read shows up in the verdict alone; the plan still goes on to the remaining entries.
  if (readFailed) NoteFailure(plan, PatchOutcome::kSourceReadFailed);
  if (!movie) return;
  PrefetchMovie(source, extent);
  entry.action = PlannedAction::kMovie;
  // The status counts go to this entry alone, while the flags, stale records and chunk places
  // collect in the plan across all movies.
  UseMarker marker{&dict,         &plan.dictEntryUsed,   &plan.stale,
                   &entry.status, &plan.rewrittenChunks, 0};
  MovieSubtitleStats stats{0, 0};
  const TransferStatus status =
      WalkMovieSubtitles(index, MovieInFile(source, entry.sourceOffset, entry.length, window),
                         &dict, MarkTranslation, &marker, &stats);
  // After a failed walk the counts gathered up to then are still taken over below.
  if (status != TransferStatus::kOk) NoteFailure(plan, PatchOutcome::kSourceReadFailed);
  entry.selected = stats.selected;
  entry.translated = stats.translated;
  plan.unchangedChunks += entry.status.unchanged;
  // A negative growth becomes a huge unsigned value, and the addition wraps round to the right
  // sum: 1000 plus the cast of -16 gives 984. The movie's own length is added later, in
  // PlanEntries.
  plan.outputSize += static_cast<uint64_t>(marker.growth);
}

void PlanEntries(PatchPlan& plan, const char* source, const char* dir, PackageIndex& index,
                 TBCStringDict& dict) {
  const uint32_t count = index.count();
  // One window serves the walks of all movies in turn.
  ByteBuffer window(0);
  plan.entries.reserve(count);
  PrefetchEntryHeads(source, index);
  for (uint32_t i = 0; i < count; ++i) {
    const EntryExtent extent = index.Extent(i);
    PlannedEntry entry{};
    entry.sourceOffset = extent.start;
    entry.length = extent.length();
    entry.storedSizeWord = EntryStoredSizeWord(index.table, i);
    // The source's word is the default; only PlanReplacement changes it, so empty, copied and
    // movie entries keep it.
    entry.newSizeWord = entry.storedSizeWord;
    if (entry.length == 0) {
      entry.action = PlannedAction::kEmpty;
    } else {
      // Without a directory the choice is "not found", which sends the entry to PlanCopy.
      const ReplacementChoice choice =
          dir != nullptr ? ChooseReplacement(dir, i) : ReplacementChoice{false, {}, 0};
      if (choice.found) {
        PlanReplacement(plan, choice, entry);
      } else {
        PlanCopy(plan, source, i, extent, dict, window, entry);
      }
    }
    switch (entry.action) {
      case PlannedAction::kEmpty:
        ++plan.empty;
        break;
      case PlannedAction::kReplaced:
        ++plan.replaced;
        plan.outputSize += entry.replacementSize;
        break;
      case PlannedAction::kCopied:
        ++plan.copied;
        plan.outputSize += entry.length;
        break;
      case PlannedAction::kMovie:
        ++plan.movies;
        // Just the source length: PlanCopy has already added what the rewritten chunks gain or
        // lose.
        plan.outputSize += entry.length;
        plan.selectedChunks += entry.selected;
        plan.translatedChunks += entry.translated;
        plan.subtitles.Add(entry.status);
        break;
    }
    plan.entries.push_back(entry);
  }
}

// Classifies the directory's names that the run will not take.
void FindUnusedReplacements(PatchPlan& plan, const char* dir,
                            const std::vector<std::string>& names) {
  // PlanEntries pushes one element per index entry, so this is the package's entry count and the
  // position in the vector is the entry index.
  const uint32_t count = static_cast<uint32_t>(plan.entries.size());
  for (const std::string& name : names) {
    UnusedReplacement unused{name, UnusedReason::kNotAReplacement, 0, ReplacementKind::kPlain,
                             ReplacementKind::kPlain};
    // A name that does not parse leaves index 0 and kind kPlain as set above, since the parser
    // writes its results only on success.
    if (!ParseReplacementLeafName(name, &unused.index, &unused.kind)) {
      plan.unusedReplacements.push_back(unused);
      continue;
    }
    if (unused.index >= count) {
      unused.reason = UnusedReason::kNoSuchEntry;
      plan.unusedReplacements.push_back(unused);
      continue;
    }
    const PlannedEntry& entry = plan.entries[unused.index];
    if (entry.action == PlannedAction::kEmpty) {
      unused.reason = UnusedReason::kEntryEmpty;
      plan.unusedReplacements.push_back(unused);
      continue;
    }
    const bool taken = entry.action == PlannedAction::kReplaced;
    // Index and kind both match the choice, so this is the file the run takes and it is not
    // listed.
    if (taken && entry.kind == unused.kind) continue;
    // The probe comes before the shadowing test, so an empty or unreadable file is reported as
    // such even when another kind of the same entry is taken.
    const uint64_t size = ProbeReplacement(dir, unused.index, unused.kind);
    if (size == 0) {
      unused.reason = UnusedReason::kEmpty;
    } else if (size == kFileRegionNoFile) {
      unused.reason = UnusedReason::kUnreadable;
    } else if (taken) {
      unused.reason = UnusedReason::kShadowed;
      unused.takenKind = entry.kind;
    } else {
      continue;  // usable now, though the choice did not see it: it changed meanwhile
    }
    plan.unusedReplacements.push_back(unused);
  }
}

}  // namespace

const char* ReplacementKindName(ReplacementKind kind) {
  switch (kind) {
    case ReplacementKind::kS0:
      return "s0";
    case ReplacementKind::kS1:
      return "s1";
    case ReplacementKind::kPlain:
      break;
  }
  return "plain";
}

std::string ReplacementLeafName(uint32_t index, ReplacementKind kind) {
  // Formed in an empty directory: the name after its one backslash.
  char name[kReplacementPathSize];
  const int length = FormatReplacementName(name, "", index, kind);
  // For entry 7 and the plain kind the formed name is 12 characters with its backslash, and the 11
  // of "No.00000007" are returned. A length of 1 or less means there is no leaf, and gives an
  // empty string.
  return length > 1 ? std::string(name + 1, static_cast<size_t>(length - 1)) : std::string();
}

// Takes the index from the digits, then forms the name again for each kind and compares, so the
// exact spelling is decided by FormatReplacementName alone. "No.00000007.s0" yields 7 and kS0;
// "No.7" also yields 7 but equals none of the formed names and is refused.
bool ParseReplacementLeafName(const std::string& name, uint32_t* index, ReplacementKind* kind) {
  if (!SameFileName(name.substr(0, kLeafPrefixLength).c_str(), kLeafPrefix)) return false;
  uint64_t value = 0;
  size_t digits = 0;
  for (size_t i = kLeafPrefixLength; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(name[i] - '0');
    // Tested after each digit, so value stays far below the 64-bit limit however many digits
    // follow, and the index fits a signed 32-bit integer.
    if (value > INT32_MAX) return false;
    ++digits;
  }
  if (digits == 0) return false;
  const uint32_t candidate = static_cast<uint32_t>(value);
  for (ReplacementKind k : kReplacementSearchOrder) {
    if (SameFileName(ReplacementLeafName(candidate, k).c_str(), name.c_str())) {
      *index = candidate;
      *kind = k;
      return true;
    }
  }
  return false;
}

// Reads the header, then leaves the rest to the overload that takes an index. When the header is
// refused, the plan holds the verdict, the source size, the header fields and cleared dictionary
// flags, but no entries.
PatchPlan PlanPatch(const char* sourcePath, const char* replacementDir,
                    const std::vector<std::string>& dirNames, const char* dictionaryPath,
                    TBCStringDict& dict) {
  PackageIndex index;
  const PatchFailure refusal = ReadPackageHeader(sourcePath, index);
  if (refusal) {
    PatchPlan plan;
    plan.dictEntryUsed.assign(dict.entries != nullptr ? dict.entryCount : 0, false);
    plan.sourceSize = index.sourceSize;
    plan.header = index.header;
    plan.verdict = *refusal;
    return plan;
  }
  return PlanPatch(index, sourcePath, replacementDir, dirNames, dictionaryPath, dict);
}

PatchPlan PlanPatch(PackageIndex& index, const char* sourcePath, const char* replacementDir,
                    const std::vector<std::string>& dirNames, const char* dictionaryPath,
                    TBCStringDict& dict) {
  PatchPlan plan;
  // With a null entries array the flags stay empty, whatever entryCount says.
  plan.dictEntryUsed.assign(dict.entries != nullptr ? dict.entryCount : 0, false);
  plan.sourceSize = index.sourceSize;
  plan.header = index.header;
  const char* dir = IsBlankPath(replacementDir) ? nullptr : replacementDir;
  // The path check needs the entry count from the header, and the table is read only when the
  // paths pass. On either refusal entries stays empty and outputSize 0.
  PatchFailure refusal = CheckInputPaths(sourcePath, dir, dictionaryPath, index.count());
  if (!refusal) refusal = ReadPackageTable(sourcePath, index);
  if (refusal) {
    plan.verdict = *refusal;
    return plan;
  }
  // Assigned rather than added, so it must come before PlanEntries, which adds the data of each
  // entry on top.
  plan.outputSize = kPackageHeaderSize + index.table.size;
  PlanEntries(plan, sourcePath, dir, index, dict);
  if (dir != nullptr) FindUnusedReplacements(plan, dir, dirNames);
  return plan;
}

}  // namespace vemtra
