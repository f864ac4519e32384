// Patch bundles as a translator makes them (bundle create) and a player
// installs them (apply): the manifest's hashes agree with the reference
// tool, a damaged bundle or another package is refused with nothing
// changed, and apply then restore gives the original back.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gtest/gtest.h"
#include "tests/cli/PatchFixtures.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PatchInvoker.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

namespace fs = std::filesystem;

// The XXH3-128 of a file as the reference tool (xxhsum -H2) gives it;
// empty when the tool is not installed.
std::string ReferenceHash(const ScopedTempDir& tmp, const std::string& path) {
  // Any nonzero status gives an empty string, so callers have to test for it before they compare
  // hashes.
  const VerbRun r = RunProgram(tmp, {"xxhsum", "-H2", path});
  if (r.status != 0) return std::string();
  // The tool prints the hash, a space and then the path, so cutting at the first space leaves the
  // hash alone. Output with no space in it would come back whole, since substr then runs to the
  // end.
  return r.out.substr(0, r.out.find(' '));
}

// The parse throws on text that is not JSON, so this is for manifests expected to be whole. The
// damaged-manifest case writes its text and leaves the reading to apply.
nlohmann::json ReadManifest(const std::string& bundle) {
  return nlohmann::json::parse(ReadText(bundle + "/manifest.json"));
}

// SetUp makes one bundle with bundle create and, apart from it, one patched package with the plain
// patch verb. The tests compare what the bundle claims and what apply writes with that second
// result, so the bundle is not measured against itself.
class BundleTest : public testing::Test {
 protected:
  // The ASSERT lines end SetUp on failure, and gtest then does not run the test body, so the tests
  // can rely on bundle_ and result_ being filled.
  void SetUp() override {
    inputs_ = EveryKindOfChange();
    work_ = tmp_.File("work");
    MakeDirectory(work_);
    written_ = WriteInputs(work_, inputs_);
    // A file in the replacement folder that is no replacement. It must stay out of the bundle, and
    // the exact path list in the first test would show it.
    WriteText(written_.replacements + "/notes.txt", "the translator's notes");
    bundle_ = tmp_.File("bundle");
    // Taken after notes.txt is written and before create runs, so a later difference can only come
    // from the commands. The bundle goes beside work_, not into it, and so does not count as a
    // change.
    beforeCreate_ = SnapshotTree(work_);
    const VerbRun r = Run({"bundle", "create", "--title", "Test patch", "--notes", "v1", bundle_,
                           written_.package, written_.replacements, written_.dictionary});
    ASSERT_EQ(r.status, 0) << r.err;
    created_ = r;
    // The result a plain patch of the same inputs gives.
    const std::string copy = tmp_.File("expected");
    // patch rewrites the package it is given, so it gets its own copy of the inputs. Run in work_,
    // it would destroy the original package that the later tests and the snapshot need.
    MakeDirectory(copy);
    const WrittenInputs expected = WriteInputs(copy, inputs_);
    ASSERT_EQ(Run({"patch", expected.package, expected.replacements, expected.dictionary}).status, 0);
    result_ = ReadBytes(expected.package);
  }

  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  // A fresh copy of the bundle and of the package for one case.
  std::string CaseFolder(const std::string& name, const Bytes& package) {
    // The folder lies directly under tmp_, so two cases in one test need different names to stay
    // apart.
    const std::string dir = tmp_.File(name);
    MakeDirectory(dir);
    // Without the recursive option only the files directly in the bundle would be copied, and the
    // replacements folder would be missing.
    fs::copy(bundle_, dir + "/bundle", fs::copy_options::recursive);
    WriteBytes(dir + "/pc_rpkg", package);
    return dir;
  }

  ScopedTempDir tmp_;
  PatchInputs inputs_;
  std::string work_;
  WrittenInputs written_;
  std::string bundle_;
  TreeSnapshot beforeCreate_;
  // Kept so that a test can read what create printed without running it a second time.
  VerbRun created_;
  // The bytes of the package after the plain patch run: the measure for the manifest's result size
  // and for each unforced apply of the intact bundle to the right package.
  Bytes result_;
};

