// Conversion of texts between encodings by the system's converter (iconv on
// POSIX, the code page functions on Windows): code page 936 texts shown as
// UTF-8 or in the terminal's encoding, and UTF-8 texts handed to a program
// in its ANSI code page.
#ifndef VEMTRA_PLATFORM_TEXTCONVERSION_H_
#define VEMTRA_PLATFORM_TEXTCONVERSION_H_

#include <string>
#include <string_view>

namespace vemtra {

// Encoding names as iconv spells them. On Windows "UTF-8", "CP" or
// "WINDOWS-" followed by a code page number, "ISO-8859-" with its part and
// the common names of the double-byte code pages (GBK, GB2312, BIG5,
// SHIFT_JIS, EUC-JP, EUC-KR, ...) are understood, in any case; the
// encodings must keep ASCII as it is.
constexpr char kEncodingCp936[] = "CP936";
constexpr char kEncodingUtf8[] = "UTF-8";

// A converted text.
struct ConvertedText {
  std::string text;
  bool lossless;  // no input byte had to be replaced
};

// Converts text from the encoding `from` to the encoding `to`. Every byte
// that starts no character of `from` (an incomplete one at the end included)
// or whose character `to` cannot hold is passed over and replacement is put
// in its place; lossless is then false. Returns false, leaving *out as it
// was, when the system has no converter between the two.
bool ConvertText(std::string_view text, const char* from, const char* to,
                 std::string_view replacement, ConvertedText* out);

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_TEXTCONVERSION_H_
