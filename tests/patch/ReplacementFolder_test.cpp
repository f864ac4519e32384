// What the closing deletions may remove of a replacement folder, on a system
// whose deletions remove links themselves.
#include <string>

#include "gtest/gtest.h"
#include "patch/ReplacementFolder.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

TEST(ReplacementFolderTest, LinksGoThemselvesButTheWalkIsBounded) {
  ScopedTempDir tmp;
  const std::string dir = tmp.File("repl");
  MakeDirectory(dir);
  MakeDirectory(tmp.File("outside"));
  WriteText(tmp.File("outside/kept"), "kept");
  WriteText(dir + "/No.00000001", "data");
  MakeDirectory(dir + "/sub");
  WriteText(dir + "/sub/unused", "x");
  MakeSymlink(tmp.File("outside"), dir + "/sub/dir-link");
  MakeSymlink(tmp.File("outside/kept"), dir + "/No.00000002");
  MakeSymlink(tmp.File("nowhere"), dir + "/dangling");

  const ReplacementFolder folder(dir.c_str());
  EXPECT_TRUE(folder.MayDeleteFile((dir + "/No.00000001").c_str()));
  EXPECT_TRUE(folder.MayDeleteFile((dir + "/No.00000002").c_str()));  // the link itself
  EXPECT_FALSE(folder.MayDeleteFile((dir + "/missing").c_str()));
  EXPECT_FALSE(folder.MayDeleteFile((dir + "/sub").c_str()));  // not a file
  EXPECT_TRUE(folder.MayDeleteTree());

  // Deeper than the walk goes: the folder is left.
  std::string deep = dir + "/sub";
  for (int level = 0; level <= ReplacementFolder::kMaxWalkDepth; ++level) {
    deep += "/d";
    MakeDirectory(deep);
  }
  EXPECT_FALSE(ReplacementFolder(dir.c_str()).MayDeleteTree());

  EXPECT_FALSE(ReplacementFolder(tmp.File("missing").c_str()).MayDeleteTree());
  EXPECT_FALSE(ReplacementFolder((dir + "/No.00000001").c_str()).MayDeleteTree());
}

}  // namespace
}  // namespace test
}  // namespace vemtra
