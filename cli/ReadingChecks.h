// The reading checks of translated subtitles as "dict check --package" and
// "plan" run them: their options, and their warnings as text and JSON.
#ifndef VEMTRA_CLI_READINGCHECKS_H_
#define VEMTRA_CLI_READINGCHECKS_H_

#include <string>
#include <vector>

#include "cli/JsonWriter.h"
#include "dict/TBCStringDict.h"
#include "tools/package/SubtitleCatalog.h"
#include "tools/formats/SubtitleChecks.h"

namespace vemtra {
namespace cli {

struct ReadingCheckOptions {
  SubtitleLimits limits;
  bool strict = false;   // --strict: warnings make the exit status 1
  bool limitsGiven = false;  // any of the three limits was given
  std::string package;   // --package PACKAGE, where allowed
  std::string bad;       // why the command line was refused
};

// Takes --max-cps N, --max-line N, --min-duration MS, --strict and (when
// allowPackage) --package PACKAGE out of argv[1..argc), in both the
// "--name value" and "--name=value" forms, and returns argv[0] with what
// is left, for ParseVerbArguments. options->bad is set on a bad value.
std::vector<char*> TakeReadingCheckOptions(int argc, char** argv, bool allowPackage,
                                           ReadingCheckOptions* options);

// What the checks found for the dictionary file dictionary (dict as
// loaded from it) against the package's catalog.
struct ReadingFindings {
  std::string dictionary;
  SubtitleLimits limits;
  std::vector<SubtitleWarning> warnings;
  std::vector<uint32_t> lines;  // the file line of each warning's record (0: unknown)
};

ReadingFindings CheckReading(const std::string& dictionary, TBCStringDict& dict,
                             const SubtitleCatalog& catalog, const SubtitleLimits& limits);

// "DICTIONARY:LINE: warning: KEY: what", one line each, on standard output.
void PrintReadingWarnings(const ReadingFindings& findings);

// A member "readingChecks" of the current JSON object: the limits and the
// warnings, each with file, line, key, kind, message and value.
void WriteReadingWarningsJson(JsonWriter& json, const ReadingFindings& findings);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_READINGCHECKS_H_
