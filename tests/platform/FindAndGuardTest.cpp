// FindFirstFileA and friends of the POSIX layer, and the run guards.
#include <sys/stat.h>

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "platform/RunGuard.h"
#include "platform/WinApi.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::ScopedTempDir;

// name -> attributes of every entry the search for pattern finds.
std::set<std::string> Find(const std::string& pattern, DWORD* firstError = nullptr) {
  // A set makes the result independent of the order in which the directory lists its names.
  std::set<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  // A failed search returns an empty set, and its error code is read at once, before another call
  // can replace it. Callers that pass no pointer see the empty set alone.
  if (search == INVALID_HANDLE_VALUE) {
    if (firstError != nullptr) *firstError = GetLastError();
    return found;
  }
  // FindFirstFileA has already filled data with the first match, so the entry is stored before
  // FindNextFileA overwrites it.
  do {
    found.insert(std::string(data.cFileName) + ":" + std::to_string(data.dwFileAttributes));
  } while (FindNextFileA(search, &data));
  // The loop ends on any false return, so the error code has to show that the names ran out rather
  // than that a read failed. It is checked before FindClose, which could change it.
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
  EXPECT_TRUE(FindClose(search));
  return found;
}

std::string Entry(const char* name, DWORD attributes) {
  return std::string(name) + ":" + std::to_string(attributes);
}

TEST(FindFileTest, ListsMatchesWithTheirAttributesWithoutFollowingLinks) {
  ScopedTempDir dir;
  test::WriteText(dir.File("No.00000001.s0"), "x");
  test::WriteText(dir.File("No.00000001.s1"), "x");
  test::WriteText(dir.File("No.00000001"), "x");
  test::WriteText(dir.File("[a].txt"), "x");
  test::MakeDirectory(dir.File("sub"));
  // A link is reported as itself, with the directory flag added when its target is a directory. So
  // dir-link carries two flags, while file-link and dangling look alike although one has a target
  // and the other has none.
  test::MakeSymlink(dir.File("sub"), dir.File("dir-link"));
  test::MakeSymlink(dir.File("No.00000001"), dir.File("file-link"));
  test::MakeSymlink(dir.File("nowhere"), dir.File("dangling"));

  // Comparing whole sets makes an extra entry fail as well as a missing one. The pattern is joined
  // with a backslash, so this also needs the layer to take that as a path separator.
  EXPECT_EQ((std::set<std::string>{
                Entry(".", FILE_ATTRIBUTE_DIRECTORY), Entry("..", FILE_ATTRIBUTE_DIRECTORY),
                Entry("No.00000001.s0", FILE_ATTRIBUTE_NORMAL),
                Entry("No.00000001.s1", FILE_ATTRIBUTE_NORMAL),
                Entry("No.00000001", FILE_ATTRIBUTE_NORMAL),
                Entry("[a].txt", FILE_ATTRIBUTE_NORMAL), Entry("sub", FILE_ATTRIBUTE_DIRECTORY),
                Entry("dir-link", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
                Entry("file-link", FILE_ATTRIBUTE_REPARSE_POINT),
                Entry("dangling", FILE_ATTRIBUTE_REPARSE_POINT)}),
            Find(dir.path() + "\\*"));
  // '?' one byte, '*' any run; brackets are plain characters.
  EXPECT_EQ((std::set<std::string>{Entry("No.00000001.s0", FILE_ATTRIBUTE_NORMAL),
                                   Entry("No.00000001.s1", FILE_ATTRIBUTE_NORMAL)}),
            Find(dir.File("No.*.s?")));
  // Read as a character class, "[a]*" would look for names that start with "a". There are none
  // here, so the set would come back empty instead of holding "[a].txt".
  EXPECT_EQ((std::set<std::string>{Entry("[a].txt", FILE_ATTRIBUTE_NORMAL)}),
            Find(dir.File("[a]*")));
  // Starting from 0 ensures that the code compared below was stored by the failed search. Even "."
  // and ".." do not match "*.none", so the very first call fails.
  DWORD error = 0;
  EXPECT_TRUE(Find(dir.File("*.none"), &error).empty());
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), error);
  EXPECT_TRUE(Find(dir.File("missing/*"), &error).empty());
}

// The identity GetFileInformationByHandle reports for path.
BY_HANDLE_FILE_INFORMATION IdentityOf(const std::string& path) {
  // EXPECT is used because the ASSERT macros need a function that returns void. The struct starts
  // zeroed, so no field is indeterminate if the open fails.
  BY_HANDLE_FILE_INFORMATION info{};
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_TRUE(GetFileInformationByHandle(file, &info));
  CloseHandle(file);
  return info;
}

// Path and identity stay separate arguments so that a test can pair the path of one file with the
// identity of another.
bool Acquire(RunGuard& guard, const std::string& path, const BY_HANDLE_FILE_INFORMATION& id) {
  return guard.Acquire(path.c_str(), id.dwVolumeSerialNumber, id.nFileIndexHigh, id.nFileIndexLow);
}

TEST(RunGuardTest, OneHolderPerFileAcrossGuardsAndProcesses) {
  ScopedTempDir dir;
  const std::string package = dir.File("pc_rpkg");
  const std::string other = dir.File("other");
  test::WriteText(package, "package");
  test::WriteText(other, "other");
  const BY_HANDLE_FILE_INFORMATION id = IdentityOf(package);

  RunGuard first, second, elsewhere;
  // Everything below depends on this hold, so a failure here ends the test.
  ASSERT_TRUE(Acquire(first, package, id));
  EXPECT_TRUE(first.held());
  EXPECT_FALSE(Acquire(second, package, id));  // another run in this process
  EXPECT_FALSE(second.held());
  // The child reports 0 when it gets the guard and 1 when it is refused, so 1 is the wanted answer
  // while first holds the package in the parent.
  EXPECT_EQ(1, test::RunInChildProcess([&] {
              RunGuard child;
              return Acquire(child, package, id) ? 0 : 1;
            }));
  // A hold covers one file: other can be taken while first still has the package.
  EXPECT_TRUE(Acquire(elsewhere, other, IdentityOf(other)));
  // A path that no longer names the file whose identity was read.
  RunGuard stale;
  EXPECT_FALSE(Acquire(stale, other, id));

  // Releasing hands the package on within the process. The guard that was refused above can be
  // used again for the new attempt.
  first.Release();
  EXPECT_TRUE(Acquire(second, package, id));
  EXPECT_EQ(1, test::RunInChildProcess([&] {
              RunGuard child;
              return Acquire(child, package, id) ? 0 : 1;
            }));
  // With both holds given up, a child must succeed. This shows that a release is also seen by
  // other processes, not just by guards in this one.
  second.Release();
  EXPECT_EQ(0, test::RunInChildProcess([&] {
              RunGuard child;
              return Acquire(child, package, id) ? 0 : 1;
            }));
}

}  // namespace
}  // namespace vemtra
