// The system's narrow encoding on Windows: the ANSI code page.
#include "platform/HostText.h"

#include <stdio.h>

#include "platform/TextConversion.h"
#include "platform/WinApi.h"

namespace vemtra {

namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD

// "CP" and the ANSI code page's number, as the converter names it.
std::string AnsiEncoding() {
  char name[16];
  snprintf(name, sizeof name, "CP%u", static_cast<unsigned>(GetACP()));
  return name;
}

}  // namespace

std::string HostTextToUtf8(std::string_view text) {
  ConvertedText converted{std::string(text), true};
  ConvertText(text, AnsiEncoding().c_str(), kEncodingUtf8, kReplacementCharacter, &converted);
  return converted.text;
}

std::string Utf8ToHostText(std::string_view utf8) {
  ConvertedText converted{std::string(utf8), true};
  ConvertText(utf8, kEncodingUtf8, AnsiEncoding().c_str(), "?", &converted);
  return converted.text;
}

}  // namespace vemtra
