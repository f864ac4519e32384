// What a player does between versions of a patch: status names the state
// of the package in each of its states, restore then apply again needs no
// flag, a second version replaces the first with --replace, and the
// restore hint can be pasted into the system's shell as it is.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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
#include "tests/support/TxtRecords.h"

namespace vemtra {
namespace test {
namespace {

namespace fs = std::filesystem;

// Drives the rpkgpatch program through status, apply, restore and bundle, and checks exit codes,
// messages, JSON and the bytes left on disk. SetUp makes two bundles for one and the same package
// and keeps the result a plain patch gives for each, so a test can tell from the bytes which
// version is in place. The tests then work on a copy of that package in a game folder of its own,
// where apply puts the undo file beside it. Steps within a test build on each other: the undo file
// left by one apply decides what the next status, apply or restore answers.
class PlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    v1_ = MakeBundle("v1", EveryKindOfChange(), &result1_);
    PatchInputs second = EveryKindOfChange();
    second.replacements["No.00000001"] = Pattern(777, 21);  // version 2 replaces it otherwise
    v2_ = MakeBundle("v2", second, &result2_);
    // Each call of EveryKindOfChange() has to give the same package bytes, since the bundles were
    // made from other calls and must still match the copy written below.
    original_ = EveryKindOfChange().package;
    game_ = tmp_.File("game");
    MakeDirectory(game_);
    package_ = game_ + "/pc_rpkg";
    undo_ = package_ + ".undo";
    WriteBytes(package_, original_);
  }

  // A bundle of the inputs, and the result a plain patch of them gives.
  std::string MakeBundle(const std::string& name, const PatchInputs& inputs, Bytes* result) {
    // The work folder is named after the bundle, so the inputs of v1 and v2 do not overwrite each
    // other.
    const std::string work = tmp_.File("work-" + name);
    MakeDirectory(work);
    const WrittenInputs in = WriteInputs(work, inputs);
    const std::string bundle = tmp_.File(name);
    // The bundle has to be made before the patch below, which rewrites in.package in place; a
    // bundle made afterwards would describe the patched bytes as its original.
    const VerbRun r = Run(
        {"bundle", "create", "--title", name, bundle, in.package, in.replacements, in.dictionary});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Run({"patch", in.package, in.replacements, in.dictionary}).status, 0);
    *result = ReadBytes(in.package);
    return bundle;
  }

  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  // status --json, parsed; and the text answer must agree with it.
  nlohmann::json Status(const std::vector<std::string>& operands, const std::string& says) {
    // Status runs the program twice, first for text and then for JSON. Whatever the first run
    // tidies away is gone by the second, so a test about leftovers calls Run itself.
    std::vector<std::string> args = {"status"};
    args.insert(args.end(), operands.begin(), operands.end());
    const VerbRun text = Run(args);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(TextContains(text.out, says)) << says << "\n" << text.out;
    // Goes in after the verb and before the operands: {"status", v1, package} becomes {"status",
    // "--json", v1, package}.
    args.insert(args.begin() + 1, "--json");
    const VerbRun json = Run(args);
    EXPECT_EQ(json.status, 0) << json.err;
    return nlohmann::json::parse(json.out);
  }

  ScopedTempDir tmp_;
  std::string v1_, v2_;
  // The package as patched by v1, as patched by v2, and as it was before either.
  Bytes result1_, result2_, original_;
  // undo_ has to be the name apply itself gives the undo file, the package's path plus ".undo",
  // because apply is run here without naming one.
  std::string game_, package_, undo_;
};

