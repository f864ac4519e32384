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

// One character at a time, so that a character the code page lacks shows as
// one '?', not one per byte.
std::string Utf8ToHostText(std::string_view utf8) {
  const std::string encoding = AnsiEncoding();
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + width > utf8.size()) width = 1;
    const std::string_view character = utf8.substr(i, width);
    i += width;
    if (width == 1 && lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      continue;
    }
    ConvertedText converted{std::string(), false};
    const bool known = ConvertText(character, kEncodingUtf8, encoding.c_str(), "?", &converted);
    out += known && converted.lossless ? converted.text : std::string("?");
  }
  return out;
}

}  // namespace vemtra
