/*
 * Converts subtitle text both ways between code page 936 and the UTF-8 with LF breaks that
 * translators edit. Outward, Cp936ToTranslatorText decodes and then drops the CR of CR LF. Back,
 * TranslationToCp936 brings the source into the same LF form, fits the translation's outer breaks
 * to it, converts, and puts the CR back last. A text that does not convert without loss is gone
 * through again character by character to name what cannot be written.
 */
#include "tools/base/TranslationText.h"

#include <cstdio>
#include <utility>

#include "platform/TextConversion.h"

namespace vemtra {

namespace {

// One pass that drops a CR just when an LF follows it; a lone CR stays, also at the very end.
// "a\r\r\nb" therefore becomes "a\r\nb".
std::string CrLfToLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// Expects bare LF: a CR LF in the input would come out as CR CR LF, which is why
// TranslationToCp936 runs CrLfToLf first.
std::string LfToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Length of the UTF-8 character starting with lead (1 for a stray byte).
size_t Utf8Width(uint8_t lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

uint32_t DecodeUtf8(std::string_view c) {
  const uint8_t lead = static_cast<uint8_t>(c[0]);
  if (c.size() == 1) return lead;
  // Shifting 0x7F by the length leaves the payload bits of the lead byte. For E4 B8 AD the mask is
  // 0x0F, and cp runs 0x4, 0x138, 0x4E2D.
  uint32_t cp = lead & (0x7F >> c.size());
  for (size_t k = 1; k < c.size(); ++k) cp = cp << 6 | (static_cast<uint8_t>(c[k]) & 0x3F);
  return cp;
}

// The characters of utf8 that do not convert to code page 936 one by one.
std::vector<UnwritableCharacter> FindUnwritable(std::string_view utf8) {
  std::vector<UnwritableCharacter> found;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t lead = static_cast<uint8_t>(utf8[i]);
    size_t n = Utf8Width(lead);
    // A sequence cut off by the end of the text is taken with the bytes that are left.
    if (i + n > utf8.size()) n = utf8.size() - i;
    const std::string_view c = utf8.substr(i, n);
    i += n;
    if (lead < 0x80) continue;
    ConvertedText one{std::string(), true};
    if (!ConvertText(c, kEncodingUtf8, kEncodingCp936, "?", &one) || !one.lossless) {
      found.push_back(UnwritableCharacter{DecodeUtf8(c), std::string(c)});
    }
  }
  return found;
}

}  // namespace

std::string Cp936ToUtf8Text(std::string_view cp936, bool* lossless) {
  ConvertedText converted{std::string(), true};
  if (!ConvertText(cp936, kEncodingCp936, kEncodingUtf8, kUtf8ReplacementCharacter, &converted)) {
    // Starts afresh, since the loop appends. It goes byte by byte, so a two-byte character becomes
    // two U+FFFD.
    converted = ConvertedText{std::string(), true};
    for (char c : cp936) {
      if (static_cast<uint8_t>(c) < 0x80) {
        converted.text.push_back(c);
      } else {
        converted.text += kUtf8ReplacementCharacter;
        converted.lossless = false;
      }
    }
  }
  if (lossless != nullptr) *lossless = converted.lossless;
  return std::move(converted.text);
}

TranslatorText Cp936ToTranslatorText(std::string_view cp936) {
  bool lossless = true;
  const std::string utf8 = Cp936ToUtf8Text(cp936, &lossless);
  return TranslatorText{CrLfToLf(utf8), lossless};
}

LineBreaks LineBreaksOf(std::string_view text) {
  if (text.find("\r\n") != std::string_view::npos) return LineBreaks::kCrLf;
  if (text.find('\n') != std::string_view::npos) return LineBreaks::kLf;
  return LineBreaks::kNone;
}

std::string FitLineBreaks(std::string_view text, std::string_view source) {
  const size_t sourceLead = source.find_first_not_of('\n');
  if (sourceLead == std::string_view::npos) {
    // A source of line breaks only (or empty): the translation's own text
    // between them.
    const size_t b = text.find_first_not_of('\n');
    if (b == std::string_view::npos) return std::string(source);
    const size_t e = text.find_last_not_of('\n');
    return std::string(source) + std::string(text.substr(b, e - b + 1));
  }
  // For the source "\nab\n\n" the lead is 1 and the trail 5 - 1 - 2 = 2, so the translation "x\n"
  // comes out as "\nx\n\n". A translation of breaks only leaves core empty and gives the source's
  // three breaks.
  const size_t sourceTrail = source.size() - 1 - source.find_last_not_of('\n');
  const size_t b = text.find_first_not_of('\n');
  std::string core;
  if (b != std::string_view::npos) {
    const size_t e = text.find_last_not_of('\n');
    core = std::string(text.substr(b, e - b + 1));
  }
  return std::string(sourceLead, '\n') + core + std::string(sourceTrail, '\n');
}

Cp936Translation TranslationToCp936(std::string_view utf8, std::string_view source,
                                    LineBreaks fallback) {
  Cp936Translation result;
  const TranslatorText sourceText = Cp936ToTranslatorText(source);
  const std::string fitted = FitLineBreaks(CrLfToLf(utf8), sourceText.utf8);
  ConvertedText converted{std::string(), true};
  if (!ConvertText(fitted, kEncodingUtf8, kEncodingCp936, "?", &converted)) {
    result.converterMissing = true;
    return result;
  }
  if (!converted.lossless) {
    result.unwritable = FindUnwritable(fitted);
    // A byte the converter refused although each character alone passes
    // (should not happen) still refuses the text.
    if (result.unwritable.empty()) result.unwritable.push_back(UnwritableCharacter{0xFFFD, kUtf8ReplacementCharacter});
    return result;
  }
  // Asks the raw source, because sourceText has already lost the CR that tells the two conventions
  // apart.
  LineBreaks breaks = LineBreaksOf(source);
  if (breaks == LineBreaks::kNone) breaks = fallback;
  result.text = breaks == LineBreaks::kCrLf ? LfToCrLf(converted.text) : std::move(converted.text);
  return result;
}

std::string CodePointName(uint32_t codePoint) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
  return name;
}

}  // namespace vemtra
