// wsprintfA, GetSystemTime and the console stand-in of the POSIX layer.
#include <fcntl.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "platform/Console.h"
#include "platform/TextConversion.h"
#include "platform/WinApi.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

// Leaves room for 1023 characters and the zero byte.
constexpr size_t kWsprintfLimit = 1024;  // bytes, terminator included

TEST(WsprintfTest, FormatsTheSystemsPatterns) {
  struct Case {
    const char* expected;
    // wsprintfA is variadic, so each case wraps its own call. A lambda without captures converts
    // to this plain function pointer, which lets calls with different argument types share one
    // table.
    int (*format)(char* out);
  };
  // The 8 in %08d is a minimum width: 7 becomes 00000007, while 123456789 keeps all nine digits.
  const Case cases[] = {
      {"C:\\mod\\No.00000007.s0", [](char* o) { return wsprintfA(o, "%s\\No.%08d.s0", "C:\\mod", 7); }},
      {"dir\\No.123456789", [](char* o) { return wsprintfA(o, "%s\\No.%08d", "dir", 123456789); }},
      {"00000ABC", [](char* o) { return wsprintfA(o, "%08X", 0xABCu); }},
      {"DEADBEEF", [](char* o) { return wsprintfA(o, "%08X", 0xDEADBEEFu); }},
      {"00000000h,lng=0000001Fh", [](char* o) { return wsprintfA(o, "%08Xh,lng=%08Xh", 0u, 0x1Fu); }},
      {"No.00000000:00000042:00000010h",
       [](char* o) { return wsprintfA(o, "No.%08d:%08d:%08Xh", 0, 42, 0x10u); }},
      {"2024-03-09", [](char* o) { return wsprintfA(o, "%04d-%02d-%02d", 2024, 3, 9); }},
      {"00:05:59", [](char* o) { return wsprintfA(o, "%02d:%02d:%02d", 0, 5, 59); }},
  };
  for (const Case& c : cases) {
    // The buffer is left unfilled, so the comparison below relies on wsprintfA writing the
    // terminator itself.
    char out[kWsprintfLimit];
    const int n = c.format(out);
    EXPECT_EQ(c.expected, std::string(out));
    // The returned count leaves out the terminator.
    EXPECT_EQ(static_cast<int>(strlen(c.expected)), n) << c.expected;
  }
}

TEST(WsprintfTest, WritesAtMost1024BytesWithTheTerminator) {
  const std::string longText(3000, 'a');
  char out[4096];
  // The buffer is larger than the limit, so a write past byte 1023 lands inside it and shows up as
  // a changed 0x55.
  std::memset(out, 0x55, sizeof out);
  const int n = wsprintfA(out, "%s\\No.%08d.s0", longText.c_str(), 1);
  // The 3000 characters of %s already pass the limit, so the cut falls inside them and nothing of
  // "\No.00000001.s0" appears. The return value counts what was written, not what the full text
  // would need.
  EXPECT_EQ(static_cast<int>(kWsprintfLimit - 1), n);
  EXPECT_EQ(std::string(kWsprintfLimit - 1, 'a'), std::string(out));
  for (size_t i = kWsprintfLimit; i < sizeof out; ++i) {
    ASSERT_EQ(0x55, static_cast<unsigned char>(out[i])) << "byte " << i << " was written";
  }

  // Exactly 1023 characters still fit.
  const std::string fits(kWsprintfLimit - 1, 'b');
  // A text that just fits returns the same 1023 as one that was cut, so the count alone does not
  // tell a caller whether anything was lost.
  EXPECT_EQ(static_cast<int>(kWsprintfLimit - 1), wsprintfA(out, "%s", fits.c_str()));
  EXPECT_EQ(fits, std::string(out));
}

static time_t PreciseNow() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Dropping the nanoseconds rounds down to the whole second, the same precision as the time
  // rebuilt from the fields below.
  return now.tv_sec;
}

TEST(GetSystemTimeTest, ReportsUtc) {
  SYSTEMTIME st;
  std::memset(&st, 0, sizeof st);
  // The precise clock on both sides: time() may read a coarse clock that
  // lags a second boundary the system time has already crossed.
  const time_t before = PreciseNow();
  GetSystemTime(&st);
  const time_t after = PreciseNow();
  struct tm fields;
  std::memset(&fields, 0, sizeof fields);
  // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  fields.tm_year = st.wYear - 1900;
  fields.tm_mon = st.wMonth - 1;
  fields.tm_mday = st.wDay;
  fields.tm_hour = st.wHour;
  fields.tm_min = st.wMinute;
  fields.tm_sec = st.wSecond;
  // timegm reads the fields as UTC. mktime would apply the local time zone and shift the result on
  // machines outside UTC.
  const time_t reported = timegm(&fields);
  // The bounds are inclusive because all three readings may fall in the same second.
  EXPECT_LE(before, reported);
  EXPECT_GE(after, reported);
  EXPECT_LT(st.wMilliseconds, 1000);
  struct tm check;
  gmtime_r(&reported, &check);
  // The weekday is worked out afresh from the reported time. Both structures count from Sunday as
  // 0, so no adjustment is needed.
  EXPECT_EQ(check.tm_wday, st.wDayOfWeek);
}

