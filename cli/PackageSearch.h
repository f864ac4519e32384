// The package of a bundle when the command line names none: looked for in
// the Steam libraries (by the manifest's app and package path) and in the
// working directory and the folders above it.
#ifndef VEMTRA_CLI_PACKAGESEARCH_H_
#define VEMTRA_CLI_PACKAGESEARCH_H_

#include <string>

namespace vemtra {
namespace cli {

// False with *error saying where it looked (or why the bundle is refused).
bool FindPackageOfBundle(const std::string& bundlePath, std::string* package, std::string* error);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_PACKAGESEARCH_H_
