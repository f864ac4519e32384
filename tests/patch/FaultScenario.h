// Shared pieces of the patch run's fault tests: one set of run inputs in a
// temporary directory that can be rewritten for every trial, the package a
// completed run must leave, and patch runs in forked child processes that
// can be limited in the file size they may write or killed.
#ifndef VEMTRA_TESTS_PATCH_FAULTSCENARIO_H_
#define VEMTRA_TESTS_PATCH_FAULTSCENARIO_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "patch/PatchRun.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {

// The inputs of one patch run: a package with replaced, copied, empty and
// movie entries, a trailer and an FXFG record; a replacement directory with
// plain, s0 and s1 files, files that no entry uses and a subdirectory; and a
// dictionary that translates some of the movie's subtitles. The large
// variant adds a sub-file and a movie that span several copy windows.
class FaultScenario {
 public:
  enum class Size { kSmall, kLarge };

  explicit FaultScenario(Size size);
  FaultScenario(const FaultScenario&) = delete;
  FaultScenario& operator=(const FaultScenario&) = delete;

  // Writes every input afresh and removes whatever an earlier trial left
  // (the output included).
  void Reset();

  const std::string& source() const { return source_; }
  const std::string& replacementDir() const { return replacementDir_; }
  const std::string& output() const { return output_; }
  const std::string& dictionary() const { return dictionary_; }
  // A directory beside the run's files, which Reset leaves alone.
  const std::string& spareDir() const { return spareDir_; }

  const Bytes& oldPackage() const { return oldPackage_; }
  // The package a completed run leaves at the source's path, built here
  // from the same parts without the code under test.
  const Bytes& newPackage() const { return newPackage_; }
  uint32_t entryCount() const { return entryCount_; }
  // Offsets in newPackage() at which a write of the run may begin or end:
  // the header, the table block, every entry's data, every copy window
  // within it and every chunk of a rebuilt movie, and the end.
  std::vector<uint64_t> WriteBoundaries() const;
  // Output sizes at which to stop a run: every write boundary, the byte
  // before and after it, and every stride-th byte between, from the start
  // of entry fromEntry's data (0: from the first byte) to below the size
  // of the new package.
  std::vector<uint64_t> FaultLimits(uint64_t stride, uint32_t fromEntry) const;
  // The first entry that only the large variant has.
  static constexpr uint32_t kFirstLargeEntry = 5;

  // The bytes now at the source's path (empty when there is no file).
  Bytes SourceBytes() const;

  // Empty when the dictionary and every replacement file are in place byte
  // for byte; otherwise names the first that is missing or changed.
  std::string MissingInputs() const;
  // True when nothing of the replacement directory and the dictionary is
  // left, as after a completed run.
  bool InputsConsumed() const;

  // The replacement files as written by Reset: path relative to the
  // replacement directory, and contents.
  const std::vector<std::pair<std::string, Bytes>>& replacements() const { return replacements_; }

 private:
  void Build(Size size);

  ScopedTempDir dir_;
  std::string runDir_;
  std::string spareDir_;
  std::string source_;
  std::string replacementDir_;
  std::string output_;
  std::string dictionary_;
  Bytes oldPackage_;
  Bytes newPackage_;
  std::string dictionaryText_;
  std::vector<std::pair<std::string, Bytes>> replacements_;
  uint32_t entryCount_ = 0;
};

// How a patch run in a child process is set up.
struct ChildOptions {
  // When fileSizeLimited, the child's RLIMIT_FSIZE: no file it writes may
  // grow beyond fileSizeLimit bytes.
  bool fileSizeLimited = false;
  uint64_t fileSizeLimit = 0;
  // With a limit: a write beyond it kills the child with SIGKILL (from
  // its SIGXFSZ handler) instead of failing.
  bool killAtLimit = false;
  // The child kills itself with SIGKILL in the progress callback of this
  // entry; -1 for never.
  int64_t killAtEntry = -1;
};

// A patch run on the scenario's inputs in a forked child process, its
// standard output going to a pipe.
class ChildRun {
 public:
  ChildRun(const FaultScenario& scenario, const ChildOptions& options);
  ~ChildRun();
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  // Sends SIGKILL (nothing happens when the child has ended already).
  void Kill();
  // Waits for the end of the child and collects its output.
  void Wait();

  // After Wait: whether the child returned from the run, the outcome it
  // returned, or the signal that ended it.
  bool exited() const { return exited_; }
  PatchOutcome outcome() const { return static_cast<PatchOutcome>(exitCode_); }
  int signal() const { return signal_; }
  const std::string& printed() const { return printed_; }

 private:
  pid_t pid_ = -1;
  int pipe_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  int signal_ = 0;
  std::string printed_;
};

// The code page 936 bytes of "致命错误：", which begin every fatal message.
extern const char kFatalPrefix[];

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_PATCH_FAULTSCENARIO_H_
