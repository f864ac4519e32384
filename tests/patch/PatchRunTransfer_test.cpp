// The checked transfers every byte of sub-file data goes through.
#include "patch/Transfer.h"

#include <string>

#include "gtest/gtest.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::Bytes;

// Moves byte ranges between files in a temporary directory and compares both the returned status
// and what reached the output file. Each test gets its own directory, and the input and output
// paths are only names until a test writes to them. The window buffer belongs to the caller and is
// handed to each copy.
class TransferTest : public testing::Test {
 protected:
  std::string In() const { return tmp_.File("in"); }
  std::string Out() const { return tmp_.File("out"); }
  test::ScopedTempDir tmp_;
};

TEST_F(TransferTest, CopyExtentMovesLongRangesThroughAFixedWindow) {
  const Bytes data = test::Pattern(kCopyWindowSize * 2 + 12345, 5);
  test::WriteBytes(In(), data);
  test::WriteBytes(Out(), test::B("head"));
  // The expected capacity implies twice the requested size plus 32, so this request lands exactly
  // on the window size.
  ByteBuffer window((kCopyWindowSize - 32) / 2);  // capacity exactly kCopyWindowSize
  uint8_t* const block = window.data;

  // Skips 7 leading and 3 trailing bytes. The remaining two windows plus 12335 bytes cannot fit in
  // one pass, and they go after the existing "head".
  ASSERT_EQ(CopyExtent(In().c_str(), 7, data.size() - 7 - 3, Out().c_str(), window),
            TransferStatus::kOk);

  Bytes expected = test::B("head");
  expected.insert(expected.end(), data.begin() + 7, data.end() - 3);
  EXPECT_EQ(test::ReadBytes(Out()), expected);
  EXPECT_EQ(window.data, block);  // never reallocated
  EXPECT_EQ(window.capacity, kCopyWindowSize);
}

TEST_F(TransferTest, ShortSourceAndFailedWritesAreReported) {
  test::WriteBytes(In(), test::Pattern(100, 1));
  ByteBuffer window(0);
  // 50 + 51 = 101, one byte more than the source holds.
  EXPECT_EQ(CopyExtent(In().c_str(), 50, 51, Out().c_str(), window), TransferStatus::kSourceShort);
  EXPECT_EQ(CopyExtent(tmp_.File("missing").c_str(), 0, 1, Out().c_str(), window),
            TransferStatus::kSourceShort);
  // A directory cannot be written to.
  EXPECT_EQ(CopyExtent(In().c_str(), 0, 10, tmp_.path().c_str(), window),
            TransferStatus::kWriteFailed);
  EXPECT_EQ(AppendToOutput(nullptr, "x", 1), TransferStatus::kWriteFailed);
  EXPECT_EQ(FlushOutput(tmp_.File("missing").c_str()), TransferStatus::kWriteFailed);
}

TEST_F(TransferTest, EmptyTransfersWriteNothing) {
  ByteBuffer window(0);
  EXPECT_EQ(AppendToOutput(Out().c_str(), "text", 0), TransferStatus::kOk);
  // The input does not exist yet, so a zero-length copy must succeed without a source.
  EXPECT_EQ(CopyExtent(In().c_str(), 0, 0, Out().c_str(), window), TransferStatus::kOk);
  EXPECT_FALSE(test::FileExists(Out()));

  test::WriteBytes(In(), test::Pattern(4, 1));
  char four[4];
  EXPECT_EQ(ReadExact(In().c_str(), 0, 4, four), TransferStatus::kOk);
  // Offset 1 plus 4 bytes ends at 5, past the 4-byte file.
  EXPECT_EQ(ReadExact(In().c_str(), 1, 4, four), TransferStatus::kSourceShort);
  EXPECT_EQ(FlushOutput(In().c_str()), TransferStatus::kOk);
}

}  // namespace
}  // namespace vemtra
