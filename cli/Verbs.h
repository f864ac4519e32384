// The verbs of the rpkgpatch command-line host, each a table (cli/CommandLine.h)
// in its own file under cli/verbs/; main.cpp lists them in the order the
// help shows them.
#ifndef VEMTRA_CLI_VERBS_H_
#define VEMTRA_CLI_VERBS_H_

#include "cli/CommandLine.h"

namespace vemtra {
namespace cli {

extern const Verb kPatchVerb;
extern const Verb kBundleVerb;  // "bundle create"
extern const Verb kApplyVerb;
extern const Verb kRestoreVerb;
extern const Verb kListVerb;
extern const Verb kExampleVerb;
extern const Verb kPlanVerb;
extern const Verb kSubtitlesVerb;  // the template, "--format" and "import"
extern const Verb kPoVerb;         // "po export", "po import" and "po stats"
extern const Verb kDictVerb;       // "dict check", "dict sort" and "dict migrate"
extern const Verb kExtractVerb;

// Forms of a verb kept in files of their own.
extern const Form kDictCheckForm;
extern const Form kDictSortForm;
extern const Form kDictMigrateForm;
extern const Form kSubtitleFilesForm;   // subtitles --format
extern const Form kSubtitleImportForm;  // subtitles import

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_VERBS_H_
