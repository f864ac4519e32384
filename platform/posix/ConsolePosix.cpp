// Console output of code page 936 text on POSIX.
#include "platform/WinApi.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace vemtra {
namespace {

// The terminal's encoding; a process that never set its locale reports
// ASCII, and then UTF-8 is the best guess for a modern terminal.
const char* TerminalEncoding() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || codeset[0] == '\0' || strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
      strcmp(codeset, "ASCII") == 0) {
    return "UTF-8";
  }
  return codeset;
}

// Converts text from code page 936; bytes that do not convert pass as '?'.
std::string FromCp936(const char* text, size_t len, const char* target) {
  iconv_t cd = iconv_open(target, "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text, len);
  std::string out;
  char buf[1024];
  char* in = const_cast<char*>(text);
  size_t inLeft = len;
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, sizeof buf - oLeft);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back('?');
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

void ConsoleWriteCp936(const char* text, size_t len) {
  if (text == nullptr || len == 0) return;
  if (isatty(STDOUT_FILENO)) {
    const std::string shown = FromCp936(text, len, TerminalEncoding());
    fwrite(shown.data(), 1, shown.size(), stdout);
  } else {
    fwrite(text, 1, len, stdout);
  }
  fflush(stdout);
}

}  // namespace vemtra
