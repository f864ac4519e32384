// The command line as the tools take it: narrow arguments in the system's
// own encoding. On Windows the narrow argv a program gets has a '?' (or a
// look-alike) for every character the ANSI code page cannot hold, so a path
// with such a character would be looked for under another name; the wide
// command line is read instead and each argument converted, and the
// characters the code page lacks are named. Elsewhere argv stays as it is.
#ifndef VEMTRA_PLATFORM_HOSTARGUMENTS_H_
#define VEMTRA_PLATFORM_HOSTARGUMENTS_H_

#include <string>
#include <vector>

namespace vemtra {

struct HostArgument {
  std::string text;  // in the system's narrow encoding
  std::string utf8;  // the argument as given, in UTF-8
  // The characters of the argument the narrow encoding cannot hold, each
  // as "U+XXXX", separated by ", "; empty when it holds them all.
  std::string unrepresentable;
};

// The arguments, argv[0] first. Throws std::bad_alloc.
std::vector<HostArgument> ReadHostArguments(int argc, char** argv);

// The name of the narrow encoding for people ("code page 936").
std::string HostEncodingName();

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_HOSTARGUMENTS_H_
