// Text helpers of the rpkgpatch verbs: code page 936 texts
// (dictionary contents, subtitle texts) shown in the terminal or carried in
// JSON as UTF-8.
#ifndef VEMTRA_CLI_RENDER_TERMINALTEXT_H_
#define VEMTRA_CLI_RENDER_TERMINALTEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemtra {
namespace cli {

// Items of a list shown in the terminal before the rest is only counted.
constexpr size_t kShownItems = 20;
// Bytes of a text shown on one line.
constexpr size_t kShownTextBytes = 100;

// A code page 936 text converted to UTF-8. Every byte that does not form a
// character of the code page became U+FFFD; lossless tells whether there
// was any.
struct Utf8Text {
  std::string utf8;
  bool lossless;
};

Utf8Text Cp936ToUtf8(std::string_view text);

// Lower-case hex of the bytes, two digits each.
std::string HexBytes(std::string_view bytes);

// Writes code page 936 text to standard output for people, converted to the
// locale's encoding on a terminal and in a pipe alike (WriteCp936ForLocale).
void PrintCp936(std::string_view text);

// Writes ASCII (or already displayable) text to standard output, in order
// with PrintCp936.
void PrintPlain(std::string_view text);

// A text made safe for one line of terminal output: line breaks, tabs and
// other control bytes become \r, \n, \t or \xNN, and a text longer than
// maxBytes is cut (at a character boundary of code page 936) with "..."
// appended. The result is still code page 936.
std::string OneLine(std::string_view text, size_t maxBytes);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_RENDER_TERMINALTEXT_H_
