// A new file written piece by piece: never over an existing file, and never
// left behind unless finished.
#include "tools/base/Files.h"

#include <string>

#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

// Takes NewFileWriter through its three outcomes: finished, refused at Open, and dropped before
// Finish. Each test uses its own temporary folder and judges by what is on disk afterwards.
TEST(NewFileWriterTest, FinishedFileHoldsThePiecesInOrder) {
  test::ScopedTempDir dir;
  const std::string path = dir.File("out.po");
  NewFileWriter writer;
  ASSERT_TRUE(writer.Open(path));
  EXPECT_TRUE(writer.Write("first "));
  EXPECT_TRUE(writer.Write(""));
  EXPECT_TRUE(writer.Write("second"));
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ("first second", test::ReadText(path));
}

TEST(NewFileWriterTest, ExistingFileIsRefusedAndKept) {
  test::ScopedTempDir dir;
  const std::string path = dir.File("out.po");
  test::WriteText(path, "theirs");
  NewFileWriter writer;
  EXPECT_FALSE(writer.Open(path));
  // After a refused Open the later calls must fail too, without touching the file.
  EXPECT_FALSE(writer.Write("mine"));
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ("theirs", test::ReadText(path));
}

TEST(NewFileWriterTest, UnfinishedFileIsRemoved) {
  test::ScopedTempDir dir;
  const std::string path = dir.File("out.po");
  {
    // The inner scope destroys the writer without a Finish, so the removal has happened before the
    // check below.
    NewFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_TRUE(writer.Write("half"));
  }
  EXPECT_FALSE(test::FileExists(path));
}

}  // namespace
}  // namespace vemtra
