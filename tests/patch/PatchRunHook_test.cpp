// The run's output-complete hook: it sees the complete output while the
// source is still the original; a hook that throws ends the run with the
// output removed and every input as it was.
#include <stdexcept>
#include <string>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

struct Seen {
  std::string source;
  Bytes sourceBytes;  // the source when the hook ran
  Bytes outputBytes;  // the output when the hook ran
  int calls = 0;
  bool refuse = false;
};

void Look(void* context, const char* output) {
  Seen& seen = *static_cast<Seen*>(context);
  ++seen.calls;
  seen.sourceBytes = ReadBytes(seen.source);
  seen.outputBytes = ReadBytes(output);
  if (seen.refuse) throw std::runtime_error("refused by the host");
}

class PatchRunHookTest : public testing::Test {
 protected:
  void SetUp() override {
    PackageBuilder b;
    b.AddSubFile(Pattern(100, 1));
    b.AddSubFile(Pattern(50, 2));
    original_ = b.Build();
    WriteBytes(source_, original_);
    MakeDirectory(dir_);
    WriteBytes(dir_ + "/No.00000001", Pattern(70, 3));
  }
  PatchOutcome Run(Seen& seen) {
    seen.source = source_;
    return PatchRun(source_.c_str(), dir_.c_str(), output_.c_str(), nullptr, nullptr, Look, &seen);
  }

  ScopedTempDir tmp_;
  const std::string source_ = tmp_.File("pc_rpkg");
  const std::string dir_ = tmp_.File("replacements");
  const std::string output_ = tmp_.File("pc_rpkg.tmp");
  Bytes original_;
};

TEST_F(PatchRunHookTest, SeesTheCompleteOutputBeforeTheSourceIsReplaced) {
  Seen seen;
  ASSERT_EQ(Run(seen), PatchOutcome::kPatched);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.sourceBytes, original_);
  EXPECT_EQ(seen.outputBytes, ReadBytes(source_));  // what then replaced the source
  EXPECT_NE(seen.outputBytes, original_);
}

TEST_F(PatchRunHookTest, AThrowingHookEndsTheRunWithEveryInputKept) {
  Seen seen;
  seen.refuse = true;
  EXPECT_EQ(Run(seen), PatchOutcome::kUnexpectedError);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(ReadBytes(source_), original_);
  EXPECT_TRUE(FileExists(dir_ + "/No.00000001"));
  EXPECT_FALSE(FileExists(output_));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
