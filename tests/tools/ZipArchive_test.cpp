// The zip container of one-file bundles against the field's own tools:
// what we write passes unzip -t, Python's zipfile and 7-Zip (stored,
// deflated, with Zip64 records), what Info-ZIP zip and Python write (stored
// and deflated, Zip64 too) we read byte for byte, and damaged archives are
// refused with a reason.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"
#include "tools/bundle/ZipArchive.h"

namespace vemtra {
namespace test {
namespace {

// Checks a zip writer and a zip reader against independent programs, so that a mistake shared by
// both sides cannot hide. The fixture puts the same three source files in a temporary directory
// before each test and keeps the contents of the two large ones in memory for comparison. Archives
// come from WriteOurs or from a command run as a child process, and reading always goes through
// Open, then Find, then Extract. The refusal tests patch bytes of a finished archive at computed
// offsets, so they depend on the exact layout of its headers.
bool HaveProgram(const ScopedTempDir& tmp, const std::string& name) {
  return RunProgram(tmp, {"sh", "-c", "command -v " + name}).status == 0;
}

// The entry's bytes as our reader extracts them; *error set on refusal.
bool ExtractAll(ZipReader& zip, const std::string& name, std::string* bytes, std::string* error) {
  const ZipEntry* entry = zip.Find(name);
  // A missing name is reported through the same error string as a refusal by the reader, and bytes
  // keeps its earlier content.
  if (entry == nullptr) {
    *error = "no entry " + name;
    return false;
  }
  // Callers reuse one string for several entries, and the sink below only appends, so the previous
  // entry must go first. After a failed extraction the string may hold the part delivered so far.
  bytes->clear();
  return zip.Extract(
      *entry,
      [&](const uint8_t* data, size_t length) {
        bytes->append(reinterpret_cast<const char*>(data), length);
        return true;
      },
      error);
}

class ZipArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    // Two windows and a bit of bytes deflate cannot shrink, a text that it
    // can, and an empty file.
    std::mt19937 random(7);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    noise_.resize(2 * kToolWindowSize + 12345);
    for (char& c : noise_) c = static_cast<char>(random());
    // Only 97 different lines occur, each 26 or 27 bytes long, so about 538 KB of text repeats
    // itself every 2609 bytes.
    for (int i = 0; i < 20000; ++i)
      text_ += "line " + std::to_string(i % 97) + " of the dictionary\r\n";
    MakeDirectory(tmp_.File("src"));
    WriteText(tmp_.File("src/noise.bin"), noise_);
    WriteText(tmp_.File("src/text.txt"), text_);
    WriteText(tmp_.File("src/empty"), "");
  }

  // Writes the three files (and a folder entry) with our writer.
  std::string WriteOurs(const std::string& name, bool store, bool zip64) {
    // The checks here are EXPECT because ASSERT needs a function returning void. After a failure
    // the path is still returned, and the caller's checks then run on whatever was written.
    const std::string path = tmp_.File(name);
    ZipWriter zip;
    std::string error;
    if (zip64) zip.ForceZip64();
    EXPECT_TRUE(zip.Create(path, &error)) << error;
    EXPECT_TRUE(zip.AddBytes("dir/", "", true, &error)) << error;
    EXPECT_TRUE(zip.AddFile("dir/noise.bin", tmp_.File("src/noise.bin"), store, false, &error))
        << error;
    EXPECT_TRUE(zip.AddFile("text.txt", tmp_.File("src/text.txt"), store, false, &error)) << error;
    // The fourth argument is true for this entry alone; the Python script checks its effect as
    // execute bits in the entry's external attributes.
    EXPECT_TRUE(zip.AddFile("empty", tmp_.File("src/empty"), store, true, &error)) << error;
    EXPECT_TRUE(zip.Finish(&error)) << error;
    return path;
  }

  void ExpectOurReaderGets(const std::string& path, const std::string& noiseName,
                           const std::string& textName) {
    ZipReader zip;
    std::string error;
    ASSERT_TRUE(zip.Open(path, &error)) << error;
    std::string bytes;
    ASSERT_TRUE(ExtractAll(zip, noiseName, &bytes, &error)) << error;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole binary content, as
    // EXPECT_EQ would.
    EXPECT_TRUE(bytes == noise_);
    ASSERT_TRUE(ExtractAll(zip, textName, &bytes, &error)) << error;
    EXPECT_TRUE(bytes == text_);
  }

