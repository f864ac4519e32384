// Edited subtitle files (SubRip, WebVTT, ASS, as the export writes them)
// read back into the records of a TXT dictionary for the patch run: text
// only.
//
// A file No.%08d.<format> holds the cues of that entry's movie. Its cues are
// matched to the movie's subtitle chunks in order, each by its times: the
// patch keeps every chunk's times, so a cue whose start or end differs from
// its chunk's by more than one unit of the format (a rounding), an added
// cue and a missing cue refuse the import. Chunks the export leaves out
// (interval 0, nothing to show) may be missing.
//
// A cue's text is compared with what the export shows for the chunk's
// current text: equal means untouched, and gives no record, so that
// untranslated chunks stay byte-identical in the patched package. Any other
// text is converted and fitted to the chunk by the rules of the PO import
// (TranslationToCp936): the source's leading and trailing line breaks and
// CR LF convention, a character code page 936 cannot hold refusing the
// import. With bilingual, a SubRip or WebVTT cue begins with the current
// text's lines and the translation follows them; ASS files keep the
// original in Comment events, which are never read. Without bilingual,
// files in which every changed cue looks bilingual (begins with the
// current text's lines and adds some) are refused: both languages would go
// into the game. Files are decoded by DecodeTextFile (UTF-8, UTF-16 with a
// byte-order mark; code page 936 refused with that name). Markup the
// current text does not have is warned of, with the text that goes into
// the dictionary: SubRip tags (kept, the game shows them), WebVTT tags and
// ASS override blocks (dropped), and a current text's {...} that the
// edited text lost.
#ifndef VEMTRA_TOOLS_SUBTITLEIMPORT_H_
#define VEMTRA_TOOLS_SUBTITLEIMPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/package/SubtitleCatalog.h"
#include "tools/formats/SubtitleFile.h"
#include "tools/dictionary/TxtDictionaryWriter.h"

namespace vemtra {

// One file to import: its name in the directory and its bytes.
struct SubtitleImportFile {
  std::string name;
  std::string text;
  // Named like a subtitle file but not a regular file (a folder, say): not
  // read, and passed over with a warning.
  bool notAFile = false;
};

// The entries of an import folder, picked by name before anything is read:
// only the regular files named like subtitle files are read; the other
// names (subfolders, unrelated files of any size) are given without their
// bytes, to be passed over.
struct SubtitleFolder {
  bool listed = false;     // the folder could be listed
  std::vector<SubtitleImportFile> files;  // every entry, in name order
  std::string unreadable;  // a subtitle file that could not be read (its path); empty: none
};

// Reads the folder dir as above; stops at the first subtitle file that
// cannot be read. Throws std::bad_alloc.
SubtitleFolder ReadSubtitleFolder(const std::string& dir);

// A finding tied to a line of a file (0: the file as a whole).
struct SubtitleImportFinding {
  std::string file;
  uint32_t line;
  bool error;  // errors refuse the import; the rest are warnings
  std::string what;
};

struct SubtitleImport {
  std::vector<DictionaryRecord> records;  // key order
  std::vector<SubtitleImportFinding> findings;
  uint32_t files = 0;      // subtitle files read
  uint32_t cues = 0;       // cues matched to chunks
  uint32_t unchanged = 0;  // cues whose text is the chunk's own
  uint32_t changedCues = 0;       // cues with another text
  uint32_t bilingualLooking = 0;  // of those, cues that begin with the current text and add lines

  bool HasErrors() const;
};

// Imports files (in any order) as translations of the subtitles in catalog.
// Names that are not No.%08d. and a format's extension (SubtitleFormats.h),
// and entries that are no regular file, are warned about and passed over.
// Throws std::bad_alloc.
SubtitleImport ImportSubtitleFiles(const std::vector<SubtitleImportFile>& files,
                                   const SubtitleCatalog& catalog, bool bilingual);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBTITLEIMPORT_H_
