// rpkgpatch dict check|sort|migrate ...: dispatches to the sub-verbs.
#include <string>

#include "cli/VerbSupport.h"
#include "cli/Verbs.h"

namespace vemtra {
namespace cli {

int RunDictVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc < 2) return UsageError("dict", "expected check, sort or migrate");
  const std::string sub = argv[1];
  if (sub == "check") return RunDictCheckVerb(argc - 1, argv + 1);
  if (sub == "sort") return RunDictSortVerb(argc - 1, argv + 1);
  if (sub == "migrate") return RunDictMigrateVerb(argc - 1, argv + 1);
  return UsageError("dict", ("unknown sub-verb '" + sub + "'").c_str());
}

}  // namespace cli
}  // namespace vemtra
