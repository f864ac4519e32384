/*
 * Turns untrusted UTF-8 into one printable line. The text is decoded one character at a time; each
 * is then copied unchanged or replaced by a visible escape, and a byte that does not decode is
 * escaped alone. The limit counts characters of the input, so the output can be longer than
 * maxChars.
 */
#include "tools/base/ShownText.h"

#include <cstdint>
#include <cstdio>

namespace vemtra {

namespace {

// The length of the UTF-8 sequence at text[i] and its code point; 0 when
// the bytes there are not a well-formed sequence.
size_t DecodeAt(std::string_view text, size_t i, uint32_t* code) {
  const uint8_t lead = static_cast<uint8_t>(text[i]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  size_t length = 0;
  uint32_t min = 0;
  // C0 and C1 could only begin overlong forms, and F5 upwards only values above 0x10FFFF, so
  // neither is accepted as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, *code = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, *code = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, *code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is malformed; this check also keeps the loop below
  // inside the text.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const uint8_t next = static_cast<uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    *code = *code << 6 | (next & 0x3F);
  }
  // min rejects overlong forms: E0 80 AF decodes to 0x2F, which is below 0x800. Surrogates are no
  // characters in UTF-8 either.
  if (*code < min || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return 0;
  return length;
}

// Characters that change how the rest of a line shows without showing
// themselves.
bool IsInvisibleFormat(uint32_t code) {
  // In order: the Arabic letter mark, the left-to-right and right-to-left marks, the line and
  // paragraph separators, the embeddings and overrides, and the isolates.
  return code == 0x061C || code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029 ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

void AppendEscape(std::string& out, const char* format, uint32_t value) {
  char escape[16];
  std::snprintf(escape, sizeof escape, format, static_cast<unsigned>(value));
  out += escape;
}

}  // namespace

std::string ShownText(std::string_view utf8, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < utf8.size();) {
    // Tested before a further character is taken, so a text of exactly maxChars characters gets no
    // ellipsis.
    if (chars == maxChars) {
      out += "\xE2\x80\xA6";  // …
      break;
    }
    ++chars;
    uint32_t code = 0;
    const size_t length = DecodeAt(utf8, i, &code);
    if (length == 0) {
      AppendEscape(out, "\\x%02x", static_cast<uint8_t>(utf8[i]));
      // Only one byte is skipped, so a valid character right after a broken one is still found.
      ++i;
      continue;
    }
    if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code < 0x20 || code == 0x7F) {
      AppendEscape(out, "\\x%02x", code);
    } else if ((code >= 0x80 && code <= 0x9F) || IsInvisibleFormat(code)) {
      // Every code that gets here lies below 0x10000, so four hex digits are enough.
      AppendEscape(out, "\\u%04x", code);
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace vemtra
