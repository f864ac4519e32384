// The system's narrow encoding on POSIX: the locale's, UTF-8 in practice.
#include "platform/HostText.h"

#include "platform/TextConversion.h"

namespace vemtra {

namespace {
constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD
}  // namespace

std::string HostTextToUtf8(std::string_view text) {
  ConvertedText converted{std::string(text), true};
  ConvertText(text, kEncodingUtf8, kEncodingUtf8, kReplacementCharacter, &converted);
  return converted.text;
}

std::string Utf8ToHostText(std::string_view utf8) { return std::string(utf8); }

}  // namespace vemtra
