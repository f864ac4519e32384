// rpkgpatch bundle create [--title TEXT] [--notes TEXT] [--package-path PATH]
// [--steam-app ID] [--zip FILE.zip [--with-patcher[=EXE]]] [BUNDLE_DIR] SOURCE
// REPLACEMENT_DIR DICTIONARY: writes the folder (or the one-file bundle) a
// translator publishes.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/HashProgress.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "platform/HostSystem.h"
#include "patch/FileIdentity.h"
#include "platform/PlayerSystem.h"
#include "tools/base/HostPaths.h"
#include "tools/base/ToolFile.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/ZipBundle.h"

namespace vemtra {
namespace cli {

// Reads the command line into a BundleCreateRequest, then has CreateBundle write a folder and,
// with --zip, WriteZipBundle pack that folder into one file. The arguments, the zip path and the
// patcher are checked before CreateBundle starts, so a mistake there costs no hashing. The
// manifest in the result is what both the zip step and the folder's removal work from.
int RunBundleVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc < 2 || std::string(argv[1]) != "create") {
    return UsageError("bundle", "expected 'create'");
  }
  BundleCreateRequest request;
  bool progress = false;
  std::string zip;
  std::string patcher;
  bool withPatcher = false;
  std::vector<std::string> operands;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--title" || arg == "--notes") {
      if (i + 1 >= argc) return UsageError("bundle", (arg + " needs a TEXT").c_str());
      (arg == "--title" ? request.title : request.notes) = argv[++i];
    } else if (arg == "--package-path") {
      // Either separator; the manifest keeps "/".
      std::string path = i + 1 < argc ? argv[i + 1] : "";
      for (char& c : path) {
        if (c == '\\') c = '/';
      }
      if (!IsGamePackagePath(path)) {
        return UsageError("bundle", "--package-path needs a path inside the game's folder (a/b/pc_rpkg)");
      }
      request.packagePath = path;
      ++i;
    } else if (arg == "--steam-app") {
      const std::string id = i + 1 < argc ? argv[i + 1] : "";
      // The checks run left to right: with at most 10 characters, all digits, std::stoull neither
      // throws nor overflows. 4294967295 is accepted; 0 and 4294967296 are refused, as the value
      // must fit a uint32_t.
      if (id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos ||
          std::stoull(id) == 0 || std::stoull(id) > 0xFFFFFFFFull) {
        return UsageError("bundle", "--steam-app needs the game's Steam app number");
      }
      request.steamApp = static_cast<uint32_t>(std::stoull(id));
      ++i;
    } else if (arg == "--zip") {
      // An empty name is refused because an empty zip means, further down, that --zip was not
      // given.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return UsageError("bundle", "--zip needs a FILE.zip");
      zip = argv[++i];
    } else if (arg == "--with-patcher" || arg.compare(0, 15, "--with-patcher=") == 0) {
      // The prefix with its "=" is 15 characters long. A bare --with-patcher, or one with nothing
      // after the "=", leaves patcher empty, and the default path is filled in later.
      withPatcher = true;
      if (arg.size() > 15) patcher = arg.substr(15);
    } else if (arg == "--progress") {
      progress = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("bundle", ("unknown option " + arg).c_str());
    } else {
      // A lone "-" is too short to count as an option and arrives here, where it can stand for no
      // REPLACEMENT_DIR or no DICTIONARY.
      operands.push_back(arg);
    }
  }
  if (withPatcher && zip.empty()) return UsageError("bundle", "--with-patcher needs --zip");
  const bool folderToo = operands.size() == 4;
  if (!(folderToo || (operands.size() == 3 && !zip.empty()))) {
    return UsageError("bundle", "expected BUNDLE_DIR SOURCE REPLACEMENT_DIR DICTIONARY");
  }
  // With four operands SOURCE is operand 1, after BUNDLE_DIR; with three it is operand 0.
  const size_t first = folderToo ? 1 : 0;
  request.source = operands[first];
  request.replacementDir = operands[first + 1] == "-" ? std::string() : operands[first + 1];
  request.dictionary = operands[first + 2] == "-" ? std::string() : operands[first + 2];
  if (!zip.empty()) {
    if (PathExists(zip)) return FailExisting("bundle", zip);
    if (withPatcher && patcher.empty()) {
      patcher = JoinPath(FolderOfPath(ProgramFilePath()), "patcher.exe");
    }
    if (withPatcher && !QueryPath(patcher.c_str(), true).isRegular) {
      return Fail("bundle", patcher + ": is not a file (--with-patcher=EXE names the patcher)");
    }
  }
  // Without BUNDLE_DIR the folder is a private one beside the zip, removed
  // once the zip is written.
  request.bundleDir = folderToo ? operands[0] : UnusedPathBeside(zip, "bundle");

  InstallInterruptHandlers();
  request.progress = ProgressDisplayFor(progress);
  HashProgress shown(request.progress);
  shown.Begin("hashing");
  // The request holds a pointer to this local, which has to outlive the CreateBundle call.
  request.hashProgress = &shown;
  const BundleCreateResult result = CreateBundle(request);
  shown.End();
  NoteInterruptHandled();
  // Tested before the plain failure so that an interrupted run returns kExitInterrupted. A bundle
  // that was finished despite an interrupt goes on as a success.
  if (!result.ok && InterruptRequested()) {
    std::fprintf(stderr, "rpkgpatch bundle: interrupted; no bundle was written\n");
    return kExitInterrupted;
  }
  if (!result.ok) return Fail("bundle", result.message);
  if (!zip.empty()) {
    std::string error;
    const bool written = WriteZipBundle(request.bundleDir, result.manifest, zip, patcher, &error);
    // The private folder goes whether or not the zip was written, so this comes before the failure
    // return.
    if (!folderToo) RemoveBundleFolder(request.bundleDir, result.manifest);
    if (!written) return Fail("bundle", error);
    std::fprintf(stderr, "rpkgpatch bundle: one-file bundle %s written%s\n", zip.c_str(),
                 patcher.empty() ? "" : (", with the patcher " + patcher).c_str());
  }
  // The result's message is shown when the folder stays; a private one has already been removed by
  // now.
  if (folderToo || zip.empty()) std::fprintf(stderr, "rpkgpatch bundle: %s\n", result.message.c_str());
  if (!result.leftOut.empty()) {
    std::string names;
    for (const std::string& name : result.leftOut) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "rpkgpatch bundle: left out, as the patch does not use them: %s\n",
                 names.c_str());
  }
  return kExitSuccess;
}

}  // namespace cli
}  // namespace vemtra
