// The Windows file-system and shell functions of the POSIX layer.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include "gtest/gtest.h"
#include "platform/WinApi.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::ScopedTempDir;

// Runs removal, move, path, attribute and shell-delete calls against small trees in temporary
// directories, then looks at what remains on disk. Refused operations are checked for leaving
// their files intact, not just for their return value. Path functions are compared with the
// process's real working directory, and their size results follow the Windows rule for buffers
// that are too small. The shell-delete tests share one helper that builds the operation record,
// and the test aimed at the root confines it to a jail.
TEST(RemoveDirectoryTest, RemovesOnlyAnEmptyDirectory) {
  ScopedTempDir dir;
  const std::string full = dir.File("full");
  const std::string empty = dir.File("empty");
  test::MakeDirectory(full);
  test::MakeDirectory(empty);
  test::WriteText(full + "/left.txt", "x");
  test::WriteText(dir.File("file.txt"), "x");

  EXPECT_FALSE(RemoveDirectoryA(full.c_str()));
  EXPECT_TRUE(test::FileExists(full + "/left.txt"));
  EXPECT_FALSE(RemoveDirectoryA(dir.File("file.txt").c_str()));
  EXPECT_TRUE(test::FileExists(dir.File("file.txt")));
  EXPECT_FALSE(RemoveDirectoryA(dir.File("missing").c_str()));
  EXPECT_TRUE(RemoveDirectoryA((dir.path() + "\\empty").c_str()));
  EXPECT_FALSE(test::FileExists(empty));
}

// Combines the target's presence with the move flags. A row that expects failure needs an existing
// target, because the test reads the old target content in that case.
struct MoveCase {
  const char* name;
  bool targetExists;
  DWORD flags;
  bool moves;
};

