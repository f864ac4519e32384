// A patch run killed at any point: afterwards the source is either the old
// package or the complete new one, byte for byte, and while the old package
// stands no input file has been deleted. (A killed run cannot remove its
// temporary output; that file is no input and the next run replaces it.)
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/patch/FaultScenario.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

enum class Left { kOldPackage, kNewPackage, kNeither };

// Checks the state a killed run left; label names the trial.
Left CheckKilledRun(const FaultScenario& scenario, const std::string& label) {
  const Bytes now = scenario.SourceBytes();
  if (now == scenario.oldPackage()) {
    EXPECT_EQ("", scenario.MissingInputs()) << label;
    return Left::kOldPackage;
  }
  if (now == scenario.newPackage()) return Left::kNewPackage;
  ADD_FAILURE() << label << ": the source is neither the old nor the new package ("
                << now.size() << " bytes)";
  return Left::kNeither;
}

void SleepFor(std::chrono::microseconds delay) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(delay.count() / 1000000);
  ts.tv_nsec = static_cast<long>(delay.count() % 1000000) * 1000;
  while (nanosleep(&ts, &ts) != 0) {
  }
}

// Killed in the middle of every write: the child dies at the byte where a
// write passes its file-size limit.
TEST(FaultKillTest, KilledInTheMiddleOfEveryWrite) {
  for (FaultScenario::Size size : {FaultScenario::Size::kSmall, FaultScenario::Size::kLarge}) {
    FaultScenario scenario(size);
    const bool small = size == FaultScenario::Size::kSmall;
    const auto limits =
        scenario.FaultLimits(small ? 61 : 1u << 18, small ? 0 : FaultScenario::kFirstLargeEntry);
    for (uint64_t limit : limits) {
      scenario.Reset();
      ChildOptions options;
      options.fileSizeLimited = true;
      options.fileSizeLimit = limit;
      options.killAtLimit = true;
      ChildRun run(scenario, options);
      run.Wait();
      const std::string label = "killed at output byte " + std::to_string(limit);
      EXPECT_EQ(SIGKILL, run.signal()) << label;
      EXPECT_EQ(Left::kOldPackage, CheckKilledRun(scenario, label));
      if (HasFailure()) return;
    }
    std::cout << "kills injected at output bytes: " << limits.size() << "\n";
  }
}

// Killed from the progress callback, before each entry in turn.
TEST(FaultKillTest, KilledBeforeEveryEntry) {
  for (FaultScenario::Size size : {FaultScenario::Size::kSmall, FaultScenario::Size::kLarge}) {
    FaultScenario scenario(size);
    for (uint32_t entry = 0; entry < scenario.entryCount(); ++entry) {
      scenario.Reset();
      ChildOptions options;
      options.killAtEntry = entry;
      ChildRun run(scenario, options);
      run.Wait();
      const std::string label = "killed before entry " + std::to_string(entry);
      EXPECT_EQ(SIGKILL, run.signal()) << label;
      EXPECT_EQ(Left::kOldPackage, CheckKilledRun(scenario, label));
    }
  }
}

// SIGKILL after a random delay, with a fixed seed. Most delays fall within
// the time the run takes to build and move its output; the rest anywhere in
// the run, its closing deletions included.
TEST(FaultKillTest, KilledAtRandomMoments) {
  constexpr int kTrials = 36;
  constexpr auto kPatience = std::chrono::seconds(30);
  FaultScenario scenario(FaultScenario::Size::kLarge);

  // One whole run gives the time scale: when the output replaced the source
  // (the source's inode changes) and when the run ended, a second later
  // because of the closing deletion's pauses.
  struct stat before;
  ASSERT_EQ(0, stat(scenario.source().c_str(), &before));
  const auto started = std::chrono::steady_clock::now();
  auto replaced = std::chrono::microseconds(0);
  {
    ChildRun run(scenario, ChildOptions());
    struct stat now;
    while (replaced.count() == 0 && std::chrono::steady_clock::now() - started < kPatience) {
      if (stat(scenario.source().c_str(), &now) == 0 && now.st_ino != before.st_ino) {
        replaced = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started);
      }
      SleepFor(std::chrono::microseconds(100));
    }
    run.Wait();
    ASSERT_TRUE(run.exited());
    ASSERT_EQ(PatchOutcome::kPatched, run.outcome());
    ASSERT_EQ(scenario.newPackage(), scenario.SourceBytes());
    ASSERT_GT(replaced.count(), 0);
  }
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);

  std::mt19937 random(20240501);
  int leftOld = 0, leftNew = 0, finished = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const auto span = trial % 4 == 3 ? whole : replaced + replaced / 4;
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<int64_t>(0, span.count())(random));
    scenario.Reset();
    ChildRun run(scenario, ChildOptions());
    SleepFor(delay);
    run.Kill();
    run.Wait();
    const std::string label = "trial " + std::to_string(trial) + ", killed after " +
                              std::to_string(delay.count()) + " us";
    switch (CheckKilledRun(scenario, label)) {
      case Left::kOldPackage:
        ++leftOld;
        break;
      case Left::kNewPackage:
        ++leftNew;
        break;
      case Left::kNeither:
        break;
    }
    if (run.exited()) {
      ++finished;
      EXPECT_EQ(PatchOutcome::kPatched, run.outcome()) << label;
    }
  }
  std::cout << "random kills: " << kTrials << " (source replaced after " << replaced.count()
            << " us, run " << whole.count() / 1000 << " ms; "
            << leftOld << " left the old package, " << leftNew << " the new one, " << finished
            << " finished first)\n";
}

}  // namespace
}  // namespace test
}  // namespace vemtra
