// Finding the game's package: fake Steam client folders with their library
// lists and app manifests (both layouts of libraryfolders.vdf), crafted
// install folders that are passed over, and the folders around the
// program.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"
#include "tools/player/GameFinder.h"

namespace vemtra {
namespace test {
namespace {

// Builds small folder trees in a temporary folder and checks which package FindPackage picks and
// whether it reports "steam" or "program" as the place. MakeLibraryWithGame writes a library's app
// manifest and package, VdfQuoted prepares paths for the client's text files, and Manifest
// describes the package wanted. A separate test covers ParseKeyValues, the reader for the quoted
// key and brace format. The number also appears as the literal 4242 in the manifest text and a
// library list, so a change here has to be made there too.
constexpr uint32_t kApp = 4242;

// Puts a backslash before each backslash and quote, so C:\a becomes C:\\a. The surrounding quotes
// are left to the caller.
std::string VdfQuoted(const std::string& path) {
  std::string quoted;
  for (char c : path) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted;
}

// Creates a folder and its missing parents by trying each prefix that ends at a slash, then the
// whole path: "/a/b" gives "/a" and "/a/b". Folders that exist are skipped, so calls may overlap.
void MakeDirectories(const std::string& path) {
  std::string at;
  for (size_t i = 0; i <= path.size(); ++i) {
    // The i > 0 test passes over the leading slash, whose prefix would be an empty name.
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      at = path.substr(0, i);
      if (!IsDirectory(at)) MakeDirectory(at);
    }
  }
}

// A library folder holding the game (installdir) with its package.
void MakeLibraryWithGame(const std::string& library, const std::string& installdir,
                         const std::string& packagePath) {
  MakeDirectories(library + "/steamapps/common");
  WriteText(
      library + "/steamapps/appmanifest_" + std::to_string(kApp) + ".acf",
      "\"AppState\"\n{\n\t\"appid\"\t\t\"4242\"\n\t\"name\"\t\t\"Game\"\n\t\"installdir\"\t\t\"" +
          VdfQuoted(installdir) + "\"\n}\n");
  const std::string game = library + "/steamapps/common/" + installdir;
  // With ".." in installdir just the app manifest and the common folder are written, with no game
  // folder or package.
  if (installdir.find("..") != std::string::npos) return;
  const size_t slash = packagePath.rfind('/');
  // The package may lie in a subfolder of the game: "data/pc_rpkg" needs game/data, a bare
  // "pc_rpkg" only the game folder.
  MakeDirectories(slash == std::string::npos ? game : game + "/" + packagePath.substr(0, slash));
  WriteText(game + "/" + packagePath, "package");
}

// Fills in just the fields these cases vary or rely on. An empty path stands for a manifest that
// records none, and the package is then expected under its name.
BundleManifest Manifest(const std::string& path, uint32_t app) {
  BundleManifest manifest;
  manifest.packageName = "pc_rpkg";
  manifest.packagePath = path;
  manifest.steamApp = app;
  return manifest;
}

TEST(KeyValuesTest, ParsesBothLayoutsAndRefusesBrokenText) {
  KeyValues root;
  ASSERT_TRUE(
      ParseKeyValues("// made by the client\n\"libraryfolders\"\n{\n \"0\" { \"path\" "
                     "\"C:\\\\Program Files (x86)\\\\Steam\" \"apps\" { \"4242\" \"1\" } }\n}\n",
                     &root));
  // The text spells this key in lower case, so the lookup has to ignore case; the two layouts
  // below differ in the same way.
  const KeyValues* folders = root.Child("LibraryFolders");
  ASSERT_NE(folders, nullptr);
  ASSERT_NE(folders->Child("0"), nullptr);
  // Each doubled backslash in the text is read as a single one.
  EXPECT_EQ(folders->Child("0")->Child("path")->value, "C:\\Program Files (x86)\\Steam");
  for (const std::string& broken : std::vector<std::string>{
           "\"a\" {", "\"a\" { \"b\" }", "\"a\" \"unclosed", "}", std::string(40, '{')}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(ParseKeyValues("\"x\" " + broken, &root));
  }
  std::string deep;
  // Forty levels with matching closing braces are well formed, so only their depth can get this
  // text refused.
  for (int i = 0; i < 40; ++i) deep += "\"k\" { ";
  for (int i = 0; i < 40; ++i) deep += "} ";
  EXPECT_FALSE(ParseKeyValues(deep, &root));
}

TEST(GameFinderTest, FindsThePackageInSteamLibrariesAndAroundTheProgram) {
  struct Case {
    const char* name;
    // Sets up the tree under root; returns the path expected (relative to
    // root), empty for none.
    std::function<std::string(const std::string& root)> make;
    std::string packagePath;
    uint32_t app;
    // Null when no package is expected; it is compared as an empty string.
    const char* where;
  };
  const std::vector<Case> cases = {
      {"second library of the new layout",
       [](const std::string& root) {
         // The list names the client's own folder first and the game is only in the second
         // library, so the search has to go on past a library without it. That path also holds a
         // blank and a non-ASCII character.
         MakeDirectories(root + "/client/steamapps");
         WriteText(root + "/client/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" +
                       VdfQuoted(root + "/client") + "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                       VdfQuoted(root + "/games 二") +
                       "\"\n\t\t\"apps\" { \"4242\" \"123\" }\n\t}\n}\n");
         MakeLibraryWithGame(root + "/games 二", "The Game", "data/pc_rpkg");
         return std::string("games 二/steamapps/common/The Game/data/pc_rpkg");
       },
       "data/pc_rpkg", kApp, "steam"},
      {"older layout, package by its name",
       [](const std::string& root) {
         // Here a number maps straight to a path instead of a block, and it stands among keys that
         // name no library.
         MakeDirectories(root + "/client/steamapps");
         WriteText(root + "/client/steamapps/libraryfolders.vdf",
                   "\"LibraryFolders\" { \"TimeNextStatsReport\" \"1\" \"ContentStatsID\" \"-1\" "
                   "\"1\" \"" +
                       VdfQuoted(root + "/old") + "\" }");
         MakeLibraryWithGame(root + "/old", "Game", "pc_rpkg");
         return std::string("old/steamapps/common/Game/pc_rpkg");
       },
       "", kApp, "steam"},
      {"the client's own library without a list",
       [](const std::string& root) {
         MakeLibraryWithGame(root + "/client", "Game", "data/pc_rpkg");
         return std::string("client/steamapps/common/Game/data/pc_rpkg");
       },
       "data/pc_rpkg", kApp, "steam"},
      {"an installdir leaving the library is passed over",
       [](const std::string& root) {
         MakeLibraryWithGame(root + "/client", "../../outside", "pc_rpkg");
         MakeDirectories(root + "/outside");
         WriteText(root + "/outside/pc_rpkg", "package");
         return std::string();
       },
       "", kApp, nullptr},
      {"another app's game is not taken",
       [](const std::string& root) {
         // The library holds kApp while the manifest asks for kApp + 1.
         MakeLibraryWithGame(root + "/client", "Game", "pc_rpkg");
         return std::string();
       },
       "", kApp + 1, nullptr},
      {"the patcher in a subfolder of the game",
       [](const std::string& root) {
         // The package is in a sibling branch: from game/patch/program the search has to climb two
         // levels to game, then follow data/pc_rpkg.
         MakeDirectories(root + "/game/data");
         MakeDirectories(root + "/game/patch/program");
         WriteText(root + "/game/data/pc_rpkg", "package");
         return std::string("game/data/pc_rpkg");
       },
       "data/pc_rpkg", 0, "program"},
      {"the patcher beside the package, no path recorded",
       [](const std::string& root) {
         MakeDirectories(root + "/game/patch/program");
         WriteText(root + "/game/patch/program/pc_rpkg", "package");
         return std::string("game/patch/program/pc_rpkg");
       },
       "", 0, "program"},
      {"a folder named like the package is no package",
       [](const std::string& root) {
         // The name matches but it is a directory, so existence alone must not count as a find.
         MakeDirectories(root + "/game/patch/program/pc_rpkg");
         return std::string();
       },
       "", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir tmp;
    const std::string expected = c.make(tmp.path());
    PackageSearch search;
    // The first folder is never created, so the search must carry on to the next one. The cases
    // that expect "program" create no client folder either.
    search.steamClientFolders = {tmp.File("missing client"), tmp.File("client")};
    search.programFolder = tmp.File("game/patch/program");
    const FoundPackage found = FindPackage(Manifest(c.packagePath, c.app), search);
    EXPECT_EQ(found.path, expected.empty() ? std::string() : tmp.File(expected));
    EXPECT_EQ(found.where, c.where != nullptr ? c.where : "");
  }
}

}  // namespace
}  // namespace test
}  // namespace vemtra
