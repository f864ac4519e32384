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
#include "cli/SubtitleFiles.h"
#include "cli/Verbs.h"
#include "cli/VerbSupport.h"
#include "cli/TerminalText.h"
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

constexpr char kVerb[] = "subtitles";

}  // namespace

// Fills options while walking argv once, so after a refusal the fields set so far remain and only
// badOption is of use. With allowFormat false, --format falls through to the last branch, which is
// how import refuses it as unknown.
bool ParseSubtitleFileOptions(int argc, char** argv, bool allowFormat,
                              SubtitleFileOptions* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An empty argument and a lone "-" are operands, and so is everything after "--": "-- -a b"
    // gives the operands "-a" and "b".
    if (options->endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
      options->operands.push_back(arg);
    } else if (arg == "--") {
      options->endOfOptions = true;
    } else if (arg == "--bilingual") {
      // rfind from position 0 can match only at the start, so this is a prefix test; "--formatx"
      // meets neither condition and is refused as unknown.
      options->bilingual = true;
    } else if (allowFormat && (arg == "--format" || arg.rfind("--format=", 0) == 0)) {
      std::string name;
      if (arg == "--format") {
        if (i + 1 >= argc) {
          options->badOption = "--format needs " + SubtitleFormatNames(", ", " or ");
          return false;
        }
        // Stepping i over the name keeps the loop from taking it for an operand. The name is not
        // examined first, so "--format --bilingual" looks up "--bilingual" as a format.
        name = argv[++i];
      } else {
        // "--format=" has 9 characters, so "--format=srt" leaves "srt" and a bare "--format="
        // leaves an empty name.
        name = arg.substr(9);
      }
      // A repeated --format replaces the earlier one, so the last name counts.
      options->format = FindSubtitleFormat(name);
      if (options->format == nullptr) {
        options->badOption =
            "--format " + name + ": expected " + SubtitleFormatNames(", ", " or ");
        return false;
      }
      options->hasFormat = true;
    } else {
      options->badOption = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

bool WantsSubtitleFiles(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Stops where the parser stops taking options, so an operand after "--" that is spelled like
    // one does not choose this form.
    if (arg == "--") break;
    if (arg == "--format" || arg.rfind("--format=", 0) == 0 || arg == "--bilingual") return true;
  }
  return false;
}

// The command line, the dictionary and the package are checked in that order before
// WriteSubtitleFiles gets dir, so a refusal up to there comes before any subtitle file is written.
int RunSubtitleExport(int argc, char** argv) {
  SubtitleFileOptions options;
  if (!ParseSubtitleFileOptions(argc, argv, true, &options)) {
    return UsageError(kVerb, options.badOption.c_str());
  }
  // options.format is still null without --format and is dereferenced further down, so this check
  // has to stay ahead. The message speaks of --bilingual because WantsSubtitleFiles also picks
  // this form for that option alone.
  if (!options.hasFormat) {
    return UsageError(kVerb, ("--bilingual needs --format " + SubtitleFormatNames("|", "|")).c_str());
  }
  if (options.operands.size() != 2 && options.operands.size() != 3) {
    return UsageError(kVerb, "expected PACKAGE DIR [DICTIONARY]");
  }
  const std::string& package = options.operands[0];
  const std::string& dir = options.operands[1];
  // A third operand that means "none" and a missing one both end as the empty path, which the
  // steps below read as no dictionary.
  const std::string dictionary =
      options.operands.size() == 3 && !IsNone(options.operands[2]) ? options.operands[2] : "";

  TBCStringDict dict;
  int status = kExitFailure;
  if (!dictionary.empty()) {
    CheckedDictionary checked;
    if (!LoadTranslations(kVerb, dictionary, dict, &status, &checked)) return status;
    // A load that passes is not enough: the file must also have been read as a TXT dictionary.
    // Problems found in one that was read give only a note, and the export goes on.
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
  // Without a dictionary a null pointer is passed rather than the empty dict, so the export can
  // tell the two cases apart.
  const SubtitleExport exported = ExportSubtitles(
      catalog, dictionary.empty() ? nullptr : &dict, *options.format, options.bilingual);
  if (exported.files.empty()) {
    return Fail(kVerb, Format("%s: no subtitle chunk to show (%s)", package.c_str(),
                              CountOf(catalog.movies, "movie", "movies").c_str()));
  }

  // Nothing is written unless every file can be new.
  const SubtitleFilesResult written = WriteSubtitleFiles(dir, exported.files);
  switch (written.status) {
    case SubtitleFilesWrite::kWritten:
      break;
    case SubtitleFilesWrite::kTaken: {
      const std::vector<std::string>& taken = written.taken;
      std::string names;
      // At most five names are shown: with seven files taken, the message lists five and adds "
      // and 2 more".
      for (size_t i = 0; i < taken.size() && i < 5; ++i) names += (i > 0 ? ", " : "") + taken[i];
      if (taken.size() > 5) names += Format(" and %u more", Count(taken.size() - 5));
      return Fail(kVerb, dir + ": already holds " + names + "; nothing was written");
    }
    case SubtitleFilesWrite::kNoDirectory:
      return Fail(kVerb, dir + ": cannot create the directory");
    case SubtitleFilesWrite::kWriteFailed:
      return Fail(kVerb, written.failedPath + ": could not be written; nothing was left in " + dir);
  }
  for (const ExportNote& note : exported.notes) {
    PrintPlain(Format("%s: subtitle %u (%s): %s\n", note.file.c_str(), note.counter,
                      note.key.c_str(), Utf8ToHostText(note.message).c_str()));
  }
  const std::string format = options.format->name;
  // The strings behind these c_str() calls are temporaries that live until the full statement
  // ends, so they must stay inside the call. The line is left open here; the left-out count may
  // follow, and the newline comes last.
  PrintPlain(Format("wrote %s with %s (%u translated) to %s",
                    CountOf(exported.files.size(), (format + " file").c_str(),
                            (format + " files").c_str()).c_str(),
                    CountOf(exported.cues, "cue", "cues").c_str(), exported.translatedCues,
                    dir.c_str()));
  if (exported.leftOut > 0) {
    PrintPlain(Format("; %s left out",
                      CountOf(exported.leftOut, "subtitle chunk", "subtitle chunks").c_str()));
  }
  PrintPlain("\n");
  return kExitSuccess;
}

int RunSubtitleImport(int argc, char** argv) {
  SubtitleFileOptions options;
  if (!ParseSubtitleFileOptions(argc, argv, false, &options)) {
    return UsageError(kVerb, options.badOption.c_str());
  }
  if (options.operands.size() != 3) return UsageError(kVerb, "import expects PACKAGE DIR OUT.txt");
  const std::string& package = options.operands[0];
  const std::string& dir = options.operands[1];
  const std::string& out = options.operands[2];
  // Asked before the folder and the package are read, so a taken name is refused without that
  // work.
  if (PathExists(out)) return FailExisting(kVerb, out);

  // Only the files named like subtitle files are read.
  const SubtitleFolder folder = ReadSubtitleFolder(dir);
  if (!folder.listed) return Fail(kVerb, dir + ": not a directory that can be read");
  // One unreadable file stops the whole import; otherwise its texts would be missing from the new
  // dictionary without a word.
  if (!folder.unreadable.empty()) return Fail(kVerb, folder.unreadable + ": cannot be read");
  SubtitleCatalog catalog;
  int status = kExitFailure;
  if (!ReadPackageCatalog(kVerb, package, &catalog, &status)) return status;

  const SubtitleImport imported = ImportSubtitleFiles(folder.files, catalog, options.bilingual);
  std::fflush(stdout);
  uint32_t errors = 0;
  // Every finding is printed before the errors are acted on, so one run shows them all. Findings
  // that are not errors do not stop the import.
  for (const SubtitleImportFinding& f : imported.findings) {
    const std::string path = JoinPath(dir, f.file);
    if (f.line > 0) {
      std::fprintf(stderr, "%s:%u: %s\n", path.c_str(), f.line, Utf8ToHostText(f.what).c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), Utf8ToHostText(f.what).c_str());
    }
    if (f.error) ++errors;
  }
  if (errors > 0) {
    return Fail(kVerb, Format("%s; %s is not written", CountOf(errors, "error", "errors").c_str(),
                              out.c_str()));
  }
  // Comes after the error check, so a folder whose files gave errors is reported by those errors
  // and not as empty.
  if (imported.files == 0) return Fail(kVerb, dir + ": no subtitle file to import");
  // Built ahead of the write because both the text for nothing to import and the success line use
  // it.
  const std::string counts =
      Format("%s, %s, %u with the subtitle's own text", CountOf(imported.files, "file", "files").c_str(),
             CountOf(imported.cues, "cue", "cues").c_str(), imported.unchanged);
  const int written = WriteCheckedDictionary(kVerb, out, imported.records,
                                             "no edited text to import (" + counts + ")");
  // Any other status is passed on as it is, and the "wrote" line is printed only after a success.
  if (written != kExitSuccess) return written;
  PrintPlain(Format("wrote %s to %s; %s\n",
                    CountOf(imported.records.size(), "record", "records").c_str(), out.c_str(),
                    counts.c_str()));
  return kExitSuccess;
}

}  // namespace cli
}  // namespace vemtra
