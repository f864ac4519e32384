// The path checks the patch run makes before it touches anything: file
// identity, "lies inside" and filesystem roots.
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "patch/FileIdentity.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::ScopedTempDir;

class FileIdentityTest : public testing::Test {
 protected:
  void SetUp() override {
    test::MakeDirectory(tmp_.File("a"));
    test::MakeDirectory(tmp_.File("a/b"));
    test::WriteText(tmp_.File("a/b/file"), "x");
  }
  ScopedTempDir tmp_;
};

TEST_F(FileIdentityTest, SameFileThroughOtherSpellingsAndLinks) {
  const std::string file = tmp_.File("a/b/file");
  EXPECT_TRUE(IsSameFile(file.c_str(), tmp_.File("a/./b/../b/file").c_str()));
  EXPECT_TRUE(IsSameFile(file.c_str(), tmp_.File("a\\b\\file").c_str()));
  ASSERT_EQ(link(file.c_str(), tmp_.File("hard").c_str()), 0);
  EXPECT_TRUE(IsSameFile(file.c_str(), tmp_.File("hard").c_str()));
  test::MakeSymlink(file, tmp_.File("soft"));
  EXPECT_TRUE(IsSameFile(file.c_str(), tmp_.File("soft").c_str()));

  test::WriteText(tmp_.File("other"), "x");
  EXPECT_FALSE(IsSameFile(file.c_str(), tmp_.File("other").c_str()));
  EXPECT_FALSE(IsSameFile(file.c_str(), tmp_.File("missing").c_str()));
  EXPECT_FALSE(IsSameFile(nullptr, file.c_str()));
  EXPECT_FALSE(IsSameFile("", ""));

  FileIdentity id;
  bool isDirectory = false;
  ASSERT_TRUE(QueryFileIdentity(tmp_.File("a").c_str(), &id, &isDirectory));
  EXPECT_TRUE(isDirectory);
}

TEST_F(FileIdentityTest, LiesInsideAtAnyDepthButNotBeside) {
  const std::string a = tmp_.File("a");
  EXPECT_TRUE(LiesInside(tmp_.File("a/b/file").c_str(), a.c_str()));
  EXPECT_TRUE(LiesInside(tmp_.File("a/b/file").c_str(), tmp_.File("a/b").c_str()));
  EXPECT_TRUE(LiesInside(tmp_.File("a/b/not-yet-there").c_str(), a.c_str()));
  EXPECT_TRUE(LiesInside(tmp_.File("a/b/").c_str(), a.c_str()));
  EXPECT_FALSE(LiesInside(a.c_str(), a.c_str()));  // a directory is not inside itself
  EXPECT_FALSE(LiesInside(tmp_.File("a/b/file").c_str(), tmp_.File("a/b/file").c_str()));
  test::MakeDirectory(tmp_.File("c"));
  EXPECT_FALSE(LiesInside(tmp_.File("a/b/file").c_str(), tmp_.File("c").c_str()));
  EXPECT_FALSE(LiesInside(tmp_.File("c/x").c_str(), a.c_str()));
  // Names without a directory part are in the current directory.
  EXPECT_TRUE(LiesInside("some-name", "."));
  EXPECT_TRUE(LiesInside("some-name", ".."));
}

TEST_F(FileIdentityTest, LiesInsideThroughALinkedDirectory) {
  // "outside/b" names a/b through a link, so its files lie inside a.
  test::MakeSymlink(tmp_.File("a/b"), tmp_.File("outside"));
  EXPECT_TRUE(LiesInside(tmp_.File("outside/file").c_str(), tmp_.File("a").c_str()));
  // A link inside a directory to a file elsewhere: the link is what lies there.
  test::WriteText(tmp_.File("elsewhere"), "y");
  test::MakeSymlink(tmp_.File("elsewhere"), tmp_.File("a/link"));
  EXPECT_TRUE(LiesInside(tmp_.File("a/link").c_str(), tmp_.File("a").c_str()));
  EXPECT_FALSE(LiesInside(tmp_.File("elsewhere").c_str(), tmp_.File("a").c_str()));
}

TEST_F(FileIdentityTest, FilesystemRoots) {
  EXPECT_TRUE(IsFilesystemRoot("/"));
  EXPECT_TRUE(IsFilesystemRoot("\\"));
  EXPECT_TRUE(IsFilesystemRoot((tmp_.path() + "/../../../../../../../../../../../..").c_str()));
  EXPECT_FALSE(IsFilesystemRoot(tmp_.File("a").c_str()));
  EXPECT_FALSE(IsFilesystemRoot(tmp_.File("a/b/file").c_str()));  // not a directory
  EXPECT_FALSE(IsFilesystemRoot(tmp_.File("missing").c_str()));
}

}  // namespace
}  // namespace vemtra
