/*
 * Tests HookedFileRead and HookedFileWrite in three ways. Tables of cases first check results and
 * file contents with the platform functions. Then the Log functions stand in as hooks: they record
 * calls and arguments in the shared g_log, forward to the platform, and can be told to fail,
 * misreport or throw. Finally the same operations run with null hooks and with the platform
 * functions passed explicitly, and the outcomes must match. HookTest resets g_log before each of
 * its tests, because the log outlives them.
 */
#include "util/HookedFileIO.h"

#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::B;
using test::Bytes;
using test::ScopedTempDir;

constexpr uint8_t kUntouched = 0xCC;
// The smallest value whose low 32 bits are all zero; the cases add small numbers to it to show
// which half of an argument is used.
constexpr uint64_t kFourGiB = uint64_t{1} << 32;

// ---------------------------------------------------------------------------
// Behaviour with the platform functions (all hooks null).

struct ReadCase {
  const char* name;
  const char* existing;  // null: no file
  int64_t offset;
  uint64_t count;
  bool withBuffer;
  int32_t expectedResult;
  const char* expectedPrefix;  // the rest of the buffer stays kUntouched
};

// Names the case in test output.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class HookedReadTest : public testing::TestWithParam<ReadCase> {};

// The whole 8-byte buffer is compared, so a read that stores more than it reports fails as well.
// MoreThanRemain, for example, expects "ef" and then six filler bytes.
TEST_P(HookedReadTest, ReturnsSizeOrBytesRead) {
  const ReadCase& c = GetParam();
  ScopedTempDir dir;
  const std::string path = dir.File("f.bin");
  if (c.existing != nullptr) test::WriteText(path, c.existing);
  Bytes buffer(8, kUntouched);
  EXPECT_EQ(c.expectedResult,
            HookedFileRead(path.c_str(), c.withBuffer ? buffer.data() : nullptr, c.offset, c.count));
  Bytes expected = B(c.expectedPrefix);
  expected.resize(8, kUntouched);
  EXPECT_EQ(expected, buffer);
}

