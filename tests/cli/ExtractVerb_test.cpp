// rpkgpatch extract: the files it writes are replacements as the run
// expects them, so patching with them unchanged gives the same sub-files.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

// Each test gets a package of five entries: two plain ones, a movie, an empty one at index 2 and a
// last one followed by trailing bytes. Tests without the built program are skipped in SetUp,
// before any file is written.
class ExtractVerbTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
    const SubtitledMovie movie({"a subtitle"});
    PackageBuilder builder;
    builder.AddSubFile(Pattern(40, 1));
    builder.AddSubFile(movie.movie.bytes());
    builder.AddSubFile(Bytes());  // empty extent
    builder.AddSubFile(Pattern(25, 2), 0x00000000);
    builder.AddSubFile(Pattern(9, 3));
    builder.SetTrailer(B("trailing bytes of the last extent"));
    source_ = tmp_.File("data.pc_rpkg");
    // Kept in memory because patch rewrites the file at source_ in place, and the test still needs
    // the original to compare with.
    original_ = builder.Build();
    WriteBytes(source_, original_);
  }

  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  ScopedTempDir tmp_;
  std::string source_;
  Bytes original_;
};

TEST_F(ExtractVerbTest, PatchingWithTheExtractedFilesKeepsEverySubFile) {
  // A new folder in a new folder: both are made.
  const std::string dir = tmp_.File("work/extracted");
  const VerbRun run = Run({"extract", source_, dir});
  ASSERT_EQ(0, run.status) << run.err;
  const ReadPackage before = ReadPackageBytes(original_);
  for (uint32_t i = 0; i < 5; ++i) {
    // Seven zeros and one digit make the eight-digit name, which holds for indexes below ten.
    const std::string name = dir + "/No.0000000" + std::to_string(i);
    if (i == 2) {
      EXPECT_FALSE(FileExists(name));  // the run ignores replacements of empty entries
    } else {
      EXPECT_EQ(before.subFiles[i], ReadBytes(name)) << i;
    }
  }

  const VerbRun patched = Run({"patch", source_, dir, tmp_.File("out.tmp"), "-"});
  ASSERT_EQ(0, patched.status) << patched.err;
  // Read from source_, not from out.tmp: the patched package ends up under the source's own path.
  const ReadPackage after = ReadPackageBytes(ReadBytes(source_));
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(before.subFiles, after.subFiles);
  EXPECT_EQ(before.header, after.header);
  // As plain replacements, the entries' size words carry the flag.
  for (uint32_t i = 0; i < 5; ++i) {
    // Entry 0 with its 40 bytes must end up as 0x80000028. The empty entry 2 has no replacement,
    // so its word stays as it was.
    const uint32_t expected =
        i == 2 ? before.entries[i].storedSizeWord
               : static_cast<uint32_t>(before.subFiles[i].size()) | 0x80000000u;
    EXPECT_EQ(expected, after.entries[i].storedSizeWord) << i;
  }
  EXPECT_TRUE(FileExists(dir + "/No.00000000"));  // the inputs are kept
}

TEST_F(ExtractVerbTest, WritesOnlyTheGivenEntriesAndNeverOverwrites) {
  const std::string dir = tmp_.File("some");
  // The entries are given out of order on purpose; their order on the command line does not
  // matter.
  ASSERT_EQ(0, Run({"extract", source_, dir, "3", "0"}).status);
  EXPECT_TRUE(FileExists(dir + "/No.00000000"));
  EXPECT_TRUE(FileExists(dir + "/No.00000003"));
  EXPECT_FALSE(FileExists(dir + "/No.00000001"));

  WriteText(dir + "/No.00000003", "edited by the author");
  // Entry 3 is refused because its file exists, which makes the status 1, yet entry 4 is still
  // written: one refusal does not stop the others.
  EXPECT_EQ(1, Run({"extract", source_, dir, "3", "4"}).status);
  EXPECT_EQ("edited by the author", ReadText(dir + "/No.00000003"));
  EXPECT_TRUE(FileExists(dir + "/No.00000004"));

  // 5 is a proper number but past the last entry, 4, so the run fails with 1. "x" is no number and
  // counts as a wrong command line, as does the lacking folder.
  EXPECT_EQ(1, Run({"extract", source_, dir, "5"}).status);
  EXPECT_EQ(2, Run({"extract", source_, dir, "x"}).status);
  EXPECT_EQ(2, Run({"extract", source_}).status);
  WriteText(tmp_.File("not-a-package"), "hello");
  EXPECT_EQ(1, Run({"extract", tmp_.File("not-a-package"), dir}).status);
  // A folder cannot be made where a file is.
  for (const std::string& taken : {tmp_.File("not-a-package"), tmp_.File("not-a-package/sub")}) {
    // Tried both with the file itself as the folder and with a folder below it.
    const VerbRun refused = Run({"extract", source_, taken});
    EXPECT_EQ(1, refused.status) << taken;
    EXPECT_TRUE(TextContains(refused.err, "cannot create the directory")) << refused.err;
  }
  EXPECT_TRUE(TextContains(Run({"extract", source_, tmp_.File("not-a-package")}).err,
                           "a file of that name is there"));
  // The file in the way must come through the refused runs unchanged.
  EXPECT_EQ("hello", ReadText(tmp_.File("not-a-package")));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
