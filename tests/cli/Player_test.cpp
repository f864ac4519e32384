// The patcher's logic without its window: the package's state for each
// case, apply from a folder or a zip, again (already patched), restore byte
// for byte, Cancel at each stage with the package as it was and nothing
// left beside it, the refusals with their words, a newer bundle over an
// older one, the bundles beside the program and the log.
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/HostSystem.h"
#include "tests/cli/PatchFixtures.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/ZipBundle.h"
#include "tools/player/Player.h"

namespace vemtra {
namespace test {
namespace {

namespace fs = std::filesystem;

// Stops the run (as the window's Cancel does) at its stopAt-th progress
// call (0: never), counting them.
class CancellingProgress : public RunProgress {
 public:
  explicit CancellingProgress(int stopAt) : stopAt_(stopAt) {}
  bool Advance(uint64_t done, uint64_t total) override {
    // The count starts at one, so a stopAt_ of 0 is never met. The request is raised before the
    // base class's Advance runs, so this same call already has the interrupt pending.
    if (++calls_ == stopAt_) RequestInterrupt();
    return RunProgress::Advance(done, total);
  }
  int calls() const { return calls_; }

 private:
  int stopAt_;
  int calls_ = 0;
};

// Holds one source package and the same bundle in two forms, a folder and a zip made from that
// folder. Tests patch copies made by Game, not written_.package, which stays the source for a
// further Create.
class PatcherStepsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (UnderWine()) GTEST_SKIP() << "the tools' own logic, run natively";
    // The interrupt request lives outside the fixture, so one left set would stop the first run of
    // the next test. It is cleared at both ends for that reason.
    ClearInterrupt();
    const std::string work = tmp_.File("work");
    MakeDirectory(work);
    written_ = WriteInputs(work, EveryKindOfChange());
    original_ = ReadBytes(written_.package);
    folder_ = tmp_.File("bundle");
    Create(folder_, written_.dictionary);
    std::string error;
    zip_ = tmp_.File("bundle.zip");
    // The order matters here: Create must have filled the folder before its manifest can be read,
    // and the zip is written from both. manifest_ is kept because the damaged zip below is written
    // with it too.
    ASSERT_TRUE(ReadBundleManifestAt(folder_, &manifest_, &error)) << error;
    ASSERT_TRUE(WriteZipBundle(folder_, manifest_, zip_, "", &error)) << error;
  }
  void TearDown() override { ClearInterrupt(); }

  // An empty dictionary gives a bundle of the replacements alone. The source is the same package
  // on every call, so two bundles made here differ in their result and not in what they apply to.
  void Create(const std::string& dir, const std::string& dictionary) {
    BundleCreateRequest request;
    request.bundleDir = dir;
    request.source = written_.package;
    request.replacementDir = written_.replacements;
    request.dictionary = dictionary;
    request.title = "Test patch";
    const BundleCreateResult created = CreateBundle(request);
    ASSERT_TRUE(created.ok) << created.message;
  }

  // Each name gets a directory of its own with a single file in it, so a listing of that directory
  // shows whatever a run left beside the package.
  std::string Game(const std::string& name, const Bytes& bytes) {
    const std::string dir = tmp_.File(name);
    MakeDirectory(dir);
    WriteBytes(dir + "/pc_rpkg", bytes);
    return dir + "/pc_rpkg";
  }

  // Reads the manifest and examines the package afresh on each call, so the run acts on the
  // package as it is now and not on facts from before an earlier run. It takes a folder or a zip
  // alike.
  RunOutcome Apply(const std::string& bundle, const std::string& package, RunProgress* progress) {
    BundleManifest manifest;
    std::string error;
    EXPECT_TRUE(ReadBundleManifestAt(bundle, &manifest, &error)) << error;
    return RunApply(bundle, manifest, ExaminePackage(bundle, package), progress);
  }

