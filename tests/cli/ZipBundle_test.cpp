// One-file bundles as players get them: bundle create --zip writes a zip the
// standard tools read, apply takes it (and zips made by Info-ZIP zip from a
// folder with a Chinese name, or by Python) with the folder bundle's result
// and leaves nothing beside the package, and a crafted zip is refused with
// nothing changed and nothing extracted.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/PatchFixtures.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PatchInvoker.h"
#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {
namespace {

namespace fs = std::filesystem;

// Python that writes a zip from (name, source file or '', mode) triples:
// argv[1] the zip, then name=path[:mode] items; an empty path is an empty
// entry, mode (octal) the Unix mode stored.
constexpr char kZipWriter[] =
    "import sys, zipfile\n"
    "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
    "for item in sys.argv[2:]:\n"
    "    name, _, rest = item.partition('=')\n"
    "    path, _, mode = rest.partition(':')\n"
    "    info = zipfile.ZipInfo(name)\n"
    "    info.compress_type = zipfile.ZIP_DEFLATED\n"
    "    info.external_attr = int(mode or '100644', 8) << 16\n"
    "    data = open(path, 'rb').read() if path else b''\n"
    "    z.writestr(info, data)\n"
    "z.close()\n";

// SetUp makes one bundle as a folder and as a zip from the same inputs, then applies the folder to
// a copy of the package. The bytes that gives, result_, are the yardstick for the zip runs, and
// original_ is the yardstick for refusals and restores.
class ZipBundleTest : public testing::Test {
 protected:
  void SetUp() override {
    inputs_ = EveryKindOfChange();
    const std::string work = tmp_.File("work");
    MakeDirectory(work);
    written_ = WriteInputs(work, inputs_);
    original_ = ReadBytes(written_.package);
    folder_ = tmp_.File("bundle");
    zip_ = tmp_.File("bundle.zip");
    // The package path and app number are not needed to patch a named package. They are recorded
    // in the manifest for the tests that read it back and that let apply find the game by itself.
    VerbRun r = Run({"bundle", "create", "--title", "Zip patch", "--package-path", "data/pc_rpkg",
                     "--steam-app", "4242", "--zip", zip_, folder_, written_.package,
                     written_.replacements, written_.dictionary});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string expected = tmp_.File("expected");
    MakeDirectory(expected);
    // apply rewrites its package in place, so it gets a copy of its own; result_ is read back from
    // there.
    WriteBytes(expected + "/pc_rpkg", original_);
    r = Run({"apply", folder_, expected + "/pc_rpkg"});
    ASSERT_EQ(r.status, 0) << r.err;
    result_ = ReadBytes(expected + "/pc_rpkg");
  }

  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  // A folder holding a fresh copy of the original package.
  std::string GameFolder(const std::string& name) {
    // Each run gets its own folder holding nothing but the package, so whatever a run leaves
    // beside it shows up in a listing.
    const std::string dir = tmp_.File(name);
    MakeDirectory(dir);
    WriteBytes(dir + "/pc_rpkg", original_);
    return dir;
  }

  // The items of kZipWriter for the bundle's own files, under prefix.
  std::vector<std::string> BundleItems(const std::string& prefix = "") {
    // The manifest goes in first: the case without a manifest drops the first item and relies on
    // this order. The loop below skips it so that it is not listed twice.
    std::vector<std::string> items = {prefix + "manifest.json=" + folder_ + "/manifest.json"};
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      if (!entry.is_regular_file()) continue;
      // Zip entry names use forward slashes, which generic_string gives. With the prefix "a/" the
      // dictionary becomes a/dictionary.txt.
      const std::string relative = fs::relative(entry.path(), folder_).generic_string();
      if (relative != "manifest.json")
        items.push_back(prefix + relative + "=" + entry.path().string());
    }
    return items;
  }

  std::string WriteZip(const std::string& name, const std::vector<std::string>& items) {
    // With -c, Python puts the first word after the script in sys.argv[1], so the zip's path has
    // to come before the items.
    std::vector<std::string> command = {"python3", "-c", kZipWriter, tmp_.File(name)};
    command.insert(command.end(), items.begin(), items.end());
    const ProgramRun made = RunProgram(tmp_, command);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(made.status, 0) << made.err;
    return tmp_.File(name);
  }

