// The reading checks of translated subtitles as "dict check --package" and
// "plan" run them: their option group and what they find.
#ifndef VEMTRA_CLI_READINGCHECKS_H_
#define VEMTRA_CLI_READINGCHECKS_H_

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "dict/TBCStringDict.h"
#include "tools/formats/SubtitleChecks.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {
namespace cli {

// --max-cps N, --max-line N, --min-duration MS and --strict, shown as
// READING_CHECKS.
extern const OptionGroup kReadingChecks;

struct ReadingCheckOptions {
  SubtitleLimits limits;
  bool strict = false;       // --strict: warnings make the exit status 1
  bool limitsGiven = false;  // any of the three limits was given
};

// The group's options of a parsed command line. False with *bad set to why
// when a limit is not a number it takes.
bool ReadReadingChecks(const Args& args, ReadingCheckOptions* options, std::string* bad);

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

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_READINGCHECKS_H_
