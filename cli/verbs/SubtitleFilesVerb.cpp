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
#include "tools/formats/SubtitleFormats.h"
#include "tools/formats/SubtitleImport.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"
#include "tools/base/CountText.h"
#include "platform/HostText.h"

namespace vemtra {
namespace cli {

namespace {

// Writes a package's movies as subtitle files and reads the edited files back into a TXT
// dictionary. Export resolves the format, loads the optional dictionary and the catalog, builds
// all files in memory and only then touches the folder. Import goes the other way: it reads the
// folder and the catalog, matches the cues and writes records only when no finding is an error. In
// both directions the catalog is the reference, so the package has to be readable even for an
// import.
constexpr char kVerb[] = "subtitles";

// --format's value as the usage shows it: the registry's names, "srt|vtt|ass".
const char* FormatValueName() {
  // Static, so the text is built once and the returned pointer stays valid after the call.
  // kSubtitleFilesForm takes that pointer while it is initialized.
  static const std::string names = SubtitleFormatNames("|", "|");
  return names.c_str();
}

const char* ExportHelp() {
  // Static for the same reason as in FormatValueName. The extensions come from the format
  // registry, so the help follows it when a format is added. The %08d is shown as it stands; this
  // string does not go through Format here.
  static const std::string help =
      "    --format: write one subtitle file per movie into DIR instead\n"
      "    (No.%08d" + SubtitleFormatExtensions(".", ", ", " or ") +
      "), each cue timed by its chunk and showing\n"
      "    DICTIONARY's translation, else the current text, in UTF-8; --bilingual\n"
      "    shows the current text beside the translation.\n";
  return help.c_str();
}

int RunSubtitleExport(const Args& args) {
  const std::string formatName = args.Value("--format");
  const SubtitleFormat* format = FindSubtitleFormat(formatName);
  if (format == nullptr) {
    return args.UsageError("--format " + formatName + ": expected " +
                           SubtitleFormatNames(", ", " or "));
  }
  const bool bilingual = args.Has("--bilingual");
  const std::string package = args.Operand("PACKAGE");
  const std::string dir = args.Operand("DIR");
  const std::string dictionary = args.Operand("DICTIONARY");

  TBCStringDict dict;
  int status = kExitFailure;
  if (!dictionary.empty()) {
    CheckedDictionary checked;
    if (!LoadTranslations(kVerb, dictionary, dict, &status, &checked)) return status;
    // LoadTranslations can succeed without the file having been read as a dictionary, so the state
    // is tested separately. Going on would show current texts as if the dictionary had no
    // translations. Mere problems inside a dictionary that was read only lead to the note below.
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
  // Only a note: the export goes on and shows the current texts. An empty dictionary is left out
  // of the test because it would match no package.
  if (!dictionary.empty() && dict.entryCount > 0 && RecordsOfCatalog(dict, catalog) == 0) {
    NoteDictionaryOfAnotherVersion(dictionary, package);
  }
  const SubtitleExport exported = ExportSubtitles(
      catalog, dictionary.empty() ? nullptr : &dict, *format, bilingual);
  // Tested before WriteSubtitleFiles, so a package with nothing to show does not get as far as the
  // output folder.
  if (exported.files.empty()) {
    return Fail(kVerb, Format("%s: no subtitle chunk to show (%s)", package.c_str(),
                              CountOf(catalog.movies, "movie", "movies").c_str()));
  }

  // Nothing is written unless every file can be new (or, with --force,
  // replaced).
  const bool force = args.Has("--force");
  const SubtitleFilesResult written = WriteSubtitleFiles(dir, exported.files, force);
  switch (written.status) {
    case SubtitleFilesWrite::kWritten:
      break;
    case SubtitleFilesWrite::kTaken: {
      const std::vector<std::string>& taken = written.taken;
      std::string names;
      // Names at most five files. With seven taken the message lists five and ends in "and 2
      // more".
      for (size_t i = 0; i < taken.size() && i < 5; ++i) names += (i > 0 ? ", " : "") + taken[i];
      if (taken.size() > 5) names += Format(" and %u more", Count(taken.size() - 5));
      return Fail(kVerb, dir + ": already holds " + names + "; nothing was written" +
                             (force ? "" : " (--force replaces such files)"));
    }
    case SubtitleFilesWrite::kNoDirectory:
      return Fail(kVerb, FolderFailureText(dir));
    case SubtitleFilesWrite::kWriteFailed:
      return Fail(kVerb,
                  written.failedPath + ": could not be written; nothing was changed in " + dir);
    case SubtitleFilesWrite::kReplaceFailed:
      return Fail(kVerb, written.failedPath + ": could not be replaced");
  }
  for (const ExportNote& note : exported.notes) {
    PrintPlain(Format("%s: subtitle %u (%s): %s\n", note.file.c_str(), note.counter,
                      note.key.c_str(), Utf8ToHostText(note.message).c_str()));
  }
  // The closing line is printed in up to three parts, and its line break comes last, so that the
  // count of chunks left out can follow on the same line: "... to DIR; 2 subtitle chunks left
  // out".
  const std::string shownFormat = format->name;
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

// Reads the folder first, then the package, and looks at OUT.txt only after both. There is no
// --force, so an existing OUT.txt is refused. --bilingual has to match the way the files were
// exported, because it tells the import that each cue also shows the current text.
int RunSubtitleImport(const Args& args) {
  const std::string package = args.Operand("PACKAGE");
  const std::string dir = args.Operand("DIR");
  const std::string out = args.Operand("OUT.txt");
  int status = kExitFailure;
  if (!CheckNotSwapped(args, {"PACKAGE"}, {"OUT.txt"}, &status, {"OUT.txt"})) return status;

  // Only the files named like subtitle files are read.
  const SubtitleFolder folder = ReadSubtitleFolder(dir);
  if (!folder.listed) return Fail(kVerb, dir + ": not a directory that can be read");
  if (!folder.unreadable.empty()) return Fail(kVerb, folder.unreadable + ": cannot be read");
  SubtitleCatalog catalog;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;
  if (PathExists(out)) return FailExisting(kVerb, out);

  const SubtitleImport imported =
      ImportSubtitleFiles(folder.files, catalog, args.Has("--bilingual"));
  Findings findings;
  for (const SubtitleImportFinding& f : imported.findings) {
    // A finding without a file name concerns the folder as a whole and is reported under dir.
    findings.Print(f.file.empty() ? dir : JoinPath(dir, f.file), f.line, f.what, f.error);
  }
  if (findings.errors() > 0) return findings.FailNotWritten(kVerb, out);
  // Tested after the findings, so that errors in the files are reported in preference to this
  // general message.
  if (imported.files == 0) return Fail(kVerb, dir + ": no subtitle file to import");
  const std::string counts =
      Format("%s, %s, %u with the subtitle's own text", CountOf(imported.files, "file", "files").c_str(),
             CountOf(imported.cues, "cue", "cues").c_str(), imported.unchanged);
  // The counts go into the message for the case without records, so a user who edited nothing sees
  // how many cues kept the subtitle's own text.
  const int written = WriteCheckedDictionary(kVerb, out, imported.records,
                                             "no edited text to import (" + counts + ")");
  if (written != kExitSuccess) return written;
  PrintPlain(Format("wrote %s to %s; %s\n",
                    CountOf(imported.records.size(), "record", "records").c_str(), out.c_str(),
                    counts.c_str()));
  return kExitSuccess;
}

}  // namespace

// Defined outside the unnamed namespace, unlike the run functions it refers to. --format is
// required, which is why RunSubtitleExport only has to deal with an unknown name.
const Form kSubtitleFilesForm = {
    nullptr,
    {
        {"--format", FormatValueName(), "the subtitle format of the files", kRequired},
        {"--bilingual", nullptr, "show the current text beside the translation"},
        {"--force", nullptr, "replace files of the same names in DIR"},
    },
    {},
    {{"PACKAGE"}, {"DIR"}, {"DICTIONARY", kOptional | kNoneDash}},
    ExportHelp(),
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
