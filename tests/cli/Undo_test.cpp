// Undo files and rpkgpatch restore: a patch with an undo file, then restore,
// gives the original package byte for byte; restore refuses a package that
// is not the patched result and an undo file that is damaged, changing
// nothing.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/PatchFixtures.h"
#include "tests/support/PackageBuilder.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PatchInvoker.h"
#include "tests/support/TestFiles.h"
#include "tools/base/FileHash.h"
#include "tools/bundle/UndoFile.h"

namespace vemtra {
namespace test {
namespace {

class UndoTest : public testing::Test {
 protected:
  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  // Writes inputs into a new folder and patches its package with an undo
  // file there; returns the folder.
  std::string PatchWithUndo(const PatchInputs& inputs, const std::string& folder) {
    const std::string dir = tmp_.File(folder);
    MakeDirectory(dir);
    const WrittenInputs in = WriteInputs(dir, inputs);
    beforePatch_ = SnapshotTree(dir);
    const VerbRun r = Run({"patch", "--undo", dir + "/pc_rpkg.undo", in.package,
                           in.replacements, in.dictionary});
    EXPECT_EQ(r.status, 0) << inputs.name << ": " << r.err;
    EXPECT_TRUE(TextContains(r.err, "restore with: rpkgpatch restore")) << r.err;
    return dir;
  }

