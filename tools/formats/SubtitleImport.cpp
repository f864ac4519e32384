/*
 * Turns edited subtitle files into dictionary records in two steps. ReadSubtitleFolder loads the
 * files whose names fit; ImportSubtitleFiles then pairs each file with its movie's chunks and runs
 * one FileImporter on it, which decodes the text, matches cues to chunks by time and converts
 * changed text to code page 936. Findings, counters and records of all files gather in one shared
 * SubtitleImport. Records of good cues stay there even when other cues fail, so a caller must ask
 * HasErrors before using them.
 */
#include "tools/formats/SubtitleImport.h"

#include <algorithm>
#include <map>

#include "tools/formats/SubtitleExport.h"
#include "tools/formats/SubtitleFormats.h"
#include "tools/package/SubtitleTiming.h"
#include "platform/HostSystem.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"
#include "tools/base/TextEncoding.h"
#include "tools/base/TranslationText.h"

namespace vemtra {

namespace {

// The tags SubRip players understand; the game shows them as text.
bool HasSrtTag(std::string_view line) {
  // "<font" is left open because attributes may stand before its closing bracket.
  static const char* const kTags[] = {"<i>",  "</i>", "<b>",  "</b>",  "<u>",
                                      "</u>", "<s>",  "</s>", "<font", "</font>"};
  for (const char* tag : kTags) {
    if (line.find(tag) != std::string_view::npos) return true;
  }
  return false;
}

// A text as a finding quotes it: its line breaks as \n.
std::string Quoted(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Subtracts the smaller from the larger, as an unsigned difference the other way round would wrap
// to a huge number.
bool Near(uint64_t a, uint64_t b) { return (a > b ? a - b : b - a) <= 1; }

// A time of the format's units as the format's files show it.
std::string ShownTime(const SubtitleFormat& format, uint64_t units) {
  // The division is in whole numbers, so unitsPerSecond must divide 1000 evenly: at 100 units per
  // second each unit is 10 ms, and 250 units show as 2500 ms.
  const uint64_t ms = units * (1000 / format.unitsPerSecond);
  return FormatTimestamp(ms, format.fractionSeparator);
}

std::string ShownSpan(const SubtitleFormat& format, uint64_t start, uint64_t end) {
  return ShownTime(format, start) + " --> " + ShownTime(format, end);
}

// Imports one file in one call of Run. It keeps references to the file, format, catalog and
// result, so these must outlive it; results are added to out, which earlier files may have filled
// already.
class FileImporter {
 public:
  FileImporter(const SubtitleImportFile& file, const SubtitleFormat& format,
               std::vector<const CatalogChunk*> chunks, const SubtitleCatalog& catalog,
               bool bilingual, SubtitleImport& out)
      : file_(file), format_(format), chunks_(std::move(chunks)), catalog_(catalog),
        bilingual_(bilingual), out_(out) {}

  void Run();

 private:
  void Error(uint32_t line, std::string what) {
    out_.findings.push_back({file_.name, line, true, std::move(what)});
  }
  void Warn(uint32_t line, std::string what) {
    out_.findings.push_back({file_.name, line, false, std::move(what)});
  }
  void Cue(const ReadCue& cue, const CatalogChunk& chunk);
  void MarkupWarnings(const ReadCue& cue, const CatalogChunk& chunk, const std::string& utf8,
                      uint32_t textLine);

  const SubtitleImportFile& file_;
  std::string text_;  // the file in UTF-8
  const SubtitleFormat& format_;
  std::vector<const CatalogChunk*> chunks_;  // the movie's, in chunk order
  const SubtitleCatalog& catalog_;
  bool bilingual_;
  SubtitleImport& out_;
};

void FileImporter::Run() {
  DecodedText decoded = DecodeTextFile(file_.text);
  if (!decoded.ok) {
    Error(decoded.line, decoded.problem);
    return;
  }
  // Kept in a member because the check for missing cues counts the file's lines again at the end.
  text_ = std::move(decoded.utf8);
  const ReadSubtitles read = format_.read(text_);
  for (const SubtitleFileProblem& problem : read.problems) Error(problem.line, problem.message);
  // One syntax problem stops the file before matching: a cue the reader had to skip would
  // otherwise show up as a misleading time error.
  if (!read.problems.empty()) return;
  ++out_.files;

  const uint32_t units = format_.unitsPerSecond;
  size_t next = 0;
  // A chunk the export may have left out: no time base, or nothing shown.
  auto mayBeMissing = [](const CatalogChunk& chunk) {
    return !ChunkTimeOf(chunk.words).HasTimeBase() || ShowCp936(chunk.text).lines.empty();
  };
  auto matches = [&](const ReadCue& cue, const CatalogChunk& chunk) {
    const ChunkTime time = ChunkTimeOf(chunk.words);
    return time.HasTimeBase() && Near(cue.start, time.StartIn(units)) &&
           Near(cue.end, time.EndIn(units));
  };
  for (const ReadCue& cue : read.cues) {
    // Passes over chunks that may be missing, but only while they do not match: one that the file
    // does hold is still paired with its cue. The loop stops at the first chunk that must be
    // present, so a cue that belongs further on is held against that chunk and refused.
    while (next < chunks_.size() && !matches(cue, *chunks_[next]) && mayBeMissing(*chunks_[next])) {
      ++next;
    }
    if (next == chunks_.size()) {
      Error(cue.line, "a cue at " + ShownSpan(format_, cue.start, cue.end) +
                          " beyond the movie's subtitle chunks: cues cannot be added, the "
                          "patch keeps every chunk's times");
      return;
    }
    const CatalogChunk& chunk = *chunks_[next];
    if (!matches(cue, chunk)) {
      const ChunkTime time = ChunkTimeOf(chunk.words);
      Error(cue.line, "cue times " + ShownSpan(format_, cue.start, cue.end) + " differ from " +
                          ShownSpan(format_, time.StartIn(units), time.EndIn(units)) +
                          " of subtitle " + std::to_string(chunk.counter) +
                          ": only the text can change, the patch keeps every chunk's times "
                          "(a removed cue shows so too)");
      // Matching is by position, so after one mismatch the later cues could fail merely for being
      // shifted; one error is enough.
      return;
    }
    // The chunk is used up before its text is looked at, so a cue refused for its text does not
    // disturb the pairing of the next one.
    ++next;
    ++out_.cues;
    Cue(cue, chunk);
  }
  for (; next < chunks_.size(); ++next) {
    if (mayBeMissing(*chunks_[next])) continue;
    const ChunkTime time = ChunkTimeOf(chunks_[next]->words);
    // The missing cue has no line of its own, so the error names the line after the file's last.
    // Only the first missing cue is reported.
    Error(static_cast<uint32_t>(FileLines(text_).size() + 1),
          "the cue of subtitle " + std::to_string(chunks_[next]->counter) + " at " +
              ShownSpan(format_, time.StartIn(units), time.EndIn(units)) +
              " is missing: cues cannot be removed");
    return;
  }
}

void FileImporter::Cue(const ReadCue& cue, const CatalogChunk& chunk) {
  // SubRip and WebVTT cue text starts on the line after the timing line.
  const uint32_t textLine = format_.textOnCueLine ? cue.line : cue.line + 1;
  std::vector<std::string> lines;
  for (const std::string& line : cue.lines) {
    // Empty lines are dropped before any comparison, so an added one alone does not make a cue
    // count as changed.
    if (!line.empty()) lines.push_back(line);
  }
  const std::vector<std::string> current = ShowCp936(chunk.text).lines;
  if (bilingual_ && format_.bilingual == BilingualLayout::kLinesAbove) {
    // The size test must come first, since std::equal would read past the end of a shorter cue.
    // With current text "A", the lines "A", "B" leave "B" as the translation, and "A" alone means
    // not yet translated.
    if (lines.size() < current.size() || !std::equal(current.begin(), current.end(), lines.begin())) {
      Error(textLine, "a bilingual cue must begin with the subtitle's current text, unchanged");
      return;
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(current.size()));
    if (lines.empty()) {
      ++out_.unchanged;
      return;
    }
  }
  // Emptying a cue does not delete the subtitle: no record is made, and the cue counts in cues but
  // in neither unchanged nor changedCues.
  if (lines.empty()) {
    Warn(cue.line, "an empty cue: subtitle " + std::to_string(chunk.counter) + " keeps its text");
    return;
  }
  if (lines == current) {
    ++out_.unchanged;
    return;
  }
  ++out_.changedCues;
  // What a bilingual export writes: the current text, then lines added.
  if (!bilingual_ && format_.bilingual == BilingualLayout::kLinesAbove &&
      lines.size() > current.size() && !current.empty() &&
      std::equal(current.begin(), current.end(), lines.begin())) {
    ++out_.bilingualLooking;
  }
  std::string utf8;
  for (size_t i = 0; i < lines.size(); ++i) utf8 += (i > 0 ? "\n" : "") + lines[i];
  if (utf8.find('\0') != std::string::npos) {
    Error(textLine, "the text holds a zero byte, which the dictionary cannot hold");
    return;
  }
  const Cp936Translation converted = TranslationToCp936(utf8, chunk.text, catalog_.lineBreaks);
  if (converted.converterMissing) {
    Error(textLine, "the system has no converter from UTF-8 to code page 936");
    return;
  }
  if (!converted.unwritable.empty()) {
    // Each character gets its own error, so the translator sees all that must be replaced in this
    // cue at once.
    for (const UnwritableCharacter& c : converted.unwritable) {
      Error(textLine, CodePointName(c.codePoint) + " '" + c.utf8 + "' cannot be written in code page 936");
    }
    return;
  }
  // Lines that differ as shown may still convert to the chunk's own bytes. A record would then
  // change nothing, so none is made.
  if (converted.text == chunk.text) {
    ++out_.unchanged;
    return;
  }
  MarkupWarnings(cue, chunk, utf8, textLine);
  out_.records.push_back(DictionaryRecord{chunk.key, converted.text, TranslatedRecordRemark(chunk)});
}

void FileImporter::MarkupWarnings(const ReadCue& cue, const CatalogChunk& chunk,
                                  const std::string& utf8, uint32_t textLine) {
  const std::string current = Cp936ToTranslatorText(chunk.text).utf8;
  const std::string holds = "; the dictionary holds " + Quoted(utf8);
  // A '<' in the current text silences the tag warnings, since there such signs may belong to the
  // text itself.
  if (format_.markup == CueMarkup::kKept && current.find('<') == std::string::npos &&
      std::any_of(cue.lines.begin(), cue.lines.end(),
                  [](const std::string& l) { return HasSrtTag(l); })) {
    Warn(textLine,
         "SubRip tags such as <i> go into the game as text (the current text has none)" + holds);
  } else if (cue.markupDropped && format_.markup == CueMarkup::kTagsDropped &&
             current.find('<') == std::string::npos) {
    Warn(textLine, "WebVTT tags such as <i> were dropped (the game shows no markup)" + holds);
  } else if (cue.markupDropped && format_.markup == CueMarkup::kBlocksDropped) {
    Warn(textLine, "ASS override blocks {...} were dropped (the game shows no markup)" + holds);
  }
  // Checked apart from the chain above, so a cue can get both warnings. The '}' is searched from
  // the '{' on: "} {" does not count as a pair.
  const size_t open = current.find('{');
  if (open != std::string::npos && current.find('}', open) != std::string::npos &&
      utf8.find('{') == std::string::npos) {
    Warn(textLine,
         "the current text holds {...}, which this text lost (ASS takes braces for "
         "override blocks)" +
             holds);
  }
}

}  // namespace

SubtitleFolder ReadSubtitleFolder(const std::string& dir) {
  SubtitleFolder folder;
  const std::vector<std::string> names = ListDirectory(dir, &folder.listed);
  for (const std::string& name : names) {
    SubtitleImportFile file{name, std::string(), false};
    uint32_t entry = 0;
    const SubtitleFormat* format = nullptr;
    // Only the yes or no matters here; the entry and format are worked out again from the name
    // during the import.
    if (ParseSubtitleFileName(name, &entry, &format)) {
      const std::string path = JoinPath(dir, name);
      if (!QueryPath(path.c_str(), true).isRegular) {
        file.notAFile = true;
      } else if (ReadWholeFile(path, &file.text) != FileRead::kRead) {
        folder.unreadable = path;
        // The file that failed is not added to files, so the list ends with the entry before it.
        return folder;
      }
    }
    folder.files.push_back(std::move(file));
  }
  return folder;
}

bool SubtitleImport::HasErrors() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const SubtitleImportFinding& f) { return f.error; });
}

