// The report of "plan": what a patch with the given inputs would do, for
// people and as JSON.
#ifndef VEMTRA_CLI_RENDER_PLANREPORT_H_
#define VEMTRA_CLI_RENDER_PLANREPORT_H_

#include <string>
#include <vector>

#include "cli/ReadingChecks.h"
#include "dict/TBCStringDict.h"
#include "tools/dictionary/DictFileCheck.h"
#include "tools/package/PatchPlan.h"
#include "tools/safety/Staging.h"

namespace vemtra {
namespace cli {

// Everything the verb found, for both forms of output.
struct PlanFindings {
  std::string source;
  std::string replacementDir;  // empty: none
  bool replacementDirExists = false;
  ReplacementSelection selection;  // what a patch stages and leaves alone
  std::string dictionary;          // empty: none
  CheckedDictionary checked;
  PatchPlan plan;
  std::vector<uint32_t> unusedDictEntries;
  ReadingFindings reading;  // warnings only: they leave Complete() alone

  // True when the run would apply everything it is given (a replacement
  // directory that does not exist counts as given and unused).
  bool Complete() const {
    const bool dirUsable = replacementDir.empty() || replacementDirExists;
    return plan.verdict == PatchOutcome::kPatched && dirUsable && plan.unusedReplacements.empty() &&
           unusedDictEntries.empty() && !HasDictionaryProblems(checked);
  }
};

// The plan for people, on standard output.
void PrintPlan(const PlanFindings& found, TBCStringDict& dict);

// The plan as one JSON document on standard output.
void WritePlanJson(const PlanFindings& found, TBCStringDict& dict);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_RENDER_PLANREPORT_H_
