// Console output of code page 936 text on POSIX.
#include "platform/WinApi.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace vemtra {
namespace {

// The terminal's encoding as the environment's locale (LC_ALL, LC_CTYPE,
// LANG) names it, read without touching the process's own locale. An unset,
// invalid or plain ASCII locale gives UTF-8, the best guess for a modern
// terminal.
std::string TerminalEncoding() {
  std::string codeset;
  locale_t env = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (env != static_cast<locale_t>(0)) {
    const char* name = nl_langinfo_l(CODESET, env);
    if (name != nullptr) codeset = name;
    freelocale(env);
  }
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII") return "UTF-8";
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
    const std::string shown = FromCp936(text, len, TerminalEncoding().c_str());
    fwrite(shown.data(), 1, shown.size(), stdout);
  } else {
    fwrite(text, 1, len, stdout);
  }
  fflush(stdout);
}

}  // namespace vemtra
