// The disk filling up at each write of a patch run in turn: the run goes to
// a child process whose file-size limit (RLIMIT_FSIZE) stops the output at a
// given byte, so that the write which would pass it fails there, wholly or
// in part. Every such run must fail with a message, remove its output and
// leave the source package and every input as they were.
#include <cstdint>
#include <iostream>
#include <string>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/patch/FaultScenario.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

// One run limited to limit bytes; false (with a test failure) when the run
// did not fail cleanly.
bool FailsCleanlyAt(FaultScenario& scenario, uint64_t limit) {
  scenario.Reset();
  ChildOptions options;
  options.fileSizeLimited = true;
  options.fileSizeLimit = limit;
  ChildRun run(scenario, options);
  run.Wait();
  EXPECT_TRUE(run.exited()) << "limit " << limit << ": signal " << run.signal();
  EXPECT_EQ(PatchOutcome::kWriteFailed, run.outcome()) << "limit " << limit;
  EXPECT_NE(std::string::npos, run.printed().find(kFatalPrefix)) << "limit " << limit;
  EXPECT_FALSE(FileExists(scenario.output())) << "limit " << limit;
  EXPECT_EQ(scenario.oldPackage(), scenario.SourceBytes()) << "limit " << limit;
  EXPECT_EQ("", scenario.MissingInputs()) << "limit " << limit;
  return !testing::Test::HasFailure();
}

// With room for exactly the package, the run completes.
void CompletesWithExactRoom(FaultScenario& scenario) {
  scenario.Reset();
  ChildOptions options;
  options.fileSizeLimited = true;
  options.fileSizeLimit = scenario.newPackage().size();
  ChildRun run(scenario, options);
  run.Wait();
  ASSERT_TRUE(run.exited());
  EXPECT_EQ(PatchOutcome::kPatched, run.outcome());
  EXPECT_EQ(scenario.newPackage(), scenario.SourceBytes());
  EXPECT_TRUE(scenario.InputsConsumed());
  EXPECT_FALSE(FileExists(scenario.output()));
}

// Stops the output at every write boundary of the run from entry
// fromEntry on, beside each, and at every stride-th byte between them; then
// gives it exactly enough room.
void StopAtEveryWrite(FaultScenario::Size size, uint64_t stride, uint32_t fromEntry) {
  FaultScenario scenario(size);
  uint64_t faults = 0;
  for (uint64_t limit : scenario.FaultLimits(stride, fromEntry)) {
    ++faults;
    if (!FailsCleanlyAt(scenario, limit)) break;
  }
  std::cout << "disk-full faults injected: " << faults << " in a "
            << scenario.newPackage().size() << "-byte package\n";
  CompletesWithExactRoom(scenario);
}

TEST(FaultDiskFullTest, StoppedAtEveryWrite) {
  StopAtEveryWrite(FaultScenario::Size::kSmall, 61, 0);
}

// A sub-file and a movie larger than the copy window (the entries before
// them are those of the small scenario).
TEST(FaultDiskFullTest, StoppedAtEveryWriteOfLargeSubFiles) {
  StopAtEveryWrite(FaultScenario::Size::kLarge, 1u << 18, FaultScenario::kFirstLargeEntry);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
