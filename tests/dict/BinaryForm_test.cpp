// LoadFromBINFileA: the binary dictionary image, its validation and path
// resolution.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace {

using test::Bytes;

// One record as stored: six 32-bit numbers, 24 bytes in all. Offsets count from the start of the
// string pool, not of the file, and lengths leave out the closing zero.
struct Record {
  uint32_t engOffset, chiOffset, remarkOffset;
  uint32_t engLen, chiLen, remarkLen;
};

// A binary dictionary file: format number, count, records, string pool.
// count defaults to the number of records.
Bytes BinFile(const std::vector<Record>& records, const std::string& pool,
              uint32_t format = 1, int64_t count = -1) {
  Bytes out;
  test::PutU32(out, format);
  // A count that disagrees with the records makes a damaged file. The parameter is 64 bits wide so
  // that 0xFFFFFFFF stays a real count and is not mistaken for the -1 that means default.
  test::PutU32(out, count < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(count));
  for (const Record& r : records) {
    // The fields are written one by one, the three offsets before the three lengths, which is the
    // order the loader expects.
    for (uint32_t v : {r.engOffset, r.chiOffset, r.remarkOffset, r.engLen, r.chiLen, r.remarkLen}) {
      test::PutU32(out, v);
    }
  }
  out.insert(out.end(), pool.begin(), pool.end());
  return out;
}

// Builds a string pool text by text, each with its zero.
class PoolBuilder {
 public:
  // Returns the offset of the text in the pool. After "apple" at 0, the next text starts at 6,
  // past the five letters and the zero.
  uint32_t Add(const std::string& text) {
    const uint32_t at = static_cast<uint32_t>(pool_.size());
    pool_ += text;
    pool_ += '\0';
    return at;
  }
  Record Entry(const std::string& eng, const std::string& chi, const std::string& remark) {
    // The declarations run from left to right, so the texts always lie in the pool as eng, chi,
    // remark. Tests with fixed offsets rely on that.
    const uint32_t e = Add(eng), c = Add(chi), r = Add(remark);
    return Record{e, c, r, static_cast<uint32_t>(eng.size()), static_cast<uint32_t>(chi.size()),
                  static_cast<uint32_t>(remark.size())};
  }
  const std::string& pool() const { return pool_; }

 private:
  std::string pool_;
};

// The path with backslashes, which the loader takes as it is.
std::string WindowsPath(std::string path) {
  // The loader puts the current directory in front of a name that has no backslash, so a full path
  // written with slashes alone would not be kept as it is.
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Changes the working directory for the scope of a test.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& dir) {
    char buf[PATH_MAX];
    // If the current directory cannot be read, old_ stays empty and the destructor does not try to
    // go back.
    if (getcwd(buf, sizeof buf) != nullptr) old_ = buf;
    // An ASSERT cannot be used in a constructor because it returns from the function, so a failed
    // change is reported and the test goes on.
    EXPECT_EQ(0, chdir(dir.c_str()));
  }
  ~ScopedWorkingDirectory() {
    if (!old_.empty()) {
      EXPECT_EQ(0, chdir(old_.c_str()));
    }
  }

 private:
  std::string old_;
};

// The state after a refused load: no blocks, all counts zero, and the match fields back at the
// shared empty text. filePath is left out because a refused file still leaves its path there.
void ExpectEmpty(const TBCStringDict& dict) {
  EXPECT_EQ(nullptr, dict.textPool);
  EXPECT_EQ(nullptr, dict.entryStore);
  EXPECT_EQ(nullptr, dict.entries);
  EXPECT_EQ(0u, dict.entryCount);
  EXPECT_EQ(0u, dict.entryCapacity);
  EXPECT_EQ(0u, dict.textCapacity);
  EXPECT_EQ(0u, dict.textUsed);
  EXPECT_EQ(0u, dict.textLength);
  EXPECT_EQ(kDictEmptyText, dict.matchKey);
  EXPECT_EQ(kDictEmptyText, dict.matchText);
}

