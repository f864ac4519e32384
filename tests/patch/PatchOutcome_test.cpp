#include "patch/PatchOutcome.h"

#include <cstring>
#include <set>
#include <string>

#include "gtest/gtest.h"

namespace vemtra {
namespace {

// 致命错误： ("fatal error:") in code page 936.
constexpr char kFatalPrefix[] = "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA";

// Every failure prints one line of its own that begins with the words for
// "fatal error", and the host can tell every failure from every other by
// its message and by its reason.
TEST(PatchOutcomeTest, EveryFailureHasItsOwnFatalLineAndReason) {
  std::set<std::string> messages, reasons;
  for (const PatchOutcomeRow& row : kPatchOutcomeRows) {
    if (row.outcome == PatchOutcome::kPatched) continue;
    ASSERT_NE(row.message, nullptr);
    const std::string message = row.message;
    EXPECT_EQ(message.compare(0, std::strlen(kFatalPrefix), kFatalPrefix), 0) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    const std::string reason = row.reason;
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    EXPECT_TRUE(messages.insert(message).second) << message;
    EXPECT_TRUE(reasons.insert(reason).second) << reason;
  }
  EXPECT_EQ(messages.size(), kPatchOutcomeCount - 1);
}

TEST(PatchOutcomeTest, PatchedPrintsNothing) {
  EXPECT_EQ(PatchOutcomeMessage(PatchOutcome::kPatched), nullptr);
  EXPECT_STREQ(PatchOutcomeReason(PatchOutcome::kPatched), "patched");
}

}  // namespace
}  // namespace vemtra
