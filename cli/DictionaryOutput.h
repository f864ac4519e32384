// Writing the TXT dictionary a verb made (po import, subtitles import, dict
// migrate): a new file, records in key order, checked as the patch run will
// read it.
#ifndef VEMTRA_CLI_DICTIONARYOUTPUT_H_
#define VEMTRA_CLI_DICTIONARYOUTPUT_H_

#include <string>
#include <vector>

#include "tools/dictionary/TxtDictionaryWriter.h"

namespace vemtra {
namespace cli {

// Writes records to the new file out and checks it; a written dictionary
// with problems is removed again. Prints why it failed (emptyReason when
// there is no record) and returns the exit status: kExitSuccess once out
// is written and passes the check.
int WriteCheckedDictionary(const char* verbName, const std::string& out,
                           const std::vector<DictionaryRecord>& records,
                           const std::string& emptyReason);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_DICTIONARYOUTPUT_H_
