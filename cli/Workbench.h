// The translator's workbench verbs of rpkgpatch (plan, subtitles, dict,
// extract) and the helpers they share.
#ifndef VEMTRA_CLI_WORKBENCH_H_
#define VEMTRA_CLI_WORKBENCH_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/WorkbenchJson.h"
#include "dict/DictCheck.h"
#include "dict/TBCStringDict.h"
#include "patch/RunDictionary.h"

namespace vemtra {
namespace cli {

// Entry points, one per verb file; argv[0] is the verb's name.
int RunPlanVerb(int argc, char** argv);
int RunSubtitlesVerb(int argc, char** argv);
int RunDictVerb(int argc, char** argv);  // "dict check" and "dict sort"
int RunExtractVerb(int argc, char** argv);
// The two "dict" sub-verbs; argv[0] is the sub-verb's name.
int RunDictCheck(int argc, char** argv);
int RunDictSort(int argc, char** argv);

// The command line of a verb with its options taken out.
struct VerbArguments {
  std::vector<std::string> operands;
  bool json = false;        // --json was given
  std::string badOption;    // the first option that is not known, if any
};

// Splits argv[1..argc) into operands and options; allowJson tells whether
// --json is known. "--" ends the options.
VerbArguments ParseVerbArguments(int argc, char** argv, bool allowJson);

// Prints "rpkgpatch VERB: message" to stderr and returns the failure status.
int Fail(const char* verbName, const std::string& message);

// "-" stands for "none".
bool IsNone(const std::string& operand);

// True when something exists at path (a file, a directory or a link).
bool PathExists(const std::string& path);

// The names of the entries of directory dir, sorted; *exists tells whether
// dir is a directory that could be listed.
std::vector<std::string> ListDirectory(const std::string& dir, bool* exists);

// A path in the system's temporary directory for a file that does not
// exist yet, for checks that save and load a dictionary.
std::string ScratchFilePath();

// Deletes the file at path when the object goes away.
class ScratchFile {
 public:
  ScratchFile() : path_(ScratchFilePath()) {}
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// An entry's text as the library holds it.
std::string_view EngOf(const DictEntry& entry);
std::string_view ChiOf(const DictEntry& entry);
std::string_view RemarkOf(const DictEntry& entry);

// A dictionary file as the checks saw it.
struct CheckedDictionary {
  bool binary = false;  // read in the binary form
  DictionaryFileState state = DictionaryFileState::kNoPath;  // the TXT form's read
  uint64_t fileSize = 0;
  DictCheckReport report;
};

// Reads the dictionary at path into dict and checks it: in the binary form
// when allowBinary and the file starts with the format number 1, otherwise
// as the patch run reads it (the whole file as TXT text). Defined with the
// dict verb.
CheckedDictionary CheckDictionaryFile(const std::string& path, TBCStringDict& dict,
                                      bool allowBinary);

// True when the checked dictionary would leave a translation silently
// unapplied.
bool HasDictionaryProblems(const CheckedDictionary& checked);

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

#endif  // VEMTRA_CLI_WORKBENCH_H_
