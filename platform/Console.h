// Console output of code page 936 text, as the Windows console shows it.
#ifndef VEMTRA_PLATFORM_CONSOLE_H_
#define VEMTRA_PLATFORM_CONSOLE_H_

#include <cstddef>

namespace vemtra {

// Writes len bytes of code page 936 text to standard output as the Windows
// console shows it: converted to the terminal's encoding when standard output
// is a terminal, passed through unchanged when it is redirected.
void ConsoleWriteCp936(const char* text, size_t len);

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_CONSOLE_H_