TEST_F(BundleTest, CreateKeepsItsInputsAndHashesEveryFile) {
  EXPECT_EQ(SnapshotTree(work_), beforeCreate_);
  // The plain No.00000002 is reported as left out while No.00000002.s0 is in the list below, so
  // the two count as separate files.
  EXPECT_TRUE(TextContains(created_.err, "left out, as the patch does not use them: No.00000002, No.00000004"))
      << created_.err;

  const nlohmann::json manifest = ReadManifest(bundle_);
  EXPECT_EQ(manifest["format"], "rpkgpatch-bundle");
  EXPECT_EQ(manifest["version"], 1);
  EXPECT_EQ(manifest["title"], "Test patch");
  EXPECT_EQ(manifest["notes"], "v1");
  EXPECT_EQ(manifest["package"]["name"], "pc_rpkg");
  EXPECT_EQ(manifest["package"]["size"], inputs_.package.size());
  EXPECT_EQ(manifest["result"]["size"], result_.size());

  // Exactly the files the patch uses, each as in the translator's folder.
  std::vector<std::string> paths;
  for (const auto& file : manifest["files"]) paths.push_back(file["path"]);
  // Comparing vectors checks the order as well: the dictionary first, then the replacements by
  // name.
  EXPECT_EQ(paths, (std::vector<std::string>{"dictionary.txt", "replacements/No.00000001",
                                             "replacements/No.00000002.s0",
                                             "replacements/No.00000005.s1",
                                             "replacements/No.00000007"}));
  TreeSnapshot files = SnapshotTree(bundle_);
  // Five paths make seven entries. A stray file in the bundle that the manifest does not list
  // would make it eight.
  EXPECT_EQ(files.size(), paths.size() + 2);  // with manifest.json and the folder
  for (const auto& file : manifest["files"]) {
    const std::string path = file["path"];
    // The bundle stores the dictionary under a fixed name, so the translator's file is taken from
    // written_. A replacement's manifest path repeats the layout of work_, so it can be appended
    // to it.
    const std::string mine = path == "dictionary.txt" ? written_.dictionary : work_ + "/" + path;
    EXPECT_EQ(ReadBytes(bundle_ + "/" + path), ReadBytes(mine)) << path;
    EXPECT_EQ(file["size"], ReadBytes(mine).size()) << path;
  }

  // The hashes are the reference tool's XXH3-128.
  const std::string packageHash = ReferenceHash(tmp_, written_.package);
  // The skip leaves the test at once, so the checks that need no tool stand above it and still run
  // on a machine without xxhsum.
  if (packageHash.empty()) GTEST_SKIP() << "xxhsum (Debian package xxhash) is not installed";
  EXPECT_EQ(manifest["package"]["xxh3_128"], packageHash);
  // Hashes the file that the separate patch run left in SetUp, the same one result_ was read from.
  EXPECT_EQ(manifest["result"]["xxh3_128"], ReferenceHash(tmp_, tmp_.File("expected/pc_rpkg")));
  for (const auto& file : manifest["files"]) {
    EXPECT_EQ(file["xxh3_128"], ReferenceHash(tmp_, bundle_ + "/" + std::string(file["path"])));
  }
}

TEST_F(BundleTest, CreateRefusesAnExistingFolderAndRemovesWhatAFailureWrote) {
  // SetUp has already made bundle_ and the other arguments are good, so the existing folder is the
  // only reason to refuse.
  const VerbRun exists = Run({"bundle", "create", bundle_, written_.package, written_.replacements,
                              written_.dictionary});
  EXPECT_EQ(exists.status, 1);
  EXPECT_TRUE(TextContains(exists.err, "exists already")) << exists.err;

  // A package the run refuses: no bundle folder is left behind.
  WriteText(tmp_.File("not-a-package"), "text, not a package");
  const VerbRun refused = Run({"bundle", "create", tmp_.File("b2"), tmp_.File("not-a-package"),
                               written_.replacements, written_.dictionary});
  EXPECT_EQ(refused.status, 1);
  EXPECT_FALSE(FileExists(tmp_.File("b2"))) << refused.err;
  // One comparison at the end covers both refused runs.
  EXPECT_EQ(SnapshotTree(work_), beforeCreate_);
}

