// The Windows file functions of the POSIX layer, where the library relies on
// their Windows behaviour.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>

#include "gtest/gtest.h"
#include "platform/WinApi.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::B;
using test::Bytes;
using test::ScopedTempDir;

// Exercises opening, reading, writing, seeking, moving and attribute changes through Windows-style
// calls on real files in temporary directories. Small helpers open a handle or write text, and the
// tests then check both the call's result and the file left on disk. Tables drive the cases that
// differ only in a disposition, an operation or a signal handler. A handle carries its own file
// position from call to call, so the order of seeks, reads and writes within a test decides the
// expected values.
HANDLE OpenForWrite(const std::string& path, DWORD disposition) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, disposition, 0,
                     nullptr);
}

// Opens with OPEN_EXISTING, so a missing file yields INVALID_HANDLE_VALUE instead of being
// created. The caller must close a handle that opens.
HANDLE OpenForRead(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

// Writes text through an open handle; true when all of it went out.
bool WriteAll(HANDLE file, const std::string& text) {
  DWORD written = 0;
  // A successful return alone does not prove a full write, so the reported count is compared with
  // the text length as well.
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// One row pairs a disposition with the file's state beforehand and gives the expected outcome. The
// content field is not looked at when the open is expected to fail.
struct DispositionCase {
  const char* name;
  DWORD disposition;
  bool fileExists;
  bool opens;
  const char* contentAfterWritingXY;  // when it opens
};

// Names the case in test output.
void PrintTo(const DispositionCase& c, std::ostream* os) { *os << c.name; }

class DispositionTest : public testing::TestWithParam<DispositionCase> {};

TEST_P(DispositionTest, CreatesTruncatesOrFailsAsWindowsDoes) {
  const DispositionCase& c = GetParam();
  ScopedTempDir dir;
  const std::string path = dir.File("f.bin");
  if (c.fileExists) test::WriteText(path, "abcdef");

  HANDLE file = OpenForWrite(path, c.disposition);
  // A refused open must not leave a new file behind. This branch expects the path to be absent, so
  // it suits rows that start without a file; a failing row with an existing file would need a
  // different check.
  if (!c.opens) {
    EXPECT_EQ(INVALID_HANDLE_VALUE, file);
    EXPECT_FALSE(test::FileExists(path));
    return;
  }
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_TRUE(WriteAll(file, "XY"));
  EXPECT_TRUE(CloseHandle(file));
  // The file is read back after the handle is closed. One operand is a std::string, so this
  // compares the text and not the pointers.
  EXPECT_EQ(c.contentAfterWritingXY, test::ReadText(path));
}

// Where the old content is kept, writing starts at offset 0: "XY" over "abcdef" gives "XYcdef".
// Truncation first gives just "XY".
INSTANTIATE_TEST_SUITE_P(
    Dispositions, DispositionTest,
    testing::Values(DispositionCase{"CreateAlwaysNew", CREATE_ALWAYS, false, true, "XY"},
                    DispositionCase{"CreateAlwaysTruncates", CREATE_ALWAYS, true, true, "XY"},
                    DispositionCase{"OpenAlwaysNew", OPEN_ALWAYS, false, true, "XY"},
                    DispositionCase{"OpenAlwaysKeeps", OPEN_ALWAYS, true, true, "XYcdef"},
                    DispositionCase{"OpenExistingMissing", OPEN_EXISTING, false, false, ""},
                    DispositionCase{"OpenExistingKeeps", OPEN_EXISTING, true, true, "XYcdef"}),
    [](const testing::TestParamInfo<DispositionCase>& info) { return info.param.name; });

TEST(CreateFileTest, BackslashIsASeparator) {
  ScopedTempDir dir;
  test::MakeDirectory(dir.File("sub"));
  test::WriteText(dir.File("sub/f.txt"), "hello");
  const std::string windowsPath = dir.path() + "\\sub\\f.txt";
  HANDLE file = OpenForRead(windowsPath);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // The zeroed 8-byte buffer leaves a terminator after the 5 bytes read, which the string
  // comparison below needs.
  char got[8] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, got, sizeof got, &read, nullptr));
  EXPECT_EQ(5u, read);
  EXPECT_STREQ("hello", got);
  CloseHandle(file);
}

