// Console output of code page 936 text on Windows: the bytes go to standard
// output unchanged, and the console shows them in its code page.
#include "platform/WinApi.h"

#include <stdio.h>

namespace vemtra {

void ConsoleWriteCp936(const char* text, size_t len) {
  if (text == nullptr || len == 0) return;
  fwrite(text, 1, len, stdout);
  fflush(stdout);
}

}  // namespace vemtra
