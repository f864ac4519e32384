// The command line on Windows: the wide command line split as the C
// runtime splits it (CommandLineToArgvW), each argument converted to the
// ANSI code page without best-fit look-alikes.
#include "platform/HostArguments.h"

#include <stdio.h>

#include "platform/WinApi.h"

namespace vemtra {

namespace {

std::string Narrow(const wchar_t* text, int length, UINT codePage, bool* lossless) {
  if (length == 0) return std::string();
  BOOL usedDefault = FALSE;
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
  const int size = WideCharToMultiByte(codePage, flags, text, length, nullptr, 0, nullptr, used);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(codePage, flags, text, length, &out[0], size, nullptr, used);
  if (lossless != nullptr) *lossless = size > 0 && !usedDefault;
  return out;
}

// The characters of text the ANSI code page lacks, as "U+XXXX, ...".
std::string Unrepresentable(const wchar_t* text, int length) {
  std::string names;
  for (int i = 0; i < length;) {
    int width = 1;
    unsigned code = static_cast<unsigned>(text[i]);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<unsigned>(text[i + 1]) - 0xDC00);
      width = 2;
    }
    bool lossless = true;
    Narrow(text + i, width, CP_ACP, &lossless);
    if (!lossless) {
      char name[16];
      snprintf(name, sizeof name, "U+%04X", code);
      if (!names.empty()) names += ", ";
      names += name;
    }
    i += width;
  }
  return names;
}

}  // namespace

std::vector<HostArgument> ReadHostArguments(int argc, char** argv) {
  std::vector<HostArgument> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr || count != argc) {
    // Not the command line this program was started with: keep argv.
    if (wide != nullptr) LocalFree(wide);
    for (int i = 0; i < argc; ++i) args.push_back(HostArgument{argv[i], argv[i], std::string()});
    return args;
  }
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(wcslen(wide[i]));
    bool lossless = true;
    HostArgument arg;
    arg.text = Narrow(wide[i], length, CP_ACP, &lossless);
    arg.utf8 = Narrow(wide[i], length, CP_UTF8, nullptr);
    if (!lossless) arg.unrepresentable = Unrepresentable(wide[i], length);
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  return args;
}

std::string HostEncodingName() {
  char name[32];
  snprintf(name, sizeof name, "code page %u", static_cast<unsigned>(GetACP()));
  return name;
}

}  // namespace vemtra
