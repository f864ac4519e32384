// Console output of code page 936 text on POSIX.
#include "platform/Console.h"

#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/TextConversion.h"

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

// The text in the terminal's encoding on standard output. Bytes that do not
// convert pass as '?'; without a converter, all pass.
void WriteConverted(const char* text, size_t len) {
  ConvertedText shown{std::string(text, len), true};
  ConvertText(std::string_view(text, len), kEncodingCp936, TerminalEncoding().c_str(), "?", &shown);
  fwrite(shown.text.data(), 1, shown.text.size(), stdout);
  fflush(stdout);
}

}  // namespace

void ConsoleWriteCp936(const char* text, size_t len) {
  if (text == nullptr || len == 0) return;
  void* context = nullptr;
  if (const ConsoleSink sink = CurrentConsoleSink(&context)) {
    sink(context, text, len);
    return;
  }
  if (isatty(STDOUT_FILENO)) {
    WriteConverted(text, len);
  } else {
    fwrite(text, 1, len, stdout);
    fflush(stdout);
  }
}

void WriteCp936ForLocale(const char* text, size_t len) {
  if (text == nullptr || len == 0) return;
  const std::string encoding = TerminalEncoding();
  if (encoding == "GBK" || encoding == "CP936" || encoding == "GB2312") {
    fwrite(text, 1, len, stdout);
    fflush(stdout);
  } else {
    WriteConverted(text, len);
  }
}

}  // namespace vemtra
