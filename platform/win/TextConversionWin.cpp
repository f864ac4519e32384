// Text conversion on Windows: one character at a time through UTF-16, so
// that every byte that does not convert is known.
#include "platform/TextConversion.h"

#include <string.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/WinApi.h"

namespace vemtra {

namespace {

constexpr char kCodePagePrefix[] = "CP";
constexpr char kWindowsPrefix[] = "WINDOWS-";
constexpr char kIsoLatinPrefix[] = "ISO-8859-";
// ISO 8859 part n is code page kIsoLatinBase + n.
constexpr UINT kIsoLatinBase = 28590;

// Charset names as files (PO headers) spell them, for code pages that go by
// a name; upper case.
struct NamedCodePage {
  const char* name;
  UINT codePage;
};
constexpr NamedCodePage kNamedCodePages[] = {
    {"UTF-8", CP_UTF8},   {"UTF8", CP_UTF8},     {"US-ASCII", 20127}, {"ASCII", 20127},
    {"GBK", 936},         {"GB2312", 936},       {"EUC-CN", 936},
    {"BIG5", 950},        {"SHIFT_JIS", 932},    {"SJIS", 932},       {"EUC-JP", 20932},
    {"EUC-KR", 51949},    {"UHC", 949},          {"KOI8-R", 20866},   {"KOI8-U", 21866},
};

// The decimal number that digits holds, or 0 (none, or above 65535).
UINT NumberOf(const std::string& digits) {
  UINT n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || n > 0xFFFF) return 0;
    n = n * 10 + static_cast<UINT>(c - '0');
  }
  return n;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The code page an encoding name stands for, or 0 when it names none:
// "CP" or "WINDOWS-" with a number, "ISO-8859-" with a part number, or a
// name of the table above, in any case.
UINT CodePageOf(const char* name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  UINT codePage = 0;
  for (const NamedCodePage& named : kNamedCodePages) {
    if (upper == named.name) codePage = named.codePage;
  }
  if (StartsWith(upper, kCodePagePrefix)) codePage = NumberOf(upper.substr(strlen(kCodePagePrefix)));
  if (StartsWith(upper, kWindowsPrefix)) codePage = NumberOf(upper.substr(strlen(kWindowsPrefix)));
  if (StartsWith(upper, kIsoLatinPrefix)) {
    const UINT part = NumberOf(upper.substr(strlen(kIsoLatinPrefix)));
    codePage = part >= 1 && part <= 16 ? kIsoLatinBase + part : 0;
  }
  if (codePage == CP_UTF8) return codePage;
  return codePage != 0 && IsValidCodePage(codePage) ? codePage : 0;
}

// The number of bytes the character that begins with byte takes in the code
// page (at most what is left of the text).
size_t CharacterWidth(UINT codePage, uint8_t byte, size_t left) {
  size_t width = 1;
  if (codePage == CP_UTF8) {
    if (byte >= 0xF0 && byte <= 0xF7) {
      width = 4;
    } else if (byte >= 0xE0) {
      width = 3;
    } else if (byte >= 0xC0) {
      width = 2;
    }
  } else if (IsDBCSLeadByteEx(codePage, byte)) {
    width = 2;
  }
  return width <= left ? width : 1;
}

// Converts one character (n bytes at p) and appends it to out; false when
// the bytes form no character of from or to cannot hold it.
bool ConvertCharacter(UINT from, UINT to, const char* p, size_t n, std::string& out) {
  wchar_t wide[2];
  const int chars =
      MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, p, static_cast<int>(n), wide, 2);
  if (chars <= 0) return false;
  char bytes[8];
  BOOL usedDefault = FALSE;
  const bool toUtf8 = to == CP_UTF8;
  const int length = WideCharToMultiByte(to, toUtf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, chars, bytes,
                                         sizeof bytes, nullptr, toUtf8 ? nullptr : &usedDefault);
  if (length <= 0 || usedDefault) return false;
  out.append(bytes, static_cast<size_t>(length));
  return true;
}

}  // namespace

bool ConvertText(std::string_view text, const char* from, const char* to,
                 std::string_view replacement, ConvertedText* out) {
  const UINT fromCodePage = CodePageOf(from);
  const UINT toCodePage = CodePageOf(to);
  if (fromCodePage == 0 || toCodePage == 0) return false;
  ConvertedText result{std::string(), true};
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      result.text.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    const size_t width = CharacterWidth(fromCodePage, byte, text.size() - i);
    if (width > 1 && ConvertCharacter(fromCodePage, toCodePage, &text[i], width, result.text)) {
      i += width;
      continue;
    }
    if (!ConvertCharacter(fromCodePage, toCodePage, &text[i], 1, result.text)) {
      result.text.append(replacement.data(), replacement.size());
      result.lossless = false;
    }
    ++i;
  }
  *out = std::move(result);
  return true;
}

}  // namespace vemtra