// A null buffer with count 0 asks for the size. A count of 2^32 with a buffer is not such a query:
// its low half is 0, so the result is 0 and not the file's 6 bytes. With 2^32 + 2 two bytes are
// read.
INSTANTIATE_TEST_SUITE_P(
    Cases, HookedReadTest,
    testing::Values(ReadCase{"SizeQuery", "abcdef", 0, 0, false, 6, ""},
                    ReadCase{"SizeQueryIgnoresTheOffset", "abcdef", 3, 0, false, 6, ""},
                    ReadCase{"SizeQueryOfEmptyFile", "", 0, 0, false, 0, ""},
                    ReadCase{"SizeQueryOfMissingFile", nullptr, 0, 0, false, -1, ""},
                    ReadCase{"ReadOfMissingFile", nullptr, 0, 4, true, -1, ""},
                    ReadCase{"Whole", "abcdef", 0, 6, true, 6, "abcdef"},
                    ReadCase{"AtAnOffset", "abcdef", 1, 3, true, 3, "bcd"},
                    ReadCase{"MoreThanRemain", "abcdef", 4, 8, true, 2, "ef"},
                    ReadCase{"BeyondTheEnd", "abcdef", 10, 4, true, 0, ""},
                    ReadCase{"OnlyTheLowHalfOfTheCount", "abcdef", 0, kFourGiB | 2, true, 2, "ab"},
                    ReadCase{"ZeroLowHalfReadsNothing", "abcdef", 0, kFourGiB, true, 0, ""},
                    // A failed seek leaves the position at the start.
                    ReadCase{"NegativeOffsetReadsFromTheStart", "abcdef", -2, 2, true, 2, "ab"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(HookedReadOpenTest, NullPathAndDirectoryFail) {
  ScopedTempDir dir;
  Bytes buffer(4, kUntouched);
  EXPECT_EQ(-1, HookedFileRead(nullptr, nullptr, 0, 0));
  EXPECT_EQ(-1, HookedFileRead(nullptr, buffer.data(), 0, 4));
  EXPECT_EQ(-1, HookedFileRead(dir.path().c_str(), nullptr, 0, 0));
  EXPECT_EQ(-1, HookedFileRead(dir.path().c_str(), buffer.data(), 0, 4));
  EXPECT_EQ(Bytes(4, kUntouched), buffer);
}

TEST(HookedLargeFileTest, LowHalfOfTheSizeAndSixtyFourBitOffsets) {
  ScopedTempDir dir;
  const std::string path = dir.File("big.bin");
  // QR sits at 2^32 + 1 and 2^32 + 2, so the ST written at offset + 2 fills the last two bytes of
  // the file, and the final read gets all four.
  const uint64_t kOffset = kFourGiB + 1;
  if (!test::MakeSparseFile(path, kFourGiB + 5, kOffset, B("QR"))) {
    GTEST_SKIP() << "no sparse files here";
  }
  // The result is 32 bits wide and carries the low half of the size: 2^32 + 5 comes back as 5.
  EXPECT_EQ(5, HookedFileRead(path.c_str(), nullptr, 0, 0));
  Bytes got(2, 0);
  EXPECT_EQ(2, HookedFileRead(path.c_str(), got.data(), static_cast<int64_t>(kOffset), 2));
  EXPECT_EQ(B("QR"), got);
  EXPECT_EQ(2, HookedFileWrite(path.c_str(), "ST", static_cast<int64_t>(kOffset + 2), 2, OPEN_ALWAYS));
  got.assign(4, 0);
  EXPECT_EQ(4, HookedFileRead(path.c_str(), got.data(), static_cast<int64_t>(kOffset), 4));
  EXPECT_EQ(B("QRST"), got);
}

// One write. Offset -1 means append, and count 0 means the length of the string in buffer.
struct WriteCase {
  const char* name;
  const char* existing;  // null: no file
  bool readOnly;
  const char* buffer;
  int64_t offset;
  uint64_t count;
  DWORD disposition;
  int32_t expectedResult;
  const char* expectedContents;  // null: no file afterwards
};

// Names the case in test output.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class HookedWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(HookedWriteTest, WritesTheRegion) {
  const WriteCase& c = GetParam();
  ScopedTempDir dir;
  const std::string path = dir.File("out.bin");
  if (c.existing != nullptr) test::WriteText(path, c.existing);
  if (c.readOnly) test::MakeReadOnly(path);

  EXPECT_EQ(c.expectedResult, HookedFileWrite(path.c_str(), c.buffer, c.offset, c.count, c.disposition));
  // Where no file may exist afterwards there are no contents or attributes to compare, so the test
  // ends here.
  if (c.expectedContents == nullptr) {
    EXPECT_FALSE(test::FileExists(path));
    return;
  }
  EXPECT_EQ(c.expectedContents, test::ReadText(path));
  EXPECT_FALSE(test::IsReadOnly(path));
}

// Count 0 takes the string length, so "hello" writes 5 bytes. The test for 0 looks at the full 64
// bits: 2^32 is not 0, so the string length is not used, and its low half asks for 0 bytes. The
// read-only cases show that the attribute is cleared before opening, including for
// TRUNCATE_EXISTING.
INSTANTIATE_TEST_SUITE_P(
    Cases, HookedWriteTest,
    testing::Values(
        WriteCase{"CountZeroWritesTheStringLength", nullptr, false, "hello", 0, 0, OPEN_ALWAYS, 5, "hello"},
        WriteCase{"EmptyStringWritesNothing", nullptr, false, "", 0, 0, OPEN_ALWAYS, 0, ""},
        WriteCase{"AppendAfterTheLastByte", "abc", false, "de", -1, 2, OPEN_ALWAYS, 2, "abcde"},
        WriteCase{"OverwriteKeepsTheLength", "abcdef", false, "XY", 0, 2, OPEN_ALWAYS, 2, "XYcdef"},
        WriteCase{"AtAnOffset", "abcdef", false, "XY", 4, 2, OPEN_ALWAYS, 2, "abcdXY"},
        WriteCase{"ReadOnlyFileIsWrittenAndMadeWritable", "abcdef", true, "XY", -1, 2, OPEN_ALWAYS, 2,
                  "abcdefXY"},
        WriteCase{"ZeroLowHalfWritesNothing", "abc", false, "XY", 0, kFourGiB, OPEN_ALWAYS, 0, "abc"},
        WriteCase{"OnlyTheLowHalfOfTheCount", "abc", false, "XY", 0, kFourGiB | 1, OPEN_ALWAYS, 1, "Xbc"},
        WriteCase{"CreateAlwaysTruncates", "abcdef", false, "XY", 0, 2, CREATE_ALWAYS, 2, "XY"},
        WriteCase{"TruncateExisting", "abcdef", true, "XY", 0, 2, TRUNCATE_EXISTING, 2, "XY"},
        WriteCase{"OpenExistingOnMissingFileFails", nullptr, false, "XY", 0, 2, OPEN_EXISTING, -1, nullptr}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(HookedWriteErrorTest, NullArgumentsAndDirectoriesFail) {
  ScopedTempDir dir;
  const std::string path = dir.File("out.bin");
  EXPECT_EQ(-1, HookedFileWrite(nullptr, "abc", 0, 3, OPEN_ALWAYS));
  EXPECT_EQ(-1, HookedFileWrite(path.c_str(), nullptr, 0, 3, OPEN_ALWAYS));
  // The call with a null buffer must fail before anything is opened, because OPEN_ALWAYS would
  // have created the file.
  EXPECT_FALSE(test::FileExists(path));
  EXPECT_EQ(-1, HookedFileWrite(dir.path().c_str(), "abc", 0, 3, OPEN_ALWAYS));
}

// ---------------------------------------------------------------------------
// The hooks: recording replacements that forward to the platform functions.

struct HookLog {
  std::vector<std::string> calls;
  std::string throwIn;  // the hook that throws instead of working
  bool openFails = false;
  bool transferFails = false;
  DWORD reportedSize = 0;       // GetFileSize result when not 0
  DWORD reportedTransfer = 0;   // bytes reported by ReadFile/WriteFile when not 0
  // Arguments as the routines passed them.
  std::string path;
  DWORD access = 0, share = 0, disposition = 0, flags = 0, attributes = 0;
  bool securityNull = false, templateNull = false;
  LONG seekLow = 0;
  bool seekHighGiven = false;
  LONG seekHigh = 0;
  // 99 is none of the FILE_BEGIN, FILE_CURRENT and FILE_END values, so a seek that never happened
  // cannot pass for one.
  DWORD seekMethod = 99;
  DWORD transferCount = 0;
  bool transferCountOut = false, overlappedNull = false, sizeHighOut = false;
  HANDLE opened = nullptr;
  std::vector<HANDLE> closed;
};
// The hooks are plain functions without a context argument, so the log they share has to be a
// global.
HookLog g_log;

// The name is logged before the throw, so a hook that throws still appears in the call list.
void Enter(const char* name) {
  g_log.calls.push_back(name);
  if (g_log.throwIn == name) throw std::runtime_error(name);
}

HANDLE WINAPI LogCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile) {
  Enter("CreateFileA");
  g_log.path = path;
  g_log.access = access;
  g_log.share = share;
  g_log.securityNull = security == nullptr;
  g_log.disposition = disposition;
  g_log.flags = flags;
  g_log.templateNull = templateFile == nullptr;
  // Returns before the real open, so opened stays null and no handle exists that would need
  // closing.
  if (g_log.openFails) return INVALID_HANDLE_VALUE;
  g_log.opened = ::CreateFileA(path, access, share, security, disposition, flags, templateFile);
  return g_log.opened;
}

BOOL WINAPI LogReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped) {
  Enter("ReadFile");
  // The arguments are recorded before the planned failure, so they can be checked for a failed
  // transfer too.
  g_log.transferCount = count;
  g_log.transferCountOut = read != nullptr;
  g_log.overlappedNull = overlapped == nullptr;
  if (g_log.transferFails) return FALSE;
  const BOOL ok = ::ReadFile(file, buffer, count, read, overlapped);
  // The real read has already filled the buffer; just the reported count is replaced, which
  // separates what the platform did from what the routine was told.
  if (g_log.reportedTransfer != 0) *read = g_log.reportedTransfer;
  return ok;
}

BOOL WINAPI LogWriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written,
                         LPOVERLAPPED overlapped) {
  Enter("WriteFile");
  g_log.transferCount = count;
  g_log.transferCountOut = written != nullptr;
  g_log.overlappedNull = overlapped == nullptr;
  if (g_log.transferFails) return FALSE;
  const BOOL ok = ::WriteFile(file, buffer, count, written, overlapped);
  // As with the read, the bytes are already in the file when the count is replaced.
  if (g_log.reportedTransfer != 0) *written = g_log.reportedTransfer;
  return ok;
}

DWORD WINAPI LogGetFileSize(HANDLE file, LPDWORD high) {
  Enter("GetFileSize");
  g_log.sizeHighOut = high != nullptr;
  const DWORD size = ::GetFileSize(file, high);
  // The real function still runs, so the high part is stored as usual; just the low part returned
  // is replaced.
  return g_log.reportedSize != 0 ? g_log.reportedSize : size;
}

DWORD WINAPI LogSetFilePointer(HANDLE file, LONG low, PLONG high, DWORD method) {
  Enter("SetFilePointer");
  g_log.seekLow = low;
  g_log.seekHighGiven = high != nullptr;
  // The high part must be copied before the real call, because SetFilePointer writes the new
  // position's high part back through the same pointer.
  g_log.seekHigh = high != nullptr ? *high : 0;
  g_log.seekMethod = method;
  return ::SetFilePointer(file, low, high, method);
}

BOOL WINAPI LogSetFileAttributesA(LPCSTR path, DWORD attributes) {
  Enter("SetFileAttributesA");
  g_log.attributes = attributes;
  return ::SetFileAttributesA(path, attributes);
}

// Closes for real before a planned throw, so no descriptor leaks.
BOOL WINAPI LogCloseHandle(HANDLE file) {
  // Logged by hand and not through Enter, which would throw before the handle is closed.
  g_log.calls.push_back("CloseHandle");
  g_log.closed.push_back(file);
  const BOOL ok = ::CloseHandle(file);
  if (g_log.throwIn == "CloseHandle") throw std::runtime_error("CloseHandle");
  return ok;
}

// Passes the logging hooks in the order HookedFileRead takes them: open, read, size, seek, close.
int32_t LoggedRead(const std::string& path, void* buffer, int64_t offset, uint64_t count) {
  return HookedFileRead(path.c_str(), buffer, offset, count, LogCreateFileA, LogReadFile, LogGetFileSize,
                        LogSetFilePointer, LogCloseHandle);
}

// The order differs from the read: the third hook sets the attributes, and there is none for the
// size.
int32_t LoggedWrite(const std::string& path, const char* buffer, int64_t offset, uint64_t count,
                    DWORD disposition) {
  return HookedFileWrite(path.c_str(), buffer, offset, count, disposition, LogCreateFileA, LogWriteFile,
                         LogSetFileAttributesA, LogSetFilePointer, LogCloseHandle);
}

using Calls = std::vector<std::string>;

// Gives each hook test a clean log and a file holding "abcdef". The file is written without the
// logging hooks, so the call list starts empty.
class HookTest : public testing::Test {
 protected:
  void SetUp() override {
    // Also removes the planned failures of the test before, which would otherwise carry over.
    g_log = HookLog();
    file_ = dir_.File("f.bin");
    test::WriteText(file_, "abcdef");
  }

  ScopedTempDir dir_;
  std::string file_;
};

TEST_F(HookTest, ReadCallsEachHookWithTheListedArguments) {
  Bytes buffer(4, 0);
  // The offset 2^32 + 2 is split into a high part of 1 and a low part of 2, and the count 2^32 + 4
  // is cut to 4. The position lies far beyond the 6-byte file, so the read succeeds with 0 bytes.
  EXPECT_EQ(0, LoggedRead(file_, buffer.data(), static_cast<int64_t>(kFourGiB + 2), kFourGiB | 4));
  // The extra parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments.
  EXPECT_EQ((Calls{"CreateFileA", "GetFileSize", "SetFilePointer", "ReadFile", "CloseHandle"}), g_log.calls);
  EXPECT_EQ(file_, g_log.path);
  EXPECT_EQ(GENERIC_READ, g_log.access);
  EXPECT_EQ(FILE_SHARE_READ, g_log.share);
  EXPECT_TRUE(g_log.securityNull);
  EXPECT_EQ(OPEN_EXISTING, g_log.disposition);
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, g_log.flags);
  EXPECT_TRUE(g_log.templateNull);
  EXPECT_TRUE(g_log.sizeHighOut);
  EXPECT_EQ(2, g_log.seekLow);
  EXPECT_TRUE(g_log.seekHighGiven);
  EXPECT_EQ(1, g_log.seekHigh);
  EXPECT_EQ(FILE_BEGIN, g_log.seekMethod);
  EXPECT_EQ(4u, g_log.transferCount);
  EXPECT_TRUE(g_log.transferCountOut);
  EXPECT_TRUE(g_log.overlappedNull);
  // Comparing the whole list checks two things at once: the handle closed is the one that was
  // opened, and it is closed once.
  EXPECT_EQ(std::vector<HANDLE>{g_log.opened}, g_log.closed);
}