class BinaryFormTest : public testing::Test {
 protected:
  // Writes bytes to name in the temporary directory; returns its path.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_.File(name);
    test::WriteBytes(path, bytes);
    // The file is written under the ordinary path, but the caller gets the backslash form to hand
    // to the loader.
    return WindowsPath(path);
  }

  // Three entries in key order.
  Bytes ThreeEntries() {
    // The pool takes 17, 12 and 18 bytes for the three entries, 47 in all. With the 8-byte header
    // and 72 bytes of records the file has 127 bytes.
    PoolBuilder pool;
    std::vector<Record> records = {pool.Entry("apple", "\xC6\xBB\xB9\xFB", "fruit"),
                                   pool.Entry("bread", "\xC3\xE6\xB0\xFC", ""),
                                   pool.Entry("cheese", "\xC4\xCC\xC0\xD2", "dairy")};
    return BinFile(records, pool.pool());
  }

  test::ScopedTempDir dir_;
};

TEST_F(BinaryFormTest, LoadsTheImage) {
  const Bytes file = ThreeEntries();
  const std::string path = Write("three.bin", file);
  TBCStringDict dict;
  ASSERT_EQ(3u, dict.LoadFromBINFileA(path.c_str()));
  EXPECT_STREQ(path.c_str(), dict.filePath);
  EXPECT_EQ(3u, dict.entryCount);
  EXPECT_EQ(3u, dict.entryCapacity);
  EXPECT_EQ(dict.entryStore, dict.entries);
  // All three sizes are the whole file's, not the string pool's.
  EXPECT_EQ(file.size(), dict.textCapacity);
  EXPECT_EQ(file.size(), dict.textUsed);
  EXPECT_EQ(file.size(), dict.GetTextLength());
  // The string pool starts the pool block; the rest of it is zero.
  const uint32_t poolSize = static_cast<uint32_t>(file.size() - 8 - 3 * 24);
  EXPECT_EQ(0, memcmp(dict.textPool, file.data() + 8 + 3 * 24, poolSize));
  // The pool block is at least four bytes longer than the file: here bytes 47 to 130 must be zero.
  // The next test depends on that filling.
  for (uint32_t i = poolSize; i < file.size() + 4; ++i) ASSERT_EQ('\0', dict.textPool[i]) << i;
  EXPECT_EQ(dict.textPool, dict.entries[0].eng);

  const DictEntry* e = dict.FindByKey("bread");
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("\xC3\xE6\xB0\xFC", e->chi);
  EXPECT_EQ(4u, e->chiLen);
  EXPECT_STREQ("", e->remark);
  EXPECT_STREQ("dairy", dict.FindByKey("cheese")->remark);
}

TEST_F(BinaryFormTest, LastTextMayRunToTheEndOfTheFile) {
  PoolBuilder pool;
  Record r = pool.Entry("key", "", "");
  // The three texts take 4 + 1 + 1 bytes, so the added text starts at offset 6. Its 12 letters end
  // exactly at the end of the file with no zero stored, and the zero filling after the pool closes
  // the string.
  const uint32_t last = static_cast<uint32_t>(pool.pool().size());
  std::string text = pool.pool() + "unterminated";
  r.chiOffset = last;
  r.chiLen = 12;
  const std::string path = Write("open.bin", BinFile({r}, text));
  TBCStringDict dict;
  ASSERT_EQ(1u, dict.LoadFromBINFileA(path.c_str()));
  EXPECT_STREQ("unterminated", dict.entries[0].chi);
}