  ScopedTempDir tmp_;
  TreeSnapshot beforePatch_;  // the last folder PatchWithUndo made, before the patch
};

TEST_F(UndoTest, RestoreGivesTheOriginalByteForByte) {
  int n = 0;
  for (const PatchInputs& inputs : UndoCases()) {
    SCOPED_TRACE(inputs.name);
    const std::string dir = PatchWithUndo(inputs, "case" + std::to_string(n++));
    const std::string package = dir + "/pc_rpkg";
    const std::string undo = dir + "/pc_rpkg.undo";
    ASSERT_TRUE(FileExists(undo));

    const VerbRun r = Run({"restore", package, undo});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(TextContains(r.err, "restored " + ShownPath(package))) << r.err;
    EXPECT_EQ(ReadBytes(package), inputs.package);
    // The inputs as they were, the undo file kept, nothing else left.
    TreeSnapshot after = SnapshotTree(dir);
    EXPECT_EQ(after.erase("pc_rpkg.undo"), 1u);
    EXPECT_EQ(after, beforePatch_);

    // A second restore finds the original and changes nothing.
    const VerbRun again = Run({"restore", package, undo});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(TextContains(again.err, "is the original package already")) << again.err;
    EXPECT_EQ(ReadBytes(package), inputs.package);
  }
}

TEST_F(UndoTest, WorksOnAVolumeWithoutHardLinks) {
  // There the run replaces the package itself; the undo file is written from
  // within the run, once its output is complete.
  if (UnderWine()) GTEST_SKIP() << "a preloaded POSIX library stands for the volume";
  const char* buildDir = std::getenv("VEMTRA_BUILD_DIR");
  ASSERT_NE(buildDir, nullptr);
  const std::string noLinks = std::string(buildDir) + "/tests/libvemtra_no_links.so";
  ASSERT_TRUE(FileExists(noLinks));
  const PatchInputs inputs = EveryKindOfChange();
  const std::string dir = tmp_.File("no-links");
  MakeDirectory(dir);
  const WrittenInputs in = WriteInputs(dir, inputs);
  const VerbRun r = RunProgram(tmp_, {"env", "LD_PRELOAD=" + noLinks, "ASAN_OPTIONS=verify_asan_link_order=0",
                                      RpkgpatchPath(), "patch", "--undo", dir + "/pc_rpkg.undo",
                                      in.package, in.replacements, in.dictionary});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadBytes(in.package), inputs.package);
  const VerbRun restore = Run({"restore", in.package, dir + "/pc_rpkg.undo"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(ReadBytes(in.package), inputs.package);
}

TEST_F(UndoTest, OpensTheDictionaryOnceAndReadsTheStagedCopyOnce) {
  // The host checks the user's dictionary, warns about it, compares it with
  // the package and plans with one open; the run reads its staged copy; the
  // undo writer takes the chunks from the plan and reads neither.
  if (UnderWine()) GTEST_SKIP() << "a preloaded POSIX library counts the reads";
  const char* buildDir = std::getenv("VEMTRA_BUILD_DIR");
  ASSERT_NE(buildDir, nullptr);
  const std::string counter = std::string(buildDir) + "/tests/libvemtra_count_reads.so";
  ASSERT_TRUE(FileExists(counter));
  const std::string dir = tmp_.File("counted");
  MakeDirectory(dir);
  const WrittenInputs in = WriteInputs(dir, EveryKindOfChange());
  const std::string counts = tmp_.File("counts.txt");
  const VerbRun r = RunProgram(
      tmp_, {"env", "LD_PRELOAD=" + counter, "ASAN_OPTIONS=verify_asan_link_order=0",
             "VEMTRA_COUNT_READS=" + dir, "VEMTRA_COUNT_READS_OUT=" + counts, RpkgpatchPath(),
             "patch", "--undo", dir + "/pc_rpkg.undo", in.package, in.replacements, in.dictionary});
  ASSERT_EQ(r.status, 0) << r.err;
  // Lines "READS OPENS PATH".
  int userReads = 0, userOpens = 0, stagedReads = 0;
  std::istringstream lines(ReadText(counts));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int reads = 0, opens = 0;
    std::string path;
    fields >> reads >> opens;
    std::getline(fields >> std::ws, path);
    if (path.size() < 15 || path.compare(path.size() - 15, 15, "/dictionary.txt") != 0) continue;
    if (path == in.dictionary) {
      userReads += reads;
      userOpens += opens;
    } else {
      stagedReads += reads;
    }
  }
  EXPECT_EQ(userOpens, 1) << ReadText(counts);
  EXPECT_EQ(userReads, 1) << ReadText(counts);
  EXPECT_EQ(stagedReads, 1) << ReadText(counts);
}

TEST_F(UndoTest, UndoFileHoldsOnlyWhatThePatchChanged) {
  const PatchInputs inputs = EveryKindOfChange();
  const std::string dir = PatchWithUndo(inputs, "every");
  // Stored: header, table block and gap, the replaced entries (1, 2, 5, 7:
  // 300 + 200 + 90 + 50 bytes) and the three rewritten subtitle chunks.
  const ReadPackage original = ReadPackageBytes(inputs.package);
  ASSERT_TRUE(original.ok);
  const uint64_t prefix = original.entries[0].dataOffset;
  const uint64_t replaced = 300 + 200 + 90 + 50 + 26;  // the last entry's extent holds the trailer
  UndoFile undo;
  ASSERT_EQ(ReadUndoFile((dir + "/pc_rpkg.undo").c_str(), true, &undo), UndoFault::kNone);
  const uint64_t chunks = undo.header.storedLength - prefix - replaced;
  EXPECT_GT(chunks, 3u * 0x34);
  EXPECT_LT(chunks, 3u * 0x80);
  EXPECT_LT(FileSize(dir + "/pc_rpkg.undo"), static_cast<int64_t>(inputs.package.size() / 2));
}

TEST_F(UndoTest, PatchRefusesAnExistingUndoFileAndLeavesNoneWhenItFails) {
  const PatchInputs inputs = EveryKindOfChange();
  const std::string dir = tmp_.File("refused");
  MakeDirectory(dir);
  const WrittenInputs in = WriteInputs(dir, inputs);
  WriteText(dir + "/pc_rpkg.undo", "the undo file of an earlier patch");
  TreeSnapshot before = SnapshotTree(dir);
  const VerbRun exists = Run({"patch", "--undo", dir + "/pc_rpkg.undo", in.package,
                              in.replacements, in.dictionary});
  EXPECT_EQ(exists.status, 1);
  EXPECT_TRUE(TextContains(exists.err, "pc_rpkg.undo: exists already")) << exists.err;
  EXPECT_EQ(SnapshotTree(dir), before);

  // A patch the host refuses writes no undo file.
  const VerbRun refused = Run({"patch", "--undo", dir + "/new.undo", in.package, in.replacements,
                               dir + "/no-such-dictionary.txt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(SnapshotTree(dir), before);
}

TEST_F(UndoTest, AnInterruptedRestoreLeavesThePackageAsItWas) {
  if (UnderWine()) GTEST_SKIP() << "POSIX signals";
  // Two entries, the last one's extent a sparse 512 MiB tail, so that the
  // rebuild takes a moment; entry 0 gets a replacement.
  PackageBuilder builder;
  builder.AddSubFile(Pattern(64, 1));
  builder.AddSubFile(Pattern(64, 2));
  const std::string dir = tmp_.File("large");
  MakeDirectory(dir);
  MakeDirectory(dir + "/replacements");
  WriteBytes(dir + "/replacements/No.00000000", Pattern(200, 3));
  const std::string package = dir + "/pc_rpkg";
  if (!MakeSparseFile(package, 512u << 20, 0, builder.Build())) GTEST_SKIP() << "no sparse files here";
  const VerbRun patch = Run({"patch", "--undo", dir + "/pc_rpkg.undo", package, dir + "/replacements", "-"});
  ASSERT_EQ(patch.status, 0) << patch.err;
  const FileDigest patched = HashFile(package.c_str());

  StartedProgram program =
      StartProgram(tmp_, {RpkgpatchPath(), "restore", package, dir + "/pc_rpkg.undo"});
  ASSERT_GT(program.pid, 0);
  // The signal comes while the original is being rebuilt, or earlier
  // (during the checks) on a busy machine; either way nothing may change.
  // The rebuild's temporary file carries the process id.
  const std::string temporary =
      package + ".rpkgpatch-" + std::to_string(program.pid) + "-0.restore";
  for (int i = 0; i < 3000 && !FileExists(temporary); ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  kill(program.pid, SIGINT);
  const ProgramRun r = WaitForProgram(program);
  if (r.status == 0) GTEST_SKIP() << "the restore ended before the signal came";
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_TRUE(TextContains(r.err, "interrupted; " + ShownPath(package) + " is unchanged")) << r.err;
  const FileDigest after = HashFile(package.c_str());
  EXPECT_EQ(after.size, patched.size);
  EXPECT_TRUE(after.hash == patched.hash);
  EXPECT_FALSE(FileExists(temporary));
}

// Damage done to an undo file, and what restore says about it.
struct Damage {
  const char* name;
  void (*apply)(Bytes& undo);
  const char* message;
};

const Damage kDamages[] = {
    {"truncated in the stored data", [](Bytes& u) { u.resize(u.size() - 1); }, "is truncated"},
    {"truncated in the header", [](Bytes& u) { u.resize(50); }, "is not an undo file"},
    {"empty", [](Bytes& u) { u.clear(); }, "is not an undo file"},
    {"a byte appended", [](Bytes& u) { u.push_back(0); }, "is truncated or damaged"},
    {"a flipped byte in the stored data", [](Bytes& u) { u[u.size() - 3] ^= 0x40; },
     "do not match their hash"},
    {"a flipped byte in a piece", [](Bytes& u) { u[kUndoHeaderSize + 17] ^= 0x01; },
     "damaged"},
    {"a flipped byte in the original's hash", [](Bytes& u) { u[30] ^= 0x01; },
     "its header does not match its check"},
    {"another magic", [](Bytes& u) { u[0] = 'X'; }, "is not an undo file"},
};

TEST_F(UndoTest, RestoreRefusesDamagedUndoFilesChangingNothing) {
  const std::string dir = PatchWithUndo(EveryKindOfChange(), "every");
  const std::string package = dir + "/pc_rpkg";
  const std::string undo = dir + "/pc_rpkg.undo";
  const Bytes good = ReadBytes(undo);
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    Bytes bad = good;
    damage.apply(bad);
    WriteBytes(undo, bad);
    const TreeSnapshot before = SnapshotTree(dir);
    const VerbRun r = Run({"restore", package, undo});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(TextContains(r.err, ShownPath(undo) + ": ")) << r.err;
    EXPECT_TRUE(TextContains(r.err, damage.message)) << r.err;
    EXPECT_TRUE(TextContains(r.err, "the package is unchanged")) << r.err;
    EXPECT_EQ(SnapshotTree(dir), before);
  }
  const VerbRun missing = Run({"restore", package, dir + "/none.undo"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(TextContains(missing.err, "cannot be read")) << missing.err;
}

TEST_F(UndoTest, RestoreRefusesAPackageThatIsNotThePatchedResult) {
  const PatchInputs inputs = EveryKindOfChange();
  const std::string dir = PatchWithUndo(inputs, "every");
  const std::string package = dir + "/pc_rpkg";
  const std::string undo = dir + "/pc_rpkg.undo";
  Bytes changed = ReadBytes(package);
  changed[changed.size() / 2] ^= 1;  // same size, other bytes
  const std::vector<std::pair<std::string, Bytes>> others = {
      {"same size, one byte changed", changed},
      {"shorter", Bytes(changed.begin(), changed.end() - 1)},
      {"another file", Pattern(777, 3)},
  };
  // A read-only package is refused before the rebuild: it could not be replaced.
  MakeReadOnly(package);
  const VerbRun readOnly = Run({"restore", package, undo});
  EXPECT_EQ(readOnly.status, 1);
  EXPECT_TRUE(TextContains(readOnly.err, "is read-only")) << readOnly.err;
  chmod(package.c_str(), 0644);

  for (const auto& other : others) {
    SCOPED_TRACE(other.first);
    WriteBytes(package, other.second);
    const TreeSnapshot before = SnapshotTree(dir);
    const VerbRun r = Run({"restore", package, undo});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(TextContains(r.err, "is not the patched package this undo file restores")) << r.err;
    EXPECT_TRUE(TextContains(r.err, "found size " + std::to_string(other.second.size()))) << r.err;
    EXPECT_EQ(SnapshotTree(dir), before);
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
