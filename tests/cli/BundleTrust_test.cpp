// A bundle or undo file someone else made cannot hurt the player: each
// crafted case is refused before anything changes, reads nothing outside
// the bundle, never blocks on a FIFO, and shows the manifest's text
// escaped and cut. Restore keeps what patch keeps (the link, the mode and
// owner), and leftovers of killed runs are named and removed by the next
// run.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "gtest/gtest.h"
#include "tests/cli/PatchFixtures.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PatchInvoker.h"
#include "tests/support/TestFiles.h"
#include "tools/base/FileHash.h"
#include "tools/bundle/UndoFile.h"
#include "util/Coding.h"

namespace vemtra {
namespace test {
namespace {

namespace fs = std::filesystem;

// Gives each test a bundle, the original package and the bytes a patch makes of it. Tests never
// work on the shared bundle folder itself: CaseFolder copies it, so a case can damage its copy
// without touching the next one.
class TrustTest : public testing::Test {
 protected:
  void SetUp() override {
    inputs_ = EveryKindOfChange();
    const std::string work = tmp_.File("work");
    MakeDirectory(work);
    const WrittenInputs in = WriteInputs(work, inputs_);
    bundle_ = tmp_.File("bundle");
    // The bundle is made before the patch runs, because patch changes in.package in place and a
    // bundle has to be made from the original.
    const VerbRun r =
        Run({"bundle", "create", bundle_, in.package, in.replacements, in.dictionary});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Run({"patch", in.package, in.replacements, in.dictionary}).status, 0);
    // Read back after the patch, so a test of apply compares against what patch itself wrote for
    // the same inputs.
    result_ = ReadBytes(in.package);
  }

  // Every run ends on its own: a run that blocked would be killed after
  // two minutes and fail its case.
  VerbRun Run(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"timeout", "--signal=KILL", "120"};
    for (const std::string& arg : RpkgpatchCommand(args)) command.push_back(arg);
    const VerbRun r = RunProgram(tmp_, command);
    return UnderWine() ? WithLineFeeds(r) : r;
  }

  // A fresh copy of the bundle and the original package for one case.
  std::string CaseFolder(const std::string& name) {
    const std::string dir = tmp_.File(name);
    MakeDirectory(dir);
    fs::copy(bundle_, dir + "/bundle", fs::copy_options::recursive);
    WriteBytes(dir + "/pc_rpkg", inputs_.package);
    return dir;
  }

  nlohmann::json Manifest(const std::string& dir) {
    return nlohmann::json::parse(ReadText(dir + "/bundle/manifest.json"));
  }