TEST_F(HookTest, SizeQueryStillPositionsButDoesNotRead) {
  // The seek to 3 does not change the answer: the result is the full size of 6, taken before the
  // seek.
  EXPECT_EQ(6, LoggedRead(file_, nullptr, 3, 0));
  EXPECT_EQ((Calls{"CreateFileA", "GetFileSize", "SetFilePointer", "CloseHandle"}), g_log.calls);
  EXPECT_EQ(3, g_log.seekLow);
}

TEST_F(HookTest, WriteCallsEachHookWithTheListedArguments) {
  // Count 0 becomes the length of "XY", hence the transfer count of 2 below. The write lands at
  // 2^32 + 1 and leaves a file of 2^32 + 3 bytes, so the file system under the temporary directory
  // has to allow that size.
  EXPECT_EQ(2, LoggedWrite(file_, "XY", static_cast<int64_t>(kFourGiB + 1), 0, CREATE_ALWAYS));
  // The attributes come first, since a read-only file cannot be opened with GENERIC_WRITE.
  EXPECT_EQ((Calls{"SetFileAttributesA", "CreateFileA", "SetFilePointer", "WriteFile", "CloseHandle"}),
            g_log.calls);
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, g_log.attributes);
  EXPECT_EQ(GENERIC_WRITE, g_log.access);
  EXPECT_EQ(FILE_SHARE_WRITE, g_log.share);
  EXPECT_TRUE(g_log.securityNull);
  EXPECT_EQ(CREATE_ALWAYS, g_log.disposition);
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, g_log.flags);
  EXPECT_TRUE(g_log.templateNull);
  EXPECT_EQ(1, g_log.seekLow);
  EXPECT_EQ(1, g_log.seekHigh);
  EXPECT_EQ(FILE_BEGIN, g_log.seekMethod);
  EXPECT_EQ(2u, g_log.transferCount);
  EXPECT_TRUE(g_log.transferCountOut);
  EXPECT_TRUE(g_log.overlappedNull);
  EXPECT_EQ(std::vector<HANDLE>{g_log.opened}, g_log.closed);
}