TEST_F(BinaryFormTest, SharedAndOverlappingTextsLoadAndSave) {
  // Every key is a suffix of one text, every chi is one long text: the
  // records' texts add up to far more than the file, and saving must cope.
  std::string word;
  // The bytes run from 'A' to 'h', so each later suffix starts with a higher byte and sorts after
  // the one before it.
  for (char c = 'A'; c < 'A' + 40; ++c) word += c;  // strictly rising bytes
  PoolBuilder pool;
  const uint32_t keys = pool.Add(word);
  const std::string longText(2000, 'L');
  const uint32_t chi = pool.Add(longText);
  std::vector<Record> records;  // suffixes of a rising text are in key order
  for (uint32_t i = 0; i < word.size(); ++i) {
    const uint32_t len = static_cast<uint32_t>(word.size()) - i;
    // Key and remark share one offset: i = 0 gives all 40 letters and i = 39 the last one alone.
    // All of them end on the same zero, so every record is valid by itself.
    records.push_back(Record{keys + i, chi, keys + i, len, 2000, len});
  }
  const std::string path = Write("shared.bin", BinFile(records, pool.pool()));
  TBCStringDict dict;
  ASSERT_EQ(40u, dict.LoadFromBINFileA(path.c_str()));
  EXPECT_EQ(longText, dict.FindByKey(word.c_str() + 30)->chi);

  const std::string txt = WindowsPath(dir_.File("shared.txt"));
  // The file has just 3010 bytes, but saving writes the 2000-byte chi once per record, so at least
  // 80000 bytes come out. A buffer sized by the loaded file would be far too small.
  ASSERT_GT(dict.SaveToTXTFileA(txt.c_str()), 40 * 2000);
  TBCStringDict again;
  ASSERT_EQ(40u, again.LoadFromTXTFileA(txt.c_str()));
  for (uint32_t i = 0; i < word.size(); ++i) {
    const DictEntry* e = again.FindByKey(word.c_str() + i);
    ASSERT_NE(nullptr, e) << i;
    EXPECT_STREQ(word.c_str() + i, e->remark);
    EXPECT_EQ(longText, e->chi);
  }
}

TEST_F(BinaryFormTest, FormatNumberOtherThanOneIsRefused) {
  // 0x01000000 is the number 1 with its bytes in the opposite order, which must not be accepted
  // either.
  for (uint32_t format : {0u, 2u, 0x01000000u}) {
    const std::string path = Write("format.bin", BinFile({}, "", format, 0));
    TBCStringDict dict;
    // A good file is loaded first so that the refusal has something to clear. On a new dictionary
    // the check for emptiness would prove little.
    ASSERT_EQ(3u, dict.LoadFromBINFileA(Write("good.bin", ThreeEntries()).c_str()));
    EXPECT_EQ(0u, dict.LoadFromBINFileA(path.c_str())) << format;
    ExpectEmpty(dict);
    EXPECT_EQ(nullptr, dict.FindByKey("apple"));
  }
}

TEST_F(BinaryFormTest, NoEntriesYieldsZeroButAUsableDictionary) {
  const std::string path = Write("none.bin", BinFile({}, ""));
  TBCStringDict dict;
  // Zero is also what a refusal returns. The capacity of 8, the size of the bare header, tells
  // that this file was accepted.
  EXPECT_EQ(0u, dict.LoadFromBINFileA(path.c_str()));
  EXPECT_EQ(0u, dict.entryCount);
  EXPECT_EQ(8u, dict.textCapacity);
  EXPECT_EQ(nullptr, dict.FindByKey("x"));
  ASSERT_NE(nullptr, dict.AddEntry("x", "y", "z"));
  EXPECT_STREQ("y", dict.FindByKey("x")->chi);
  EXPECT_EQ(8u, dict.entries[0].eng - dict.textPool);  // appended at the old capacity
}

// One damaged file, with the name shown in the trace when its case fails.
struct Malformed {
  const char* name;
  Bytes bytes;
};

