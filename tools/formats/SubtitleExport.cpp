/*
 * Builds one subtitle file per movie in memory, then writes such a set into a folder.
 * ExportSubtitles groups the chunks by entry index, chooses the translation or the current text
 * for each, and has the format's writer produce the content; what was left out or could not be
 * shown faithfully goes into notes. WriteSubtitleFiles makes three passes: it checks every name,
 * writes every content, and only then moves replacements over old files.
 */
#include "tools/formats/SubtitleExport.h"

#include <cstdio>

#include "platform/WinApi.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"
#include "tools/formats/SubtitleFormats.h"
#include "tools/package/TranslationStatus.h"
#include "tools/base/TranslationText.h"

namespace vemtra {

std::string SubtitleFileName(uint32_t entryIndex, const SubtitleFormat& format) {
  char name[64];
  std::snprintf(name, sizeof name, "No.%08u.", entryIndex);
  return name + std::string(format.extension);
}

bool ParseSubtitleFileName(std::string_view name, uint32_t* entryIndex,
                           const SubtitleFormat** format) {
  constexpr size_t kDigits = 8;
  // At least one character must follow the second dot. "No.00000012.srt" passes and gives index
  // 12; eight digits cannot overflow uint32_t.
  if (name.size() <= 3 + kDigits + 1 || name.substr(0, 3) != "No." || name[3 + kDigits] != '.') {
    return false;
  }
  uint32_t index = 0;
  for (size_t i = 3; i < 3 + kDigits; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    index = index * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  // The outputs are set only after the extension is known too, so a refused name leaves both
  // unchanged.
  const SubtitleFormat* found = SubtitleFormatOfExtension(name.substr(3 + kDigits + 1));
  if (found == nullptr) return false;
  *format = found;
  *entryIndex = index;
  return true;
}

ShownText ShowCp936(std::string_view text) {
  const TranslatorText converted = Cp936ToTranslatorText(text);
  return ShownText{CueLines(converted.utf8), converted.lossless};
}

const DictEntry* AppliedTranslation(TBCStringDict* dict, const CatalogChunk& chunk) {
  return dict != nullptr ? dict->FindByKey(chunk.key.c_str()) : nullptr;
}

SubtitleExport ExportSubtitles(const SubtitleCatalog& catalog, TBCStringDict* dict,
                               const SubtitleFormat& format, bool bilingual) {
  SubtitleExport result;
  const uint32_t units = format.unitsPerSecond;
  // The catalog is in key order: each movie's chunks stand together, in
  // chunk order.
  for (size_t first = 0; first < catalog.chunks.size();) {
    const uint32_t entryIndex = catalog.chunks[first].entryIndex;
    // Finds the end of this movie's run, so its chunks are [first, last). A catalog not grouped by
    // entry index would give several files of the same name.
    size_t last = first;
    while (last < catalog.chunks.size() && catalog.chunks[last].entryIndex == entryIndex) ++last;
    const std::string name = SubtitleFileName(entryIndex, format);
    std::vector<SubtitleCue> cues;
    for (size_t i = first; i < last; ++i) {
      const CatalogChunk& chunk = catalog.chunks[i];
      auto note = [&](const std::string& message) {
        result.notes.push_back(ExportNote{name, chunk.counter, chunk.key, message});
      };
      const ChunkTime time = ChunkTimeOf(chunk.words);
      // Checked first, since converting ticks to the format's units needs a nonzero interval.
      if (!time.HasTimeBase()) {
        note("interval 0: the chunk has no time to show; left out");
        ++result.leftOut;
        continue;
      }
      const ShownText current = ShowCp936(chunk.text);
      if (!current.lossless) {
        note("the current text holds bytes that are not code page 936; they show as U+FFFD");
      }
      if (chunk.cut) note("the current text is cut at 65536 bytes");
      const DictEntry* entry = AppliedTranslation(dict, chunk);
      ShownText translation{{}, true};
      const bool translated = StatusOfChunk(chunk.text, entry) == ChunkStatus::kTranslated;
      if (translated) {
        translation = ShowCp936(std::string_view(entry->chi, entry->chiLen));
        if (!translation.lossless) {
          note("the translation holds bytes that are not code page 936; they show as U+FFFD");
        }
        if (translation.lines.empty()) note("the translation is empty; the current text is shown");
      }
      // An empty translation falls back to the current text, and the cue is then not counted as
      // translated.
      const bool showsTranslation = translated && !translation.lines.empty();
      SubtitleCue cue;
      cue.id = chunk.key;
      cue.start = time.StartIn(units);
      cue.end = time.EndIn(units);
      cue.lines = showsTranslation ? translation.lines : current.lines;
      // In the kLinesAbove layout a cue that shows the current text gets no original, as the same
      // lines would appear twice. A separate event is not shown by players, so there each cue
      // carries its original.
      if (bilingual &&
          (showsTranslation || format.bilingual == BilingualLayout::kSeparateEvent)) {
        cue.original = current.lines;
      }
      if (cue.lines.empty()) {
        note("nothing to show: the text is empty; left out");
        ++result.leftOut;
        continue;
      }
      if (showsTranslation) ++result.translatedCues;
      cues.push_back(std::move(cue));
    }
    first = last;
    // Movies whose chunks were all left out yield no file, though their notes and leftOut counts
    // remain.
    if (cues.empty()) continue;
    result.cues += static_cast<uint32_t>(cues.size());
    char title[32];
    std::snprintf(title, sizeof title, "No.%08u", entryIndex);
    result.files.push_back(ExportedFile{entryIndex, name, format.write(title, cues),
                                        static_cast<uint32_t>(cues.size())});
  }
  return result;
}

SubtitleFilesResult WriteSubtitleFiles(const std::string& dir,
                                       const std::vector<ExportedFile>& files, bool replace) {
  SubtitleFilesResult result;
  for (const ExportedFile& file : files) {
    const std::string path = JoinPath(dir, file.name);
    // Without replace any existing path is taken; with it only a folder is. The loop goes on after
    // a hit so that the result names all of them.
    if (PathExists(path) && (!replace || IsDirectory(path))) result.taken.push_back(file.name);
  }
  if (!result.taken.empty()) {
    result.status = SubtitleFilesWrite::kTaken;
    return result;
  }
  if (!CreateDirectories(dir)) {
    result.status = SubtitleFilesWrite::kNoDirectory;
    return result;
  }
  // Holds the paths actually written, which for a replacement is its temporary name and not the
  // final one. Cleaning up after a failed write therefore leaves the old files alone.
  std::vector<std::string> written;
  std::vector<std::pair<std::string, std::string>> replacements;  // written, final path
  for (const ExportedFile& file : files) {
    const std::string path = JoinPath(dir, file.name);
    const bool replacing = replace && PathExists(path);
    const std::string target = replacing ? ReplacementFilePath(path) : path;
    if (!WriteNewFile(target, file.content)) {
      for (const std::string& done : written) DeleteFileA(done.c_str());
      result.status = SubtitleFilesWrite::kWriteFailed;
      // Reports the final path, the name the user knows, even when the write went to a replacement
      // name.
      result.failedPath = path;
      return result;
    }
    written.push_back(target);
    if (replacing) replacements.emplace_back(target, path);
  }
  // Begins only when every content has been written, so a full disk shows up while the old files
  // are still in place.
  for (const auto& r : replacements) {
    if (!ReplaceFileWith(r.first, r.second)) {
      result.status = SubtitleFilesWrite::kReplaceFailed;
      result.failedPath = r.second;
      return result;
    }
  }
  return result;
}

}  // namespace vemtra