  ScopedTempDir tmp_;
  // The package in here stays the original; SetUp patches only the file written from it.
  PatchInputs inputs_;
  std::string bundle_;
  Bytes result_;
};

// A crafted change to a case's folder and what apply says about it.
struct Crafted {
  const char* name;
  bool needsPosix;  // links made here are no reparse points to Wine: skipped there
  // Runs on a fresh case folder. Edits to manifest are written back by the test afterwards; a case
  // that needs raw text instead writes manifest.json.new, which then takes the manifest's place.
  std::function<void(const std::string& dir, nlohmann::json& manifest)> craft;
  // Each of these has to occur in the error output.
  std::vector<std::string> messages;
  // Wine opens no FIFO (it never blocks), but cannot tell it from a file
  // that does not open: the first message there.
  const char* underWine = nullptr;
};

// Each case damages its own copy of the bundle, takes a snapshot of the folder and runs apply with
// and without --force. The run has to fail with the case's messages, print no raw escape
// character, keep its output short and leave the folder as the snapshot has it.
TEST_F(TrustTest, CraftedBundlesAreRefusedBeforeAnythingChanges) {
  // A file of the player's outside the bundle that no case may read.
  const std::string secret = tmp_.File("secret");
  WriteText(secret, "the player's private file");
  chmod(secret.c_str(), 0600);
  const std::vector<Crafted> cases = {
      {"a NUL in a listed path, a link after it",
       false,
       [&](const std::string& d, nlohmann::json& m) {
         // The length is given because a plain literal would end at the NUL: 24 characters before
         // it, the NUL, and 15 after it make 40.
         m["files"][1]["path"] = std::string("replacements/No.00000001\0/No.00000004.s0", 40);
         if (!UnderWine()) MakeSymlink(secret, d + "/bundle/replacements/No.00000004.s0");
       },
       {"is not a file a bundle holds", "\\x00"}},
      {"a control character in a listed path",
       false,
       [](const std::string&, nlohmann::json& m) {
         // The raw escape character goes into the manifest; the message has to show it as the four
         // characters \x1b.
         m["files"][1]["path"] = "replacements/No.00000001\x1b";
       },
       {"is not a file a bundle holds", "No.00000001\\x1b"}},
      {"manifest.json a FIFO",
       false,
       [](const std::string& d, nlohmann::json&) {
         fs::remove(d + "/bundle/manifest.json");
         ASSERT_EQ(mkfifo((d + "/bundle/manifest.json").c_str(), 0644), 0);
       },
       {"manifest.json: is a FIFO; a bundle holds plain files only"},
       "manifest.json: cannot be opened"},
      {"the dictionary a FIFO",
       false,
       [](const std::string& d, nlohmann::json&) {
         fs::remove(d + "/bundle/dictionary.txt");
         ASSERT_EQ(mkfifo((d + "/bundle/dictionary.txt").c_str(), 0644), 0);
       },
       {"dictionary.txt: is a FIFO; a bundle holds plain files only"},
       "dictionary.txt: cannot be opened"},
      {"a replacement a link to /dev/zero",
       true,
       [](const std::string& d, nlohmann::json&) {
         // Reading /dev/zero never reaches an end, so a run that followed the link would not
         // finish by itself.
         fs::remove(d + "/bundle/replacements/No.00000001");
         MakeSymlink("/dev/zero", d + "/bundle/replacements/No.00000001");
       },
       {"No.00000001: is a link; a bundle holds plain files only"}},
      {"a replacement a link to the right bytes outside the bundle",
       true,
       [&](const std::string& d, nlohmann::json&) {
         // The bytes behind the link are the right ones, so a comparison of contents would find
         // nothing wrong; only the check for links can refuse this case.
         fs::rename(d + "/bundle/replacements/No.00000001", d + "/outside");
         MakeSymlink(d + "/outside", d + "/bundle/replacements/No.00000001");
       },
       {"No.00000001: is a link; a bundle holds plain files only"}},
      {"the replacement folder a link to one outside",
       true,
       [](const std::string& d, nlohmann::json&) {
         // Here the files are plain and the folder above them is the link, so looking at the last
         // part of each path alone would miss it.
         fs::rename(d + "/bundle/replacements", d + "/elsewhere");
         MakeSymlink(d + "/elsewhere", d + "/bundle/replacements");
       },
       {"replacements: is a link; a bundle holds plain files only"}},
      {"a folder as dictionary.txt",
       false,
       [](const std::string& d, nlohmann::json&) {
         fs::remove(d + "/bundle/dictionary.txt");
         MakeDirectory(d + "/bundle/dictionary.txt");
       },
       {"dictionary.txt: is a folder; a bundle holds plain files only"}},
      {"a manifest over the size limit",
       false,
       [](const std::string&, nlohmann::json& m) { m["notes"] = std::string(2u << 20, 'n'); },
       {"manifest.json: is larger than a manifest is (1.0 MiB at most)"}},
      {"a manifest of brackets",
       false,
       [](const std::string& d, nlohmann::json&) {
         // A million brackets are about 977 KiB, below the 1.0 MiB limit, so the size check lets
         // them by and the depth check has to act. Eight levels are allowed, hence the ninth
         // bracket, column 9, is the one named.
         WriteText(d + "/bundle/manifest.json.new", std::string(1000000, '['));
       },
       {"manifest.json: nests deeper than a manifest does (8 levels) at line 1, column 9"}},
      {"escape sequences in the package's name (another version shows it)",
       false,
       [&](const std::string& d, nlohmann::json& m) {
         m["package"]["name"] = "\x1b[2J\x1b]0;owned\x07pc_rpkg";
         Bytes other = inputs_.package;
         // One flipped bit in the last byte makes the package neither the original nor the patched
         // one while its size stays the same. That leads apply to the message that shows the
         // manifest's name for it.
         other[other.size() - 1] ^= 1;
         WriteBytes(d + "/pc_rpkg", other);
       },
       {"another version of \\x1b[2J\\x1b]0;owned\\x07pc_rpkg"}},
      {"a 100,000-character path",
       false,
       [](const std::string&, nlohmann::json& m) {
         // The expected message ends in an ellipsis and a quote after a few x, and the test's
         // limit of 2000 bytes on the output fails if the path is printed whole.
         m["files"][1]["path"] = std::string(100000, 'x');
       },
       {"is not a file a bundle holds", "xxx\xE2\x80\xA6\""}},
  };
  int n = 0;
  for (const Crafted& c : cases) {
    SCOPED_TRACE(c.name);
    // Skipped before the folder is made, so n counts only the cases that run.
    if (c.needsPosix && UnderWine()) continue;
    const std::string dir = CaseFolder("case" + std::to_string(n++));
    nlohmann::json manifest = Manifest(dir);
    c.craft(dir, manifest);
    // A raw manifest wins over the edited one. Otherwise the edited one is written only over a
    // plain file: writing to the FIFO of the FIFO case would block the test, and symlink_status
    // looks at the entry itself without following a link.
    if (FileExists(dir + "/bundle/manifest.json.new")) {
      fs::rename(dir + "/bundle/manifest.json.new", dir + "/bundle/manifest.json");
    } else if (fs::is_regular_file(fs::symlink_status(dir + "/bundle/manifest.json"))) {
      WriteText(dir + "/bundle/manifest.json", manifest.dump(2));
    }
    // Taken after the crafting, so the comparison below sees only what apply changes.
    const TreeSnapshot before = SnapshotTree(dir);
    for (const char* force : {"", "--force"}) {
      std::vector<std::string> args = {"apply", dir + "/bundle", dir + "/pc_rpkg"};
      // The option goes in after the verb, giving apply --force, the bundle, the package.
      if (force[0] != '\0') args.insert(args.begin() + 1, force);
      const VerbRun r = Run(args);
      EXPECT_EQ(r.status, 1) << force << r.err;
      std::vector<std::string> messages = c.messages;
      // Under Wine the single message replaces the whole list, not just its first entry.
      if (UnderWine() && c.underWine != nullptr) messages = {c.underWine};
      for (const std::string& message : messages) {
        EXPECT_TRUE(TextContains(r.err, ShownUtf8(message))) << message << "\n" << r.err;
      }
      EXPECT_TRUE(TextContains(r.err, "nothing was changed")) << r.err;
      EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
      EXPECT_LT(r.err.size(), 2000u);
      EXPECT_EQ(SnapshotTree(dir), before);
      // The case of another package version is checked without --force only. It is recognised by
      // the words in its name, so renaming that case changes which runs it gets.
      if (std::string(c.name).find("another version") != std::string::npos) break;
    }
  }
}

TEST_F(TrustTest, ListedNamesMatchFilesByTheSystemsRule) {
  // The same file in other case: one file on Windows, none on POSIX.
  const std::string dir = CaseFolder("case");
  // Only the file is renamed; the manifest still lists No.00000001, so the outcome depends on how
  // the system compares names.
  fs::rename(dir + "/bundle/replacements/No.00000001", dir + "/bundle/replacements/nO.00000001");
  const VerbRun r = Run({"apply", dir + "/bundle", dir + "/pc_rpkg"});
  if (UnderWine()) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), result_);
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(TextContains(r.err, "No.00000001: is missing from the bundle")) << r.err;
    EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), inputs_.package);
  }
}