TEST_F(BundleTest, ApplyPatchesTheRightPackageAndRestoreUndoesIt) {
  const std::string dir = CaseFolder("right", inputs_.package);
  const TreeSnapshot bundle = SnapshotTree(dir + "/bundle");
  const VerbRun r = Run({"apply", dir + "/bundle", dir + "/pc_rpkg"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), result_);
  // The paths quoted as the shell needs them (PlayerTest pastes the hint).
  EXPECT_TRUE(TextContains(r.err, "restore with: rpkgpatch restore ")) << r.err;
  EXPECT_TRUE(TextContains(r.err, ShownPath(dir + "/pc_rpkg.undo"))) << r.err;
  EXPECT_EQ(SnapshotTree(dir + "/bundle"), bundle);  // never consumed

  // The first run's undo file is still there, and for an unpatched package that alone is a
  // refusal. Here the run must end with 0, so finding the package already patched has to come
  // before that complaint.
  const VerbRun again = Run({"apply", dir + "/bundle", dir + "/pc_rpkg"});
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(TextContains(again.err, "already patched")) << again.err;
  EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), result_);

  // Restoring after the second apply also shows that the second run left the undo file usable.
  const VerbRun restore = Run({"restore", dir + "/pc_rpkg", dir + "/pc_rpkg.undo"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), inputs_.package);
}

// A change to a case's folder before apply, and what apply says.
struct Refusal {
  const char* name;
  // A case changes the bundle on disk through dir, but the package only through the reference. The
  // loop writes the package after this call, so a direct write to pc_rpkg would be lost.
  std::function<void(const std::string& dir, Bytes& package)> change;
  // Each of these must appear somewhere on stderr; their order is not checked.
  std::vector<std::string> messages;
};

TEST_F(BundleTest, ApplyRefusesWithNothingChanged) {
  const Bytes original = inputs_.package;
  // Two cases change the package, five spoil the bundle and the last one occupies the undo path.
  // The first package is 40 bytes short, so its size gives it away; the second keeps its size, so
  // only the hash can. The cut manifest text is 11 characters long, so the parser meets the end of
  // the input at column 12.
  const std::vector<Refusal> refusals = {
      {"another package",
       [](const std::string&, Bytes& p) { p = EveryKindOfChange().package; p.resize(p.size() - 40); },
       {"the patch was made for another version of pc_rpkg", "expected size " +
            std::to_string(original.size()), "found size " + std::to_string(original.size() - 40)}},
      {"the right size, other bytes",
       [](const std::string&, Bytes& p) { p[p.size() - 1] ^= 0x20; },
       {"the patch was made for another version", "found size " + std::to_string(original.size())}},
      {"a damaged replacement file",
       [](const std::string& d, Bytes&) {
         Bytes b = ReadBytes(d + "/bundle/replacements/No.00000001");
         // Flipping one bit keeps the file's size, so the damage shows only in the hash.
         b[7] ^= 1;
         WriteBytes(d + "/bundle/replacements/No.00000001", b);
       },
       {"No.00000001: is damaged", "download the bundle again"}},
      {"a missing dictionary",
       [](const std::string& d, Bytes&) { fs::remove(d + "/bundle/dictionary.txt"); },
       {"dictionary.txt: is missing from the bundle"}},
      {"a replacement file the manifest does not list",
       [](const std::string& d, Bytes&) { WriteText(d + "/bundle/replacements/No.00000006", "extra"); },
       {"No.00000006: is not listed in the bundle's manifest"}},
      {"a damaged manifest",
       [](const std::string& d, Bytes&) { WriteText(d + "/bundle/manifest.json", "{\"format\": "); },
       {"manifest.json: is not valid JSON at line 1, column 12"}},
      {"a manifest pointing outside the bundle",
       [](const std::string& d, Bytes&) {
         std::string m = ReadText(d + "/bundle/manifest.json");
         // 24 is the length of the path being replaced, 13 for "replacements/" and 11 for the
         // name. The two must change together, or the manifest would stop being valid JSON and
         // fail for another reason.
         m.replace(m.find("replacements/No.00000001"), 24, "../../pc_rpkg");
         WriteText(d + "/bundle/manifest.json", m);
       },
       {"\"../../pc_rpkg\" is not a file a bundle holds"}},
      {"an undo file already there",
       [](const std::string& d, Bytes&) { WriteText(d + "/pc_rpkg.undo", "an older undo file"); },
       {"pc_rpkg.undo: exists already"}},
  };
  int n = 0;
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    Bytes package = original;
    const std::string dir = CaseFolder("refusal" + std::to_string(n++), original);
    refusal.change(dir, package);
    WriteBytes(dir + "/pc_rpkg", package);
    // Taken after the case's own change, which would otherwise look like something apply did.
    const TreeSnapshot before = SnapshotTree(dir);
    const VerbRun r = Run({"apply", dir + "/bundle", dir + "/pc_rpkg"});
    EXPECT_EQ(r.status, 1);
    for (const std::string& message : refusal.messages) {
      EXPECT_TRUE(TextContains(r.err, message)) << message << "\n" << r.err;
    }
    EXPECT_TRUE(TextContains(r.err, "nothing was changed")) << r.err;
    // The snapshot takes in the whole case folder, so a newly written undo file would fail here as
    // well as a changed package or bundle.
    EXPECT_EQ(SnapshotTree(dir), before);
  }
}