  ScopedTempDir tmp_;
  PatchInputs inputs_;
  WrittenInputs written_;
  Bytes original_;
  std::string folder_;
  std::string zip_;
  Bytes result_;
};

TEST_F(ZipBundleTest, CreateWritesAZipStandardToolsReadWithTheGameRecorded) {
  // unzip -t unpacks the entries in memory and compares their checksums without writing files.
  const ProgramRun unzip = RunProgram(tmp_, {"unzip", "-t", zip_});
  EXPECT_EQ(unzip.status, 0) << unzip.out;
  // The script checks from outside the tool that the checksums hold, that the path and app number
  // given in SetUp reached the manifest, and that the files the manifest lists are entries of the
  // zip. A failed assert ends Python with a non-zero status.
  const ProgramRun python = RunProgram(tmp_, {"python3", "-c",
                                              "import sys, json, zipfile\n"
                                              "z = zipfile.ZipFile(sys.argv[1])\n"
                                              "assert z.testzip() is None\n"
                                              "m = json.loads(z.read('manifest.json'))\n"
                                              "assert m['package']['path'] == 'data/pc_rpkg', m\n"
                                              "assert m['package']['steam_app'] == 4242, m\n"
                                              "names = set(z.namelist())\n"
                                              "assert all(f['path'] in names for f in m['files'])\n"
                                              "print(len(m['files']))\n",
                                              zip_});
  EXPECT_EQ(python.status, 0) << python.err;
  // bundle info and status read it as they read the folder.
  const VerbRun info = Run({"bundle", "info", zip_});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_TRUE(TextContains(info.out, "Zip patch")) << info.out;
  const std::string game = GameFolder("status");
  const VerbRun status = Run({"status", zip_, game + "/pc_rpkg"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_TRUE(TextContains(status.out, "original")) << status.out;
  // Without BUNDLE_DIR only the zip is written; the folder it was built in
  // is gone.
  const std::string only = tmp_.File("only");
  // A new, empty folder, so the listing below would show a build folder left next to the zip.
  MakeDirectory(only);
  const VerbRun r = Run({"bundle", "create", "--zip", only + "/b.zip", written_.package,
                         written_.replacements, written_.dictionary});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ListNames(only), std::vector<std::string>{"b.zip"});
  // A second create with the same zip name has to fail while b.zip is there.
  EXPECT_EQ(Run({"bundle", "create", "--zip", only + "/b.zip", written_.package, "-",
                 written_.dictionary})
                .status,
            1);
}

TEST_F(ZipBundleTest, ApplyTakesZipsOfEveryMakerAndLeavesNothingBeside) {
  // Info-ZIP zip of a folder with a Chinese name (entries under it), stored
  // and deflated; Python's; ours.
  const std::string named = tmp_.File("汉化补丁 v1");
  fs::copy(folder_, named, fs::copy_options::recursive);
  // Level 0 stores the entries as they are and level 6 deflates them, so both ways of reading an
  // entry are used.
  for (const std::string level : {"-0", "-6"}) {
    const ProgramRun made =
        RunProgram(tmp_, {"sh", "-c", "cd \"$1\" && zip -q -r " + level + " \"$2\" \"汉化补丁 v1\"",
                          "sh", tmp_.path(), tmp_.File("info" + level + ".zip")});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  const std::vector<std::string> zips = {zip_, tmp_.File("info-0.zip"), tmp_.File("info-6.zip"),
                                         WriteZip("python.zip", BundleItems())};
  for (size_t i = 0; i < zips.size(); ++i) {
    SCOPED_TRACE(zips[i]);
    const std::string game = GameFolder("game" + std::to_string(i));
    const VerbRun r = Run({"apply", zips[i], game + "/pc_rpkg"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The run's own extracted bundle is not reported as a leftover.
    EXPECT_FALSE(TextContains(r.err, "left alone")) << r.err;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole packages.
    EXPECT_TRUE(ReadBytes(game + "/pc_rpkg") == result_);
    // The undo file is the one thing apply may add; an unpacked bundle or a temporary file would
    // make the list longer.
    EXPECT_EQ(ListNames(game), (std::vector<std::string>{"pc_rpkg", "pc_rpkg.undo"}));
    // Applying twice must be harmless: the second run reports success and says that there was
    // nothing left to do. The restore after it shows that the undo file still leads back to the
    // original.
    const VerbRun again = Run({"apply", zips[i], game + "/pc_rpkg"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(TextContains(again.err, "already patched")) << again.err;
    ASSERT_EQ(Run({"restore", game + "/pc_rpkg", game + "/pc_rpkg.undo"}).status, 0);
    EXPECT_TRUE(ReadBytes(game + "/pc_rpkg") == original_);
  }
}

TEST_F(ZipBundleTest, CraftedZipsAreRefusedBeforeAnythingChanges) {
  const std::string dictionary = folder_ + "/dictionary.txt";
  const std::string bigger = tmp_.File("bigger.txt");
  // One byte longer than the size recorded in the manifest.
  WriteText(bigger, ReadText(dictionary) + "x");
  std::string same = ReadText(dictionary);
  // Flipping one bit in the middle keeps the length, so a comparison of sizes cannot notice it and
  // the content itself has to be checked.
  same[same.size() / 2] ^= 1;
  const std::string flipped = tmp_.File("flipped.txt");
  WriteText(flipped, same);
  // The bundle's items with one changed.
  auto with = [&](const std::function<void(std::vector<std::string>&)>& change) {
    std::vector<std::string> items = BundleItems();
    change(items);
    return items;
  };
  auto replace = [&](std::vector<std::string>& items, const std::string& name,
                     const std::string& item) {
    for (std::string& i : items) {
      // The "=" is part of the comparison, so a longer name that merely begins the same way is not
      // hit. The whole item is exchanged, name included, which lets a case put a different entry
      // in its place.
      if (i.compare(0, name.size() + 1, name + "=") == 0) i = item;
    }
  };
  struct Case {
    const char* name;
    std::vector<std::string> items;
    const char* says;
  };
  // The cases fall into three groups: entry names that could lead out of the target folder,
  // contents that differ from the manifest, and a wrong set of entries. The expected words differ
  // from case to case, so a zip refused for another reason fails the test.
  const std::vector<Case> cases = {
      {"extra.zip", with([&](auto& items) { items.push_back("readme.txt=" + dictionary); }),
       "is not listed in the bundle's manifest"},
      {"dotdot.zip",
       with([&](auto& items) { items.push_back("replacements/../../x=" + dictionary); }),
       "'..' part"},
      {"absolute.zip", with([&](auto& items) { items.push_back("/tmp/x=" + dictionary); }),
       "absolute name"},
      {"backslash.zip",
       with([&](auto& items) { items.push_back("replacements\\x=" + dictionary); }), "backslash"},
      {"link.zip", with([&](auto& items) {
         // The part after the colon is the octal Unix mode: type 120000 is a symbolic link, with
         // permissions 777. The entry's data is still the real dictionary, so the mode alone must
         // cause the refusal.
         replace(items, "dictionary.txt", "dictionary.txt=" + dictionary + ":120777");
       }),
       "is a link"},
      {"bigger.zip",
       with([&](auto& items) { replace(items, "dictionary.txt", "dictionary.txt=" + bigger); }),
       "is larger than the manifest says"},
      {"flipped.zip",
       with([&](auto& items) { replace(items, "dictionary.txt", "dictionary.txt=" + flipped); }),
       "is damaged"},
      {"duplicate.zip", with([&](auto& items) {
         // The dictionary's item becomes a second manifest.json, so the number of entries stays
         // the same but one name occurs twice.
         replace(items, "dictionary.txt", "manifest.json=" + folder_ + "/manifest.json");
       }),
       "is there twice"},
      {"no-dictionary.zip", with([&](auto& items) {
         items.erase(std::remove_if(
                         items.begin(), items.end(),
                         [](const std::string& i) { return i.rfind("dictionary.txt=", 0) == 0; }),
                     items.end());
       }),
       "is missing from the zip"},
      {"no-manifest.zip", with([&](auto& items) { items.erase(items.begin()); }),
       "holds no manifest.json"},
      {"two-tops.zip",
       [&] {
         // A bundle under one top folder is accepted, as the Info-ZIP zips show. Here two complete
         // ones stand side by side under a/ and b/, and nothing says which is meant.
         std::vector<std::string> items = BundleItems("a/");
         const std::vector<std::string> b = BundleItems("b/");
         items.insert(items.end(), b.begin(), b.end());
         return items;
       }(),
       "more than one bundle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string zip = WriteZip(c.name, c.items);
    const std::string game = GameFolder(std::string("game-") + c.name);
    const VerbRun r = Run({"apply", zip, game + "/pc_rpkg"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(TextContains(r.err, c.says)) << r.err;
    // The user must be told that the game is untouched, and the two checks that follow hold the
    // tool to it: same bytes, and neither an undo file nor an unpacked entry in the folder.
    EXPECT_TRUE(TextContains(r.err, "nothing was changed")) << r.err;
    EXPECT_TRUE(ReadBytes(game + "/pc_rpkg") == original_);
    EXPECT_EQ(ListNames(game), std::vector<std::string>{"pc_rpkg"});
  }
}

TEST_F(ZipBundleTest, ApplyWithoutPackageFindsTheGame) {
  if (UnderWine()) GTEST_SKIP() << "the Windows build looks in the registry's Steam folder";
  // A fake Steam client in a fake home: the game in its second library.
  const std::string home = tmp_.File("home");
  const std::string library = tmp_.File("library");
  fs::create_directories(home + "/.local/share/Steam/steamapps");
  fs::create_directories(library + "/steamapps/common/Game/data");
  // Library "0" is the client's own folder and has no manifest for the game, so the search has to
  // go on to library "1".
  WriteText(home + "/.local/share/Steam/steamapps/libraryfolders.vdf",
            "\"libraryfolders\" { \"0\" { \"path\" \"" + home +
                "/.local/share/Steam\" } \"1\" { \"path\" \"" + library + "\" } }");
  // The number in the file name matches the app number given when the bundle was made. installdir
  // "Game" and the recorded path data/pc_rpkg together lead to steamapps/common/Game/data/pc_rpkg
  // in that library.
  WriteText(library + "/steamapps/appmanifest_4242.acf",
            "\"AppState\" { \"installdir\" \"Game\" }");
  const std::string package = library + "/steamapps/common/Game/data/pc_rpkg";
  WriteBytes(package, original_);
  std::vector<std::string> command = RpkgpatchCommand({"apply", zip_});
  // Inserted right after env, where settings for the program belong. XDG_DATA_HOME is emptied so
  // that the value of whoever runs the tests cannot point the search away from the fake home.
  command.insert(command.begin() + 1, {"HOME=" + home, "XDG_DATA_HOME="});
  ProgramRun r = RunProgram(tmp_, command);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(TextContains(r.err, "the package found: " + package)) << r.err;
  EXPECT_TRUE(ReadBytes(package) == result_);
  // status has to find the same package with no path given, and now sees it as patched.
  command = RpkgpatchCommand({"status", zip_});
  command.insert(command.begin() + 1, {"HOME=" + home, "XDG_DATA_HOME="});
  r = RunProgram(tmp_, command);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(TextContains(r.out, "patched")) << r.out;

  // Elsewhere: the working directory, or a clear refusal.
  const std::string game = GameFolder("cwd-game");
  // Here the package lies directly in the working directory, not under data/.
  command = RpkgpatchCommand({"apply", folder_}, game);
  // Index 3 skips env, -C and the folder. The home named here does not exist, so no Steam library
  // can be found through it.
  command.insert(command.begin() + 3, "HOME=" + tmp_.File("nobody"));
  r = RunProgram(tmp_, command);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ReadBytes(game + "/pc_rpkg") == result_);
  // The fake home serves as a working directory without a pc_rpkg, so both places fail. The
  // message must name the app number so that the user knows which game was sought.
  command = RpkgpatchCommand({"apply", folder_}, home);
  command.insert(command.begin() + 3, "HOME=" + tmp_.File("nobody"));
  r = RunProgram(tmp_, command);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(TextContains(r.err, "was not found in the Steam libraries (app 4242)")) << r.err;
}

}  // namespace
}  // namespace test
}  // namespace vemtra