// An undo file made by hand: the header over the given pieces and data.
Bytes CraftUndo(uint64_t originalSize, const Hash128& originalHash, const Bytes& patched,
                const std::vector<UndoPiece>& pieces, const Bytes& stored) {
  // The header starts as zeros and is filled in last, once the body it describes is complete.
  // Every hash is computed properly, so a reader that refuses the result does so for what it says
  // and not for a damaged checksum.
  Bytes file(kUndoHeaderSize, 0);
  for (const UndoPiece& piece : pieces) {
    // A piece takes 24 bytes: kind and a zero word of four each, then offset and length of eight
    // each. Two pieces thus make a table of 48 bytes, and the stored data follows directly.
    PutU32(file, static_cast<uint32_t>(piece.kind));
    PutU32(file, 0);
    PutU64(file, piece.offset);
    PutU64(file, piece.length);
  }
  file.insert(file.end(), stored.begin(), stored.end());
  const auto putHash = [&](uint32_t at, const Hash128& hash) {
    uint8_t bytes[kHashBytes];
    StoreHash(hash, bytes);
    std::memcpy(file.data() + at, bytes, kHashBytes);
  };
  std::memcpy(file.data(), kUndoMagic, sizeof kUndoMagic);
  StoreLE32(file.data() + kUndoVersionOffset, kUndoVersion);
  StoreLE64(file.data() + kUndoOriginalSizeOffset, originalSize);
  putHash(kUndoOriginalHashOffset, originalHash);
  StoreLE64(file.data() + kUndoPatchedSizeOffset, patched.size());
  putHash(kUndoPatchedHashOffset, HashBytes(patched.data(), patched.size()));
  StoreLE64(file.data() + kUndoPieceCountOffset, pieces.size());
  StoreLE64(file.data() + kUndoStoredLengthOffset, stored.size());
  // Covers everything after the header, the piece table as well as the stored data, so both have
  // to be in place by now.
  putHash(kUndoBodyHashOffset,
          HashBytes(file.data() + kUndoHeaderSize, file.size() - kUndoHeaderSize));
  // Has to come last: it hashes all header bytes before its own field, the body hash included, and
  // any later change to them would make it wrong.
  StoreLE64(file.data() + kUndoHeaderCheckOffset, HashBytes64(file.data(), kUndoHeaderCheckOffset));
  return file;
}

