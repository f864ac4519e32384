// rpkgpatch subtitles PACKAGE OUT.txt: a TXT dictionary template with one
// record per subtitle chunk that the patch run would look up: the subtitle
// key, the chunk's current text as the translation to replace, and where
// the chunk is as the remark. The library's AddEntry puts the records in
// key order and SaveToTXTFileA writes them, so that the translated template
// serves as the run's dictionary as it is.
#include <cstdio>
#include <string>

#include "cli/render/DictionaryCheckReport.h"
#include "cli/render/TerminalText.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "patch/MovieSubtitles.h"
#include "patch/PackageIndex.h"
#include "patch/PatchRun.h"
#include "tools/package/SubtitleTiming.h"
#include "util/FileRegion.h"
#include "tools/base/CountText.h"

namespace vemtra {
namespace cli {

namespace {

// Collects the template's records during the walk.
struct TemplateBuilder {
  TBCStringDict dict;
  uint32_t chunks = 0;
  uint32_t cutTexts = 0;  // texts longer than the walk hands out
  bool outOfMemory = false;
};

std::string RemarkFor(const SubtitleChunk& chunk) {
  return Format("entry %u, subtitle %u, chunk at offset %llu; start %u, duration %u, interval %u",
                chunk.entryIndex, chunk.counter, static_cast<unsigned long long>(chunk.offset),
                chunk.words[kSubtitleStartWord], chunk.words[kSubtitleDurationWord],
                chunk.words[kSubtitleIntervalWord]);
}

void AddTemplateRecord(void* context, const SubtitleChunk& chunk) {
  TemplateBuilder& builder = *static_cast<TemplateBuilder*>(context);
  const std::string text(reinterpret_cast<const char*>(chunk.text), chunk.textLength);
  if (chunk.textLength == kMaxVisitedTextSize) ++builder.cutTexts;
  if (builder.dict.AddEntry(chunk.key, text.c_str(), RemarkFor(chunk).c_str()) == nullptr) {
    builder.outOfMemory = true;
  }
  ++builder.chunks;
}

int RunSubtitleTemplate(const Args& args) {
  const std::string package = args.Operand("PACKAGE");
  const std::string out = args.Operand("OUT.txt");
  const bool force = args.Has("--force");
  int status = kExitFailure;
  if (!CheckNotSwapped(args, {"PACKAGE"}, {"OUT.txt"}, &status)) return status;

  PackageIndex index;
  PatchFailure failure = ReadPackageHeader(package.c_str(), index);
  if (!failure) failure = ReadPackageTable(package.c_str(), index);
  if (failure) {
    return Fail("subtitles", package + ": not a package the run can patch (" +
                         PatchOutcomeReason(*failure) + ")");
  }

  TemplateBuilder builder;
  ByteBuffer window(0);
  uint32_t movies = 0;
  for (uint32_t i = 0; i < index.count(); ++i) {
    const EntryExtent extent = index.Extent(i);
    bool readFailed = false;
    if (!IsMovieExtent(package.c_str(), extent, &readFailed)) {
      if (readFailed) return Fail("subtitles", package + ": cannot be read");
      continue;
    }
    ++movies;
    const TransferStatus status =
        WalkMovieSubtitles(i, MovieInFile(package.c_str(), extent.start, extent.length(), window),
                           nullptr, AddTemplateRecord, &builder, nullptr);
    if (status != TransferStatus::kOk) return Fail("subtitles", package + ": cannot be read");
    if (builder.outOfMemory) return Fail("subtitles", "out of memory");
  }
  if (builder.chunks == 0) {
    return Fail("subtitles", Format("%s: no subtitle chunk to translate (%s)",
                                    package.c_str(), CountOf(movies, "movie", "movies").c_str()));
  }
  if (!CheckOutputFile("subtitles", out, force, &status)) return status;

  // A file that is there is replaced only once the new one is complete.
  const bool replace = force && PathExists(out);
  const std::string target = replace ? ReplacementFilePath(out) : out;
  const int32_t written = builder.dict.SaveToTXTFileA(target.c_str());
  const uint64_t size = FileRegionRead(target.c_str(), 0, 0, nullptr);
  if (written <= 0 || size != static_cast<uint64_t>(written)) {
    DeleteFileA(target.c_str());
    return Fail("subtitles", out + ": could not be written");
  }
  if (replace && !ReplaceFileWith(target, out))
    return Fail("subtitles", out + ": could not be replaced");
  PrintPlain(Format("wrote %s from %s to %s\n",
                    CountOf(builder.chunks, "subtitle record", "subtitle records").c_str(),
                    CountOf(movies, "movie", "movies").c_str(), out.c_str()));
  if (builder.cutTexts > 0) {
    PrintPlain(Format("note: %s longer than %u bytes and %s cut in the template\n",
                      CountOf(builder.cutTexts, "text was", "texts were").c_str(),
                      kMaxVisitedTextSize, builder.cutTexts == 1 ? "is" : "are"));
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