  ScopedTempDir tmp_;
  std::string noise_;
  std::string text_;
};

TEST_F(ZipArchiveTest, StandardToolsReadWhatWeWrite) {
  struct Case {
    const char* name;
    bool store;
    bool zip64;
  };
  const bool have7z = HaveProgram(tmp_, "7z");
  for (const Case c : {Case{"stored.zip", true, false}, Case{"deflated.zip", false, false},
                       Case{"zip64.zip", false, true}, Case{"zip64-stored.zip", true, true}}) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteOurs(c.name, c.store, c.zip64);
    const ProgramRun unzip = RunProgram(tmp_, {"unzip", "-t", path});
    EXPECT_EQ(unzip.status, 0) << unzip.out << unzip.err;
    EXPECT_NE(unzip.out.find("No errors detected"), std::string::npos) << unzip.out;
    // testzip returns None when every CRC matches. The list of names also pins the order of the
    // directory, so it must follow the order of the Add calls in WriteOurs. The upper 16 bits of
    // external_attr hold the Unix mode.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "assert open(sys.argv[2], 'rb').read() == z.read('dir/noise.bin')\n"
        "assert open(sys.argv[3], 'rb').read() == z.read('text.txt')\n"
        "assert z.read('empty') == b''\n"
        "assert [i.filename for i in z.infolist()] == ['dir/', 'dir/noise.bin', 'text.txt', "
        "'empty']\n"
        "assert z.getinfo('dir/').is_dir()\n"
        "assert (z.getinfo('empty').external_attr >> 16) & 0o111\n";
    const ProgramRun python = RunProgram(
        tmp_,
        {"python3", "-c", script, path, tmp_.File("src/noise.bin"), tmp_.File("src/text.txt")});
    EXPECT_EQ(python.status, 0) << python.err;
    if (have7z) {
      const ProgramRun sevenZip = RunProgram(tmp_, {"7z", "t", path});
      EXPECT_EQ(sevenZip.status, 0) << sevenZip.out;
      EXPECT_NE(sevenZip.out.find("Everything is Ok"), std::string::npos) << sevenZip.out;
    }
    ExpectOurReaderGets(path, "dir/noise.bin", "text.txt");
  }
  // Skipping leaves the test at once, so it comes after the loop, when the other tools have
  // checked all four archives.
  if (!have7z)
    GTEST_SKIP() << "7z (Debian package p7zip-full) is not installed; checked without it";
}