// "进度" (progress) in code page 936 and in UTF-8.
const char kProgressCp936[] = "\xBD\xF8\xB6\xC8";
// The two characters take four bytes in code page 936 and six in UTF-8, so converted and
// unconverted output cannot be confused.
const char kProgressUtf8[] = "\xE8\xBF\x9B\xE5\xBA\xA6";

TEST(ConvertTextTest, ReplacesEachByteThatDoesNotConvert) {
  struct Case {
    std::string text;
    const char* from;
    const char* to;
    std::string expected;
    // The text alone cannot tell a replacement "?" from one that was in the input; this flag does.
    bool lossless;
  };
  const Case cases[] = {
      {std::string("a") + kProgressCp936 + "b", kEncodingCp936, kEncodingUtf8,
       std::string("a") + kProgressUtf8 + "b", true},
      {"", kEncodingCp936, kEncodingUtf8, "", true},
      // 0xFF starts no character; a lead byte at the end is incomplete.
      {"x\xFFy\xBD", kEncodingCp936, kEncodingUtf8, "x?y?", false},
      // A lead byte whose trail does not fit: the lead byte alone is lost.
      {"\xBD\x01", kEncodingCp936, kEncodingUtf8, "?\x01", false},
      {std::string(kProgressUtf8) + "\xE8", kEncodingUtf8, kEncodingCp936,
       std::string(kProgressCp936) + "?", false},
      // U+1F600 has no character in code page 936: each of its bytes is lost.
      {"a\xF0\x9F\x98\x80", kEncodingUtf8, kEncodingCp936, "a????", false},
  };
  for (const Case& c : cases) {
    // The starting text makes the empty case meaningful, since the call has to clear it. Starting
    // from true means a lossy conversion has to set the flag to false.
    ConvertedText out{"unchanged", true};
    // Lost bytes still count as success. The false return is checked below with an encoding name
    // that does not exist, and there the output must stay as it was.
    ASSERT_TRUE(ConvertText(c.text, c.from, c.to, "?", &out)) << c.text;
    EXPECT_EQ(c.expected, out.text) << c.text;
    EXPECT_EQ(c.lossless, out.lossless) << c.text;
  }
  ConvertedText out{"unchanged", true};
  EXPECT_FALSE(ConvertText("abc", "NO-SUCH-ENCODING", kEncodingUtf8, "?", &out));
  EXPECT_EQ("unchanged", out.text);
}

#ifndef _WIN32

// Runs ConsoleWriteCp936 in a child whose standard output is outFd, with the
// given locale environment.
int WriteConsoleInChild(int outFd, const char* locale) {
  // The redirected descriptor and the changed environment stay in the child, so the test process
  // keeps its own output and locale.
  return test::RunInChildProcess([&]() -> int {
    if (dup2(outFd, STDOUT_FILENO) < 0) return 1;
    // LC_ALL and LC_CTYPE take precedence over LANG, so they are removed to let the given locale
    // decide.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", locale, 1);
    ConsoleWriteCp936(kProgressCp936, strlen(kProgressCp936));
    return 0;
  });
}

// Reads until end of file or an error. On a terminal's master side it would block while a slave
// descriptor is still open, so callers close that first.
std::string ReadAvailable(int fd) {
  std::string got;
  char buf[256];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

TEST(ConsoleTest, RedirectedOutputKeepsTheBytes) {
  test::ScopedTempDir dir;
  const std::string path = dir.File("out.txt");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Even under a UTF-8 locale the file must receive the four original bytes, because the output is
  // not a terminal.
  EXPECT_EQ(0, WriteConsoleInChild(fd, "C.UTF-8"));
  close(fd);
  EXPECT_EQ(kProgressCp936, test::ReadText(path));
}

TEST(ConsoleTest, TerminalShowsTheTextInItsEncoding) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pty";
  EXPECT_EQ(0, WriteConsoleInChild(slave, "C.UTF-8"));
  // With the child finished, this is the last slave descriptor. Closing it lets the read loop on
  // the master come to an end after the buffered text.
  close(slave);
  // The text holds no line feed, which a terminal would by default expand to a carriage return and
  // line feed, so the bytes can be compared exactly.
  EXPECT_EQ(kProgressUtf8, ReadAvailable(master));
  close(master);
}
#endif  // _WIN32

}  // namespace
}  // namespace vemtra