TEST_F(BundleTest, ApplyStopsBeforeReplacingWhenTheResultIsNotTheBundles) {
  const std::string dir = CaseFolder("other-result", inputs_.package);
  nlohmann::json manifest = ReadManifest(dir + "/bundle");
  // Only the result's hash is altered. The package and the bundled files still match their
  // entries, so the run gets as far as checking the result.
  manifest["result"]["xxh3_128"] = "00000000000000000000000000000001";
  WriteText(dir + "/bundle/manifest.json", manifest.dump(2));
  const TreeSnapshot before = SnapshotTree(dir);
  const VerbRun r = Run({"apply", dir + "/bundle", dir + "/pc_rpkg"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(TextContains(r.err, "the patch did not give the bundle's result")) << r.err;
  EXPECT_TRUE(TextContains(r.err, "is unchanged")) << r.err;
  EXPECT_EQ(SnapshotTree(dir), before);  // no undo file left either
}

TEST_F(BundleTest, ForceAndAnotherUndoPath) {
  // --undo names another file when PACKAGE.undo exists.
  const std::string dir = CaseFolder("undo-elsewhere", inputs_.package);
  // The same state is refused in the test above when --undo is not given.
  WriteText(dir + "/pc_rpkg.undo", "an older undo file");
  const VerbRun r = Run({"apply", "--undo", dir + "/second.undo", dir + "/bundle", dir + "/pc_rpkg"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(dir + "/pc_rpkg.undo"), "an older undo file");
  EXPECT_EQ(Run({"restore", dir + "/pc_rpkg", dir + "/second.undo"}).status, 0);
  EXPECT_EQ(ReadBytes(dir + "/pc_rpkg"), inputs_.package);

  // --force patches another version; its result is not the bundle's, and
  // its undo file still gives it back.
  Bytes other = inputs_.package;
  // The same change as in the refusal of a package with the right size and other bytes, so without
  // --force this run would stop.
  other[other.size() - 1] ^= 0x20;
  const std::string forced = CaseFolder("forced", other);
  const VerbRun f = Run({"apply", "--force", forced + "/bundle", forced + "/pc_rpkg"});
  EXPECT_EQ(f.status, 0) << f.err;
  EXPECT_TRUE(TextContains(f.err, "forced: the result was not checked against the bundle")) << f.err;
  // This shows only that the patch did something; the restore below is what checks exact bytes.
  EXPECT_NE(ReadBytes(forced + "/pc_rpkg"), other);
  EXPECT_EQ(Run({"restore", forced + "/pc_rpkg", forced + "/pc_rpkg.undo"}).status, 0);
  // The undo file must bring back the package that was really patched, not the one the bundle was
  // made for.
  EXPECT_EQ(ReadBytes(forced + "/pc_rpkg"), other);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
