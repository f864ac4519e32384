// rpkgpatch bundle create [--title TEXT] [--notes TEXT] [--package-path PATH]
// [--steam-app ID] [--zip FILE.zip [--with-patcher [--patcher EXE]]]
// [BUNDLE_DIR] SOURCE REPLACEMENT_DIR DICTIONARY: writes the folder (or the
// one-file bundle) a translator publishes;
// rpkgpatch bundle info [--json] BUNDLE: what its manifest says.
#include <cstdio>
#include <string>

#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "cli/render/BundleReport.h"
#include "cli/render/HashProgress.h"
#include "platform/HostSystem.h"
#include "patch/FileIdentity.h"
#include "platform/PlayerSystem.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"
#include "tools/base/ToolFile.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/ZipBundle.h"

namespace vemtra {
namespace cli {

namespace {

int RunBundleCreate(const Args& args) {
  BundleCreateRequest request;
  request.title = args.Value("--title");
  request.notes = args.Value("--notes");
  request.source = args.Operand("SOURCE");
  request.replacementDir = args.Operand("REPLACEMENT_DIR");
  request.dictionary = args.Operand("DICTIONARY");
  if (args.Has("--package-path")) {
    // Either separator; the manifest keeps "/".
    std::string path = args.Value("--package-path");
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    if (!IsGamePackagePath(path)) {
      return args.UsageError("--package-path needs a path inside the game's folder (a/b/pc_rpkg)");
    }
    request.packagePath = path;
  }
  if (args.Has("--steam-app")) {
    const std::string id = args.Value("--steam-app");
    if (id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(id) == 0 || std::stoull(id) > 0xFFFFFFFFull) {
      return args.UsageError("--steam-app needs the game's Steam app number");
    }
    request.steamApp = static_cast<uint32_t>(std::stoull(id));
  }
  const std::string zip = args.Value("--zip");
  const bool withPatcher = args.Has("--with-patcher");
  std::string patcher = args.Value("--patcher");
  const bool folderToo = args.HasOperand("BUNDLE_DIR");
  if (withPatcher && zip.empty()) return args.UsageError("--with-patcher needs --zip");
  if (!patcher.empty() && !withPatcher) return args.UsageError("--patcher goes with --with-patcher");
  if (!folderToo && zip.empty()) return args.UsageError("expected BUNDLE_DIR (or --zip FILE.zip)");
  if (!zip.empty()) {
    if (PathExists(zip)) return FailExisting("bundle", zip);
    if (withPatcher && patcher.empty()) {
      patcher = JoinPath(FolderOfPath(ProgramFilePath()), "patcher.exe");
    }
    if (withPatcher && !QueryPath(patcher.c_str(), true).isRegular) {
      return Finish("bundle", Outcome::kFailed,
                    patcher + ": is not a file (--patcher EXE names the patcher)");
    }
  }
  // Without BUNDLE_DIR the folder is a private one beside the zip, removed
  // once the zip is written.
  request.bundleDir = folderToo ? args.Operand("BUNDLE_DIR") : UnusedPathBeside(zip, "bundle");

  InstallInterruptHandlers();
  request.progress = ProgressDisplayFor(args.Has("--progress"));
  HashProgress shown(request.progress);
  shown.Begin("hashing");
  request.hashProgress = &shown;
  const BundleCreateResult result = CreateBundle(request);
  shown.End();
  NoteInterruptHandled();
  if (!result.leftovers.empty())
    std::fprintf(stderr, "rpkgpatch bundle: %s\n", result.leftovers.c_str());
  if (!result.ok && InterruptRequested()) {
    return Finish("bundle", Outcome::kInterrupted, "interrupted; no bundle was written");
  }
  if (!result.ok) return Finish("bundle", Outcome::kFailed, result.message);
  if (!zip.empty()) {
    std::string error;
    const bool written = WriteZipBundle(request.bundleDir, result.manifest, zip, patcher, &error);
    if (!folderToo) RemoveBundleFolder(request.bundleDir, result.manifest);
    if (!written) return Finish("bundle", Outcome::kFailed, error);
    Finish("bundle", Outcome::kDone,
           "one-file bundle " + zip + " written" + (patcher.empty() ? "" : ", with the patcher " + patcher));
  }
  if (folderToo) Finish("bundle", Outcome::kDone, result.message);
  if (!result.leftOut.empty()) {
    std::string names;
    for (const std::string& name : result.leftOut) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "rpkgpatch bundle: left out, as the patch does not use them: %s\n",
                 names.c_str());
  }
  return kExitSuccess;
}

const Form kBundleCreateForm = {
    "create",
    {
        {"--title", "TEXT", "the bundle's title, shown to players", kEmptyAllowed},
        {"--notes", "TEXT", "notes for players", kEmptyAllowed},
        {"--package-path", "PATH", "where the package lies inside the game's folder (data/pc_rpkg)"},
        {"--steam-app", "ID", "the game's Steam app number"},
        {"--zip", "FILE.zip", "write the one-file bundle players download"},
        {"--with-patcher", nullptr, "put patcher.exe at the top of the zip"},
        {"--patcher", "EXE", "the patcher program --with-patcher takes (default: the one beside rpkgpatch)"},
        {"--progress", nullptr, "show the progress also off a terminal"},
    },
    {},
    {{"BUNDLE_DIR", kOptional}, {"SOURCE"}, {"REPLACEMENT_DIR", kNoneDash}, {"DICTIONARY", kNoneDash}},
    "    Write a patch bundle into the new folder BUNDLE_DIR, to zip and publish:\n"
    "    manifest.json (the package it is for: name, size and XXH3-128 hash; the\n"
    "    patched result's size and hash; every file's size and hash; the title\n"
    "    and notes), the replacement files the patch uses and the dictionary.\n"
    "    The result is found by patching a hard link to (or a copy of) SOURCE;\n"
    "    none of the inputs changes.\n"
    "    --package-path and --steam-app go into the manifest, so that 'apply'\n"
    "    and the patcher find the package by themselves. --zip FILE.zip writes\n"
    "    the one-file bundle (without BUNDLE_DIR only the zip); --with-patcher\n"
    "    puts patcher.exe (found beside this program, or --patcher EXE) at the\n"
    "    top of the zip beside the bundle.\n",
    RunBundleCreate};

int RunBundleInfo(const Args& args) {
  const std::string dir = args.Operand("BUNDLE");
  BundleManifest manifest;
  std::string error;
  if (!ReadBundleManifestAt(dir, &manifest, &error)) return Fail("bundle", error);
  if (args.Has("--json")) {
    WriteBundleInfoJson(dir, manifest);
  } else {
    PrintBundleInfo(dir, manifest);
  }
  return kExitSuccess;
}

const Form kBundleInfoForm = {
    "info",
    {{"--json", nullptr, "one JSON document on stdout instead"}},
    {},
    {{"BUNDLE"}},
    "    Show what the manifest of the bundle BUNDLE (a folder or a one-file\n"
    "    .zip, whose entries are checked first) says: its title and\n"
    "    notes, the package it is for, the patched result and its files with\n"
    "    their sizes and hashes. Its texts are shown with control characters\n"
    "    escaped and long fields cut; --json gives them as they are. Nothing is\n"
    "    changed.\n",
    RunBundleInfo};

}  // namespace

const Verb kBundleVerb = {"bundle", {&kBundleCreateForm, &kBundleInfoForm}, true};

}  // namespace cli
}  // namespace vemtra
