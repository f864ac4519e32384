// The command line on POSIX: the bytes as given, which the locale's encoding
// (UTF-8) holds.
#include "platform/HostArguments.h"

namespace vemtra {

std::vector<HostArgument> ReadHostArguments(int argc, char** argv) {
  std::vector<HostArgument> args;
  for (int i = 0; i < argc; ++i) args.push_back(HostArgument{argv[i], argv[i], std::string()});
  return args;
}

std::string HostEncodingName() { return "the locale's encoding"; }

}  // namespace vemtra
