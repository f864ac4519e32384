// rpkgpatch subtitles PACKAGE OUT.txt: a TXT dictionary template with one
// record per subtitle chunk that the patch run would look up
// (tools/dictionary/SubtitleTemplate.h).
#include <cstdio>
#include <string>

#include "cli/render/DictionaryCheckReport.h"
#include "cli/render/TerminalText.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "tools/base/CountText.h"
#include "tools/dictionary/SubtitleTemplate.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {
namespace cli {

namespace {

int RunSubtitleTemplate(const Args& args) {
  const std::string package = args.Operand("PACKAGE");
  const std::string out = args.Operand("OUT.txt");
  const bool force = args.Has("--force");
  int status = kExitFailure;
  if (!CheckNotSwapped(args, {"PACKAGE"}, {"OUT.txt"}, &status)) return status;

  SubtitleCatalog catalog;
  std::string refusal;
  switch (ReadSubtitleCatalog(package.c_str(), &catalog, &refusal)) {
    case CatalogRead::kOk:
      break;
    case CatalogRead::kNotAPackage:
      return Fail("subtitles", package + ": not a package the run can patch (" + refusal + ")");
    case CatalogRead::kUnreadable:
      return Fail("subtitles", package + ": cannot be read");
  }
  SubtitleTemplate built;
  BuildSubtitleTemplate(catalog, &built);
  if (built.outOfMemory) return Fail("subtitles", "out of memory");
  if (built.chunks == 0) {
    return Fail("subtitles", Format("%s: no subtitle chunk to translate (%s)", package.c_str(),
                                    CountOf(catalog.movies, "movie", "movies").c_str()));
  }
  if (!CheckOutputFile("subtitles", out, force, &status)) return status;
  // A file that is there is replaced only once the new one is complete.
  const bool replace = force && PathExists(out);
  const std::string target = replace ? ReplacementFilePath(out) : out;
  if (!SaveSubtitleTemplate(built, target))
    return Fail("subtitles", out + ": could not be written");
  if (replace && !ReplaceFileWith(target, out))
    return Fail("subtitles", out + ": could not be replaced");
  PrintPlain(Format("wrote %s from %s to %s\n",
                    CountOf(built.chunks, "subtitle record", "subtitle records").c_str(),
                    CountOf(catalog.movies, "movie", "movies").c_str(), out.c_str()));
  if (built.cutTexts > 0) {
    PrintPlain(Format("note: %s longer than %u bytes and %s cut in the template\n",
                      CountOf(built.cutTexts, "text was", "texts were").c_str(),
                      kMaxVisitedTextSize, built.cutTexts == 1 ? "is" : "are"));
  }

  // The template is checked like any dictionary: a subtitle text that holds
  // a marker sequence, for one, does not come back from the file intact.
  TBCStringDict writtenBack;
  CheckedDictionary checked = CheckDictionaryFile(out, writtenBack, false);
  // Its texts are the package's own, shown by the game as they are.
  checked.lines.DropEncodingFindings();
  if (HasDictionaryProblems(checked)) {
    PrintPlain("the template has problems:\n");
    PrintDictionaryCheck(checked, writtenBack);
    return kExitFailure;
  }
  return kExitSuccess;
}

const Form kSubtitleTemplateForm = {
    nullptr,
    {{"--force", nullptr, "replace OUT.txt when it exists"}},
    {},
    {{"PACKAGE"}, {"OUT.txt"}},
    "    Write a TXT dictionary template to the new file OUT.txt: one record per\n"
    "    subtitle chunk the patch would translate, keyed by its subtitle key, with\n"
    "    the chunk's current text to translate. Once translated it serves as the\n"
    "    patch's DICTIONARY.\n",
    RunSubtitleTemplate};

}  // namespace

const Verb kSubtitlesVerb = {"subtitles",
                             {&kSubtitleTemplateForm, &kSubtitleFilesForm, &kSubtitleImportForm}};

}  // namespace cli
}  // namespace vemtra
