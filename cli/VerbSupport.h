// VerbSupport: what the verbs of rpkgpatch share: exit statuses, usage and
// failure reports, the command-line split, text formatting, and the
// dictionary check's report (defined with the "dict check" verb).
#ifndef VEMTRA_CLI_VERBSUPPORT_H_
#define VEMTRA_CLI_VERBSUPPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/JsonWriter.h"
#include "dict/TBCStringDict.h"
#include "tools/dictionary/DictFileCheck.h"
#include "tools/base/Files.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {
namespace cli {

// Exit statuses of the host.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the verb ran and failed; the reason is on stderr
constexpr int kExitInterrupted = 130;  // interrupted by the user, as a shell reports SIGINT
constexpr int kExitUsage = 2;    // the command line was wrong; the usage is on stderr

// Prints "rpkgpatch VERB: message" and the verb's usage line to stderr and
// returns kExitUsage. Defined with the verb table.
int UsageError(const char* verbName, const char* message);

// True when argv[1] asks for the verb's help ("-h" or "--help"), or argv[2]
// for the help of the verb's sub-verb argv[1] ("po export --help"); the help
// has then been printed to stdout. Defined with the verb table.
bool HandleVerbHelp(int argc, char** argv);

// The command line of a verb with its options taken out.
struct VerbArguments {
  std::vector<std::string> operands;
  bool json = false;      // --json was given
  std::string badOption;  // the first option that is not known, if any
};

// Splits argv[1..argc) into operands and options; allowJson tells whether
// --json is known. "--" ends the options.
VerbArguments ParseVerbArguments(int argc, char** argv, bool allowJson);

// Prints "rpkgpatch VERB: message" to stderr and returns the failure status.
int Fail(const char* verbName, const std::string& message);

// Refuses a new file's path that exists: "rpkgpatch VERB: OUT: already
// exists (choose a new file name)"; returns the failure status.
int FailExisting(const char* verbName, const std::string& out);

// Reads the subtitle chunks of the package at path. Prints why not (no such
// file, a package the run refuses, a failed read, no subtitle chunk at all)
// and returns false with *status set to the failure status.
bool ReadPackageCatalog(const char* verbName, const std::string& package, SubtitleCatalog* catalog,
                        int* status);

// Loads the dictionary at path into dict exactly as the patch run loads it,
// for a verb that reads its translations. Refuses what patch refuses (not a
// file, no record, LF line ends, a record the load loses): prints why and
// returns false with *status set to the failure status. With checked, the
// same read is checked too, as CheckDictionaryFile checks a TXT
// dictionary.
bool LoadTranslations(const char* verbName, const std::string& path, TBCStringDict& dict,
                      int* status, CheckedDictionary* checked = nullptr);

// "-" stands for "none".
bool IsNone(const std::string& operand);

// An entry's text as the library holds it.
std::string_view EngOf(const DictEntry& entry);
std::string_view ChiOf(const DictEntry& entry);

// Prints the findings, one line each, for people; lists are cut after a few
// items.
void PrintDictionaryCheck(const CheckedDictionary& checked, TBCStringDict& dict);

// Writes the findings as the members of the current JSON object.
void WriteDictionaryCheckJson(JsonWriter& json, const CheckedDictionary& checked,
                              TBCStringDict& dict);

// A count for a %u format (counts of entries stay below 2^32).
inline unsigned Count(size_t n) { return static_cast<unsigned>(n); }

// Printf-style formatting into a std::string.
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_VERBSUPPORT_H_
