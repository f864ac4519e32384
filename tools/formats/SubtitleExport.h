// Subtitle files of a package's movies for preview in a player or subtitle
// editor: one file per movie sub-file, one cue per selected subtitle chunk
// in chunk order, timed by the chunk and showing the translation the patch
// would apply (else the current text) in UTF-8.
//
// Which chunks get a cue depends on the package alone, so that an import
// can match cues to chunks again: a chunk without a time base (interval 0)
// never gets one, and a chunk with nothing to show is left out (SubRip and
// WebVTT have no empty cue). Both are reported.
#ifndef VEMTRA_TOOLS_SUBTITLEEXPORT_H_
#define VEMTRA_TOOLS_SUBTITLEEXPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dict/TBCStringDict.h"
#include "tools/package/SubtitleCatalog.h"
#include "tools/formats/SubtitleFile.h"

namespace vemtra {

// "No.%08d." and the format's extension, like the sub-file extract writes.
std::string SubtitleFileName(uint32_t entryIndex, const SubtitleFormat& format);
// The entry index a name of that form gives, with its format (one of
// SubtitleFormats()); false for any other name.
bool ParseSubtitleFileName(std::string_view name, uint32_t* entryIndex,
                           const SubtitleFormat** format);

// A code page 936 text as the cue lines a file shows for it. lossless is
// false when some bytes are no character of the code page (they show as
// U+FFFD).
struct ShownText {
  std::vector<std::string> lines;
  bool lossless;
};
ShownText ShowCp936(std::string_view text);

struct ExportedFile {
  uint32_t entryIndex;
  std::string name;
  std::string content;
  uint32_t cues;
};

// Something about one chunk the user should know.
struct ExportNote {
  std::string file;
  uint32_t counter;  // the chunk's number in its movie
  std::string key;
  std::string message;
};

struct SubtitleExport {
  std::vector<ExportedFile> files;  // movies without a cue get no file
  std::vector<ExportNote> notes;
  uint32_t cues = 0;
  uint32_t translatedCues = 0;
  uint32_t leftOut = 0;
};

// The translation dict (null: none) applies to a chunk, as the patch run
// looks it up.
const DictEntry* AppliedTranslation(TBCStringDict* dict, const CatalogChunk& chunk);

// Files for the movies of catalog with dict's translations (null: none).
// bilingual: the current text beside the translation (see SubtitleCue).
SubtitleExport ExportSubtitles(const SubtitleCatalog& catalog, TBCStringDict* dict,
                               const SubtitleFormat& format, bool bilingual);

// How writing an export's files into a folder ended: all of them or none.
enum class SubtitleFilesWrite {
  kWritten,
  kTaken,          // some names are taken in the folder; nothing was written
  kNoDirectory,    // the folder could not be created
  kWriteFailed,    // a file could not be written; the ones written before it are removed
  kReplaceFailed,  // a complete new file could not take its old one's place
};

struct SubtitleFilesResult {
  SubtitleFilesWrite status = SubtitleFilesWrite::kWritten;
  std::vector<std::string> taken;  // kTaken: the names already there, in file order
  std::string failedPath;  // kWriteFailed, kReplaceFailed: the file that could not be written
};

// Writes every file into dir (created when missing) when each can be new
// there, or with replace be replaced (a folder of the name never is);
// otherwise writes none. Every file is written whole first, a replacement
// under a name of its own; a failed write takes the files of this export
// with it and leaves the old ones. Only then do the replacements move over
// the old files, each in one step. No other file is touched.
SubtitleFilesResult WriteSubtitleFiles(const std::string& dir,
                                       const std::vector<ExportedFile>& files,
                                       bool replace = false);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBTITLEEXPORT_H_
