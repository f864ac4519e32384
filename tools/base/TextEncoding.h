// TextEncoding: what encoding a translator's text file (a subtitle file
// from an editor) is in, and the file as UTF-8.
//
// Subtitle editors save UTF-8 (with or without a byte-order mark) or, on
// Windows, UTF-16 with a byte-order mark; a file saved in the system's
// code page holds bytes that are not UTF-8. UTF-16 files (either byte
// order) are decoded here; a file that is neither is refused, never read
// as characters it does not hold, and when its bytes are valid code page
// 936 the refusal says so.
#ifndef VEMTRA_TOOLS_TEXTENCODING_H_
#define VEMTRA_TOOLS_TEXTENCODING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemtra {

struct DecodedText {
  bool ok = false;
  std::string utf8;     // ok: the text in UTF-8 (a UTF-8 byte-order mark kept)
  uint32_t line = 0;    // not ok: the line of the first bad byte (from 1)
  std::string problem;  // not ok: what to tell
};

// bytes as UTF-8 text. Throws std::bad_alloc.
DecodedText DecodeTextFile(std::string_view bytes);

// Appends the code point cp (below 0x110000, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);

// The offset of the first byte of text that starts no valid UTF-8
// character (overlong forms and surrogates are invalid), or npos.
size_t FirstInvalidUtf8(std::string_view text);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_TEXTENCODING_H_
