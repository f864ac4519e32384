// Failures that need in-process tricks: a file-size limit or an address-space
// limit in a forked child, and a progress callback that changes the source
// or throws. Each must end the run with its outcome and message, remove the
// output, and leave every input as it was.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PatchInvoker.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// What a patch run in a child process returned and printed.
struct ChildRun {
  int outcome = -1;  // the PatchOutcome as a number, or the child's exit code
  std::string stdoutBytes;
};

// Runs PatchRun in a forked child after limit(), its standard output going
// into a pipe (which no file-size limit applies to).
template <class Limit>
ChildRun RunPatchInChild(const std::string& source, const std::string& replacements,
                         const std::string& output, const std::string& dictionary, Limit limit) {
  ChildRun run;
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return run;
  }
  run.outcome = RunInChildProcess([&] {
    close(fds[0]);
    if (dup2(fds[1], STDOUT_FILENO) < 0 || !limit()) return 100;
    const PatchOutcome outcome = PatchRun(source.c_str(), replacements.c_str(), output.c_str(),
                                          dictionary.c_str(), nullptr);
    fflush(stdout);
    return static_cast<int>(outcome);
  });
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) run.stdoutBytes.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  return run;
}

// End of the header and table block of the fixture package.
constexpr uint64_t kTableEnd = 16 + 3 * 20 + 40;

class PatchRunFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    PackageBuilder b;
    for (uint32_t i = 0; i < 3; ++i) b.AddSubFile(Pattern(3000 + 1000 * i, static_cast<uint8_t>(i)));
    b.SetExtraTable(Bytes(40, 0));
    package_ = b.Build();
    WriteBytes(Source(), package_);
    WriteText(Dictionary(), "\r\ndravn_res_No.00000000\r\n");
    MakeDirectory(Replacements());
    WriteBytes(Replacements() + "/No.00000001", Pattern(500, 9));
    WriteBytes(Replacements() + "/No.00000002.s0", Pattern(700, 8));
  }

  std::string Source() const { return tmp_.File("pc_rpkg"); }
  std::string Replacements() const { return tmp_.File("repl"); }
  std::string Output() const { return tmp_.File("pc_rpkg.tmp"); }
  std::string Dictionary() const { return tmp_.File("dict.txt"); }
  ScopedTempDir tmp_;
  Bytes package_;
};

// The output may grow to limit bytes: the failing write is the header's (0),
// the table block's (16), the first sub-file's (table end) or the s0
// replacement's, after two entries were written whole.
class WriteFailureTest : public PatchRunFailureTest, public testing::WithParamInterface<uint64_t> {};

TEST_P(WriteFailureTest, RemovesTheOutputAndKeepsEveryInput) {
  const uint64_t limit = GetParam();
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const ChildRun run = RunPatchInChild(Source(), Replacements(), Output(), Dictionary(), [limit] {
    const struct rlimit cap = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    return setrlimit(RLIMIT_FSIZE, &cap) == 0;
  });

  EXPECT_EQ(run.outcome, static_cast<int>(PatchOutcome::kWriteFailed));
  EXPECT_TRUE(EndsWith(run.stdoutBytes, PatchOutcomeMessage(PatchOutcome::kWriteFailed)))
      << run.stdoutBytes;
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Limits, WriteFailureTest,
                         testing::Values(uint64_t{0}, uint64_t{16}, uint64_t{kTableEnd},
                                         uint64_t{kTableEnd + 3000 + 500 + 100}));

// Limits the address space to what the process maps now plus 100 MB.
bool LimitAddressSpace() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  if (!(statm >> pages)) return false;
  const rlim_t cap = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + 100000000);
  const struct rlimit limit = {cap, cap};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

TEST_F(PatchRunFailureTest, AllocationFailureEndsTheRunCleanly) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  }
  // A dictionary file of 150 MB needs a text buffer of 300 MB.
  if (!MakeSparseFile(Dictionary(), 150000000)) GTEST_SKIP() << "no sparse files";
  const TreeSnapshot before = SnapshotTree(tmp_.path());

  const ChildRun run =
      RunPatchInChild(Source(), Replacements(), Output(), Dictionary(), LimitAddressSpace);

  EXPECT_EQ(run.outcome, static_cast<int>(PatchOutcome::kOutOfMemory));
  EXPECT_EQ(run.stdoutBytes, PatchOutcomeMessage(PatchOutcome::kOutOfMemory));
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

TEST_F(PatchRunFailureTest, DictionaryAboveTheLoadLimitIsNotRead) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  }
  // Reading it would take 400 MB; the run goes on with an empty dictionary.
  if (!MakeSparseFile(Dictionary(), 200000001)) GTEST_SKIP() << "no sparse files";

  const ChildRun run = RunPatchInChild(Source(), "", Output(), Dictionary(), LimitAddressSpace);

  EXPECT_EQ(run.outcome, static_cast<int>(PatchOutcome::kPatched));
  EXPECT_EQ(ReadBytes(Source()), package_);
  EXPECT_FALSE(FileExists(Dictionary()));
}

// The progress callback of the current test, and what it is to do.
std::string g_shrinkPath;
void VEMTRA_STDCALL ShrinkSourceAtEntryTwo(uint32_t index, uint32_t) {
  if (index == 2) {
    ASSERT_EQ(truncate(g_shrinkPath.c_str(), 7000), 0);
  }
}

void VEMTRA_STDCALL ThrowAtEntryOne(uint32_t index, uint32_t) {
  if (index == 1) throw std::runtime_error("host callback failed");
}

TEST_F(PatchRunFailureTest, SourceThatShrinksMidRunFailsTheRun) {
  // Entry 2's data ends at the end of the package; cut it short when the
  // run reaches it. Entry 2 has an s0 file, so use no replacements.
  g_shrinkPath = Source();
  const TreeSnapshot replacementsBefore = SnapshotTree(Replacements());

  testing::internal::CaptureStdout();
  const PatchOutcome outcome =
      PatchRun(Source().c_str(), "", Output().c_str(), Dictionary().c_str(), ShrinkSourceAtEntryTwo);
  const std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(outcome, PatchOutcome::kSourceReadFailed);
  EXPECT_TRUE(EndsWith(printed, PatchOutcomeMessage(PatchOutcome::kSourceReadFailed)));
  EXPECT_FALSE(FileExists(Output()));
  EXPECT_TRUE(FileExists(Dictionary()));
  EXPECT_EQ(SnapshotTree(Replacements()), replacementsBefore);
}

TEST_F(PatchRunFailureTest, ExceptionFromTheCallbackEndsTheRunCleanly) {
  const TreeSnapshot before = SnapshotTree(tmp_.path());
  testing::internal::CaptureStdout();
  const PatchOutcome outcome = PatchRun(Source().c_str(), Replacements().c_str(), Output().c_str(),
                                        Dictionary().c_str(), ThrowAtEntryOne);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(EndsWith(printed, PatchOutcomeMessage(PatchOutcome::kUnexpectedError)));
  EXPECT_EQ(outcome, PatchOutcome::kUnexpectedError);
  EXPECT_EQ(SnapshotTree(tmp_.path()), before);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
