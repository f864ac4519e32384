// How the TXT loader names its file: ResolveDictPath, LoadFromTXTFileA with
// bare names and ReloadFromTXTFileA.
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "dict/DictPath.h"
#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

const char kRecord[] =
    "\r\ndravn_res_No.00000000\r\n"
    "dravn_res_ENG_Start\r\nkey\r\ndravn_res_ENG_End\r\n"
    "dravn_res_CHI_Start\r\nold\r\ndravn_res_CHI_End\r\n"
    "dravn_res_Remark00_Start\r\n\r\ndravn_res_Remark00_End\r\n";

// Makes dir the working directory for the scope.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& dir) {
    char buf[PATH_MAX];
    // previous_ stays empty when getcwd fails, and the destructor then changes nothing.
    if (getcwd(buf, sizeof(buf)) != nullptr) previous_ = buf;
    EXPECT_EQ(0, chdir(dir.c_str())) << dir;
  }
  // The working directory belongs to the whole process. Tests declare their ScopedTempDir first,
  // so this destructor runs before that one and the process has left the directory by then.
  ~ScopedWorkingDirectory() {
    if (!previous_.empty()) {
      EXPECT_EQ(0, chdir(previous_.c_str()));
    }
  }
  // The working directory as GetCurrentDirectoryA reports it.
  std::string Current() const {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof(buf)) != nullptr ? buf : "";
  }

 private:
  std::string previous_;
};

std::string WinPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Resolves path into a 260-byte target pre-filled with 'Q'; returns the
// result text, or "<refused>" when the target stayed untouched.
std::string Resolve(const char* path) {
  char target[260];
  memset(target, 'Q', sizeof(target));
  if (!ResolveDictPath(path, target)) {
    // A refusal must write nothing, not even a first byte, so all 260 bytes are checked.
    for (char c : target) EXPECT_EQ('Q', c);
    return "<refused>";
  }
  return target;
}

// A single backslash anywhere, even at the end, makes the path count as complete; nothing is
// joined to it.
TEST(ResolveDictPathTest, BackslashPathsAreTakenAsTheyAre) {
  EXPECT_EQ("C:\\dict\\a.txt", Resolve("C:\\dict\\a.txt"));
  EXPECT_EQ("sub\\a.txt", Resolve("sub\\a.txt"));
  EXPECT_EQ("a.txt\\", Resolve("a.txt\\"));
  EXPECT_EQ("\\", Resolve("\\"));
  EXPECT_EQ("<refused>", Resolve(nullptr));
}

TEST(ResolveDictPathTest, BareNamesJoinTheWorkingDirectory) {
  test::ScopedTempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  // getcwd reports the path with symbolic links resolved, which can differ from dir.path(), so the
  // expected values are built from Current().
  const std::string here = cwd.Current();
  EXPECT_EQ(here + "\\a.txt", Resolve("a.txt"));
  EXPECT_EQ(here + "\\sub/a.txt", Resolve("sub/a.txt"));  // slashes only: still a name
  EXPECT_EQ(here + "\\", Resolve(""));
}

// Joined to the working directory, an absolute POSIX path would name
// another file; it is used as it stands.
TEST(ResolveDictPathTest, AbsolutePosixPathsAreTakenAsTheyAre) {
  test::ScopedTempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  EXPECT_EQ("/data/dict/a.txt", Resolve("/data/dict/a.txt"));
}

TEST(ResolveDictPathTest, DirectoryEndingInBackslashGetsNoSecondOne) {
  test::ScopedTempDir dir;
  // On POSIX a backslash is an ordinary character in a name, so a directory whose name ends in one
  // can exist.
  test::MakeDirectory(dir.File("root\\"));
  ScopedWorkingDirectory cwd(dir.File("root\\"));
  const std::string here = cwd.Current();
  ASSERT_EQ('\\', here.back());
  EXPECT_EQ(here + "a.txt", Resolve("a.txt"));
}