TEST_F(HookTest, AppendSeeksToTheEndWithoutAHighPart) {
  EXPECT_EQ(2, LoggedWrite(file_, "XY", -1, 2, OPEN_ALWAYS));
  EXPECT_EQ(0, g_log.seekLow);
  // Appending passes a null high pointer with a distance of 0 from FILE_END; the -1 never reaches
  // the seek as a distance.
  EXPECT_FALSE(g_log.seekHighGiven);
  EXPECT_EQ(FILE_END, g_log.seekMethod);
  EXPECT_EQ("abcdefXY", test::ReadText(file_));
}

// After an invalid handle nothing may be sized, positioned, read, written or closed. The write has
// already reset the attributes by then, as that step precedes the open.
TEST_F(HookTest, FailedOpenCallsNothingElse) {
  g_log.openFails = true;
  EXPECT_EQ(-1, LoggedRead(file_, nullptr, 0, 0));
  EXPECT_EQ((Calls{"CreateFileA"}), g_log.calls);
  g_log.calls.clear();
  EXPECT_EQ(-1, LoggedWrite(file_, "XY", 0, 2, OPEN_ALWAYS));
  EXPECT_EQ((Calls{"SetFileAttributesA", "CreateFileA"}), g_log.calls);
}

TEST_F(HookTest, HookResultsAreTakenAsThePlatformResults) {
  Bytes buffer(6, 0);
  // The file has 6 bytes, so 0x12345 can come from nowhere but the hook's return value.
  g_log.reportedSize = 0x12345;
  EXPECT_EQ(0x12345, LoggedRead(file_, nullptr, 0, 0));
  // All 6 bytes are really read and all 4 really written, yet both calls must return the 3 that
  // the hook reports.
  g_log.reportedTransfer = 3;
  EXPECT_EQ(3, LoggedRead(file_, buffer.data(), 0, 6));
  EXPECT_EQ(3, LoggedWrite(file_, "XYZW", 0, 4, OPEN_ALWAYS));
  g_log.transferFails = true;
  // The three calls above each logged a close. After clearing, the sizes 1 and 2 below show that a
  // failed read and a failed write each still close their handle.
  g_log.closed.clear();
  EXPECT_EQ(-1, LoggedRead(file_, buffer.data(), 0, 6));
  EXPECT_EQ(1u, g_log.closed.size());
  EXPECT_EQ(-1, LoggedWrite(file_, "XY", 0, 2, OPEN_ALWAYS));
  EXPECT_EQ(2u, g_log.closed.size());
}

