// rpkgpatch dict check|sort|migrate ...: dispatches to the sub-verbs.
#include <string>

#include "cli/VerbSupport.h"
#include "cli/Verbs.h"

namespace vemtra {
namespace cli {

int RunDictVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc < 2) return UsageError("dict", "expected check, sort or migrate");
  // "dict check --help" shows the help of "dict".
  char* helpArgs[] = {argv[0], argc > 2 ? argv[2] : argv[1]};
  if (argc > 2 && HandleVerbHelp(2, helpArgs)) return kExitSuccess;
  const std::string sub = argv[1];
  if (sub == "check") return RunDictCheckVerb(argc - 1, argv + 1);
  if (sub == "sort") return RunDictSortVerb(argc - 1, argv + 1);
  if (sub == "migrate") return RunDictMigrateVerb(argc - 1, argv + 1);
  return UsageError("dict", ("unknown sub-verb '" + sub + "'").c_str());
}

}  // namespace cli
}  // namespace vemtra
