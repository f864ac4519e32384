// The progress line: no time left before the rate is known, and 100 %
// shown once however long the output takes to close.
#include "tools/safety/ByteProgress.h"

#include <chrono>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

TEST(ByteProgressTest, ShowsRateAndTimeLeftOnlyOnceTheRateIsKnown) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  const struct {
    uint64_t written, elapsedMs;
    bool rateShown;
  } kCases[] = {
      {4096, 5, false},         // the first line: a guess from a few bytes
      {kMiB, 300, false},       // under a second and a few MiB
      {kMiB, 1000, true},       // a second in
      {16 * kMiB, 200, true},   // many bytes in
      {0, 0, false},
  };
  for (const auto& c : kCases) {
    const std::string text = ByteProgressText(c.written, 100 * kMiB, c.elapsedMs);
    EXPECT_EQ(c.rateShown, text.find("/s") != std::string::npos) << text;
    EXPECT_EQ(c.rateShown, text.find(" left") != std::string::npos) << text;
  }
}

TEST(ByteProgressTest, OneHundredPercentIsShownOnce) {
  test::ScopedTempDir tmp;
  const std::string output = tmp.File("out");
  // The output is complete while the run still closes it: the ticker sees
  // the full size several times before Finish.
  test::WriteBytes(output, test::Bytes(1000, 7));
  testing::internal::CaptureStderr();
  {
    ByteProgress progress(output, 1000, false);
    progress.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    progress.Finish(true);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("100.0 %")) << err;
  EXPECT_EQ(err.find("100.0 %"), err.rfind("100.0 %")) << err;
}

}  // namespace
}  // namespace vemtra