// One hook that throws. The flag tells whether a handle existed by then and so has to be closed.
struct ThrowCase {
  const char* hook;
  bool opened;  // the file was open when the hook threw
};

// Names the case in test output.
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.hook; }

std::string ThrowCaseName(const testing::TestParamInfo<ThrowCase>& info) { return info.param.hook; }

// When the throwing hook is CloseHandle, the handle is already closed and logged, so a second
// attempt during cleanup would make the list longer and fail here.
void ExpectClosedOnceIfOpened(bool opened) {
  if (opened) {
    EXPECT_EQ(std::vector<HANDLE>{g_log.opened}, g_log.closed) << "closed exactly once";
  } else {
    EXPECT_TRUE(g_log.closed.empty());
  }
}

// Takes WithParamInterface and not TestWithParam, because HookTest already derives from
// testing::Test and a second such base would be ambiguous.
class ReadHookThrowsTest : public HookTest, public testing::WithParamInterface<ThrowCase> {};

TEST_P(ReadHookThrowsTest, ReturnsMinusOneAndClosesTheHandle) {
  g_log.throwIn = GetParam().hook;
  Bytes buffer(4, 0);
  // No exception may leave the routine. With CloseHandle the read itself has succeeded, and the
  // result is still -1.
  EXPECT_EQ(-1, LoggedRead(file_, buffer.data(), 0, 4));
  ExpectClosedOnceIfOpened(GetParam().opened);
}