TEST(CreateFileTest, DirectoryDoesNotOpen) {
  ScopedTempDir dir;
  const std::string sub = dir.File("sub");
  test::MakeDirectory(sub);
  const DWORD accesses[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  const DWORD dispositions[] = {OPEN_EXISTING, OPEN_ALWAYS};
  // Three access modes times two dispositions give six opens. OPEN_ALWAYS is included because its
  // right to create a missing file must not turn into opening an existing directory.
  for (DWORD access : accesses) {
    for (DWORD disposition : dispositions) {
      HANDLE file = CreateFileA(sub.c_str(), access, 0, nullptr, disposition, 0, nullptr);
      EXPECT_EQ(INVALID_HANDLE_VALUE, file) << "access " << access << " disposition " << disposition;
      // Reached with a valid handle only when the expectation above has failed; closing it keeps
      // the remaining combinations independent.
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
  EXPECT_TRUE(test::IsDirectory(sub));
}

// Backup semantics open a directory for identity queries, never for writing.
TEST(CreateFileTest, BackupSemanticsOpenDirectoriesForIdentityOnly) {
  ScopedTempDir dir;
  const std::string sub = dir.File("sub");
  test::MakeDirectory(sub);
  test::WriteText(dir.File("f.txt"), "x");
  // A hard link gives one file a second name, so both names must report the same identity even
  // though the paths differ.
  ASSERT_EQ(0, link(dir.File("f.txt").c_str(), dir.File("g.txt").c_str()));

  // Asks for access 0, which is enough to query information without reading or writing data. The
  // handle is closed on both outcomes of the query, and the information remains usable because it
  // was copied into the caller's struct.
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, info) != FALSE;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION a, b, d;
  ASSERT_TRUE(identity(dir.File("f.txt"), &a));
  // Mixes separators and steps through "sub" and back out, so the identity has to come from the
  // resolved file and not from the spelling.
  ASSERT_TRUE(identity(dir.path() + "\\sub\\..\\g.txt", &b));
  ASSERT_TRUE(identity(sub, &d));
  // The volume serial number and the two index halves together identify a file; a match in one of
  // them would not be enough.
  EXPECT_EQ(a.dwVolumeSerialNumber, b.dwVolumeSerialNumber);
  EXPECT_EQ(a.nFileIndexLow, b.nFileIndexLow);
  EXPECT_EQ(a.nFileIndexHigh, b.nFileIndexHigh);
  EXPECT_NE(a.nFileIndexLow, d.nFileIndexLow);
  EXPECT_NE(0u, d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(0u, a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);

  // The backup flag lifts the refusal to open a directory for queries, but a request for write
  // access must still fail.
  HANDLE w = CreateFileA(sub.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  EXPECT_EQ(INVALID_HANDLE_VALUE, w);
  if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
}

// Tests run as root, which ignores permission bits; the layer itself keeps
// the read-only rule.
struct ReadOnlyCase {
  const char* name;
  // Returns true when the operation succeeded. The test calls it twice on the same file, first
  // while it is read-only and then after the reset, so an attempt must be repeatable after a
  // refusal. The lambdas in the table capture nothing, which lets them convert to this plain
  // function pointer.
  bool (*attempt)(const ScopedTempDir& dir, const std::string& file);
};

// Names the case in test output.
void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

// Reports whether the open was granted and writes no data itself. A granted CREATE_ALWAYS or
// TRUNCATE_EXISTING still empties the file, since truncation is part of the open.
bool OpenForWriting(DWORD disposition, const std::string& file) {
  HANDLE h = OpenForWrite(file, disposition);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

const ReadOnlyCase kReadOnlyCases[] = {
    {"OpenExisting", [](const ScopedTempDir&, const std::string& f) { return OpenForWriting(OPEN_EXISTING, f); }},
    {"OpenAlways", [](const ScopedTempDir&, const std::string& f) { return OpenForWriting(OPEN_ALWAYS, f); }},
    {"CreateAlways", [](const ScopedTempDir&, const std::string& f) { return OpenForWriting(CREATE_ALWAYS, f); }},
    {"TruncateExisting",
     [](const ScopedTempDir&, const std::string& f) { return OpenForWriting(TRUNCATE_EXISTING, f); }},
    {"Delete", [](const ScopedTempDir&, const std::string& f) { return DeleteFileA(f.c_str()) != FALSE; }},
    {"ReplaceByMove",
     [](const ScopedTempDir& d, const std::string& f) {
       // Written anew on each attempt, because a successful move takes this source away. The
       // read-only file is the target here, so what is tested is replacing it.
       test::WriteText(d.File("new.txt"), "replacement");
       return MoveFileExA(d.File("new.txt").c_str(), f.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
     }},
};

class ReadOnlyTest : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyTest, FailsUntilAttributesAreReset) {
  ScopedTempDir dir;
  const std::string file = dir.File("ro.txt");
  test::WriteText(file, "original");
  test::MakeReadOnly(file);

  // Checking the content as well as the result catches a layer that truncates or replaces first
  // and notices the read-only state afterwards.
  EXPECT_FALSE(GetParam().attempt(dir, file));
  EXPECT_EQ("original", test::ReadText(file));

  // Setting the normal attribute clears read-only. The same attempt must then succeed, which shows
  // that the earlier refusal came from the attribute and not from a broken operation.
  EXPECT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(test::IsReadOnly(file));
  EXPECT_TRUE(GetParam().attempt(dir, file));
}

INSTANTIATE_TEST_SUITE_P(Operations, ReadOnlyTest, testing::ValuesIn(kReadOnlyCases),
                         [](const testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.name; });

// Read-only protects the content and the file from deletion or replacement. It does not block
// reading, or renaming the file to a free name.
TEST(ReadOnlyFileTest, ReadingAndMovingAwayStillWork) {
  ScopedTempDir dir;
  const std::string file = dir.File("ro.txt");
  test::WriteText(file, "original");
  test::MakeReadOnly(file);
  HANDLE h = OpenForRead(file);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);
  EXPECT_TRUE(MoveFileExA(file.c_str(), dir.File("moved.txt").c_str(), 0));
  EXPECT_EQ("original", test::ReadText(dir.File("moved.txt")));
}

// Goes the opposite way to the reset test: the attribute is set through the API, then seen both by
// the support helper and by a refused open. A missing path must make the call fail.
TEST(ReadOnlyFileTest, SetFileAttributesReadOnlyTakesWritePermissionAway) {
  ScopedTempDir dir;
  const std::string file = dir.File("f.txt");
  test::WriteText(file, "x");
  EXPECT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(test::IsReadOnly(file));
  EXPECT_FALSE(OpenForWriting(OPEN_EXISTING, file));
  EXPECT_FALSE(SetFileAttributesA(dir.File("missing").c_str(), FILE_ATTRIBUTE_NORMAL));
}

TEST(FileSizeTest, SizesAndOffsetsBeyondFourGiB) {
  ScopedTempDir dir;
  const std::string path = dir.File("big.bin");
  // The marker sits at 4 GiB + 16. An offset cut to 32 bits would land on byte 16 instead, where
  // the marker is not found.
  const uint64_t kMarkerOffset = (uint64_t{1} << 32) + 0x10;
  const uint64_t kSize = (uint64_t{5} << 30) + 7;
  // Sparse files keep the 5 GiB mostly unallocated. If the file cannot be made, the test is
  // skipped, not failed.
  if (!test::MakeSparseFile(path, kSize, kMarkerOffset, B("MARK"))) {
    GTEST_SKIP() << "the temporary filesystem cannot hold a sparse 5 GiB file";
  }
  HANDLE file = OpenForRead(path);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);

  DWORD high = 0;
  // 5 GiB + 7 is 0x140000007, so the low word is 0x40000007 and the high word is 1.
  EXPECT_EQ(static_cast<DWORD>(kSize), GetFileSize(file, &high));
  EXPECT_EQ(static_cast<DWORD>(kSize >> 32), high);

  char got[5] = {};
  DWORD read = 0;
  LARGE_INTEGER to;
  to.QuadPart = static_cast<int64_t>(kMarkerOffset);
  LARGE_INTEGER now;
  ASSERT_TRUE(SetFilePointerEx(file, to, &now, FILE_BEGIN));
  EXPECT_EQ(to.QuadPart, now.QuadPart);
  EXPECT_TRUE(ReadFile(file, got, 4, &read, nullptr));
  EXPECT_STREQ("MARK", got);

  // SetFilePointer with a high word reaches the same place.
  LONG moveHigh = static_cast<LONG>(kMarkerOffset >> 32);
  // The low word 0x10 and high word 1 combine to 4 GiB + 16. The call returns the low half of the
  // new position and stores the high half back through the pointer.
  EXPECT_EQ(static_cast<DWORD>(kMarkerOffset),
            SetFilePointer(file, static_cast<LONG>(kMarkerOffset & 0xFFFFFFFFu), &moveHigh, FILE_BEGIN));
  EXPECT_EQ(1, moveHigh);
  // Clears the marker from the first read, so the second comparison cannot pass on old data.
  std::memset(got, 0, sizeof got);
  EXPECT_TRUE(ReadFile(file, got, 4, &read, nullptr));
  EXPECT_STREQ("MARK", got);

  // Without a high word the distance is a signed 32-bit value.
  to.QuadPart = 100;
  ASSERT_TRUE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
  // From position 100, a distance of -10 gives 90. Read as unsigned, the same bits would move
  // almost 4 GiB forward.
  EXPECT_EQ(90u, SetFilePointer(file, -10, nullptr, FILE_CURRENT));
  CloseHandle(file);
}

// Both seeks aim at offset -1, before the start of the file, and must be refused. The position
// stays at 2, so the next byte read is 'c', the third of "abcdef".
TEST(FileSizeTest, FailedSeekLeavesThePosition) {
  ScopedTempDir dir;
  const std::string path = dir.File("f.txt");
  test::WriteText(path, "abcdef");
  HANDLE file = OpenForRead(path);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  LARGE_INTEGER to;
  to.QuadPart = 2;
  ASSERT_TRUE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
  to.QuadPart = -1;
  EXPECT_FALSE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
  LONG high = -1;  // offset -1 as a 64-bit value
  // With a high word supplied, both halves are all ones and form the 64-bit value -1. The failure
  // value has the same bits as a valid low half, so here it is the negative target that makes it a
  // failure.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file, -1, &high, FILE_BEGIN));
  char c = 0;
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, &c, 1, &read, nullptr));
  EXPECT_EQ('c', c);
  CloseHandle(file);
}

// The handle keeps the file pointer and the size; its own writes move both.
TEST(FilePointerTest, SizeAndEndFollowTheHandlesOwnWrites) {
  ScopedTempDir dir;
  const std::string path = dir.File("f.txt");
  test::WriteText(path, "abcdef");
  HANDLE file = OpenForWrite(path, OPEN_EXISTING);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  LARGE_INTEGER to;
  LARGE_INTEGER now;
  to.QuadPart = 4;
  ASSERT_TRUE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
  // Starts at offset 4 of a 6-byte file and ends at 7, so the content becomes "abcdXYZ".
  EXPECT_TRUE(WriteAll(file, "XYZ"));  // overwrites two bytes, adds one
  // The preset 99 shows that the call really stores a zero high word for a small file.
  DWORD high = 99;
  EXPECT_EQ(7u, GetFileSize(file, &high));
  EXPECT_EQ(0u, high);
  to.QuadPart = 0;
  // Distance 0 from the end gives 7, the size after the handle's own write and not the size at
  // opening.
  ASSERT_TRUE(SetFilePointerEx(file, to, &now, FILE_END));
  EXPECT_EQ(7, now.QuadPart);
  EXPECT_TRUE(WriteAll(file, "!"));
  to.QuadPart = -3;
  // The "!" brought the position to 8, and 8 - 3 = 5 is the offset of 'Y', which the next write
  // turns into 'y'.
  ASSERT_TRUE(SetFilePointerEx(file, to, &now, FILE_CURRENT));
  EXPECT_EQ(5, now.QuadPart);
  EXPECT_TRUE(WriteAll(file, "y"));
  to.QuadPart = -9;
  // Nine bytes back from the end of an 8-byte file would be -1, so the seek fails and the size
  // stays 8.
  EXPECT_FALSE(SetFilePointerEx(file, to, nullptr, FILE_END));
  EXPECT_EQ(8u, GetFileSize(file, nullptr));
  CloseHandle(file);
  EXPECT_EQ("abcdXyZ!", test::ReadText(path));
}

// Writes start writeback every few MiB on the way; what arrives is exactly
// what was written, whether a write crosses no boundary, one or several,
// and read back with the sequential-scan hint.
TEST(WriteBehindTest, WritesAcrossManyBlocksArriveWhole) {
  ScopedTempDir dir;
  const std::string path = dir.File("big.bin");
  // The first three sizes add up to exactly 8 MiB, so the 3-byte write starts on that boundary.
  // The 17 MiB piece then crosses several MiB in a single call.
  const DWORD pieces[] = {1, 4095, (8u << 20) - 4096, 3, 17u << 20, 1u << 20, 12345};
  Bytes expected;
  HANDLE file = OpenForWrite(path, CREATE_ALWAYS);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  for (DWORD n : pieces) {
    Bytes piece(n);
    // The value depends on the byte's offset in the whole file, so the pattern does not restart
    // with each piece. It repeats every 2048 bytes.
    for (DWORD i = 0; i < n; ++i) piece[i] = static_cast<uint8_t>((expected.size() + i) * 131 >> 3);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, piece.data(), n, &written, nullptr));
    EXPECT_EQ(n, written);
    expected.insert(expected.end(), piece.begin(), piece.end());
  }
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));

  file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // Asks for one byte more than was written. A count equal to the expected size then proves that
  // the file has no extra tail.
  Bytes got(expected.size() + 1);
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, got.data(), static_cast<DWORD>(got.size()), &read, nullptr));
  CloseHandle(file);
  ASSERT_EQ(expected.size(), read);
  got.resize(read);
  // Compared as a plain bool, so a mismatch does not print two buffers of many megabytes.
  EXPECT_TRUE(got == expected);
}

