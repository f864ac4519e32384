// The report of the dictionary check (tools/dictionary/DictFileCheck.h)
// for people and as JSON, as "dict check", "plan" and the verbs that write
// dictionaries show it.
#ifndef VEMTRA_CLI_RENDER_DICTIONARYCHECKREPORT_H_
#define VEMTRA_CLI_RENDER_DICTIONARYCHECKREPORT_H_

#include "cli/render/JsonWriter.h"
#include "dict/TBCStringDict.h"
#include "tools/dictionary/DictFileCheck.h"

namespace vemtra {
namespace cli {

// Prints the findings, one line each, for people; lists are cut after a few
// items.
void PrintDictionaryCheck(const CheckedDictionary& checked, TBCStringDict& dict);

// Writes the findings as the members of the current JSON object.
void WriteDictionaryCheckJson(JsonWriter& json, const CheckedDictionary& checked,
                              TBCStringDict& dict);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_RENDER_DICTIONARYCHECKREPORT_H_
