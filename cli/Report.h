// Report: how every verb of rpkgpatch tells what happened. Exit statuses,
// the failure line "rpkgpatch VERB: what", findings in the form editors jump
// from ("FILE:LINE: what") with their error count, and the one rule from
// a verb's outcome to its message and exit status (130 when interrupted).
#ifndef VEMTRA_CLI_REPORT_H_
#define VEMTRA_CLI_REPORT_H_

#include <cstdint>
#include <string>

namespace vemtra {
namespace cli {

constexpr char kProgramName[] = "rpkgpatch";

// Exit statuses of the host.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;        // the verb ran and failed; the reason is on stderr
constexpr int kExitUsage = 2;          // the command line was wrong; the usage is on stderr
constexpr int kExitInterrupted = 130;  // interrupted by the user, as a shell reports SIGINT

// Prints "rpkgpatch VERB: message" to stderr and returns the failure status.
int Fail(const char* verbName, const std::string& message);

// Refuses a new file's path that exists: "rpkgpatch VERB: OUT: already
// exists (choose a new file name)"; returns the failure status.
int FailExisting(const char* verbName, const std::string& out);

// How a verb that changes files ended.
enum class Outcome {
  kDone,         // what was asked for holds (also when it held already)
  kInterrupted,  // the user stopped it; nothing was changed
  kFailed,       // refused or failed; nothing was changed
};

// The exit status of an outcome: 0, 130 or 1.
int ExitStatus(Outcome outcome);

// Prints "rpkgpatch VERB: message" to stderr and returns the outcome's
// exit status.
int Finish(const char* verbName, Outcome outcome, const std::string& message);

// Findings about one input, printed as they come and counted.
class Findings {
 public:
  // "FILE:LINE: what" on stderr ("FILE: what" for line 0); what is UTF-8
  // and shown in the host's text.
  void Print(const std::string& file, uint32_t line, const std::string& what, bool error);
  uint32_t errors() const { return errors_; }
  // Refuses the output the errors stop: "rpkgpatch VERB: N errors; OUT is
  // not written"; returns the failure status.
  int FailNotWritten(const char* verbName, const std::string& out) const;

 private:
  bool flushed_ = false;
  uint32_t errors_ = 0;
};

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_REPORT_H_
