// A source package that disappears or shrinks while the run reads it (the
// progress callback changes it before a given entry): the run fails, removes
// its output and leaves every input as it was; the source stays as the
// change left it.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/patch/FaultScenario.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

// What happens to the source: deleted, or cut to a length counted from the
// start of the file, of the entry's data, or back from the end of the file.
enum class Change { kDelete, kCutFromFileStart, kCutFromEntryStart, kCutFromFileEnd };

struct SourceChange {
  const char* name;
  FaultScenario::Size size;
  uint32_t atEntry;  // the change happens just before this entry
  Change change;
  int64_t length;  // with the base of change
};

const SourceChange* g_change = nullptr;
const FaultScenario* g_scenario = nullptr;
uint64_t g_newLength = 0;

void VEMTRA_STDCALL ChangeSource(uint32_t index, uint32_t) {
  if (index != g_change->atEntry) return;
  if (g_change->change == Change::kDelete) {
    unlink(g_scenario->source().c_str());
  } else if (truncate(g_scenario->source().c_str(), static_cast<off_t>(g_newLength)) != 0) {
    ADD_FAILURE() << "truncate failed";
  }
}

class FaultSourceChangeTest : public testing::TestWithParam<SourceChange> {};

TEST_P(FaultSourceChangeTest, RunFailsAndLosesNothing) {
  const SourceChange& change = GetParam();
  FaultScenario scenario(change.size);
  const ReadPackage old = ReadPackageBytes(scenario.oldPackage());
  ASSERT_LT(change.atEntry, old.entries.size());
  int64_t base = 0;
  if (change.change == Change::kCutFromEntryStart) {
    base = static_cast<int64_t>(old.entries[change.atEntry].dataOffset);
  } else if (change.change == Change::kCutFromFileEnd) {
    base = static_cast<int64_t>(scenario.oldPackage().size());
  }
  g_newLength = static_cast<uint64_t>(base + change.length);
  ASSERT_LT(g_newLength, scenario.oldPackage().size());
  g_change = &change;
  g_scenario = &scenario;

  EXPECT_EQ(PatchOutcome::kSourceReadFailed,
            PatchRun(scenario.source().c_str(), scenario.replacementDir().c_str(),
                     scenario.output().c_str(), scenario.dictionary().c_str(), ChangeSource));

  EXPECT_FALSE(FileExists(scenario.output()));
  EXPECT_EQ("", scenario.MissingInputs());
  if (change.change == Change::kDelete) {
    EXPECT_FALSE(FileExists(scenario.source()));
  } else {
    const Bytes& before = scenario.oldPackage();
    EXPECT_EQ(Bytes(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(g_newLength)),
              scenario.SourceBytes());
  }
}

// Entries of the small scenario: 0 replaced, 1 a movie, 2 replaced, 3 empty,
// 4 copied with the trailer; the large one adds 5, a sub-file of several
// windows, and 6, a movie larger than the window (with the trailer).
INSTANTIATE_TEST_SUITE_P(
    Changes, FaultSourceChangeTest,
    testing::Values(
        SourceChange{"DeletedBeforeTheMovie", FaultScenario::Size::kSmall, 1, Change::kDelete, 0},
        SourceChange{"DeletedBeforeTheLastEntry", FaultScenario::Size::kSmall, 4, Change::kDelete,
                     0},
        SourceChange{"EmptiedBeforeTheMovie", FaultScenario::Size::kSmall, 1,
                     Change::kCutFromFileStart, 0},
        SourceChange{"CutToItsTableBlock", FaultScenario::Size::kSmall, 0,
                     Change::kCutFromEntryStart, 0},
        SourceChange{"CutInsideTheMovie", FaultScenario::Size::kSmall, 1,
                     Change::kCutFromEntryStart, 700},
        SourceChange{"CutByItsLastByte", FaultScenario::Size::kSmall, 4, Change::kCutFromFileEnd,
                     -1},
        SourceChange{"CutInsideALargeCopy", FaultScenario::Size::kLarge, 5,
                     Change::kCutFromEntryStart, 3 << 19},
        SourceChange{"CutInsideALargeMovie", FaultScenario::Size::kLarge, 6,
                     Change::kCutFromEntryStart, 1200000},
        SourceChange{"DeletedBeforeALargeMovie", FaultScenario::Size::kLarge, 6, Change::kDelete,
                     0}),
    [](const testing::TestParamInfo<SourceChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
}  // namespace vemtra
