// Runs a program in a child process and captures what it printed, for the
// suites that drive a built program (rpkgpatch, the Windows host under
// Wine) as a user would.
#ifndef VEMTRA_TESTS_SUPPORT_PROGRAMRUN_H_
#define VEMTRA_TESTS_SUPPORT_PROGRAMRUN_H_

#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {

// What one run of a program showed.
struct ProgramRun {
  // The exit status; 128 + the signal's number when a signal ended the
  // program; -1 when it could not be started or waited for.
  int status = -1;
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

// Runs args[0] (looked up in PATH when it holds no slash) with the other
// args, standard input read from /dev/null and the two output streams
// written to files in tmp, which are removed again. Waits for it.
ProgramRun RunProgram(const ScopedTempDir& tmp, const std::vector<std::string>& args);

// A program started by StartProgram and not yet waited for.
struct StartedProgram {
  int pid = -1;  // -1: it could not be started
  std::string outPath;
  std::string errPath;
};

// Starts args as RunProgram does, without waiting (for tests that signal
// it while it runs); WaitForProgram then collects it.
StartedProgram StartProgram(const ScopedTempDir& tmp, const std::vector<std::string>& args);
ProgramRun WaitForProgram(StartedProgram& program);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_SUPPORT_PROGRAMRUN_H_