SubtitleImport ImportSubtitleFiles(const std::vector<SubtitleImportFile>& files,
                                   const SubtitleCatalog& catalog, bool bilingual) {
  SubtitleImport out;
  std::map<uint32_t, std::vector<const CatalogChunk*>> movies;
  // Holds pointers into catalog.chunks, so the catalog must stay unchanged during the import. Each
  // movie's list keeps the catalog's order, on which the matching of cues relies.
  for (const CatalogChunk& chunk : catalog.chunks) movies[chunk.entryIndex].push_back(&chunk);

  std::vector<const SubtitleImportFile*> sorted;
  for (const SubtitleImportFile& file : files) sorted.push_back(&file);
  // Sorting by name makes the order of findings, and which of two files for an entry is kept,
  // independent of the order given.
  std::sort(sorted.begin(), sorted.end(),
            [](const SubtitleImportFile* a, const SubtitleImportFile* b) { return a->name < b->name; });
  std::map<uint32_t, std::string> fileOfEntry;
  for (const SubtitleImportFile* file : sorted) {
    uint32_t entry = 0;
    const SubtitleFormat* format = nullptr;
    if (!ParseSubtitleFileName(file->name, &entry, &format)) {
      out.findings.push_back({file->name, 0, false,
                              "not named No.%08d." + SubtitleFormatExtensions("", ", .", " or .") +
                                  "; passed over"});
      continue;
    }
    if (file->notAFile) {
      out.findings.push_back({file->name, 0, false, "not a regular file; passed over"});
      continue;
    }
    // emplace leaves an existing row alone, so the first name wins: with No.00000012.srt and
    // No.00000012.vtt the second is an error. The entry is claimed before the movie is looked up,
    // so a second file is reported as such even when the entry is no movie.
    const auto first = fileOfEntry.emplace(entry, file->name);
    if (!first.second) {
      out.findings.push_back({file->name, 0, true, "a second file for entry " + std::to_string(entry) +
                                                       " (" + first.first->second + ")"});
      continue;
    }
    const auto movie = movies.find(entry);
    if (movie == movies.end()) {
      out.findings.push_back({file->name, 0, true, "entry " + std::to_string(entry) +
                                                       " of the package is no movie with subtitles"});
      continue;
    }
    FileImporter(*file, *format, movie->second, catalog, bilingual, out).Run();
  }
  // Judged over all files together: 40 changed cues of which 40 look bilingual refuse the import,
  // while 39 of 40 do not, as a translation may by chance repeat the original and add a line. The
  // finding has no file name because it concerns the whole import.
  if (!bilingual && out.bilingualLooking > 0 && out.bilingualLooking == out.changedCues) {
    out.findings.push_back(
        {std::string(), 0, true,
         "every changed cue begins with the subtitle's current text and adds lines, as a "
         "--bilingual "
         "export writes them: import with --bilingual, or both languages go into the game"});
  }
  std::sort(out.records.begin(), out.records.end(),
            [](const DictionaryRecord& a, const DictionaryRecord& b) { return a.key < b.key; });
  return out;
}

}  // namespace vemtra
