/*
 * Brings a text file to UTF-8 or explains why it cannot. A byte-order mark selects the UTF-16
 * decoder; everything else must be valid UTF-8 and is then copied unchanged. A refusal carries the
 * line of the first problem, and for bytes that are not UTF-8 a trial conversion decides which
 * hint is given.
 */
#include "tools/base/TextEncoding.h"

#include <algorithm>

#include "platform/TextConversion.h"

namespace vemtra {

namespace {

uint32_t LineAt(std::string_view text, size_t offset) {
  return 1 + static_cast<uint32_t>(std::count(
                 text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// UTF-16 after its byte-order mark, in UTF-8.
DecodedText DecodeUtf16(std::string_view bytes, bool bigEndian) {
  // After a failure utf8 still holds what was decoded before it, so ok must be checked first.
  DecodedText out;
  uint32_t line = 1;
  // Needs i + 1 inside bytes. The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in
  // big-endian order.
  auto unit = [&](size_t i) {
    const uint8_t a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return bigEndian ? static_cast<uint32_t>(a << 8 | b) : static_cast<uint32_t>(b << 8 | a);
  };
  out.utf8.reserve(bytes.size());
  // Starts at 2 to leave out the byte-order mark.
  for (size_t i = 2; i < bytes.size(); i += 2) {
    if (i + 1 >= bytes.size()) {
      out.line = line;
      out.problem = "UTF-16 with an odd number of bytes (the file is cut)";
      return out;
    }
    uint32_t cp = unit(i);
    // The bound on i + 3 comes before the calls of unit, which would otherwise read past the end
    // when the file stops after a high surrogate.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      // Together with the loop's own step this passes all four bytes of the pair.
      i += 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      out.line = line;
      out.problem = "UTF-16 with a lone surrogate (not a character)";
      return out;
    }
    if (cp == '\n') ++line;
    AppendUtf8(out.utf8, cp);
  }
  out.ok = true;
  return out;
}

}  // namespace

// Each continuation byte carries six bits, and the lead byte the rest: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returns where the broken character begins, not the byte that breaks it: for "a" followed by E2
// 82 and "x" the result is 1.
size_t FirstInvalidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t min, cp;
    if (b >= 0xC2 && b <= 0xDF) {
      n = 2, min = 0x80, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3, min = 0x800, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4, min = 0x10000, cp = b & 0x07;
    } else {
      return i;
    }
    if (i + n > s.size()) return i;
    for (size_t k = 1; k < n; ++k) {
      const uint8_t c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return i;
      cp = cp << 6 | (c & 0x3F);
    }
    // A sequence can be well formed bit by bit and still be overlong, a surrogate or out of range.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
    i += n;
  }
  return std::string_view::npos;
}

DecodedText DecodeTextFile(std::string_view bytes) {
  // The marks can be tested first without mistaking a UTF-8 file, because FE and FF never occur in
  // UTF-8.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xFE) {
    return DecodeUtf16(bytes, false);
  }
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE &&
      static_cast<uint8_t>(bytes[1]) == 0xFF) {
    return DecodeUtf16(bytes, true);
  }
  DecodedText out;
  const size_t bad = FirstInvalidUtf8(bytes);
  if (bad == std::string_view::npos) {
    out.ok = true;
    out.utf8.assign(bytes.data(), bytes.size());
    return out;
  }
  out.line = LineAt(bytes, bad);
  ConvertedText cp936{std::string(), true};
  // The conversion is only a test and its text is dropped. It must both succeed and report no loss
  // before the message names the code page.
  if (ConvertText(bytes, kEncodingCp936, kEncodingUtf8, "?", &cp936) && cp936.lossless) {
    out.problem = "not UTF-8; it looks like code page 936 \xE2\x80\x94 save as UTF-8";
  } else {
    out.problem = "not UTF-8 (a byte that starts no UTF-8 character); save as UTF-8";
  }
  return out;
}

}  // namespace vemtra