TEST_F(ZipArchiveTest, WeReadWhatStandardToolsWrite) {
  const std::string source = tmp_.File("src");
  struct Case {
    const char* name;
    std::vector<std::string> command;
  };
  // The entries are written through z.open because force_zip64 is an argument of that call. The
  // second argument is zipfile's method number, 0 for stored and 8 for deflated.
  const std::string python =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w', compression=int(sys.argv[2]))\n"
      "for n in ('noise.bin', 'text.txt'):\n"
      "    with open(sys.argv[3] + '/' + n, 'rb') as f, z.open(n, 'w', force_zip64=sys.argv[4] == "
      "'1') as o:\n"
      "        o.write(f.read())\n"
      "z.close()\n";
  // In the shell commands the word after the script becomes $0, so source is $1 and the archive is
  // $2. Changing into source first gives entry names without a src/ prefix, which the names looked
  // up below rely on.
  const std::vector<Case> cases = {
      {"zip-deflated.zip",
       {"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" .", "sh", source,
        tmp_.File("zip-deflated.zip")}},
      {"zip-stored.zip",
       {"sh", "-c", "cd \"$1\" && zip -q -0 -r \"$2\" .", "sh", source,
        tmp_.File("zip-stored.zip")}},
      {"python-stored.zip",
       {"python3", "-c", python, tmp_.File("python-stored.zip"), "0", source, "0"}},
      {"python-deflated.zip",
       {"python3", "-c", python, tmp_.File("python-deflated.zip"), "8", source, "0"}},
      {"python-zip64.zip",
       {"python3", "-c", python, tmp_.File("python-zip64.zip"), "8", source, "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun made = RunProgram(tmp_, c.command);
    ASSERT_EQ(made.status, 0) << made.err;
    ExpectOurReaderGets(tmp_.File(c.name), "noise.bin", "text.txt");
  }
}

TEST_F(ZipArchiveTest, DamagedArchivesAreRefusedWithAReason) {
  const std::string good = WriteOurs("good.zip", true, false);
  const Bytes bytes = ReadBytes(good);
  // Offsets into the stored archive: the first entry is "dir/" (34 bytes of
  // header and name), then dir/noise.bin's local header and data.
  const size_t noiseHeader = 30 + 4;
  // The name dir/noise.bin has 13 bytes, so the data starts at 34 + 30 + 13 = 77. This holds only
  // while the writer puts no extra field in these local headers.
  const size_t noiseData = noiseHeader + 30 + 13;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* openFault;     // refused by Open; null: opens
    // Must be set whenever openFault is null, since the loop then searches the error for it.
    const char* extractFault;  // refused by extracting dir/noise.bin
  };
  const std::vector<Case> cases = {
      {"truncated", [](Bytes& b) { b.resize(b.size() / 2); }, "no end of central directory",
       nullptr},
      {"not a zip", [](Bytes& b) { b.assign(100, 'x'); }, "no end of central directory", nullptr},
      {"flipped data byte", [&](Bytes& b) { b[noiseData + 5] ^= 1; }, nullptr, "CRC-32"},
      {"local name differs", [&](Bytes& b) { b[noiseHeader + 30] = 'D'; }, nullptr, "local header"},
      {"local signature", [&](Bytes& b) { b[noiseHeader] = 'Q'; }, nullptr, "local header"},
      {"directory moved",
       [](Bytes& b) { StoreU32(&b[b.size() - 6], LoadU32(&b[b.size() - 6]) + 1); },
       "central directory", nullptr},
      {"encrypted flag",
       [&](Bytes& b) {
         // The central record of dir/noise.bin is the second one.
         const size_t directory = LoadU32(&b[b.size() - 6]);
         // A central record has 46 fixed bytes before its name, so the record of "dir/" takes 50
         // when it has no extra field or comment.
         const size_t second = directory + 46 + 4;
         // Bit 0 of the flags at offset 8 marks encryption; the local header keeps its own flags
         // unchanged.
         b[second + 8] |= 1;
       },
       nullptr, "encrypted"},
      {"size claims fewer bytes",
       [&](Bytes& b) {
         const size_t directory = LoadU32(&b[b.size() - 6]);
         const size_t second = directory + 46 + 4;
         // Offset 24 is the uncompressed size. The compressed size at offset 20 stays, so the
         // stored data is one byte longer than the entry claims.
         StoreU32(&b[second + 24], LoadU32(&b[second + 24]) - 1);
       },
       nullptr, "runs past its bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so no damage carries over to the next.
    Bytes damaged = bytes;
    c.damage(damaged);
    const std::string path = tmp_.File(std::string(c.name) + ".zip");
    WriteBytes(path, damaged);
    ZipReader zip;
    std::string error;
    const bool opened = zip.Open(path, &error);
    if (c.openFault != nullptr) {
      EXPECT_FALSE(opened);
      EXPECT_NE(error.find(c.openFault), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(opened) << error;
    std::string out;
    EXPECT_FALSE(ExtractAll(zip, "dir/noise.bin", &out, &error));
    EXPECT_NE(error.find(c.extractFault), std::string::npos) << error;
  }
}

TEST_F(ZipArchiveTest, DeflatedEntryThatInflatesPastItsSizeStopsThere) {
  // Python writes a deflated entry; its directory then claims one byte less.
  const std::string path = tmp_.File("bomb.zip");
  const ProgramRun made =
      RunProgram(tmp_, {"python3", "-c",
                        "import sys, zipfile\n"
                        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                        "z.writestr('zeros', b'\\0' * 5000000)\n"
                        "z.close()\n",
                        path});
  ASSERT_EQ(made.status, 0) << made.err;
  Bytes b = ReadBytes(path);
  const size_t directory = LoadU32(&b[b.size() - 6]);
  // The archive has a single entry, so its record starts right at the directory's offset.
  StoreU32(&b[directory + 24], 4999999);
  WriteBytes(path, b);
  ZipReader zip;
  std::string error;
  ASSERT_TRUE(zip.Open(path, &error)) << error;
  uint64_t delivered = 0;
  EXPECT_FALSE(zip.Extract(
      *zip.Find("zeros"),
      [&](const uint8_t*, size_t length) {
        delivered += length;
        return true;
      },
      &error));
  EXPECT_NE(error.find("more bytes than its directory record says"), std::string::npos) << error;
  // Refusing is not enough: the sink must not have received even the one byte beyond the claimed
  // size before the error.
  EXPECT_LE(delivered, 4999999u);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
