/*
 * Runs a program as a child process and returns its status and everything it wrote. Output goes to
 * files in the test's temporary directory, which are read and removed once the child has ended, so
 * a large output cannot block it as a full pipe would. RunProgram does this in one step;
 * StartProgram returns while the child runs, and WaitForProgram must follow to collect it.
 */
#include "tests/support/ProgramRun.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace vemtra {
namespace test {

namespace {

// Exit codes of a child that could not redirect its streams or start the
// program, as a shell reports them.
constexpr int kCannotRedirect = 126;
constexpr int kCannotExecute = 127;
// A child ended by a signal reports 128 plus its number, for example 137 for SIGKILL (9).
constexpr int kSignalStatusBase = 128;

// Starts argv with standard output and error sent to the two files; the
// child's pid, or -1.
int StartRedirected(const std::vector<std::string>& args, const std::string& outPath,
                    const std::string& errPath) {
  if (args.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A program that reads its input gets end of file at once instead of waiting on the terminal.
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || dup2(in, STDIN_FILENO) < 0 ||
        dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
      _exit(kCannotRedirect);
    }
    execvp(argv[0], argv.data());
    // Reached only when execvp fails, since on success it does not return. _exit skips the exit
    // handlers inherited from the test program.
    _exit(kCannotExecute);
  }
  return pid;
}

int WaitFor(int pid) {
  // Must precede waitpid, for which a pid of -1 means any child.
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait while the child still runs, so that case tries again.
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return kSignalStatusBase + WTERMSIG(status);
  return -1;
}

}  // namespace

ProgramRun RunProgram(const ScopedTempDir& tmp, const std::vector<std::string>& args) {
  ProgramRun run;
  const std::string outPath = tmp.File(".program-stdout");
  const std::string errPath = tmp.File(".program-stderr");
  run.status = WaitFor(StartRedirected(args, outPath, errPath));
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return run;
}

StartedProgram StartProgram(const ScopedTempDir& tmp, const std::vector<std::string>& args) {
  StartedProgram program;
  // The names differ from RunProgram's, so that function can use the same directory while this
  // program runs.
  program.outPath = tmp.File(".started-stdout");
  program.errPath = tmp.File(".started-stderr");
  program.pid = StartRedirected(args, program.outPath, program.errPath);
  return program;
}

ProgramRun WaitForProgram(StartedProgram& program) {
  ProgramRun run;
  run.status = WaitFor(program.pid);
  // The child has been collected and its pid may be reused; a second wait now yields -1.
  program.pid = -1;
  run.out = ReadText(program.outPath);
  run.err = ReadText(program.errPath);
  std::remove(program.outPath.c_str());
  std::remove(program.errPath.c_str());
  return run;
}

}  // namespace test
}  // namespace vemtra
