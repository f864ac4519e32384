// TranslationText: the conversions between a subtitle's code page 936 text
// in the package and its UTF-8 form in translators' files.
//
// Translators' files hold texts in UTF-8 with LF line breaks. A translation
// coming back is fitted to its source: it takes the source's leading and
// trailing line breaks (translation tools check that a translation begins
// and ends like its source), its LF become CR LF where the source uses
// CR LF, and it is converted to code page 936 by the system's converter,
// every character that code page 936 cannot hold being reported.
#ifndef VEMTRA_TOOLS_TRANSLATIONTEXT_H_
#define VEMTRA_TOOLS_TRANSLATIONTEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

// U+FFFD, what an unconvertible byte becomes in UTF-8.
constexpr char kUtf8ReplacementCharacter[] = "\xEF\xBF\xBD";

// A code page 936 text in UTF-8, every byte that starts no character of the
// code page as U+FFFD (*lossless, when given, tells whether there was any).
// Without a converter in the system only ASCII passes.
std::string Cp936ToUtf8Text(std::string_view cp936, bool* lossless = nullptr);

// A code page 936 text in UTF-8, its CR LF turned into LF. lossless is
// false when some bytes are not valid code page 936 (each became U+FFFD).
struct TranslatorText {
  std::string utf8;
  bool lossless;
};
TranslatorText Cp936ToTranslatorText(std::string_view cp936);

// The line-break convention a source text uses.
enum class LineBreaks {
  kNone,  // the text has no line break
  kLf,
  kCrLf,  // at least one CR LF
};
LineBreaks LineBreaksOf(std::string_view text);

// text (LF line breaks) with its leading and trailing LF replaced by those
// of source (LF line breaks). A source made only of line breaks gives its
// breaks once.
std::string FitLineBreaks(std::string_view text, std::string_view source);

// A character of a UTF-8 text that code page 936 cannot hold.
struct UnwritableCharacter {
  uint32_t codePoint;
  std::string utf8;  // the character itself
};

// A translation made ready for the dictionary.
struct Cp936Translation {
  std::string text;  // code page 936; valid only when unwritable is empty
  std::vector<UnwritableCharacter> unwritable;  // in text order
  bool converterMissing = false;  // the system has no UTF-8 to code page 936 converter
};

// Converts a UTF-8 translation of the code page 936 text source: CR LF and
// lone LF both count as a line break, the line breaks are fitted to the
// source's (FitLineBreaks), converted to code page 936, and written as
// CR LF when the source uses CR LF (or, for a source without line breaks,
// when fallback says so).
Cp936Translation TranslationToCp936(std::string_view utf8, std::string_view source,
                                    LineBreaks fallback);

// "U+4E2D" for code point 0x4E2D (at least four hex digits, upper case).
std::string CodePointName(uint32_t codePoint);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_TRANSLATIONTEXT_H_