// CreateFileA is the one read hook that throws before a handle exists; the others run on an open
// file.
INSTANTIATE_TEST_SUITE_P(Hooks, ReadHookThrowsTest,
                         testing::Values(ThrowCase{"CreateFileA", false}, ThrowCase{"GetFileSize", true},
                                         ThrowCase{"SetFilePointer", true}, ThrowCase{"ReadFile", true},
                                         ThrowCase{"CloseHandle", true}),
                         ThrowCaseName);

class WriteHookThrowsTest : public HookTest, public testing::WithParamInterface<ThrowCase> {};

TEST_P(WriteHookThrowsTest, ReturnsMinusOneAndClosesTheHandle) {
  g_log.throwIn = GetParam().hook;
  EXPECT_EQ(-1, LoggedWrite(file_, "XY", 0, 2, OPEN_ALWAYS));
  ExpectClosedOnceIfOpened(GetParam().opened);
}

// SetFileAttributesA runs before the open, so like CreateFileA it leaves nothing to close.
INSTANTIATE_TEST_SUITE_P(Hooks, WriteHookThrowsTest,
                         testing::Values(ThrowCase{"SetFileAttributesA", false}, ThrowCase{"CreateFileA", false},
                                         ThrowCase{"SetFilePointer", true}, ThrowCase{"WriteFile", true},
                                         ThrowCase{"CloseHandle", true}),
                         ThrowCaseName);

// The platform functions passed explicitly behave exactly like null hooks.
struct Operation {
  const char* name;
  int32_t (*run)(const std::string& path, bool explicitHooks, Bytes& buffer);
};

// Names the case in test output.
void PrintTo(const Operation& c, std::ostream* os) { *os << c.name; }

