// Symbolic links in and as the replacement directory: the run reads through
// them like through files, but its deletions remove the links themselves,
// never what they point to.
#include <stdio.h>

#include <string>

#include "gtest/gtest.h"
#include "patch/PatchRun.h"
#include "tests/patch/FaultScenario.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

PatchOutcome RunPatch(const FaultScenario& scenario) {
  return PatchRun(scenario.source().c_str(), scenario.replacementDir().c_str(),
                  scenario.output().c_str(), scenario.dictionary().c_str(), nullptr);
}

// The replacement directory is a link to a directory elsewhere: the files
// the run used are consumed through it, the link goes, and the directory
// keeps every file no entry used.
TEST(FaultLinksTest, ReplacementDirectoryIsALink) {
  FaultScenario scenario(FaultScenario::Size::kSmall);
  const std::string real = scenario.spareDir() + "/real-replacements";
  ASSERT_EQ(0, rename(scenario.replacementDir().c_str(), real.c_str()));
  MakeSymlink(real, scenario.replacementDir());

  ASSERT_EQ(PatchOutcome::kPatched, RunPatch(scenario));

  EXPECT_EQ(scenario.newPackage(), scenario.SourceBytes());
  EXPECT_FALSE(FileExists(scenario.replacementDir()));
  ASSERT_TRUE(IsDirectory(real));
  for (const auto& file : scenario.replacements()) {
    const bool used = file.first == "No.00000000" || file.first == "No.00000002.s0" ||
                      file.first == "No.00000002";
    EXPECT_EQ(!used, FileExists(real + "/" + file.first)) << file.first;
    if (!used) {
      EXPECT_EQ(file.second, ReadBytes(real + "/" + file.first)) << file.first;
    }
  }
}

// Links inside the replacement directory: to files (one used as a
// replacement, one not), to a directory, to the source's own directory,
// and one that points nowhere.
TEST(FaultLinksTest, ReplacementDirectoryHoldsLinks) {
  FaultScenario scenario(FaultScenario::Size::kSmall);
  const std::string& spare = scenario.spareDir();
  const std::string& dir = scenario.replacementDir();
  const Bytes used = B("replacement read through a link");
  const Bytes unused = B("s1 file behind a link");
  WriteBytes(spare + "/used-target", used);
  WriteBytes(spare + "/unused-target", unused);
  MakeDirectory(spare + "/target-dir");
  WriteBytes(spare + "/target-dir/keep.txt", B("keep me"));
  ASSERT_EQ(0, remove((dir + "/No.00000000").c_str()));
  ASSERT_EQ(0, remove((dir + "/No.00000002.s1").c_str()));
  MakeSymlink(spare + "/used-target", dir + "/No.00000000");
  MakeSymlink(spare + "/unused-target", dir + "/No.00000002.s1");
  MakeSymlink(spare + "/target-dir", dir + "/dir-link");
  const std::string sourceDir = scenario.source().substr(0, scenario.source().rfind('/'));
  MakeSymlink(sourceDir, dir + "/source-dir-link");
  MakeSymlink(spare + "/nothing-here", dir + "/dangling");

  ASSERT_EQ(PatchOutcome::kPatched, RunPatch(scenario));

  const ReadPackage rebuilt = ReadPackageBytes(scenario.SourceBytes());
  ASSERT_TRUE(rebuilt.ok);
  ASSERT_EQ(scenario.entryCount(), rebuilt.subFiles.size());
  EXPECT_EQ(used, rebuilt.subFiles[0]);
  EXPECT_EQ(0x80000000u | used.size(), rebuilt.entries[0].storedSizeWord);
  EXPECT_FALSE(FileExists(dir));
  EXPECT_FALSE(FileExists(scenario.output()));
  EXPECT_EQ(used, ReadBytes(spare + "/used-target"));
  EXPECT_EQ(unused, ReadBytes(spare + "/unused-target"));
  EXPECT_EQ(B("keep me"), ReadBytes(spare + "/target-dir/keep.txt"));
}

// A replacement directory that is a link to the source's own directory
// would take the package with it: the run refuses and touches nothing.
TEST(FaultLinksTest, LinkToTheSourcesDirectoryIsRefused) {
  FaultScenario scenario(FaultScenario::Size::kSmall);
  const std::string real = scenario.spareDir() + "/real-replacements";
  ASSERT_EQ(0, rename(scenario.replacementDir().c_str(), real.c_str()));
  const std::string sourceDir = scenario.source().substr(0, scenario.source().rfind('/'));
  MakeSymlink(sourceDir, scenario.replacementDir());

  EXPECT_EQ(PatchOutcome::kSourceInReplacementDir, RunPatch(scenario));

  EXPECT_EQ(scenario.oldPackage(), scenario.SourceBytes());
  EXPECT_TRUE(FileExists(scenario.replacementDir()));
  EXPECT_TRUE(FileExists(scenario.dictionary()));
  EXPECT_FALSE(FileExists(scenario.output()));
}

}  // namespace
}  // namespace test
}  // namespace vemtra