  ScopedTempDir tmp_;
  WrittenInputs written_;
  Bytes original_;
  std::string folder_;
  std::string zip_;
  BundleManifest manifest_;
};

TEST_F(PatcherStepsTest, ApplyAgainAndRestoreFromAZip) {
  const std::string package = Game("game", original_);
  EXPECT_EQ(ExaminePackage(zip_, package).state, PlayerState::kOriginal);
  RunProgress progress;
  RunOutcome outcome = Apply(zip_, package, &progress);
  ASSERT_EQ(outcome.text, Text::kDonePatched) << outcome.message;
  EXPECT_TRUE(outcome.ok && outcome.changed);
  EXPECT_EQ(outcome.undoPath, package + ".undo");
  // The package and its undo file are all that may remain; a working file left by the run would
  // show up as a third name.
  EXPECT_EQ(ListNames(tmp_.File("game")), (std::vector<std::string>{"pc_rpkg", "pc_rpkg.undo"}));
  const Bytes patched = ReadBytes(package);

  // Examined after the patch because RunRestore below gets nothing but these facts and needs the
  // undo path in them. They still hold then, as the apply in between changes nothing.
  const PackageFacts facts = ExaminePackage(zip_, package);
  EXPECT_EQ(facts.state, PlayerState::kPatchedWithThis);
  EXPECT_EQ(facts.undoPath, package + ".undo");
  // The zip did the patching and the folder is applied now: both forms must count as the same
  // bundle.
  outcome = Apply(folder_, package, &progress);
  EXPECT_EQ(outcome.text, Text::kDoneAlready) << outcome.message;
  EXPECT_FALSE(outcome.changed);

  outcome = RunRestore(facts, &progress);
  ASSERT_EQ(outcome.text, Text::kDoneRestored) << outcome.message;
  EXPECT_TRUE(ReadBytes(package) == original_);
  // Patch again after the restore: the undo file kept fits and stays.
  outcome = Apply(zip_, package, &progress);
  EXPECT_EQ(outcome.text, Text::kDonePatched) << outcome.message;
  EXPECT_TRUE(ReadBytes(package) == patched);
}

TEST_F(PatcherStepsTest, CancelLeavesThePackageAsItWas) {
  // The passes of one apply: the bundle's files and the package checked,
  // the undo file written and checked after the patch run, before the
  // package is replaced. A Cancel at any of them stops it.
  CancellingProgress counting(0);
  // A whole run that is never stopped, made only to learn how many progress calls an apply of this
  // bundle to this package makes.
  ASSERT_EQ(Apply(zip_, Game("counting", original_), &counting).text, Text::kDonePatched);
  const int calls = counting.calls();
  ASSERT_GT(calls, 2);
  // With 10 calls the runs stop at 1, 5 and 10. The assertion above keeps calls / 2 at 1 or more,
  // so 0, which never stops, cannot come up. Stopping at the last call must still leave the
  // package alone, so the replacement may come only after it.
  for (const int stopAt : {1, calls / 2, calls}) {
    SCOPED_TRACE(stopAt);
    const std::string dir = "stop" + std::to_string(stopAt);
    const std::string package = Game(dir, original_);
    CancellingProgress progress(stopAt);
    const RunOutcome outcome = Apply(zip_, package, &progress);
    EXPECT_EQ(outcome.text, Text::kDoneCancelled) << outcome.message;
    EXPECT_FALSE(outcome.changed);
    EXPECT_TRUE(ReadBytes(package) == original_);
    EXPECT_EQ(ListNames(tmp_.File(dir)), std::vector<std::string>{"pc_rpkg"});
    // The run has to use up the request itself. The loop does not clear it, so one left pending
    // would also stop the next run.
    EXPECT_FALSE(InterruptRequested());
  }
}

TEST_F(PatcherStepsTest, StatesAndRefusalsSayWhatToDo) {
  // One byte more than the bundle's source is enough to make it another version.
  Bytes other = original_;
  other.push_back('x');
  const std::string readOnly = Game("read-only", original_);
  MakeReadOnly(readOnly);
  // A zip whose dictionary entry no longer has the manifest's bytes.
  const std::string damaged = tmp_.File("damaged.zip");
  {
    std::string text = ReadText(folder_ + "/dictionary.txt");
    // Flips the lowest bit of the middle byte. The length stays the same, so only a check of the
    // content can notice it.
    text[text.size() / 2] ^= 1;
    const std::string copy = tmp_.File("damaged-bundle");
    fs::copy(folder_, copy, fs::copy_options::recursive);
    WriteText(copy + "/dictionary.txt", text);
    std::string error;
    ASSERT_TRUE(WriteZipBundle(copy, manifest_, damaged, "", &error)) << error;
  }
  struct Case {
    const char* name;
    std::string bundle;
    std::string package;
    PlayerState state;
    Text refusal;
  };
  // The state describes the package alone. The read-only package and the one for the damaged zip
  // therefore both examine as original, and their refusals come only from the run.
  const std::vector<Case> cases = {
      {"another game version", zip_, Game("other", other), PlayerState::kOtherVersion,
       Text::kRefuseOtherVersion},
      {"no package", zip_, tmp_.File("nowhere/pc_rpkg"), PlayerState::kNotFound,
       Text::kRefuseNoPackage},
      {"read-only package", zip_, readOnly, PlayerState::kOriginal, Text::kRefuseReadOnly},
      {"damaged zip", damaged, Game("for-damaged", original_), PlayerState::kOriginal,
       Text::kRefuseBundle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = ReadBytes(c.package);
    EXPECT_EQ(ExaminePackage(c.bundle, c.package).state, c.state);
    RunProgress progress;
    const RunOutcome outcome = Apply(c.bundle, c.package, &progress);
    EXPECT_EQ(outcome.text, c.refusal) << outcome.message;
    EXPECT_FALSE(outcome.changed);
    EXPECT_TRUE(ReadBytes(c.package) == before);
    EXPECT_FALSE(FileExists(c.package + ".undo"));
    // Both languages have words for it.
    EXPECT_NE(PlayerText(UiLanguage::kChinese, outcome.text),
              PlayerText(UiLanguage::kEnglish, outcome.text));
  }
  RunProgress progress;
  // This package was never patched, so no undo file lies beside it and there is nothing to restore
  // from.
  const RunOutcome restore = RunRestore(ExaminePackage(zip_, Game("never", original_)), &progress);
  EXPECT_EQ(restore.text, Text::kRestoreNoUndo);
}

TEST_F(PatcherStepsTest, ANewerBundleReplacesAnOlderOne) {
  const std::string v2 = tmp_.File("bundle-v2");
  Create(v2, "");  // the replacements only: another result
  const std::string package = Game("game", original_);
  RunProgress progress;
  ASSERT_EQ(Apply(folder_, package, &progress).text, Text::kDonePatched);
  // The package now holds the older bundle's result, which is neither v2's source nor v2's result.
  // It must not be taken for kOtherVersion, since that state is refused, while this one lets the
  // newer bundle go on.
  const PackageFacts facts = ExaminePackage(v2, package);
  EXPECT_EQ(facts.state, PlayerState::kPatchedByOther);
  EXPECT_EQ(StateText(facts.state), Text::kStatePatchedByOther);
  const RunOutcome outcome = Apply(v2, package, &progress);
  ASSERT_EQ(outcome.text, Text::kDonePatched) << outcome.message;
  EXPECT_EQ(ExaminePackage(v2, package).state, PlayerState::kPatchedWithThis);
  ASSERT_EQ(RunRestore(ExaminePackage(v2, package), &progress).text, Text::kDoneRestored);
  // After two patches in a row the undo file must still lead back to the original, so the second
  // apply may not put the first one's result in its place.
  EXPECT_TRUE(ReadBytes(package) == original_);
}

TEST_F(PatcherStepsTest, BundlesBesideTheProgramAndTheLog) {
  const std::string program = tmp_.File("program");
  MakeDirectory(program);
  fs::copy(folder_, program + "/b-folder", fs::copy_options::recursive);
  fs::copy(zip_, program + "/a.zip");
  WriteText(program + "/c.zip", "not a zip");
  WriteText(program + "/readme.txt", "hello");
  // The folder comes before the zip although a.zip sorts before b-folder by name. c.zip is left
  // out for its content, whatever its extension says.
  EXPECT_EQ(BundlesIn(program),
            (std::vector<std::string>{program + "/b-folder", program + "/a.zip"}));
  // A manifest in the program's own directory makes that directory a bundle too, and it is listed
  // ahead of the others.
  fs::copy(folder_ + "/manifest.json", program + "/manifest.json");
  EXPECT_EQ(BundlesIn(program).front(), program);

  const std::string package = Game("game", original_);
  const std::string log = LogPathFor(package);
  EXPECT_EQ(log, package + ".patcher.log");
  LogEntry entry;
  entry.action = "apply";
  entry.bundle = zip_;
  // The title holds a terminal escape sequence that clears the screen. The log must not contain
  // the raw escape byte, or showing the file in a terminal would run it.
  entry.title = "title\x1b[2J";
  entry.package = package;
  entry.before = PlayerState::kOriginal;
  entry.after = PlayerState::kPatchedWithThis;
  entry.outcome = "Patched.";
  entry.message = "the full message";
  ASSERT_TRUE(AppendLog(log, entry));
  ASSERT_TRUE(AppendLog(log, entry));
  const std::string text = ReadText(log);
  EXPECT_NE(text.find("before:  original"), std::string::npos) << text;
  EXPECT_NE(text.find("after:   patched with this bundle"), std::string::npos) << text;
  EXPECT_NE(text.find("message: the full message"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  // Searches for a second mark from one past the first, which shows that the second AppendLog
  // added to the file instead of replacing it. With no mark at all, npos + 1 wraps to 0 and the
  // search fails as well.
  EXPECT_NE(text.find("== ", text.find("== ") + 1), std::string::npos) << text;
}

}  // namespace
}  // namespace test
}  // namespace vemtra
