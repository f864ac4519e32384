/*
 * Converts, escapes and prints code page 936 text for the terminal and for JSON. Plain text goes
 * through the stdio buffer, and the code page 936 writer flushes that buffer first, which keeps
 * mixed output in order.
 */
#include "cli/render/TerminalText.h"

#include <cstdio>
#include <utility>

#include "platform/Console.h"
#include "tools/base/TranslationText.h"

namespace vemtra {
namespace cli {

namespace {

// Lead bytes of the code page's double-byte characters.
bool IsLeadByte(uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }

}  // namespace

Utf8Text Cp936ToUtf8(std::string_view text) {
  Utf8Text result{std::string(), true};
  result.utf8 = Cp936ToUtf8Text(text, &result.lossless);
  return result;
}

std::string HexBytes(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

void PrintCp936(std::string_view text) {
  // Without the flush, text that PrintPlain left in the buffer could appear after this text.
  std::fflush(stdout);
  WriteCp936ForLocale(text.data(), text.size());
}

void PrintPlain(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string OneLine(std::string_view text, size_t maxBytes) {
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    // A lead byte at the very end has no partner and counts as a single byte, which keeps the
    // append below inside the text.
    const size_t width = IsLeadByte(byte) && i + 1 < text.size() ? 2 : 1;
    // The limit counts source bytes, not the longer escapes or the dots. With maxBytes 3 and two
    // double-byte characters, the first fits (0 + 2) and the second would reach 4, so "..." takes
    // its place.
    if (i + width > maxBytes) {
      line += "...";
      break;
    }
    if (byte == '\r') {
      line += "\\r";
    } else if (byte == '\n') {
      line += "\\n";
    } else if (byte == '\t') {
      line += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    } else {
      line.append(text.data() + i, width);
    }
    i += width;
  }
  return line;
}

}  // namespace cli
}  // namespace vemtra