// Names the case in test output.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveFileTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveFileTest, ReplacesOnlyWhenAsked) {
  const MoveCase& c = GetParam();
  ScopedTempDir dir;
  const std::string from = dir.File("from.bin");
  const std::string to = dir.File("to.bin");
  test::WriteText(from, "new");
  if (c.targetExists) test::WriteText(to, "old");

  // The API returns an integer BOOL; comparing it with FALSE makes it a bool that can be matched
  // with the expected outcome.
  EXPECT_EQ(c.moves, MoveFileExA(from.c_str(), to.c_str(), c.flags) != FALSE);
  if (c.moves) {
    EXPECT_FALSE(test::FileExists(from));
    EXPECT_EQ("new", test::ReadText(to));
  } else {
    // A refused move must change neither side: the source keeps "new" and the target keeps "old".
    EXPECT_EQ("new", test::ReadText(from));
    EXPECT_EQ("old", test::ReadText(to));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, MoveFileTest,
    testing::Values(MoveCase{"NoTargetPlain", false, 0, true},
                    MoveCase{"NoTargetReplace", false, MOVEFILE_REPLACE_EXISTING, true},
                    MoveCase{"TargetPlainFails", true, 0, false},
                    MoveCase{"TargetReplace", true, MOVEFILE_REPLACE_EXISTING, true}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST(MoveFileSourceTest, MissingSourceFails) {
  ScopedTempDir dir;
  EXPECT_FALSE(MoveFileExA(dir.File("none").c_str(), dir.File("to").c_str(), 0));
  EXPECT_FALSE(test::FileExists(dir.File("to")));
}

// On success the returned length leaves out the terminator; when the buffer is too small, the
// returned size includes it. For a working directory "/tmp" that means 4 and 5.
TEST(GetCurrentDirectoryTest, ReportsTheWorkingDirectoryAsItIs) {
  char expected[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(expected, sizeof expected));
  const DWORD len = static_cast<DWORD>(strlen(expected));

  EXPECT_EQ(len + 1, GetCurrentDirectoryA(0, nullptr));

  // One byte short: nothing is written, the needed size is returned.
  std::string small(len, 'x');
  EXPECT_EQ(len + 1, GetCurrentDirectoryA(len, &small[0]));
  EXPECT_EQ(std::string(len, 'x'), small);

  char exact[PATH_MAX + 1];
  // With no zero bytes beforehand, the string comparison holds only if the call writes the
  // terminator itself.
  std::memset(exact, 'x', sizeof exact);
  EXPECT_EQ(len, GetCurrentDirectoryA(len + 1, exact));
  EXPECT_STREQ(expected, exact);
}

// GetFullPathNameA resolves by the text, as Windows does.
struct FullPathCase {
  const char* name;
  const char* relative;  // resolved against the working directory
  const char* expected;  // absolute when it starts with '/'; otherwise after
                         // the working directory and a '/' ("": the
                         // working directory itself)
};

void PrintTo(const FullPathCase& c, std::ostream* os) { *os << c.name; }

class FullPathTest : public testing::TestWithParam<FullPathCase> {};

TEST_P(FullPathTest, ResolvesByTheText) {
  const FullPathCase& c = GetParam();
  char cwd[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  // Builds the absolute result: a leading '/' is taken as it is, an empty string means the working
  // directory, and other text is joined to it with a '/'.
  const std::string expected = c.expected[0] == '/'    ? std::string(c.expected)
                               : c.expected[0] == '\0' ? std::string(cwd)
                                                       : std::string(cwd) + "/" + c.expected;
  char out[PATH_MAX + 64];
  LPSTR filePart = nullptr;
  const DWORD len = GetFullPathNameA(c.relative, sizeof out, out, &filePart);
  EXPECT_EQ(std::string(out, len), expected);
  // The file part points at the last component inside the output buffer. A result ending in a
  // separator has no such component, so the pointer must be null.
  if (expected.back() == '/') {
    EXPECT_EQ(filePart, nullptr);
  } else {
    // For a result ending in "/a/c" this is "c", the text after the last '/'.
    EXPECT_STREQ(filePart, expected.substr(expected.rfind('/') + 1).c_str());
  }
}

// The names need not exist, since resolution works on the text. In the second row, "." is dropped
// and ".." cancels "b", leaving "a/c". Going up from the root stays at the root.
const FullPathCase kFullPaths[] = {
    {"Name", "a", "a"},
    {"DotsAndBackslashes", "a\\.\\b\\..\\c", "a/c"},
    {"TrailingSeparatorStays", "a/b/", "a/b/"},
    {"DotAlone", "x/..", ""},
    {"RepeatedSeparators", "a//b", "a/b"},
    {"AboveTheRootStaysThere", "/../../a", "/a"},
    {"Root", "/..", "/"},
};

INSTANTIATE_TEST_SUITE_P(Paths, FullPathTest, testing::ValuesIn(kFullPaths),
                         [](const testing::TestParamInfo<FullPathCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FullPathSizeTest, TooSmallABufferGetsTheSizeNeeded) {
  char out[4] = {'x', 'x', 'x', 'x'};
  // "/abc/def" has 8 characters, so 9 bytes are needed with the terminator. The 4-byte buffer must
  // stay untouched.
  const DWORD needed = GetFullPathNameA("/abc/def", sizeof out, out, nullptr);
  EXPECT_EQ(needed, 9u);
  EXPECT_EQ(out[0], 'x');
  // An empty path is an error and returns 0, which differs from the needed size returned for a
  // short buffer.
  EXPECT_EQ(GetFullPathNameA("", sizeof out, out, nullptr), 0u);
}

TEST(FileAttributesTest, TellsWhatExistsWithoutOpeningIt) {
  ScopedTempDir dir;
  test::WriteText(dir.File("file"), "x");
  test::WriteText(dir.File("locked"), "x");
  test::MakeReadOnly(dir.File("locked"));
  test::MakeDirectory(dir.File("sub"));
  test::MakeSymlink(dir.File("sub"), dir.File("to-sub"));
  // The link's target is never created, so a check that follows links would report this path as
  // missing.
  test::MakeSymlink(dir.File("nowhere"), dir.File("dangling"));

  EXPECT_EQ(GetFileAttributesA(dir.File("missing").c_str()), INVALID_FILE_ATTRIBUTES);
  // The normal attribute stands alone; as soon as another attribute applies, as for the locked
  // file below, it is not reported.
  EXPECT_EQ(GetFileAttributesA(dir.File("file").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA(dir.File("locked").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesA((dir.path() + "\\sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // A link to a directory reports both the directory bit from its target and the reparse bit from
  // the link itself.
  EXPECT_EQ(GetFileAttributesA(dir.File("to-sub").c_str()),
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  // A link that leads nowhere still exists.
  EXPECT_EQ(GetFileAttributesA(dir.File("dangling").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
}

// One FO_DELETE operation record as the patch run fills it.
int ShellDelete(const std::string& path) {
  std::string list = path;
  // Windows reads the source field as a list of names closed by an empty one. This zero ends the
  // name, and the terminator that c_str() supplies ends the list.
  list.push_back('\0');  // the list ends with an extra zero byte
  SHFILEOPSTRUCTA op;
  // Zeroes the fields that are not set below, so no stray pointer or flag reaches the call.
  std::memset(&op, 0, sizeof op);
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.pTo = nullptr;
  op.fFlags = FOF_NOCONFIRMATION;
  return SHFileOperationA(&op);
}

// The read-only file sits two levels down. Deleting a tree must get past that attribute, unlike
// DeleteFileA, which refuses such a file.
TEST(ShellDeleteTest, RemovesATreeWithReadOnlyFiles) {
  ScopedTempDir dir;
  const std::string tree = dir.File("tree");
  test::MakeDirectory(tree);
  test::MakeDirectory(tree + "/a");
  test::MakeDirectory(tree + "/a/b");
  test::WriteText(tree + "/top.s0", "x");
  test::WriteText(tree + "/a/b/deep.s1", "y");
  test::MakeReadOnly(tree + "/a/b/deep.s1");

  EXPECT_EQ(0, ShellDelete(dir.path() + "\\tree"));
  EXPECT_FALSE(test::FileExists(tree));
  EXPECT_NE(0, ShellDelete(tree));  // already gone
}

// The tree holds one link to a directory and one to a file, both leading outside. Deleting the
// tree must remove the links and leave their targets.
TEST(ShellDeleteTest, DoesNotFollowSymbolicLinks) {
  ScopedTempDir dir;
  const std::string outside = dir.File("outside");
  test::MakeDirectory(outside);
  test::WriteText(outside + "/keep.txt", "keep");
  const std::string tree = dir.File("tree");
  test::MakeDirectory(tree);
  test::MakeSymlink(outside, tree + "/dirlink");
  test::MakeSymlink(outside + "/keep.txt", tree + "/filelink");

  EXPECT_EQ(0, ShellDelete(tree));
  EXPECT_FALSE(test::FileExists(tree));
  EXPECT_EQ("keep", test::ReadText(outside + "/keep.txt"));
}

TEST(ShellDeleteTest, ALinkNamedDirectlyIsRemovedItself) {
  // On POSIX systems a trailing separator makes a path resolve through the link to its directory,
  // so these tails could otherwise empty the target.
  const char* spellings[] = {"", "/", "\\", "//"};
  for (const char* tail : spellings) {
    // A fresh directory for each spelling keeps one round's result from affecting the next.
    ScopedTempDir dir;
    const std::string outside = dir.File("outside");
    test::MakeDirectory(outside);
    test::WriteText(outside + "/keep.txt", "keep");
    const std::string link = dir.File("link");
    test::MakeSymlink(outside, link);

    // The return value is left unchecked; the test is decided by the link being gone and the
    // target file being intact.
    ShellDelete(link + tail);
    EXPECT_FALSE(test::FileExists(link)) << "tail '" << tail << "'";
    EXPECT_EQ("keep", test::ReadText(outside + "/keep.txt")) << "tail '" << tail << "'";
  }
}

TEST(ShellDeleteTest, RefusesAnEmptyPath) {
  EXPECT_NE(0, ShellDelete(""));
  SHFILEOPSTRUCTA op;
  std::memset(&op, 0, sizeof op);
  op.wFunc = FO_DELETE;
  // A null list must be refused with an error code, just like an empty name.
  op.pFrom = nullptr;
  EXPECT_NE(0, SHFileOperationA(&op));
}

// The root refusal is checked inside a chroot jail in a child process, so a
// fault deletes only the jail's contents.
TEST(ShellDeleteTest, RefusesTheFilesystemRoot) {
  ScopedTempDir dir;
  test::MakeDirectory(dir.File("sub"));
  test::WriteText(dir.File("sub/keep.txt"), "keep");
  // Includes forms that become the root only after "." and ".." are resolved, so comparing the
  // text with "/" would not be enough.
  const char* spellings[] = {"/", "\\", "//", "/.", "/sub/..", "\\sub\\..\\"};
  for (const char* root : spellings) {
    const std::string jail = dir.path();
    const int rc = test::RunInChildProcess([&]() -> int {
      // The chdir is needed because chroot alone leaves the working directory outside the jail.
      // Code 77 marks a jail that could not be set up, which skips the test.
      if (chroot(jail.c_str()) != 0 || chdir("/") != 0) return 77;
      // Turns the result round: a refusal, which is nonzero, becomes exit code 0.
      return ShellDelete(root) != 0 ? 0 : 1;
    });
    if (rc == 77) GTEST_SKIP() << "chroot is not permitted here";
    EXPECT_EQ(0, rc) << "root spelled '" << root << "'";
    // Stops at the first loss, since later spellings would run on a jail that has already been
    // emptied.
    ASSERT_EQ("keep", test::ReadText(dir.File("sub/keep.txt"))) << "root spelled '" << root << "'";
  }
}

TEST(DeleteFileTest, RemovesFilesAndLinksButNotDirectories) {
  ScopedTempDir dir;
  test::WriteText(dir.File("f.txt"), "x");
  test::MakeDirectory(dir.File("d"));
  test::MakeSymlink(dir.File("f.txt"), dir.File("link"));

  EXPECT_FALSE(DeleteFileA(dir.File("d").c_str()));
  EXPECT_TRUE(test::IsDirectory(dir.File("d")));
  // Removes the link itself; the read that follows shows that its target still has its content.
  EXPECT_TRUE(DeleteFileA(dir.File("link").c_str()));
  EXPECT_EQ("x", test::ReadText(dir.File("f.txt")));
  EXPECT_TRUE(DeleteFileA((dir.path() + "\\f.txt").c_str()));
  EXPECT_FALSE(test::FileExists(dir.File("f.txt")));
  // A second delete of the same name must fail, as the file no longer exists.
  EXPECT_FALSE(DeleteFileA(dir.File("f.txt").c_str()));
}

}  // namespace
}  // namespace vemtra
