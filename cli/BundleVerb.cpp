// rpkgpatch bundle create [--title TEXT] [--notes TEXT] BUNDLE_DIR SOURCE
// REPLACEMENT_DIR DICTIONARY: writes the folder a translator publishes.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/HashProgress.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "platform/HostSystem.h"
#include "tools/bundle/Bundle.h"

namespace vemtra {
namespace cli {

int RunBundleVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc < 2 || std::string(argv[1]) != "create") {
    return UsageError("bundle", "expected 'create'");
  }
  BundleCreateRequest request;
  bool progress = false;
  std::vector<std::string> operands;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--title" || arg == "--notes") {
      if (i + 1 >= argc) return UsageError("bundle", (arg + " needs a TEXT").c_str());
      (arg == "--title" ? request.title : request.notes) = argv[++i];
    } else if (arg == "--progress") {
      progress = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("bundle", ("unknown option " + arg).c_str());
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() != 4) {
    return UsageError("bundle", "expected BUNDLE_DIR SOURCE REPLACEMENT_DIR DICTIONARY");
  }
  request.bundleDir = operands[0];
  request.source = operands[1];
  request.replacementDir = operands[2] == "-" ? std::string() : operands[2];
  request.dictionary = operands[3] == "-" ? std::string() : operands[3];

  InstallInterruptHandlers();
  request.progress = ProgressDisplayFor(progress);
  HashProgress shown(request.progress);
  shown.Begin("hashing");
  request.hashProgress = &shown;
  const BundleCreateResult result = CreateBundle(request);
  shown.End();
  NoteInterruptHandled();
  if (!result.ok && InterruptRequested()) {
    std::fprintf(stderr, "rpkgpatch bundle: interrupted; no bundle was written\n");
    return kExitInterrupted;
  }
  if (!result.ok) return Fail("bundle", result.message);
  std::fprintf(stderr, "rpkgpatch bundle: %s\n", result.message.c_str());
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
