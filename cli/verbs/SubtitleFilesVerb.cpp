// rpkgpatch subtitles --format srt|vtt|ass [--bilingual] PACKAGE DIR
// [DICTIONARY]: subtitle files of the package's movies for preview, one per
// movie sub-file, written into DIR (created when missing; files already
// there are never overwritten).
//
// rpkgpatch subtitles import [--bilingual] PACKAGE DIR OUT.txt: the edited
// texts of those files as a new TXT dictionary.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/DictionaryOutput.h"
#include "cli/Verbs.h"
#include "cli/VerbSupport.h"
#include "cli/render/TerminalText.h"
#include "tools/formats/SubtitleExport.h"
#include "tools/formats/SubtitleImport.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"
#include "tools/base/CountText.h"
#include "platform/HostText.h"

namespace vemtra {
namespace cli {

namespace {

constexpr char kVerb[] = "subtitles";

int RunSubtitleExport(const Args& args) {
  const std::string formatName = args.Value("--format");
  SubtitleFormat format = SubtitleFormat::kSrt;
  if (!ParseSubtitleFormat(formatName, &format)) {
    return args.UsageError("--format " + formatName + ": expected srt, vtt or ass");
  }
  const bool bilingual = args.Has("--bilingual");
  const std::string package = args.Operand("PACKAGE");
  const std::string dir = args.Operand("DIR");
  const std::string dictionary = args.Operand("DICTIONARY");

  TBCStringDict dict;
  int status = kExitFailure;
  if (!dictionary.empty()) {
    TBCStringDict loaded;
    if (!LoadTranslations(kVerb, dictionary, loaded, &status)) return status;
    const CheckedDictionary checked = CheckDictionaryFile(dictionary, dict, false);
    if (checked.state != DictionaryFileState::kRead) {
      return Fail(kVerb, dictionary + ": cannot be read as a dictionary");
    }
    if (HasDictionaryProblems(checked)) {
      PrintPlain("note: dictionary " + dictionary +
                 " has problems ('rpkgpatch dict check' shows them); the files show what the "
                 "patch would apply\n");
    }
  }
  SubtitleCatalog catalog;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;
  if (!dictionary.empty() && dict.entryCount > 0 && RecordsOfCatalog(dict, catalog) == 0) {
    NoteDictionaryOfAnotherVersion(dictionary, package);
  }
  const SubtitleExport exported = ExportSubtitles(
      catalog, dictionary.empty() ? nullptr : &dict, format, bilingual);
  if (exported.files.empty()) {
    return Fail(kVerb, Format("%s: no subtitle chunk to show (%s)", package.c_str(),
                              CountOf(catalog.movies, "movie", "movies").c_str()));
  }

  // Nothing is written unless every file can be new (or, with --force,
  // replaced: a folder of the same name never is).
  const bool force = args.Has("--force");
  std::vector<std::string> taken;
  for (const ExportedFile& file : exported.files) {
    const std::string path = JoinPath(dir, file.name);
    if (PathExists(path) && (!force || IsDirectory(path))) taken.push_back(file.name);
  }
  if (!taken.empty()) {
    std::string names;
    for (size_t i = 0; i < taken.size() && i < 5; ++i) names += (i > 0 ? ", " : "") + taken[i];
    if (taken.size() > 5) names += Format(" and %u more", Count(taken.size() - 5));
    return Fail(kVerb, dir + ": already holds " + names + "; nothing was written" +
                           (force ? "" : " (--force replaces such files)"));
  }
  if (!CreateDirectories(dir)) return Fail(kVerb, dir + ": cannot create the directory");

  // Every file is written whole first, a replacement under a name of its
  // own; a failed write takes the files of this export with it and leaves
  // the old ones. Only then do the replacements move over the old files,
  // each in one step.
  std::vector<std::string> written;
  std::vector<std::pair<std::string, std::string>> replacements;  // written, final path
  for (const ExportedFile& file : exported.files) {
    const std::string path = JoinPath(dir, file.name);
    const bool replace = force && PathExists(path);
    const std::string target = replace ? ReplacementFilePath(path) : path;
    if (!WriteNewFile(target, file.content)) {
      for (const std::string& done : written) DeleteFileA(done.c_str());
      return Fail(kVerb, path + ": could not be written; nothing was changed in " + dir);
    }
    written.push_back(target);
    if (replace) replacements.emplace_back(target, path);
  }
  for (const auto& r : replacements) {
    if (!ReplaceFileWith(r.first, r.second))
      return Fail(kVerb, r.second + ": could not be replaced");
  }
  for (const ExportNote& note : exported.notes) {
    PrintPlain(Format("%s: subtitle %u (%s): %s\n", note.file.c_str(), note.counter,
                      note.key.c_str(), Utf8ToHostText(note.message).c_str()));
  }
  const std::string shownFormat = SubtitleFormatName(format);
  PrintPlain(Format("wrote %s with %s (%u translated) to %s",
                    CountOf(exported.files.size(), (shownFormat + " file").c_str(),
                            (shownFormat + " files").c_str()).c_str(),
                    CountOf(exported.cues, "cue", "cues").c_str(), exported.translatedCues,
                    dir.c_str()));
  if (exported.leftOut > 0) {
    PrintPlain(Format("; %s left out",
                      CountOf(exported.leftOut, "subtitle chunk", "subtitle chunks").c_str()));
  }
  PrintPlain("\n");
  return kExitSuccess;
}

int RunSubtitleImport(const Args& args) {
  const std::string package = args.Operand("PACKAGE");
  const std::string dir = args.Operand("DIR");
  const std::string out = args.Operand("OUT.txt");
  int status = kExitFailure;
  if (!CheckNotSwapped(args, {"PACKAGE"}, {"OUT.txt"}, &status, {"OUT.txt"})) return status;

  bool listed = false;
  const std::vector<std::string> names = ListDirectory(dir, &listed);
  if (!listed) return Fail(kVerb, dir + ": not a directory that can be read");
  std::vector<SubtitleImportFile> files;
  for (const std::string& name : names) {
    SubtitleImportFile file{name, std::string()};
    const std::string path = JoinPath(dir, name);
    if (ReadWholeFile(path, &file.text) != FileRead::kRead) {
      return Fail(kVerb, path + ": cannot be read");
    }
    files.push_back(std::move(file));
  }
  SubtitleCatalog catalog;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;
  if (PathExists(out)) return FailExisting(kVerb, out);

  const SubtitleImport imported = ImportSubtitleFiles(files, catalog, args.Has("--bilingual"));
  Findings findings;
  for (const SubtitleImportFinding& f : imported.findings) {
    findings.Print(f.file.empty() ? dir : JoinPath(dir, f.file), f.line, f.what, f.error);
  }
  if (findings.errors() > 0) return findings.FailNotWritten(kVerb, out);
  if (imported.files == 0) return Fail(kVerb, dir + ": no subtitle file to import");
  const std::string counts =
      Format("%s, %s, %u with the subtitle's own text", CountOf(imported.files, "file", "files").c_str(),
             CountOf(imported.cues, "cue", "cues").c_str(), imported.unchanged);
  const int written = WriteCheckedDictionary(kVerb, out, imported.records,
                                             "no edited text to import (" + counts + ")");
  if (written != kExitSuccess) return written;
  PrintPlain(Format("wrote %s to %s; %s\n",
                    CountOf(imported.records.size(), "record", "records").c_str(), out.c_str(),
                    counts.c_str()));
  return kExitSuccess;
}

}  // namespace

const Form kSubtitleFilesForm = {
    nullptr,
    {
        {"--format", "srt|vtt|ass", "the subtitle format of the files", kRequired},
        {"--bilingual", nullptr, "show the current text beside the translation"},
        {"--force", nullptr, "replace files of the same names in DIR"},
    },
    {},
    {{"PACKAGE"}, {"DIR"}, {"DICTIONARY", kOptional | kNoneDash}},
    "    --format: write one subtitle file per movie into DIR instead\n"
    "    (No.%08d.srt, .vtt or .ass), each cue timed by its chunk and showing\n"
    "    DICTIONARY's translation, else the current text, in UTF-8; --bilingual\n"
    "    shows the current text beside the translation.\n",
    RunSubtitleExport};

const Form kSubtitleImportForm = {
    "import",
    {{"--bilingual", nullptr, "the files show the current text beside the translation"}},
    {},
    {{"PACKAGE"}, {"DIR"}, {"OUT.txt"}},
    "    import: read such files from DIR, edited in their text only, into the\n"
    "    new TXT dictionary OUT.txt; a changed time, an added or a removed cue is\n"
    "    refused with FILE:LINE.\n",
    RunSubtitleImport};

}  // namespace cli
}  // namespace vemtra
