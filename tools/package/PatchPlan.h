// PatchPlan: what a patch run with the same inputs would do, found without
// changing anything. It reads the package, the replacement directory and the
// dictionary the way the run does (the same header and table checks, the
// same replacement choice, the same chunk walk and dictionary lookups) so
// that its prediction matches the run's result.
#ifndef VEMTRA_TOOLS_PATCHPLAN_H_
#define VEMTRA_TOOLS_PATCHPLAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "patch/Package.h"
#include "patch/PackageIndex.h"
#include "patch/PatchOutcome.h"
#include "tools/package/TranslationStatus.h"

namespace vemtra {

// What the run does with one entry.
enum class PlannedAction {
  kEmpty,     // its extent is empty: no data, no replacement looked for
  kReplaced,  // its data comes from a replacement file
  kCopied,    // its source bytes are copied unchanged
  kMovie,     // a movie: copied with its subtitle chunks rebuilt
};

struct PlannedEntry {
  uint64_t sourceOffset;
  uint64_t length;          // the extent's length in the source
  uint32_t storedSizeWord;  // the source's size word
  uint32_t newSizeWord;     // the size word the output gets
  PlannedAction action;
  ReplacementKind kind;     // kReplaced: the file's kind
  uint64_t replacementSize;  // kReplaced: the file's size
  uint32_t selected;        // kMovie: subtitle chunks selected
  uint32_t translated;      // kMovie: of those, the ones rewritten with a translation
  TranslationCounts status;  // kMovie: the selected chunks by translation status
};

// Why a file in the replacement directory is not used.
enum class UnusedReason {
  kEmpty,             // 0 bytes
  kUnreadable,        // does not open for reading (a directory, for one)
  kShadowed,          // another kind of the same entry is taken first
  kNoSuchEntry,       // its index is not below the entry count
  kEntryEmpty,        // the entry's extent is empty
  kNotAReplacement,   // not named like a replacement file
};

struct UnusedReplacement {
  std::string name;     // the file's name within the directory
  UnusedReason reason;
  uint32_t index;       // the entry it names (not for kNotAReplacement)
  ReplacementKind kind;  // the kind it names (not for kNotAReplacement)
  ReplacementKind takenKind;  // kShadowed: the kind taken instead
};

// A translation applied to a line that changed after it was translated:
// its record's remark holds another source text (IsStaleRecord).
struct StaleTranslation {
  uint32_t dictIndex;
  std::string key;
  std::string oldSource;  // code page 936, from the remark
  std::string current;    // the chunk's current text
};

// A subtitle chunk the run rewrites with a translation, where it lies in
// the original movie: what an undo file must keep of the movie.
struct RewrittenChunkPlace {
  uint32_t entryIndex;
  uint32_t size;    // the chunk's S: it occupies 8 + S bytes
  uint64_t offset;  // in the movie
};

struct PatchPlan {
  // kPatched when the run would go through; otherwise the outcome it would
  // end with (a refusal before anything is touched, or a plain replacement
  // too large for its size word).
  PatchOutcome verdict = PatchOutcome::kPatched;
  uint64_t sourceSize = 0;
  PackageHeader header = {0, 0, 0, 0};
  std::vector<PlannedEntry> entries;  // one per index entry, when the table was read
  std::vector<UnusedReplacement> unusedReplacements;  // in the order of the names given
  // One flag per dictionary entry: whether some subtitle key finds it and
  // its translation is applied.
  std::vector<bool> dictEntryUsed;
  std::vector<StaleTranslation> stale;  // in package order
  // Every rewritten chunk, in entry order and, within a movie, in chunk
  // order.
  std::vector<RewrittenChunkPlace> rewrittenChunks;

  uint32_t replaced = 0;
  uint32_t copied = 0;
  uint32_t movies = 0;
  uint32_t empty = 0;
  uint32_t selectedChunks = 0;
  uint32_t translatedChunks = 0;  // rewritten with a translation, equal texts included
  // Of the translated chunks, those whose translation equals their current
  // text (subtitles.unchanged).
  uint32_t unchangedChunks = 0;
  TranslationCounts subtitles;  // every movie's chunks by translation status
  // The size of the output the run writes (when the table was read).
  uint64_t outputSize = 0;
};

// Plans a run over the package at sourcePath with the replacement directory
// replacementDir (null or empty: none) whose entries have the names
// dirNames (files and anything else; the caller lists the directory), and
// the dictionary dict as the run would load it (see RunDictionary.h).
// dictionaryPath is only compared with the source, as the run does.
// Reads files, changes none. Throws std::bad_alloc.
PatchPlan PlanPatch(const char* sourcePath, const char* replacementDir,
                    const std::vector<std::string>& dirNames, const char* dictionaryPath,
                    TBCStringDict& dict);

// PlanPatch over a package whose header the caller has read and tested
// already (ReadPackageHeader passed into index): the table is read into
// index, the header is not read again.
PatchPlan PlanPatch(PackageIndex& index, const char* sourcePath, const char* replacementDir,
                    const std::vector<std::string>& dirNames, const char* dictionaryPath,
                    TBCStringDict& dict);

// The replacement file name leaf for an entry and kind ("No.00000007.s0").
std::string ReplacementLeafName(uint32_t index, ReplacementKind kind);

// Reads a replacement file name leaf: true with its entry index and kind
// when name names the file FormatReplacementName forms for them: exactly
// that name, or where the system's file names ignore case, that name in any
// case (the run opens it there all the same).
bool ParseReplacementLeafName(const std::string& name, uint32_t* index, ReplacementKind* kind);

// "s0", "s1" or "plain".
const char* ReplacementKindName(ReplacementKind kind);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_PATCHPLAN_H_