TEST(ResolveDictPathTest, PathsThatDoNotFitAreRefused) {
  // 2 + 257 = 259 characters and the closing zero fill the 260-byte target exactly; one more
  // character is refused.
  const std::string withSlash259 = "a\\" + std::string(257, 'b');
  EXPECT_EQ(withSlash259, Resolve(withSlash259.c_str()));
  EXPECT_EQ("<refused>", Resolve((withSlash259 + "c").c_str()));

  test::ScopedTempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  const std::string here = cwd.Current();
  // Keeps the unsigned subtraction below from wrapping. With a directory of 20 characters the name
  // gets 259 - 20 - 1 = 238, which with the joining backslash makes 259 again.
  ASSERT_LT(here.size(), 200u);
  const std::string name(259 - here.size() - 1, 'n');
  EXPECT_EQ(here + "\\" + name, Resolve(name.c_str()));
  EXPECT_EQ("<refused>", Resolve((name + "n").c_str()));
}

TEST(TxtPathTest, BareNameLoadsFromTheWorkingDirectory) {
  test::ScopedTempDir dir;
  test::WriteText(dir.File("d.txt"), kRecord);
  ScopedWorkingDirectory cwd(dir.path());
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTFileA("d.txt"));
  // The stored path is the joined one, not the bare name, so a later reload does not depend on the
  // working directory of that moment.
  EXPECT_EQ(cwd.Current() + "\\d.txt", dict.filePath);
  EXPECT_NE(nullptr, dict.FindByKey("key"));
}

TEST(TxtPathTest, TooLongPathLeavesTheDictionaryUnchanged) {
  test::ScopedTempDir dir;
  test::WriteText(dir.File("d.txt"), kRecord);
  const std::string path = WinPath(dir.File("d.txt"));
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTFileA(path.c_str()));
  const std::string tooLong = "x\\" + std::string(300, 'y');
  // The length is judged before anything is changed: unlike a missing file, a path that is too
  // long leaves even filePath as it was.
  EXPECT_EQ(0u, dict.LoadFromTXTFileA(tooLong.c_str()));
  EXPECT_EQ(path, dict.filePath);
  EXPECT_EQ(1u, dict.entryCount);
  EXPECT_NE(nullptr, dict.FindByKey("key"));
}

TEST(TxtReloadTest, ReloadReadsTheFileAgain) {
  test::ScopedTempDir dir;
  test::WriteText(dir.File("d.txt"), kRecord);
  const std::string path = WinPath(dir.File("d.txt"));
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTFileA(path.c_str()));
  std::string changed = kRecord;
  changed.replace(changed.find("old"), 3, "new");
  // Both records have the same key, and both load, in file order. The count of 2 shows that the
  // file was read anew.
  test::WriteText(dir.File("d.txt"), changed + kRecord);

  ASSERT_EQ(2u, dict.ReloadFromTXTFileA());
  EXPECT_EQ(path, dict.filePath);
  EXPECT_STREQ("new", dict.entries[0].chi);
  EXPECT_STREQ("old", dict.entries[1].chi);
}

TEST(TxtReloadTest, FailedReloadLeavesAnEmptyDictionary) {
  test::ScopedTempDir dir;
  test::WriteText(dir.File("d.txt"), kRecord);
  const std::string path = WinPath(dir.File("d.txt"));
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTFileA(path.c_str()));
  ASSERT_EQ(0, unlink(dir.File("d.txt").c_str()));

  // Reload gives up the old content before it reads, so a missing file leaves nothing, whereas
  // LoadFromTXTFileA on a missing file keeps the old entries.
  EXPECT_EQ(0u, dict.ReloadFromTXTFileA());
  EXPECT_EQ(path, dict.filePath);
  EXPECT_EQ(nullptr, dict.textPool);
  EXPECT_EQ(nullptr, dict.entries);
  EXPECT_EQ(0u, dict.entryCount);
  EXPECT_EQ(0u, dict.entryCapacity);
  EXPECT_EQ(nullptr, dict.FindByKey("key"));
}

TEST(TxtReloadTest, ReloadAfterTextLoadNamesTheWorkingDirectory) {
  test::ScopedTempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromTXTText(kRecord));
  // The text load left filePath empty. Reload resolves that like a bare name, to the working
  // directory plus a backslash, which names a directory and cannot be loaded.
  EXPECT_EQ(0u, dict.ReloadFromTXTFileA());
  EXPECT_EQ(cwd.Current() + "\\", dict.filePath);
  EXPECT_EQ(0u, dict.entryCount);
  EXPECT_EQ(nullptr, dict.entries);
  EXPECT_EQ(nullptr, dict.textPool);
  EXPECT_EQ(nullptr, dict.FindByKey("key"));
  ASSERT_EQ(1u, dict.LoadFromTXTText(kRecord));  // usable again
}

}  // namespace
}  // namespace vemtra