TEST(ReadFileTest, AtEndOfFileSucceedsWithZeroBytes) {
  ScopedTempDir dir;
  const std::string path = dir.File("f.txt");
  test::WriteText(path, "abc");
  HANDLE file = OpenForRead(path);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  char got[16] = {};
  // The preset 99 tells a count stored as zero apart from one left untouched; the second read
  // below relies on this.
  DWORD read = 99;
  EXPECT_TRUE(ReadFile(file, got, sizeof got, &read, nullptr));
  EXPECT_EQ(3u, read);
  read = 99;
  EXPECT_TRUE(ReadFile(file, got, sizeof got, &read, nullptr));
  EXPECT_EQ(0u, read);
  // Past the end too.
  LARGE_INTEGER to;
  // Seeking beyond the 3-byte file is allowed, and reading there counts as end of file: success
  // with zero bytes.
  to.QuadPart = 1000;
  ASSERT_TRUE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
  EXPECT_TRUE(ReadFile(file, got, sizeof got, &read, nullptr));
  EXPECT_EQ(0u, read);
  CloseHandle(file);
}

#ifndef _WIN32
// A write beyond RLIMIT_FSIZE fails instead of killing the process, whether
// SIGXFSZ was left at its default or the host handles it.
volatile sig_atomic_t g_fileSizeSignals = 0;
// Does nothing but update a volatile sig_atomic_t, which is permitted inside a signal handler.
void CountFileSizeSignal(int) { g_fileSizeSignals = g_fileSizeSignals + 1; }

