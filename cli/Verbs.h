// The verbs of the rpkgpatch command-line host. Each verb lives in its own
// file; main.cpp holds the table that names them.
#ifndef VEMTRA_CLI_VERBS_H_
#define VEMTRA_CLI_VERBS_H_

namespace vemtra {
namespace cli {

// Exit statuses of the host.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the verb ran and failed; the reason is on stderr
constexpr int kExitUsage = 2;    // the command line was wrong; the usage is on stderr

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
int RunPoVerb(int argc, char** argv);

// Prints "rpkgpatch VERB: message" and the verb's usage line to stderr and
// returns kExitUsage.
int UsageError(const char* verbName, const char* message);

// True when argv[1] asks for the verb's help ("-h" or "--help"); the help
// has then been printed to stdout.
bool HandleVerbHelp(int argc, char** argv);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_VERBS_H_
