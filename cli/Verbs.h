// The verbs of the rpkgpatch command-line host. Each verb lives in its own
// file, cli/<Name>Verb.cpp; main.cpp holds the one table that names them.
#ifndef VEMTRA_CLI_VERBS_H_
#define VEMTRA_CLI_VERBS_H_

namespace vemtra {
namespace cli {

// One verb. run gets the verb's own arguments (argv[0] is the verb's name)
// and returns the exit status.
struct Verb {
  const char* name;
  const char* arguments;  // as the usage shows them
  const char* summary;    // one or more lines of help, each ending in '\n'
  int (*run)(int argc, char** argv);
};

// The entry points, one per verb file.
int RunPatchVerb(int argc, char** argv);
int RunListVerb(int argc, char** argv);
int RunExampleVerb(int argc, char** argv);
int RunPlanVerb(int argc, char** argv);
int RunSubtitlesVerb(int argc, char** argv);
int RunDictVerb(int argc, char** argv);  // "dict check", "dict sort" and "dict migrate"
int RunExtractVerb(int argc, char** argv);
int RunRestoreVerb(int argc, char** argv);
int RunApplyVerb(int argc, char** argv);
int RunBundleVerb(int argc, char** argv);  // "bundle create"
int RunPoVerb(int argc, char** argv);  // "po export", "po import" and "po stats"
// The "dict" sub-verbs; argv[0] is the sub-verb's name.
int RunDictCheckVerb(int argc, char** argv);
int RunDictSortVerb(int argc, char** argv);
int RunDictMigrateVerb(int argc, char** argv);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_VERBS_H_