struct FileSizeLimitCase {
  const char* name;
  void (*handler)(int);  // SIG_DFL or a host handler
};

// Names the case in test output.
void PrintTo(const FileSizeLimitCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimitTest : public testing::TestWithParam<FileSizeLimitCase> {};

TEST_P(FileSizeLimitTest, WriteBeyondTheLimitFails) {
  ScopedTempDir dir;
  const std::string path = dir.File("limited.bin");
  void (*handler)(int) = GetParam().handler;
  // Exit codes: 0 as expected, 1..9 which check failed; a kill by SIGXFSZ
  // shows as 128 + SIGXFSZ.
  const int rc = test::RunInChildProcess([&]() -> int {
    // Runs in the child, so neither the handler nor the lowered limit reaches the other tests.
    signal(SIGXFSZ, handler);
    // Soft and hard limit are both 1000 bytes, half of the first write.
    struct rlimit limit = {1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
    HANDLE file = OpenForWrite(path, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return 2;
    const std::string block(2000, 'z');
    DWORD written = 0;
    // The call must report failure even if the first 1000 bytes fitted; the count may show that
    // part but no more.
    if (WriteFile(file, block.data(), 2000, &written, nullptr)) return 3;
    if (written > 1000) return 4;
    if (WriteFile(file, block.data(), 10, &written, nullptr)) return 5;
    CloseHandle(file);
    if (test::FileSize(path) > 1000) return 6;
    struct sigaction now;
    sigaction(SIGXFSZ, nullptr, &now);
    // A host handler must still be installed after the writes and must have run at least once.
    // With the default action, surviving to this point is the proof.
    if (handler != SIG_DFL && (now.sa_handler != handler || g_fileSizeSignals == 0)) return 7;
    return 0;
  });
  EXPECT_EQ(0, rc);
}

INSTANTIATE_TEST_SUITE_P(Handlers, FileSizeLimitTest,
                         testing::Values(FileSizeLimitCase{"DefaultAction", SIG_DFL},
                                         FileSizeLimitCase{"HostHandler", CountFileSizeSignal}),
                         [](const testing::TestParamInfo<FileSizeLimitCase>& info) {
                           return info.param.name;
                         });
#endif  // _WIN32

}  // namespace
}  // namespace vemtra
