/*
 * Maps each outcome of writing a dictionary to a message and an exit status; kWritten alone leaves
 * the switch and reaches kExitSuccess.
 */
#include "cli/DictionaryOutput.h"

#include "cli/render/TerminalText.h"
#include "cli/VerbSupport.h"
#include "cli/render/DictionaryCheckReport.h"
#include "tools/dictionary/DictFileCheck.h"

namespace vemtra {
namespace cli {

int WriteCheckedDictionary(const char* verbName, const std::string& out,
                           const std::vector<DictionaryRecord>& records,
                           const std::string& emptyReason) {
  // Both objects are handed to the writer and then feed the report in the kProblems case.
  TBCStringDict writtenBack;
  CheckedDictionary checked;
  switch (WriteCheckedTxtDictionary(out, records, writtenBack, &checked)) {
    case DictionaryWrite::kWritten:
      break;
    case DictionaryWrite::kEmpty:
      return Fail(verbName, emptyReason + "; " + out + " is not written");
    case DictionaryWrite::kExists:
      return FailExisting(verbName, out);
    case DictionaryWrite::kFailed:
      return Fail(verbName, out + ": could not be written");
    case DictionaryWrite::kProblems:
      // The report is printed before the failure line, so the details come ahead of the verdict.
      PrintPlain("the written dictionary has problems:\n");
      PrintDictionaryCheck(checked, writtenBack);
      return Fail(verbName, out + ": removed again");
  }
  return kExitSuccess;
}

}  // namespace cli
}  // namespace vemtra
