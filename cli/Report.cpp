/*
 * Formats what a verb reports on stderr and turns its outcome into an exit status. Fail and
 * FailExisting end in Finish, which asks ExitStatus, so the message form and the status are
 * settled in one place. Finish and the first finding flush stdout, so normal output printed
 * earlier comes before them.
 */
#include "cli/Report.h"

#include <cstdio>

#include "platform/HostText.h"
#include "tools/base/CountText.h"

namespace vemtra {
namespace cli {


int FailExisting(const char* verbName, const std::string& out) {
  return Fail(verbName, out + ": already exists (choose a new file name)");
}

int ExitStatus(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
      return kExitSuccess;
    case Outcome::kInterrupted:
      return kExitInterrupted;
    case Outcome::kFailed:
      break;
  }
  // A value outside the enum also ends here and counts as a failure.
  return kExitFailure;
}

int Finish(const char* verbName, Outcome outcome, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s %s: %s\n", kProgramName, verbName, message.c_str());
  return ExitStatus(outcome);
}

int Fail(const char* verbName, const std::string& message) {
  return Finish(verbName, Outcome::kFailed, message);
}

void Findings::Print(const std::string& file, uint32_t line, const std::string& what, bool error) {
  // Whatever the verb printed before stays before its findings.
  if (!flushed_) std::fflush(stdout);
  flushed_ = true;
  if (line > 0) {
    std::fprintf(stderr, "%s:%u: %s\n", file.c_str(), line, Utf8ToHostText(what).c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), Utf8ToHostText(what).c_str());
  }
  // Other findings are printed but not counted, so FailNotWritten can name fewer errors than the
  // lines shown.
  if (error) ++errors_;
}

int Findings::FailNotWritten(const char* verbName, const std::string& out) const {
  return Fail(verbName, CountOf(errors_, "error", "errors") + "; " + out + " is not written");
}

}  // namespace cli
}  // namespace vemtra