std::vector<Malformed> MalformedFiles() {
  PoolBuilder pool;
  const Record good = pool.Entry("key", "chi", "remark");  // offsets 0, 4, 8
  const std::string& p = pool.pool();                     // 15 bytes
  // Starts from a copy of the good record each time, so a file has just the one fault that its
  // change makes.
  auto with = [&](auto change) {
    Record r = good;
    change(r);
    return BinFile({r}, p);
  };
  // Counts two records but holds one, and has no pool.
  Bytes truncatedRecords = BinFile({good}, "", 1, 2);
  // The format number is whole, but only two of the four count bytes follow.
  Bytes shortHeader = {1, 0, 0, 0, 1, 0};
  // 178956971 records of 24 bytes make 2^32 + 8, which is just 8 in 32 bits. In the same way chi's
  // offset 4 plus 0xFFFFFFFF wraps to 3, where key's zero lies, so a wrapped sum would look valid.
  // Of the lengths, remark 8 ends at 16, past the 15-byte pool, and chi 6 ends at 10, inside
  // "remark". Chi 10 ends on the zero at 14 but has the one at 7 inside.
  return {
      {"empty file", {}},
      {"format word only", {1, 0, 0, 0}},
      {"short count", shortHeader},
      {"fewer records than counted", truncatedRecords},
      {"count far beyond the file", BinFile({good}, p, 1, 0xFFFFFFFFu)},
      {"count whose records pass 4 GiB", BinFile({good}, p, 1, 178956971u)},
      {"eng offset beyond the pool", with([](Record& r) { r.engOffset = 16; })},
      {"chi offset far beyond the pool", with([](Record& r) { r.chiOffset = 0xFFFFFFF0u; })},
      {"remark length beyond the pool", with([](Record& r) { r.remarkLen = 8; })},
      {"length wrapping past the pool", with([](Record& r) { r.chiLen = 0xFFFFFFFFu; })},
      {"eng length too short", with([](Record& r) { r.engLen = 2; })},
      {"chi length running into the next text", with([](Record& r) { r.chiLen = 6; })},
      // Ends on the remark's zero, with chi's zero inside.
      {"chi length too long", with([](Record& r) { r.chiLen = 10; })},
      {"remark with a zero inside", with([](Record& r) { r.remarkOffset = 0; r.remarkLen = 7; })},
      {"eng ending inside a text", with([](Record& r) { r.engOffset = 1; r.engLen = 1; })},
  };
}

TEST_F(BinaryFormTest, MalformedFilesAreRefusedAndLeaveAnEmptyDictionary) {
  for (const Malformed& m : MalformedFiles()) {
    SCOPED_TRACE(m.name);
    const std::string path = Write("bad.bin", m.bytes);
    TBCStringDict dict;
    ASSERT_EQ(3u, dict.LoadFromBINFileA(Write("good.bin", ThreeEntries()).c_str()));
    EXPECT_EQ(0u, dict.LoadFromBINFileA(path.c_str()));
    ExpectEmpty(dict);
    // The path of the refused file replaces that of the good one, although no content is kept.
    EXPECT_STREQ(path.c_str(), dict.filePath);
    // Still usable afterwards.
    ASSERT_NE(nullptr, dict.AddEntry("k", "v", "r"));
    // A count of 1 shows that none of the three earlier entries came back.
    EXPECT_EQ(1u, dict.entryCount);
  }
}

TEST_F(BinaryFormTest, MissingFileIsRefused) {
  TBCStringDict dict;
  EXPECT_EQ(0u, dict.LoadFromBINFileA(WindowsPath(dir_.File("absent.bin")).c_str()));
  ExpectEmpty(dict);
  // A null path is refused like a missing file, with 0.
  EXPECT_EQ(0u, dict.LoadFromBINFileA(nullptr));
}

TEST_F(BinaryFormTest, FileSizeLimit) {
  PoolBuilder pool;
  const Record r = pool.Entry("key", "chi", "remark");
  const Bytes head = BinFile({r}, pool.pool());
  // The first size is the largest one accepted, the second is one byte more.
  for (uint64_t size : {200000000ull, 200000001ull}) {
    SCOPED_TRACE(size);
    const std::string path = dir_.File("large.bin");
    // A sparse file takes hardly any disk space for its 200 MB. Its head is a valid dictionary, so
    // the size alone can cause the refusal.
    ASSERT_TRUE(test::MakeSparseFile(path, size, 0, head));
    TBCStringDict dict;
    const uint32_t n = dict.LoadFromBINFileA(WindowsPath(path).c_str());
    if (size == 200000000ull) {
      EXPECT_EQ(1u, n);
      // The text length is again that of the file, although the texts themselves take 15 bytes.
      EXPECT_EQ(200000000u, dict.GetTextLength());
      EXPECT_STREQ("chi", dict.FindByKey("key")->chi);
    } else {
      EXPECT_EQ(0u, n);
      ExpectEmpty(dict);
    }
    unlink(path.c_str());
  }
}

