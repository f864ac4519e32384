// Paths as the host forms them: a name in a folder.
#ifndef VEMTRA_TOOLS_HOSTPATHS_H_
#define VEMTRA_TOOLS_HOSTPATHS_H_

#include <string>

namespace vemtra {

// name inside folder, joined by the system's separator unless folder
// already ends in a separator ('/' or '\\', found character by character in
// the ANSI code page).
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_HOSTPATHS_H_
