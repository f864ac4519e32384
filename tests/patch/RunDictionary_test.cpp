// How the run reads its dictionary file: files above the load's limit whose
// text ends early, at a zero byte.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "patch/RunDictionary.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

struct LargeFileCase {
  const char* name;
  uint64_t size;     // of the sparse file
  std::string text;  // written at offset 0; the rest reads as zero bytes
  DictionaryFileState state;
  std::string loaded;  // the text handed on, without its zero
};

class LargeDictionaryFileTest : public testing::TestWithParam<LargeFileCase> {};

TEST_P(LargeDictionaryFileTest, IsReadUpToItsFirstZeroByte) {
  const LargeFileCase& c = GetParam();
  ScopedTempDir dir;
  const std::string path = dir.File("dictionary.txt");
  if (!MakeSparseFile(path, c.size, 0, B(c.text))) GTEST_SKIP() << "no sparse files here";
  std::vector<char> text;
  uint64_t size = 0;

  EXPECT_EQ(c.state, ReadDictionaryText(path.c_str(), text, &size));

  EXPECT_EQ(c.size, size);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(c.loaded, std::string(text.data(), text.size() - 1));
  EXPECT_EQ('\0', text.back());
}

constexpr uint64_t kLimit = kRunDictionarySizeLimit;

const LargeFileCase kLargeFiles[] = {
    {"PaddedWithZeros", kLimit + 2, "dravn_res_Start", DictionaryFileState::kRead,
     "dravn_res_Start"},
    {"FarLargerThanTheLimit", uint64_t{3} << 32, "text", DictionaryFileState::kRead, "text"},
    {"StartsWithAZero", kLimit + 1, std::string(1, '\0') + "text", DictionaryFileState::kEmpty, ""},
};

INSTANTIATE_TEST_SUITE_P(Files, LargeDictionaryFileTest, testing::ValuesIn(kLargeFiles),
                         [](const testing::TestParamInfo<LargeFileCase>& info) {
                           return std::string(info.param.name);
                         });

// The boundary: a text of exactly the limit, its zero byte the limit + 1st
// byte, loads; one byte more and the text would pass the limit, so nothing
// is loaded.
TEST(LargeDictionaryFileTest, TheZeroByteMustComeWithinTheLimitPlusOne) {
  ScopedTempDir dir;
  const std::string path = dir.File("dictionary.txt");
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  const std::string piece(1 << 20, 'a');
  bool written = true;
  for (uint64_t left = kLimit; left > 0 && written;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
    written = std::fwrite(piece.data(), 1, n, file) == n;
    left -= n;
  }
  written = written && std::fwrite("\0b", 1, 2, file) == 2;
  std::fclose(file);
  if (!written) GTEST_SKIP() << "no room for the file";
  std::vector<char> text;

  EXPECT_EQ(DictionaryFileState::kRead, ReadDictionaryText(path.c_str(), text));
  EXPECT_EQ(kLimit + 1, text.size());
  EXPECT_EQ('a', text[static_cast<size_t>(kLimit) - 1]);

  file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(nullptr, file);
  std::fseek(file, static_cast<long>(kLimit), SEEK_SET);
  std::fputc('a', file);
  std::fclose(file);

  EXPECT_EQ(DictionaryFileState::kTooLarge, ReadDictionaryText(path.c_str(), text));
  EXPECT_EQ(std::vector<char>(1, '\0'), text);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