// Makes the same read with five null hooks or with the five platform functions. A query passes a
// null buffer, so the caller's bytes must stay as they were.
int32_t Read(const std::string& path, bool explicitHooks, Bytes& buffer, int64_t offset, uint64_t count,
             bool query) {
  void* dst = query ? nullptr : buffer.data();
  if (!explicitHooks) return HookedFileRead(path.c_str(), dst, offset, count, nullptr, nullptr, nullptr, nullptr, nullptr);
  return HookedFileRead(path.c_str(), dst, offset, count, &::CreateFileA, &::ReadFile, &::GetFileSize,
                        &::SetFilePointer, &::CloseHandle);
}

int32_t Write(const std::string& path, bool explicitHooks, const char* data, int64_t offset, uint64_t count,
              DWORD disposition) {
  if (!explicitHooks) {
    return HookedFileWrite(path.c_str(), data, offset, count, disposition, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
  }
  return HookedFileWrite(path.c_str(), data, offset, count, disposition, &::CreateFileA, &::WriteFile,
                         &::SetFileAttributesA, &::SetFilePointer, &::CloseHandle);
}

// The file starts as "abcdef". WriteString passes count 0 at offset 1, so all of "XYZ" is written
// and gives "aXYZef"; CreateAlways passes 2 and leaves "XY". The missing cases add "x" to the
// path, which names a file that does not exist.
const Operation kOperations[] = {
    {"SizeQuery", [](const std::string& p, bool e, Bytes& b) { return Read(p, e, b, 0, 0, true); }},
    {"SizeQueryMissing", [](const std::string& p, bool e, Bytes& b) { return Read(p + "x", e, b, 0, 0, true); }},
    {"ReadShort", [](const std::string& p, bool e, Bytes& b) { return Read(p, e, b, 4, 8, false); }},
    {"ReadBeyondEnd", [](const std::string& p, bool e, Bytes& b) { return Read(p, e, b, 40, 4, false); }},
    {"WriteString", [](const std::string& p, bool e, Bytes&) { return Write(p, e, "XYZ", 1, 0, OPEN_ALWAYS); }},
    {"Append", [](const std::string& p, bool e, Bytes&) { return Write(p, e, "XYZ", -1, 3, OPEN_ALWAYS); }},
    {"CreateAlways", [](const std::string& p, bool e, Bytes&) { return Write(p, e, "XYZ", 0, 2, CREATE_ALWAYS); }},
    {"WriteMissing",
     [](const std::string& p, bool e, Bytes&) { return Write(p + "x", e, "XYZ", 0, 3, OPEN_EXISTING); }},
    {"WriteReadOnly",
     [](const std::string& p, bool e, Bytes&) {
       // Set here and not in the test body, so both runs begin with the attribute in place on
       // their own file.
       test::MakeReadOnly(p);
       return Write(p, e, "XYZ", 0, 3, OPEN_ALWAYS);
     }},
};

class ExplicitHooksTest : public testing::TestWithParam<Operation> {};

// Compares two runs with each other and not with fixed values; the tables above check the values
// themselves.
TEST_P(ExplicitHooksTest, BehaveLikeNullHooks) {
  struct Outcome {
    int32_t result;
    Bytes buffer;
    std::string contents;
    bool readOnly;
  };
  auto run = [](bool explicitHooks) {
    // Each run has its own directory and file, so changes made by the first cannot affect the
    // second.
    ScopedTempDir dir;
    const std::string path = dir.File("f.bin");
    test::WriteText(path, "abcdef");
    Bytes buffer(8, kUntouched);
    const int32_t result = GetParam().run(path, explicitHooks, buffer);
    // The contents and the attribute are read while the directory still exists; dir is destroyed
    // after the return value has been built.
    return Outcome{result, buffer, test::ReadText(path), test::IsReadOnly(path)};
  };
  const Outcome withNull = run(false);
  const Outcome withPlatform = run(true);
  EXPECT_EQ(withNull.result, withPlatform.result);
  EXPECT_EQ(withNull.buffer, withPlatform.buffer);
  EXPECT_EQ(withNull.contents, withPlatform.contents);
  EXPECT_EQ(withNull.readOnly, withPlatform.readOnly);
}

INSTANTIATE_TEST_SUITE_P(Operations, ExplicitHooksTest, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<Operation>& info) { return info.param.name; });

}  // namespace
}  // namespace vemtra
