// The sample writers against the tests' own: a package built by each from
// the same parts has the same bytes, and a movie built by the sample writer
// walks as the run walks movies.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "patch/MovieSubtitles.h"
#include "sample/Package.h"
#include "sample/Usm.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::Bytes;

// One variation of the package. Both writers are given the same change, so even a malformed
// package has to come out identical from the two.
struct PackageCase {
  const char* name;
  Bytes gap;
  Bytes trailing;
  bool wrongMagic;
  bool wrongCount;
  bool movedOffset;  // entry 1's data offset set elsewhere
};

TEST(SamplePackageTest, SameBytesAsTheTestsPackageBuilder) {
  // The empty sub-file in the middle gives entries 1 and 2 the same data offset, as it takes up no
  // room in the data.
  const std::vector<Bytes> subFiles = {test::Pattern(5, 1), {}, test::Pattern(300, 2)};
  const Bytes extra = test::B("extra table bytes");
  const PackageCase cases[] = {
      {"plain", {}, {}, false, false, false},
      {"gap and trailing bytes", test::B("GAP"), test::B("TRAIL"), false, false, false},
      {"wrong magic", {}, {}, true, false, false},
      {"count beyond the index", {}, {}, false, true, false},
      {"moved data offset", {}, {}, false, false, true},
  };
  for (const PackageCase& c : cases) {
    test::PackageBuilder expected;
    sample::SamplePackage package;
    for (uint32_t i = 0; i < subFiles.size(); ++i) {
      // These words, 0x80000000 to 0x80000002, equal none of the data sizes. A writer that stored
      // the real size instead would therefore be noticed.
      const uint32_t sizeWord = 0x80000000u | i;
      expected.AddSubFile(subFiles[i], sizeWord);
      sample::SampleSubFile subFile{subFiles[i], {}, sizeWord};
      // The head bytes are "HEAD" and the index. The test builder adds them by itself in Build,
      // while the sample writer has to be handed them.
      const Bytes head = test::HeadBytesFor(i);
      std::copy(head.begin(), head.end(), subFile.head);
      package.subFiles.push_back(subFile);
    }
    expected.SetExtraTable(extra).SetGap(c.gap).SetTrailer(c.trailing);
    package.extraTable = extra;
    package.gap = c.gap;
    package.trailing = c.trailing;
    if (c.wrongMagic) {
      expected.SetMagic(0x58504B47);
      package.magic = 0x58504B47;
    }
    if (c.wrongCount) {
      // Only the count word in the header says 7. The index still holds three entries and its size
      // word still says 60.
      expected.SetCount(7);
      package.count = 7;
    }
    if (c.movedOffset) {
      // DataStart sums the parts added so far, so it is right only after the sub-files, extra
      // table and gap are set: 16 + 60 + 17 + 0 = 93 here. Entry 2 gets no offset in the list, so
      // the sample writer must compute that one itself.
      expected.SetDataOffset(1, 9999);
      package.dataOffsets = {expected.DataStart(), 9999};
    }
    EXPECT_EQ(sample::BuildPackage(package), expected.Build()) << c.name;
  }
}

// The context is the vector that the caller passed to the walk. The text is copied by its length,
// so it needs no terminator and stays valid after the callback.
void CollectText(void* context, const SubtitleChunk& chunk) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(
      reinterpret_cast<const char*>(chunk.text), chunk.textLength);
}

// Stream chunks end on 16 bytes with their padding counted in the padding
// field; language-0 subtitles are the ones the walk selects, with their text.
TEST(SampleUsmTest, ChunksWalkAsTheRunWalksThem) {
  Bytes movie;
  sample::AppendUsmStreamChunk(movie, "CRID", {sample::UsmPayload::kHeader},
                               sample::UsmUtfTable("CRIUSF_DIR_STREAM"));
  for (uint32_t language : {0u, 1u, 0u}) {
    const std::string text = "line in language " + std::to_string(language);
    const Bytes payload = sample::UsmSubtitlePayload(language, 1000, 0, 2000, text);
    // The start of the new chunk; the header checks below are relative to it.
    const size_t at = movie.size();
    sample::AppendUsmStreamChunk(movie, "@SBT", {sample::UsmPayload::kData}, payload,
                                 sample::UsmPaddingTo16(payload.size()));
    EXPECT_EQ((movie.size() - at) % 16, 0u);
    const uint16_t padding = static_cast<uint16_t>(movie[at + 10] << 8 | movie[at + 11]);
    // The size field leaves out the first 8 bytes of the 0x20-byte header, hence 0x18. A 40-byte
    // payload with 8 bytes of padding gives 24 + 40 + 8 = 72, and the chunk takes 80 bytes.
    EXPECT_EQ(test::LoadU32BE(&movie[at + 4]), 0x18 + payload.size() + padding);
    EXPECT_EQ(test::LoadU32(&movie[at + 0x20]), language);
  }
  std::vector<std::string> texts;
  ASSERT_EQ(WalkMovieSubtitles(3, MovieInMemory(movie.data(), static_cast<uint32_t>(movie.size())),
                               nullptr, CollectText, &texts, nullptr),
            TransferStatus::kOk);
  // The line in language 1 is dropped, and the two others arrive in file order.
  EXPECT_EQ(texts, (std::vector<std::string>{"line in language 0", "line in language 0"}));
}

}  // namespace
}  // namespace vemtra