TEST_F(BinaryFormTest, NameWithoutBackslashIsFoundInTheCurrentDirectory) {
  // The longer name is loaded first and the short one after it, so leftover characters of the old
  // path would show up in filePath.
  Write("a_rather_long_dictionary_name.bin", ThreeEntries());
  PoolBuilder pool;
  Write("s.bin", BinFile({pool.Entry("only", "one", "")}, pool.pool()));
  // Declared inside the test, so the old directory is restored before the fixture removes the
  // temporary one.
  ScopedWorkingDirectory cwd(dir_.path());
  char here[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(here, sizeof here));
  // Taken from getcwd and not from the fixture, because a symbolic link in the temporary path
  // would make the two differ.
  const std::string base = here;

  TBCStringDict dict;
  ASSERT_EQ(3u, dict.LoadFromBINFileA("a_rather_long_dictionary_name.bin"));
  EXPECT_EQ(base + "\\a_rather_long_dictionary_name.bin", dict.filePath);
  // A second load replaces the content and the path entirely.
  ASSERT_EQ(1u, dict.LoadFromBINFileA("s.bin"));
  EXPECT_EQ(base + "\\s.bin", dict.filePath);
  EXPECT_EQ(nullptr, dict.FindByKey("apple"));
  EXPECT_STREQ("one", dict.FindByKey("only")->chi);
  // The capacity shrinks from 3 to 1: it belongs to the new file and is not kept from the earlier
  // load.
  EXPECT_EQ(1u, dict.entryCapacity);
}

// Unlike a damaged or missing file, a path that cannot be resolved is refused before anything is
// cleared, so content and filePath both stay.
TEST_F(BinaryFormTest, UnresolvablePathLeavesTheDictionaryAsItWas) {
  TBCStringDict dict;
  const std::string good = Write("good.bin", ThreeEntries());
  ASSERT_EQ(3u, dict.LoadFromBINFileA(good.c_str()));
  // The leading backslash makes the loader take the name as a full path, so its own 301 characters
  // are what is too long.
  const std::string tooLong = "\\" + std::string(300, 'x');
  EXPECT_EQ(0u, dict.LoadFromBINFileA(tooLong.c_str()));
  EXPECT_EQ(3u, dict.entryCount);
  EXPECT_STREQ(good.c_str(), dict.filePath);
  EXPECT_NE(nullptr, dict.FindByKey("cheese"));
}

// A loaded pool counts as full, so the first changed text needs a larger block and goes behind
// everything loaded.
TEST_F(BinaryFormTest, FirstSetEngAfterALoadGrowsThePoolAtTheOldCapacity) {
  const Bytes file = ThreeEntries();
  TBCStringDict dict;
  ASSERT_EQ(3u, dict.LoadFromBINFileA(Write("three.bin", file).c_str()));
  const uint32_t size = static_cast<uint32_t>(file.size());
  EXPECT_EQ(1, dict.SetEng(2, "cheeses"));
  // With the 127-byte file this is 2 * 127 + 7 + 4 = 265, where 7 is the length of "cheeses".
  EXPECT_EQ(2 * size + 7 + 4, dict.textCapacity);
  // The new text starts at offset 127, the old capacity, and not at 47 where the loaded texts end.
  EXPECT_EQ(size, dict.entries[2].eng - dict.textPool);
  // The length grows by the 7 letters and 4 more bytes, from 127 to 138.
  EXPECT_EQ(size + 11, dict.textLength);
  // The untouched entries must still lead to their texts after the pool has grown.
  EXPECT_STREQ("fruit", dict.entries[0].remark);
  // "cheeses" still sorts after "bread", so the entry keeps its place and is found at index 2.
  EXPECT_EQ(dict.entries + 2, dict.FindByKey("cheeses"));
}

}  // namespace
}  // namespace vemtra