TEST_F(PlayerTest, StatusNamesEachStateWithItsNextStep) {
  nlohmann::json s = Status({v1_, package_}, "original, the package this bundle is for");
  EXPECT_EQ(s["state"], "original");
  EXPECT_EQ(s["outcome"], "done");
  EXPECT_EQ(s["size"], original_.size());
  EXPECT_EQ(s["manifest"]["title"], "v1");
  EXPECT_TRUE(s["undo"].is_null());
  EXPECT_TRUE(TextContains(Run({"status", v1_, package_}).out, "apply it: rpkgpatch apply "));

  ASSERT_EQ(Run({"apply", v1_, package_}).status, 0);
  s = Status({v1_, package_}, "patched with this bundle");
  EXPECT_EQ(s["state"], "patched");
  EXPECT_EQ(s["undo"], JsonPath(undo_));
  EXPECT_TRUE(
      TextContains(Run({"status", v1_, package_}).out, "restorable with " + ShownPath(undo_)));

  // Without a bundle, and with the next version's: the undo file tells.
  s = Status({package_}, "restorable with " + ShownPath(undo_));
  EXPECT_EQ(s["state"], "restorable");
  // The package holds the result of v1, which is neither the original nor the result of v2, so the
  // answer comes from the undo file and points to --replace.
  s = Status({v2_, package_}, "--replace");
  EXPECT_EQ(s["state"], "restorable");
  EXPECT_EQ(s["undoFiles"].size(), 1u);
  EXPECT_EQ(s["undoFiles"][0]["original"]["size"], original_.size());

  // The game updated (or its files are damaged).
  Bytes other = result1_;
  // Flips one bit in the middle and keeps the length, so the package cannot be told from the v1
  // result by its size. The undo file still lies beside it, yet the state must not be
  // "restorable".
  other[other.size() / 2] ^= 1;
  WriteBytes(package_, other);
  s = Status({v1_, package_}, "another version or unknown");
  EXPECT_EQ(s["state"], "unknown");
  EXPECT_TRUE(
      TextContains(Run({"status", v1_, package_}).out, "verify them in the launcher, then apply"));

  // A package that is not there, a bundle that is not one: no state.
  const VerbRun missing = Run({"status", v1_, game_ + "/none"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(SaysMissing(missing.err)) << missing.err;
  // The game folder exists but holds no manifest. With --json the failure must still arrive as a
  // document on stdout, along with exit status 1.
  const VerbRun noBundle = Run({"status", "--json", game_, package_});
  EXPECT_EQ(noBundle.status, 1);
  EXPECT_EQ(nlohmann::json::parse(noBundle.out)["outcome"], "failed");
}

TEST_F(PlayerTest, StatusNamesAndRemovesLeftovers) {
  const std::string dead = std::to_string(DeadProcessId());
  // 2048 bytes are what the message checked below shows as "2.0 KiB".
  WriteBytes(game_ + "/pc_rpkg.rpkgpatch-" + dead + "-0.tmp", Bytes(2048, 1));
  MakeDirectory(game_ + "/.rpkgpatch-staging-" + dead + "-1");
  WriteText(game_ + "/.rpkgpatch-staging-" + dead + "-1/dictionary.txt", "staged");
  // Run directly and only once: this one call has to both list the leftovers and remove them.
  const VerbRun r = Run({"status", "--json", v1_, package_});
  EXPECT_EQ(r.status, 0) << r.err;
  const nlohmann::json s = nlohmann::json::parse(r.out);
  // One temporary file and one staging folder make two; the dictionary inside the folder is not
  // counted by itself.
  EXPECT_EQ(s["leftoversFound"].size(), 2u);
  EXPECT_TRUE(TextContains(s["leftovers"], "removed 2 leftovers")) << s.dump();
  EXPECT_TRUE(TextContains(r.err, "pc_rpkg.rpkgpatch-" + dead + "-0.tmp (2.0 KiB)")) << r.err;
  EXPECT_EQ(ListNames(game_), std::vector<std::string>{"pc_rpkg"});
}

TEST_F(PlayerTest, RestoreThenApplyAgainNeedsNoFlag) {
  ASSERT_EQ(Run({"apply", v1_, package_}).status, 0);
  const VerbRun restore = Run({"restore", package_, undo_});
  ASSERT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(ReadBytes(package_), original_);

  // "Verify the game files, then patch again": the undo file describes this
  // package and bundle, so it is the same file and stays.
  const Bytes undo = ReadBytes(undo_);
  const VerbRun again = Run({"apply", "--json", v1_, package_});
  EXPECT_EQ(again.status, 0) << again.err;
  const nlohmann::json j = nlohmann::json::parse(again.out);
  EXPECT_EQ(j["outcome"], "patched");
  EXPECT_EQ(j["keptUndo"], true);
  EXPECT_EQ(j["undo"], JsonPath(undo_));
  EXPECT_EQ(j["replaced"], 4);
  EXPECT_EQ(ReadBytes(package_), result1_);
  EXPECT_EQ(ReadBytes(undo_), undo);
  EXPECT_EQ(ListNames(game_), (std::vector<std::string>{"pc_rpkg", "pc_rpkg.undo"}));

  const VerbRun json = Run({"restore", "--json", package_, undo_});
  EXPECT_EQ(json.status, 0) << json.err;
  const nlohmann::json r = nlohmann::json::parse(json.out);
  EXPECT_EQ(r["outcome"], "restored");
  EXPECT_EQ(r["package"], JsonPath(package_));
  EXPECT_EQ(r["original"]["size"], original_.size());
  EXPECT_EQ(ReadBytes(package_), original_);

  // An undo file of something else is named with what it restores.
  WriteBytes(package_, original_);
  Bytes otherUndo;
  {
    const std::string dir = tmp_.File("other");
    MakeDirectory(dir);
    PatchInputs other = EveryKindOfChange();
    // Changes one bit of the last byte, so this package has the size of the original but other
    // contents. Its undo file must be refused although the size it names is the same.
    other.package[other.package.size() - 1] ^= 1;
    const WrittenInputs in = WriteInputs(dir, other);
    ASSERT_EQ(Run({"patch", "--undo", dir + "/x.undo", in.package, in.replacements, in.dictionary})
                  .status,
              0);
    otherUndo = ReadBytes(dir + "/x.undo");
  }
  WriteBytes(undo_, otherUndo);
  const VerbRun refused = Run({"apply", v1_, package_});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(
      TextContains(refused.err, "pc_rpkg.undo: exists already and restores a package of size " +
                                    std::to_string(original_.size())))
      << refused.err;
  EXPECT_TRUE(TextContains(refused.err, "nothing was changed")) << refused.err;
}

TEST_F(PlayerTest, ASecondVersionReplacesTheFirstWithReplace) {
  ASSERT_EQ(Run({"apply", v1_, package_}).status, 0);
  // Taken after the first apply, so that the refused second one can be shown to leave both the
  // package and its undo file alone.
  const TreeSnapshot patched = SnapshotTree(game_);
  const VerbRun refused = Run({"apply", v2_, package_});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(TextContains(refused.err, "is patched already")) << refused.err;
  EXPECT_TRUE(TextContains(refused.err, "rpkgpatch apply --replace ")) << refused.err;
  EXPECT_EQ(SnapshotTree(game_), patched);

  const VerbRun replaced = Run({"apply", "--replace", "--json", v2_, package_});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  const nlohmann::json j = nlohmann::json::parse(replaced.out);
  EXPECT_EQ(j["outcome"], "patched");
  EXPECT_EQ(j["replacedUndo"], JsonPath(undo_));
  // Equal to a plain patch of the original with v2, so nothing of v1 remains in the package.
  EXPECT_EQ(ReadBytes(package_), result2_);
  EXPECT_EQ(ListNames(game_), (std::vector<std::string>{"pc_rpkg", "pc_rpkg.undo"}));
  EXPECT_EQ(Status({v2_, package_}, "patched with this bundle")["state"], "patched");

  // The new undo file restores the original.
  EXPECT_EQ(Run({"restore", package_, undo_}).status, 0);
  EXPECT_EQ(ReadBytes(package_), original_);

  // --replace without an old patch to replace, and --force with it.
  const VerbRun nothing = Run({"apply", "--replace", v2_, package_});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_TRUE(TextContains(nothing.err, "apply it without --replace")) << nothing.err;
  // Exit status 2 marks a mistake in the options themselves, where a refusal after looking at the
  // files gives 1.
  const VerbRun both = Run({"apply", "--replace", "--force", v2_, package_});
  EXPECT_EQ(both.status, 2);
}

TEST_F(PlayerTest, AKilledReplaceLeavesOneOfTheResultsAndStatusTidiesUp) {
  if (UnderWine()) GTEST_SKIP() << "SIGKILL of a process under Wine";
  // Tries 0, 1, 2, 4 and so on up to 512 ms, eleven rounds in all. Zero is stepped to 1 by hand
  // because doubling it would never get on.
  for (int delay = 0; delay <= 512; delay = delay == 0 ? 1 : delay * 2) {
    SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
    WriteBytes(package_, original_);
    // The previous round leaves its undo file behind, so it is removed to let the apply of v1
    // start afresh. In the first round there is none, which fs::remove accepts.
    fs::remove(undo_);
    ASSERT_EQ(Run({"apply", v1_, package_}).status, 0);
    // Started without waiting, unlike Run, so that the signal can land while the replace is at
    // work.
    StartedProgram program =
        StartProgram(tmp_, {RpkgpatchPath(), "apply", "--replace", v2_, package_});
    ASSERT_GT(program.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // SIGKILL cannot be caught, so the program gets no chance to clean up. In the longer rounds it
    // may have finished already, and then the v2 result is what is found.
    kill(program.pid, SIGKILL);
    WaitForProgram(program);
    const Bytes after = ReadBytes(package_);
    // A package that mixes the two versions, or is cut short, equals neither and fails here.
    EXPECT_TRUE(after == result1_ || after == result2_);
    // status tidies up; the undo file beside it then restores the original.
    const nlohmann::json s = Status({v2_, package_}, "");
    // Seen with the v2 bundle, the package is "patched" if the replace got through and
    // "restorable" if the v1 result is still in place.
    EXPECT_TRUE(s["state"] == "patched" || s["state"] == "restorable") << s.dump();
    EXPECT_EQ(ListNames(game_), (std::vector<std::string>{"pc_rpkg", "pc_rpkg.undo"})) << s.dump();
    EXPECT_EQ(Run({"restore", package_, undo_}).status, 0);
    EXPECT_EQ(ReadBytes(package_), original_);
  }
}

TEST_F(PlayerTest, TheRestoreHintCanBePastedAsItIs) {
  // A folder with a space, Chinese (where the ANSI code page under Wine has
  // it) and, natively, a quote.
  const bool chinese = !UnderWine() || ShownUtf8(kChineseWordUtf8).find('?') == std::string::npos;
  const std::string folder =
      tmp_.File(std::string("Program Files (x86)/") + (chinese ? kChineseWordUtf8 : "zh") +
                (UnderWine() ? " game" : " it's"));
  fs::create_directories(folder);
  const std::string package = folder + "/pc_rpkg";
  WriteBytes(package, original_);
  const VerbRun r = Run({"apply", v1_, package});
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t at = r.err.find("restore with: ");
  ASSERT_NE(at, std::string::npos) << r.err;
  // "restore with: " is 14 characters long, so the command begins at at + 14. It ends at the first
  // ')' after the last ".undo"; a search from the start of the command would stop early, at the
  // one in "(x86)".
  const std::string command =
      r.err.substr(at + 14, r.err.find(')', r.err.rfind(".undo")) - at - 14);
  // Under Wine the command is only compared as text, with its paths in double quotes, and not run.
  if (UnderWine()) {
    EXPECT_TRUE(TextContains(command, "restore \"" + ShownPath(package) + "\" \"")) << command;
    return;
  }
  ASSERT_EQ(command.compare(0, 10, "rpkgpatch "), 0) << command;
  // substr(9) drops the word "rpkgpatch" but keeps the space after it, so the path of the program
  // under test takes its place. Going through sh -c puts the quoting of the hint to the test.
  const VerbRun pasted = RunProgram(tmp_, {"sh", "-c", RpkgpatchPath() + command.substr(9)});
  EXPECT_EQ(pasted.status, 0) << command << "\n" << pasted.err;
  EXPECT_EQ(ReadBytes(package), original_);
}

TEST_F(PlayerTest, ABundleThatChangesNothingOfSubstanceSaysWhatItStillDoes) {
  // No replacement files, and a dictionary whose one record matches no
  // subtitle of the package's movie (entry 3).
  PatchInputs inputs = EveryKindOfChange();
  inputs.replacements.clear();
  inputs.dictionary = TxtRecords({TxtTexts("A line no movie has.", "x")});
  const std::string work = tmp_.File("work-idle");
  MakeDirectory(work);
  const WrittenInputs in = WriteInputs(work, inputs);
  // The bundle is still made with status 0; the text checked below is a notice on stderr, not a
  // refusal.
  const VerbRun r = Run({"bundle", "create", tmp_.File("idle"), in.package, "-", in.dictionary});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(TextContains(r.err,
                           "it replaces no sub-file and translates no subtitle (no record of "
                           "the dictionary matches their texts): it only rebuilds the "
                           "subtitle chunks of 1 movie (entry 3)"))
      << r.err;
}

TEST_F(PlayerTest, BundleInfoShowsTheManifestSafely) {
  nlohmann::json manifest = nlohmann::json::parse(ReadText(v1_ + "/manifest.json"));
  // Puts an escape sequence that clears a terminal into the title. The text form must show the ESC
  // byte as the four characters \x1b, while the JSON form must give back the title unchanged.
  manifest["title"] = "Chinese \x1b[2Jsubtitles";
  manifest["notes"] = std::string(5000, 'n');
  WriteText(v1_ + "/manifest.json", manifest.dump(2));
  const VerbRun r = Run({"bundle", "info", v1_});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(TextContains(r.out, "title:   Chinese \\x1b[2Jsubtitles")) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_TRUE(TextContains(r.out, "for:     pc_rpkg (size " + std::to_string(original_.size())))
      << r.out;
  EXPECT_TRUE(TextContains(r.out, "replacements/No.00000001 (size 1234")) << r.out;
  // The notes alone are 5000 characters, so staying below 4000 means that the text form cuts them
  // short.
  EXPECT_LT(r.out.size(), 4000u);
  const VerbRun json = Run({"bundle", "info", "--json", v1_});
  EXPECT_EQ(json.status, 0) << json.err;
  const nlohmann::json j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["title"], "Chinese \x1b[2Jsubtitles");
  EXPECT_EQ(j["files"].size(), 5u);
  // A folder that exists but is no bundle is reported by its missing manifest, whereas the
  // misspelt name further down is reported as a path that does not exist.
  const VerbRun broken = Run({"bundle", "info", game_});
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(TextContains(broken.err, "manifest.json: cannot be opened")) << broken.err;
  // A misspelt bundle name says so.
  const VerbRun missing = Run({"bundle", "info", v1_ + ".zp"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(TextContains(missing.err, ".zp: no such file or folder")) << missing.err;
}

}  // namespace
}  // namespace test
}  // namespace vemtra
