// VerbSupport: the steps the verbs of rpkgpatch share (reading a package's
// subtitle catalog, loading a dictionary as the run does) and text
// formatting.
#ifndef VEMTRA_CLI_VERBSUPPORT_H_
#define VEMTRA_CLI_VERBSUPPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Report.h"
#include "dict/TBCStringDict.h"
#include "tools/base/Files.h"
#include "tools/dictionary/DictFileCheck.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {
namespace cli {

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

// Refuses operands that look swapped: a package (a file beginning with
// "GKPR") given as one of others (PO files, outputs), a file named like a PO
// file given as one of packages, or an existing file named like a PO file
// given as one of textOutputs (a TXT dictionary to write). Returns false
// with *status set to the usage status ("arguments swapped? ..." and the
// form's usage).
bool CheckNotSwapped(const Args& args, const std::vector<const char*>& packages,
                     const std::vector<const char*>& others, int* status,
                     const std::vector<const char*>& textOutputs = {});

// Whether the output file out may be written: it must not exist, unless
// replace (--force) is given and it is a file. Prints why not and returns
// false with *status set to the failure status.
bool CheckOutputFile(const char* verbName, const std::string& out, bool replace, int* status);

// Why the output folder dir could not be made, for the failure line: a file
// of that name, or the folder could not be created.
std::string FolderFailureText(const std::string& dir);

// The number of dict's records whose key (less outer spaces) is a subtitle
// key of catalog.
uint32_t RecordsOfCatalog(const TBCStringDict& dict, const SubtitleCatalog& catalog);

// The note for a dictionary of which no record is a subtitle of the
// package: made for another version of the game, to be carried over by
// dict migrate.
void NoteDictionaryOfAnotherVersion(const std::string& dictionary, const std::string& package);

// An entry's text as the library holds it.
std::string_view EngOf(const DictEntry& entry);
std::string_view ChiOf(const DictEntry& entry);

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
