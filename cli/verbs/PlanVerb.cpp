// rpkgpatch plan SOURCE REPLACEMENT_DIR DICTIONARY [--json]: a dry run. Shows
// what a patch with these inputs would do to each entry, what it would leave
// unused (replacement files, dictionary entries) and what the dictionary
// check finds, and changes nothing. Exit status 0 when the run would apply
// everything it is given, 1 when something would be skipped silently.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/render/PlanReport.h"
#include "cli/ReadingChecks.h"
#include "cli/render/TerminalText.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "patch/PatchRun.h"
#include "tools/safety/HostChecks.h"
#include "tools/package/PatchPlan.h"
#include "tools/safety/Staging.h"
#include "tools/base/CountText.h"

namespace vemtra {
namespace cli {

namespace {

int RunPlan(const Args& args) {
  ReadingCheckOptions reading;
  std::string bad;
  if (!ReadReadingChecks(args, &reading, &bad)) return args.UsageError(bad);

  PlanFindings found;
  found.source = args.Operand("SOURCE");
  found.replacementDir = args.Operand("REPLACEMENT_DIR");
  found.dictionary = args.Operand("DICTIONARY");

  // Counts read from something that is not a package would mean nothing.
  PackageIndex index;
  const std::string notAPackage = CheckPackageFile(found.source, index);
  if (!notAPackage.empty()) return Fail("plan", notAPackage);

  // The dictionary as the run loads it: the whole file as TXT text.
  TBCStringDict dict;
  if (!found.dictionary.empty()) found.checked = CheckDictionaryFile(found.dictionary, dict, false);
  const std::vector<std::string> names =
      found.replacementDir.empty() ? std::vector<std::string>()
                                   : ListDirectory(found.replacementDir, &found.replacementDirExists);
  found.selection = SelectReplacementFiles(found.replacementDir, names);
  found.plan = PlanPatch(index, found.source.c_str(),
                         found.replacementDir.empty() ? nullptr : found.replacementDir.c_str(), names,
                         found.dictionary.empty() ? nullptr : found.dictionary.c_str(), dict);
  for (uint32_t i = 0; i < found.plan.dictEntryUsed.size(); ++i) {
    if (!found.plan.dictEntryUsed[i]) found.unusedDictEntries.push_back(i);
  }

  // The reading checks of the translations the package's chunks get; a
  // package the run refuses has no chunks to check (the plan says why).
  SubtitleCatalog catalog;
  if (!found.dictionary.empty() &&
      ReadSubtitleCatalog(found.source.c_str(), &catalog) == CatalogRead::kOk) {
    found.reading = CheckReading(found.dictionary, dict, catalog, reading.limits);
  }

  if (args.Has("--json")) {
    WritePlanJson(found, dict);
  } else {
    PrintPlan(found, dict);
    PrintPlain(found.Complete() ? "the patch would apply everything it is given\n"
                                : "something would be skipped; see above\n");
  }
  if (!found.Complete()) return kExitFailure;
  return reading.strict && !found.reading.warnings.empty() ? kExitFailure : kExitSuccess;
}

const Form kPlanForm = {
    nullptr,
    {{"--json", nullptr, "one JSON document on stdout instead"}},
    {{&kReadingChecks}},
    {{"SOURCE"}, {"REPLACEMENT_DIR", kNoneDash}, {"DICTIONARY", kNoneDash}},
    "    Dry run: show what a patch with these inputs would do to each entry,\n"
    "    which replacement files and dictionary entries it would leave unused and\n"
    "    why, which files of REPLACEMENT_DIR a patch stages and which it leaves\n"
    "    alone, how many subtitle chunks are translated, unchanged and\n"
    "    untranslated, and what 'dict check' finds. Changes nothing. Exit status\n"
    "    1 when something would be skipped silently or SOURCE is no package.\n"
    "    REPLACEMENT_DIR and DICTIONARY may be - for none. Also warns of\n"
    "    translations that are hard to read; the READING_CHECKS are those of\n"
    "    'dict check' (--max-cps N, --max-line N, --min-duration MS, --strict).\n",
    RunPlan,
    true};

}  // namespace

const Verb kPlanVerb = {"plan", {&kPlanForm}};

}  // namespace cli
}  // namespace vemtra