// Three undo files that fit the package by their patched hash, or are no file at all, must each be
// refused with the folder left as it was.
TEST_F(TrustTest, CraftedUndoFilesAreRefusedBeforeAnythingIsWritten) {
  const std::string dir = tmp_.File("undo");
  MakeDirectory(dir);
  const std::string package = dir + "/pc_rpkg";
  const std::string undo = dir + "/pc_rpkg.undo";
  // The package holds the patched bytes, so the size and hash that CraftUndo puts in the header
  // match it and the refusal has to come from a later check.
  WriteBytes(package, result_);
  const std::string script = "#!/bin/sh\necho owned\n";
  const Bytes scriptBytes(script.begin(), script.end());
  std::vector<UndoPiece> copies;
  // Each piece copies the whole package from offset 0. The twenty pieces take 480 bytes of table,
  // yet they describe an original twenty times the package's size.
  for (int i = 0; i < 20; ++i) copies.push_back(UndoPiece{UndoPieceKind::kCopy, 0, result_.size()});
  Bytes twenty;
  for (int i = 0; i < 20; ++i) twenty.insert(twenty.end(), result_.begin(), result_.end());

  struct Case {
    const char* name;
    Bytes undo;  // empty: a FIFO
    const char* message;
  };
  const std::vector<Case> cases = {
      {"the right patched hash, rebuilding a shell script",
       CraftUndo(scriptBytes.size(), HashBytes(scriptBytes.data(), scriptBytes.size()), result_,
                 {UndoPiece{UndoPieceKind::kStored, 0, scriptBytes.size()}}, scriptBytes),
       "does not rebuild a pc_rpkg package"},
      {"twenty copies of the package from a small file",
       CraftUndo(twenty.size(), HashBytes(twenty.data(), twenty.size()), result_, copies, Bytes()),
       "its table of pieces is inconsistent"},
      {"a FIFO", Bytes(), UnderWine() ? "cannot be read" : "is a FIFO, not an undo file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's file, as mkfifo fails on a name that exists. On the first pass
    // there is nothing to remove, which is no error.
    fs::remove(undo);
    if (c.undo.empty()) {
      ASSERT_EQ(mkfifo(undo.c_str(), 0644), 0);
    } else {
      WriteBytes(undo, c.undo);
    }
    const TreeSnapshot before = SnapshotTree(dir);
    const VerbRun r = Run({"restore", package, undo});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(TextContains(r.err, c.message)) << r.err;
    EXPECT_TRUE(TextContains(r.err, "the package is unchanged")) << r.err;
    EXPECT_EQ(SnapshotTree(dir), before);
  }
}

TEST_F(TrustTest, RestoreReadsAPieceTableLargerThanItsWindow) {
  // 60,000 one-byte stored pieces: the table spans two of the reader's
  // windows.
  PackageBuilder builder;
  builder.AddSubFile(Pattern(60000, 5));
  const Bytes original = builder.Build();
  PackageBuilder patchedBuilder;
  patchedBuilder.AddSubFile(Pattern(100, 6));
  const Bytes patched = patchedBuilder.Build();
  std::vector<UndoPiece> pieces;
  // One piece for each byte of the original, its header and index included, so slightly more than
  // 60,000. At 24 bytes each the table is over 1,440,000 bytes. Piece i takes stored byte i, which
  // is why the original itself serves as the stored data.
  for (uint64_t i = 0; i < original.size(); ++i)
    pieces.push_back(UndoPiece{UndoPieceKind::kStored, i, 1});
  const std::string dir = tmp_.File("wide");
  MakeDirectory(dir);
  WriteBytes(dir + "/pc_rpkg", patched);
  WriteBytes(dir + "/pc_rpkg.undo",
             CraftUndo(original.size(), HashBytes(original.data(), original.size()), patched,
                       pieces, original));
  const VerbRun r = Run({"restore", dir + "/pc_rpkg", dir + "/pc_rpkg.undo"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Nothing is copied from the patched package, so a piece lost or read twice where two windows
  // meet would show up here as a wrong or missing byte.
  EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), original);
}

// A tmpfs of 1 MiB: what restore or patch --undo would write there is
// measured before anything is written.
class SmallVolume {
 public:
  // Mounting needs privileges, so a failure is kept in mounted_ and not reported here; the folder
  // is then an ordinary one without the size limit, and the caller has to ask mounted() before
  // relying on it.
  explicit SmallVolume(const std::string& path) : path_(path) {
    MakeDirectory(path);
    mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  // Unmounts only what the constructor mounted. The object is local to the test, so this runs
  // before the fixture's temporary folder goes away, also when the test ends early.
  ~SmallVolume() {
    if (mounted_) umount(path_.c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// Checks the free space twice on the same 1 MiB volume, first for restore and then for patch
// --undo. Both runs have to fail with the sizes in the message and leave the volume's files as
// they were.
TEST_F(TrustTest, TheFreeSpaceForWhatIsWrittenIsCheckedFirst) {
  if (UnderWine()) GTEST_SKIP() << "mounts are POSIX";
  const SmallVolume volume(tmp_.File("small"));
  if (!volume.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string dir = tmp_.File("small");

  // restore: a patched package of 400 KiB and an undo file (elsewhere) whose
  // original is 700 KiB, more than the 624 KiB free.
  PackageBuilder patchedBuilder;
  // The 36 bytes taken off are the 16-byte header and one 20-byte index entry, so the finished
  // package is 400 KiB exactly.
  patchedBuilder.AddSubFile(Pattern(400 * 1024 - 36, 1));
  const Bytes patched = patchedBuilder.Build();
  const Bytes stored = Pattern(300 * 1024, 2);
  Bytes original = patched;
  // The original is the patched package with 300 KiB more at its end, so one copy piece and one
  // stored piece rebuild it: 400 + 300 = 700 KiB.
  original.insert(original.end(), stored.begin(), stored.end());
  WriteBytes(dir + "/pc_rpkg", patched);
  WriteBytes(tmp_.File("big.undo"),
             CraftUndo(original.size(), HashBytes(original.data(), original.size()), patched,
                       {UndoPiece{UndoPieceKind::kCopy, 0, patched.size()},
                        UndoPiece{UndoPieceKind::kStored, 0, stored.size()}},
                       stored));
  TreeSnapshot before = SnapshotTree(dir);
  const VerbRun restore = Run({"restore", dir + "/pc_rpkg", tmp_.File("big.undo")});
  EXPECT_EQ(restore.status, 1);
  EXPECT_TRUE(TextContains(restore.err, "not enough free space: the run writes 700.0 KiB"))
      << restore.err;
  EXPECT_TRUE(TextContains(restore.err, "the package is unchanged")) << restore.err;
  EXPECT_EQ(SnapshotTree(dir), before);

  // patch --undo: the patched package (400 KiB) fits, with its undo file
  // (the 300 KiB replaced) it does not.
  PackageBuilder builder;
  // With a header of 16 bytes and two index entries of 20 the package is 56 bytes over 400 KiB,
  // which the message rounds to 400.1 KiB.
  builder.AddSubFile(Pattern(300 * 1024, 3));
  builder.AddSubFile(Pattern(100 * 1024, 4));
  WriteBytes(dir + "/pc_rpkg", builder.Build());
  const std::string replacements = tmp_.File("replacements");
  MakeDirectory(replacements);
  // The replacement is as long as the sub-file it replaces but differs in content, so the patched
  // package keeps its size and the undo file has to hold the old 300 KiB.
  WriteBytes(replacements + "/No.00000000", Pattern(300 * 1024, 5));
  // Taken anew, because the package on the volume was just replaced.
  before = SnapshotTree(dir);
  const VerbRun patch =
      Run({"patch", "--undo", dir + "/pc_rpkg.undo", dir + "/pc_rpkg", replacements, "-"});
  EXPECT_EQ(patch.status, 1);
  // The expected text stops before the free space, so the test does not depend on how much the
  // volume itself uses up.
  EXPECT_TRUE(TextContains(patch.err,
                           "not enough free space: the patched package (400.1 KiB) and the undo "
                           "file (up to 300.2 KiB) need 700.3 KiB, the volume has "))
      << patch.err;
  EXPECT_EQ(SnapshotTree(dir), before);
}

TEST_F(TrustTest, RestoreThroughALinkKeepsTheLinkTheModeAndTheOwner) {
  if (UnderWine()) GTEST_SKIP() << "POSIX links, modes and owners";
  const std::string dir = CaseFolder("link");
  const std::string game = dir + "/game";
  MakeDirectory(game);
  // The real package moves into a folder of its own and a link takes its old place. What a run
  // leaves beside the link and beside the real file can then be told apart.
  fs::rename(dir + "/pc_rpkg", game + "/pc_rpkg");
  MakeSymlink(game + "/pc_rpkg", dir + "/pc_rpkg");
  chmod((game + "/pc_rpkg").c_str(), 0640);
  // Only root may give a file to another user, so the owner is set and checked just in that case;
  // the mode is checked for everyone.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((game + "/pc_rpkg").c_str(), 1000, 1000), 0);
  }

  const VerbRun apply = Run({"apply", dir + "/bundle", dir + "/pc_rpkg"});
  ASSERT_EQ(apply.status, 0) << apply.err;
  EXPECT_EQ(ReadBytes(game + "/pc_rpkg"), result_);
  const VerbRun restore = Run({"restore", dir + "/pc_rpkg", dir + "/pc_rpkg.undo"});
  ASSERT_EQ(restore.status, 0) << restore.err;
  EXPECT_TRUE(TextContains(restore.err, "the file the link " + dir + "/pc_rpkg leads to"))
      << restore.err;
  // A restore that renamed its new file onto the given path would replace the link by a plain file
  // and fail here.
  EXPECT_TRUE(fs::is_symlink(dir + "/pc_rpkg"));
  EXPECT_EQ(ReadBytes(game + "/pc_rpkg"), inputs_.package);
  struct stat st;
  ASSERT_EQ(stat((game + "/pc_rpkg").c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
  // sticky.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1000u);
    EXPECT_EQ(st.st_gid, 1000u);
  }
  // The undo file belongs beside the link, so the folder of the real file must hold the package
  // alone, with no temporary file left over.
  EXPECT_EQ(ListNames(game), std::vector<std::string>{"pc_rpkg"});
}

// Lays out leftovers carrying the process number of a run that is over, next to files that must
// stay, and expects one apply to remove the former, name them with their sizes and still patch the
// package.
TEST_F(TrustTest, LeftoversOfKilledRunsAreNamedAndRemovedByTheNextRun) {
  const std::string dir = CaseFolder("leftovers");
  const std::string dead = std::to_string(DeadProcessId());
  const std::string staging = dir + "/.rpkgpatch-staging-" + dead + "-0";
  MakeDirectory(staging);
  MakeDirectory(staging + "/replacements");
  // Six bytes here and 17 in the dictionary make the 23 bytes reported for the staging folder.
  WriteText(staging + "/replacements/No.00000001", "staged");
  WriteText(staging + "/dictionary.txt", "staged dictionary");
  // A one-file bundle's files, extracted by a run that was killed.
  const std::string extracted = dir + "/.rpkgpatch-bundle-" + dead + "-0";
  MakeDirectory(extracted);
  MakeDirectory(extracted + "/replacements");
  // Six bytes here, 17 in the dictionary and 2 in the manifest make the 25 bytes reported for the
  // extracted bundle.
  WriteText(extracted + "/replacements/No.00000001", "zipped");
  WriteText(extracted + "/dictionary.txt", "zipped dictionary");
  WriteText(extracted + "/manifest.json", "{}");
  WriteBytes(dir + "/pc_rpkg.rpkgpatch-" + dead + "-0.tmp", Bytes(4096, 1));
  WriteBytes(dir + "/pc_rpkg.rpkgpatch-" + dead + "-1.restore", Bytes(100, 2));
  WriteBytes(dir + "/pc_rpkg.undo.rpkgpatch-" + dead + "-0.tmp", Bytes(10, 3));
  // Names of an earlier version beside their package, and (natively) a
  // file of a run going on now, this test's process, which stays.
  WriteBytes(dir + "/pc_rpkg.restore0", Bytes(7, 4));
  // This process is alive while apply runs, so its number marks the file as one in use.
  const std::string live = "pc_rpkg.rpkgpatch-" + std::to_string(getpid()) + "-0.tmp";
  if (!UnderWine()) WriteBytes(dir + "/" + live, Bytes(5, 5));
  // The name contains rpkgpatch but does not have the form of a leftover, so a match on that word
  // alone would delete a file of the player's.
  WriteText(dir + "/notes.rpkgpatch.txt", "the player's own file");

  const VerbRun r = Run({"apply", dir + "/bundle", dir + "/pc_rpkg"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The six are the staging folder, the extracted bundle, the .tmp and .restore files of the
  // package, the undo file's .tmp and pc_rpkg.restore0. A folder counts as one, whatever it holds.
  EXPECT_TRUE(TextContains(r.err, "removed 6 leftovers of an interrupted run")) << r.err;
  EXPECT_TRUE(TextContains(r.err, ".rpkgpatch-bundle-" + dead + "-0 (an extracted bundle, 25 bytes)"))
      << r.err;
  EXPECT_TRUE(TextContains(r.err, "pc_rpkg.rpkgpatch-" + dead + "-0.tmp (4.0 KiB)")) << r.err;
  EXPECT_TRUE(TextContains(r.err, ".rpkgpatch-staging-" + dead + "-0 (a staging folder, 23 bytes)"))
      << r.err;
  EXPECT_TRUE(TextContains(r.err, "freed")) << r.err;
  std::vector<std::string> kept = {"bundle", "notes.rpkgpatch.txt", "pc_rpkg", "pc_rpkg.undo"};
  if (!UnderWine()) {
    EXPECT_TRUE(TextContains(r.err, "left alone, as their run is still going on: " + live))
        << r.err;
    // Keeps the list in name order: pc_rpkg.rpkgpatch sorts after pc_rpkg and before pc_rpkg.undo.
    kept.insert(kept.begin() + 3, live);
  }
  EXPECT_EQ(ListNames(dir), kept);
  EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), result_);
}

TEST_F(TrustTest, AKilledApplyLeavesTheOriginalOrTheResultAndTheNextApplyTidiesUp) {
  if (UnderWine()) GTEST_SKIP() << "SIGKILL of a process under Wine";
  // Kills at growing delays, so that some land in each step of the run.
  for (int delay = 0; delay <= 512; delay = delay == 0 ? 1 : delay * 2) {
    // The delays are 0, 1, 2, 4 and so on up to 512 ms, eleven runs, each in a folder of its own.
    SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
    const std::string dir = CaseFolder("kill" + std::to_string(delay));
    // Started directly and not through Run, whose command begins with timeout: the signal has to
    // hit rpkgpatch itself, not a program wrapped around it.
    StartedProgram program =
        StartProgram(tmp_, {RpkgpatchPath(), "apply", dir + "/bundle", dir + "/pc_rpkg"});
    // Has to stop the test here, since kill with a pid of 0 or -1 would signal a whole group of
    // processes.
    ASSERT_GT(program.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(program.pid, SIGKILL);
    // Waits until the process is gone, so that nothing writes to the package while it is read
    // below.
    WaitForProgram(program);
    const Bytes after = ReadBytes(dir + "/pc_rpkg");
    // Either version is right, depending on when the kill landed; a mixture of the two or a cut
    // file is not.
    EXPECT_TRUE(after == inputs_.package || after == result_);
    // The next apply names what was left and goes on.
    const VerbRun again = Run({"apply", dir + "/bundle", dir + "/pc_rpkg"});
    // Has to succeed from both states, also when the killed run had already put the patched
    // package in place.
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), result_);
    std::vector<std::string> names = ListNames(dir);
    EXPECT_EQ(names, (std::vector<std::string>{"bundle", "pc_rpkg", "pc_rpkg.undo"})) << again.err;
    // Shows that the undo file still leads back to the original, even if the second apply found
    // the package patched already.
    EXPECT_EQ(Run({"restore", dir + "/pc_rpkg", dir + "/pc_rpkg.undo"}).status, 0);
    EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), inputs_.package);
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
