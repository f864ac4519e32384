#include "cli/WorkbenchText.h"

#include <cstdio>

#include "platform/WinApi.h"

#if !defined(_WIN32)
#include <errno.h>
#include <iconv.h>
#endif

namespace vemtra {
namespace cli {

namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Lead bytes of the code page's double-byte characters.
bool IsLeadByte(uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }

#if defined(_WIN32)

constexpr UINT kChineseCodePage = 936;

// Converts one character of the code page (n bytes at p) to UTF-8; false
// when the bytes form no character.
bool ConvertCharacter(const char* p, int n, std::string& out) {
  wchar_t wide[2];
  const int chars = MultiByteToWideChar(kChineseCodePage, MB_ERR_INVALID_CHARS, p, n, wide, 2);
  if (chars <= 0) return false;
  char utf8[8];
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, chars, utf8, sizeof utf8, nullptr, nullptr);
  if (bytes <= 0) return false;
  out.append(utf8, static_cast<size_t>(bytes));
  return true;
}

// One character at a time, so that every byte that does not convert is
// known.
Utf8Text Convert(std::string_view text) {
  Utf8Text result{std::string(), true};
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      result.utf8.push_back(static_cast<char>(byte));
      ++i;
    } else if (IsLeadByte(byte) && i + 1 < text.size() && ConvertCharacter(&text[i], 2, result.utf8)) {
      i += 2;
    } else {
      if (!ConvertCharacter(&text[i], 1, result.utf8)) {
        result.utf8 += kReplacementCharacter;
        result.lossless = false;
      }
      ++i;
    }
  }
  return result;
}

#else

// iconv's names for the code page, tried in this order.
constexpr const char* kCodePageNames[] = {"CP936", "GBK"};

Utf8Text Convert(std::string_view text) {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  for (const char* name : kCodePageNames) {
    cd = iconv_open("UTF-8", name);
    if (cd != reinterpret_cast<iconv_t>(-1)) break;
  }
  Utf8Text result{std::string(), true};
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: ASCII passes, every other byte is lost.
    for (char c : text) {
      if (static_cast<uint8_t>(c) < 0x80) {
        result.utf8.push_back(c);
      } else {
        result.utf8 += kReplacementCharacter;
        result.lossless = false;
      }
    }
    return result;
  }
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    result.utf8.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte that starts no character (or an incomplete one at the end).
      result.utf8 += kReplacementCharacter;
      result.lossless = false;
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return result;
}

#endif

}  // namespace

Utf8Text Cp936ToUtf8(std::string_view text) { return Convert(text); }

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
  std::fflush(stdout);
  ConsoleWriteCp936(text.data(), text.size());
}

void PrintPlain(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string OneLine(std::string_view text, size_t maxBytes) {
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    const size_t width = IsLeadByte(byte) && i + 1 < text.size() ? 2 : 1;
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
