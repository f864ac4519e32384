#include "tools/dictionary/DictLineCheck.h"

#include <algorithm>

#include "dict/TxtForm.h"
#include "platform/TextConversion.h"
#include "tools/base/TranslationText.h"

namespace vemtra {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPrefix = kTxtMarkerPrefix;

// A marker line's text: the loader's marker without its line end.
constexpr std::string_view MarkerLine(std::string_view marker) {
  return marker.substr(0, marker.size() - kCrLf.size());
}

// The markers a line can be, in record order. The record marker's loader
// form has the line end before the word; the footer's has blank lines
// before it.
// How a saved file begins (the save's header, before its version and time).
constexpr std::string_view kSaveHeaderWords = "Tarnbrooke TBCStringDict::SaveToTXTFileA ";

enum Marker : uint8_t { kRecord, kEngStart, kEngEnd, kChiStart, kChiEnd, kRemarkStart, kRemarkEnd, kFooter, kNone };

constexpr std::string_view kRecordWord = std::string_view(kTxtRecordMarker).substr(kCrLf.size());
constexpr std::string_view kFooterLine =
    MarkerLine(std::string_view(kTxtFooter).substr(std::string_view(kTxtFooter).find(kPrefix)));
constexpr std::string_view kMarkerLines[] = {
    kRecordWord,  // followed by the record number
    MarkerLine(kTxtEngStart),    MarkerLine(kTxtEngEnd),    MarkerLine(kTxtChiStart),
    MarkerLine(kTxtChiEnd),      MarkerLine(kTxtRemarkStart), MarkerLine(kTxtRemarkEnd),
    kFooterLine,
};

std::string MarkerText(Marker m) {
  return m == kRecord ? std::string(kRecordWord) + "NNNNNNNN" : std::string(kMarkerLines[m]);
}

// Where the reading of a record stands.
enum State { kOutside, kWantEngStart, kInEng, kWantChiStart, kInChi, kWantRemarkStart, kInRemark };

Marker ExpectedIn(State s) {
  switch (s) {
    case kOutside: return kRecord;
    case kWantEngStart: return kEngStart;
    case kInEng: return kEngEnd;
    case kWantChiStart: return kChiStart;
    case kInChi: return kChiEnd;
    case kWantRemarkStart: return kRemarkStart;
    case kInRemark: break;
  }
  return kRemarkEnd;
}

State After(Marker m) {
  switch (m) {
    case kRecord: return kWantEngStart;
    case kEngStart: return kInEng;
    case kEngEnd: return kWantChiStart;
    case kChiStart: return kInChi;
    case kChiEnd: return kWantRemarkStart;
    case kRemarkStart: return kInRemark;
    default: break;
  }
  return kOutside;
}

const char* SectionOf(State s) {
  return s == kInEng ? "ENG" : s == kInChi ? "CHI" : "Remark00";
}

// The marker a line is exactly, or kNone.
Marker ExactMarker(std::string_view line) {
  if (line.size() > kRecordWord.size() && line.substr(0, kRecordWord.size()) == kRecordWord) {
    const std::string_view digits = line.substr(kRecordWord.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
               ? kRecord
               : kNone;
  }
  for (int m = kEngStart; m <= kFooter; ++m) {
    if (line == kMarkerLines[m]) return static_cast<Marker>(m);
  }
  return kNone;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsGb2312Pair(uint8_t lead, uint8_t trail) {
  return lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

// True when the code page 936 reading of text holds a character outside the
// common GB2312 set; genuine Simplified Chinese text rarely does, UTF-8
// bytes read as code page 936 almost always.
bool HasRareCp936Character(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x81 || b == 0xFF) continue;
    if (i + 1 >= text.size() || !IsGb2312Pair(b, static_cast<uint8_t>(text[i + 1]))) return true;
    ++i;
  }
  return false;
}

bool IsMultiByteUtf8(std::string_view text) {
  bool multi = false;
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    multi = multi || n > 1;
    i += n;
  }
  return multi;
}

// One line of the text, in 8 bytes: a dictionary of many short lines keeps
// one of these per line beside the text and the loaded dictionary. Its
// number is its place in the checker's list plus one.
struct Line {
  uint32_t offset;         // of its first byte in the text
  uint32_t length : 31;    // without its line end
  uint32_t lfOnly : 1;     // ends in LF without CR before it
};

class LineChecker {
 public:
  LineChecker(std::string_view text, const TBCStringDict& dict, DictLineReport& report)
      : text_(text), dict_(dict), report_(report) {}
  void Run();

 private:
  std::string_view TextOf(const Line& line) const { return text_.substr(line.offset, line.length); }
  // line is an element of lines_.
  uint32_t NumberOf(const Line& line) const {
    return static_cast<uint32_t>(&line - lines_.data()) + 1;
  }
  void Add(uint32_t line, DictLineFindingKind kind, std::vector<std::string> values = {}) {
    report_.findings.push_back(DictLineFinding{line, kind, std::move(values)});
  }
  void OnMarker(const Line& line, Marker m);
  void OnText(const Line& line);
  void CheckTextEncoding(const Line& line);
  void FindUnloadedRecords();
  void FindLfRuns(const std::vector<Marker>& markers);

  std::string_view text_;
  const TBCStringDict& dict_;
  DictLineReport& report_;
  std::vector<Line> lines_;
  std::vector<size_t> recordLineIndexes_;  // into lines_
  State state_ = kOutside;
  uint32_t recordLine_ = 0;      // line of the record being read
  uint32_t chiStartLine_ = 0;
  uint32_t chiLines_ = 0;        // text lines of the CHI section so far
  bool chiHasText_ = false;
};

void LineChecker::Run() {
  // Offsets and lengths are 32-bit: the run reads no dictionary text of
  // 2^31 bytes or more.
  if (text_.size() >= (uint64_t{1} << 31)) return;
  size_t crlf = 0, lf = 0;
  // One exact block: growing by doubling would hold two copies at once.
  lines_.reserve(static_cast<size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
  for (size_t at = 0; at < text_.size();) {
    size_t end = text_.find('\n', at);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = text_.size();
    size_t length = end - at;
    bool lfOnly = false;
    if (ended && length > 0 && text_[end - 1] == '\r') {
      --length;
      ++crlf;
    } else if (ended) {
      lfOnly = true;
      ++lf;
    }
    lines_.push_back(Line{static_cast<uint32_t>(at), static_cast<uint32_t>(length), lfOnly});
    at = end + 1;
  }
  if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    Add(1, DictLineFindingKind::kByteOrderMark);
    lines_[0].offset += static_cast<uint32_t>(kByteOrderMark.size());
    lines_[0].length -= static_cast<uint32_t>(kByteOrderMark.size());
  }
  if (crlf == 0 && lf > 0) {
    Add(1, DictLineFindingKind::kLfFile);
  }
  std::vector<Marker> markers(lines_.size(), kNone);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    Marker m = ExactMarker(TextOf(line));
    const std::string_view trimmed = TrimBlanks(TextOf(line));
    if (m == kNone && trimmed.substr(0, kPrefix.size()) == kPrefix) {
      const Marker meant = ExactMarker(trimmed);
      const bool spaces = meant != kNone;
      Add(NumberOf(line), DictLineFindingKind::kBadMarker,
          {Cp936ToTranslatorText(TextOf(line)).utf8, spaces ? MarkerText(meant) : std::string()});
      // Read on as if the marker meant (or the one expected here) stood.
      m = spaces ? meant : ExpectedIn(state_);
    }
    markers[i] = m;
    if (m != kNone) {
      OnMarker(line, m);
    } else {
      OnText(line);
    }
  }
  if (crlf > 0 && lf > 0) FindLfRuns(markers);
  std::string_view start = text_;
  if (start.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    start.remove_prefix(kByteOrderMark.size());
  if (start.substr(0, kSaveHeaderWords.size()) == kSaveHeaderWords &&
      std::find(markers.begin(), markers.end(), kFooter) == markers.end()) {
    Add(static_cast<uint32_t>(lines_.size()), DictLineFindingKind::kTruncated,
        {MarkerText(kFooter)});
  }
  FindUnloadedRecords();
  std::stable_sort(report_.findings.begin(), report_.findings.end(),
                   [](const DictLineFinding& a, const DictLineFinding& b) { return a.line < b.line; });
}

void LineChecker::OnMarker(const Line& line, Marker m) {
  const Marker expected = ExpectedIn(state_);
  const bool inText = state_ == kInEng || state_ == kInChi || state_ == kInRemark;
  const bool fits = m == expected || (state_ == kOutside && m == kFooter);
  if (!fits) {
    if (inText) {
      Add(NumberOf(line), DictLineFindingKind::kMisplacedMarker,
          {MarkerText(m), kMarkerInText, SectionOf(state_), std::to_string(recordLine_),
           MarkerText(expected)});
    } else if (state_ == kOutside) {
      Add(NumberOf(line), DictLineFindingKind::kMisplacedMarker,
          {MarkerText(m), kMarkerOutsideRecord, MarkerText(kRecord)});
    } else {
      Add(NumberOf(line), DictLineFindingKind::kMisplacedMarker,
          {MarkerText(m), kMarkerOutOfPlace, MarkerText(expected), std::to_string(recordLine_)});
    }
  }
  if (state_ == kInChi && m == kChiEnd && !chiHasText_ && chiLines_ <= 1) {
    Add(chiStartLine_, DictLineFindingKind::kEmptyTranslation);
  }
  if (m == kRecord) {
    recordLine_ = NumberOf(line);
    recordLineIndexes_.push_back(NumberOf(line) - 1);
    ++report_.recordLines;
  }
  if (m == kChiStart) {
    chiStartLine_ = NumberOf(line);
    chiLines_ = 0;
    chiHasText_ = false;
  }
  // A section marker outside a record starts nothing; any other marker
  // resumes the reading from its place.
  if (fits || state_ != kOutside) state_ = After(m);
}

void LineChecker::OnText(const Line& line) {
  if (state_ != kInChi) return;
  ++chiLines_;
  chiHasText_ = chiHasText_ || !TextOf(line).empty();
  CheckTextEncoding(line);
}

void LineChecker::CheckTextEncoding(const Line& line) {
  const std::string_view t = TextOf(line);
  if (std::all_of(t.begin(), t.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; })) return;
  ConvertedText converted{std::string(), true};
  const bool known = ConvertText(t, kEncodingCp936, kEncodingUtf8, kUtf8ReplacementCharacter, &converted);
  const bool cp936 = known && converted.lossless;
  if (IsMultiByteUtf8(t) && (!cp936 || HasRareCp936Character(t))) {
    Add(NumberOf(line), DictLineFindingKind::kLooksUtf8, {std::string(t)});
  } else if (!cp936) {
    Add(NumberOf(line), DictLineFindingKind::kNotCp936, {converted.text});
  }
}

// In a file of CR LF lines, each run of lines ending in LF alone that the
// load stumbles on: a section marker among them (the loader looks for it
// with CR LF), or the last of them right before an end marker (the text
// loses its last character). A line break inside a text is the text's own
// and is left alone.
void LineChecker::FindLfRuns(const std::vector<Marker>& markers) {
  for (size_t i = 0; i < lines_.size();) {
    if (!lines_[i].lfOnly) {
      ++i;
      continue;
    }
    size_t end = i;
    bool harmful = false;
    while (end < lines_.size() && lines_[end].lfOnly) {
      harmful = harmful || (markers[end] >= kEngStart && markers[end] <= kRemarkEnd);
      ++end;
    }
    const Marker next = end < lines_.size() ? markers[end] : kNone;
    harmful = harmful || next == kEngEnd || next == kChiEnd || next == kRemarkEnd;
    if (harmful) {
      const uint32_t first = NumberOf(lines_[i]), last = NumberOf(lines_[end - 1]);
      Add(first, DictLineFindingKind::kLfLineEnd, {std::to_string(first), std::to_string(last)});
    }
    i = end;
  }
}

void LineChecker::FindUnloadedRecords() {
  // Each loaded entry's key lies after its record's marker line; the
  // nearest record line before it is the one taken.
  std::vector<bool> taken(recordLineIndexes_.size(), false);
  const uint32_t count = dict_.entries != nullptr && dict_.textPool != nullptr ? dict_.entryCount : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const char* eng = dict_.entries[i].eng;
    if (eng == nullptr) continue;
    const size_t offset = static_cast<size_t>(eng - dict_.textPool);
    const auto at = std::upper_bound(recordLineIndexes_.begin(), recordLineIndexes_.end(), offset,
                                     [this](size_t o, size_t index) { return o < lines_[index].offset; });
    if (at != recordLineIndexes_.begin()) taken[static_cast<size_t>(at - recordLineIndexes_.begin()) - 1] = true;
  }
  for (size_t k = 0; k < taken.size(); ++k) {
    if (taken[k]) {
      ++report_.loadedRecords;
      continue;
    }
    const size_t index = recordLineIndexes_[k];
    const char* why = index == 0                    ? kRecordAtFirstByte
                      : lines_[index - 1].lfOnly ? kRecordAfterLf
                                                 : kRecordLostSections;
    Add(NumberOf(lines_[index]), DictLineFindingKind::kRecordNotLoaded, {why});
  }
}

}  // namespace

const char* DictLineFindingName(DictLineFindingKind kind) {
  switch (kind) {
    case DictLineFindingKind::kByteOrderMark: return "byte-order-mark";
    case DictLineFindingKind::kLooksUtf8: return "looks-utf8";
    case DictLineFindingKind::kNotCp936: return "not-cp936";
    case DictLineFindingKind::kBadMarker: return "bad-marker";
    case DictLineFindingKind::kMisplacedMarker: return "misplaced-marker";
    case DictLineFindingKind::kRecordNotLoaded: return "record-not-loaded";
    case DictLineFindingKind::kLfLineEnd: return "lf-line-end";
    case DictLineFindingKind::kLfFile: return "lf-file";
    case DictLineFindingKind::kTruncated:
      return "truncated";
    case DictLineFindingKind::kEmptyTranslation: break;
  }
  return "empty-translation";
}

bool DictLineReport::HasProblems() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const DictLineFinding& f) { return !f.IsWarning(); });
}

void DictLineReport::DropEncodingFindings() {
  findings.erase(std::remove_if(findings.begin(), findings.end(),
                                [](const DictLineFinding& f) {
                                  return f.kind == DictLineFindingKind::kNotCp936 ||
                                         f.kind == DictLineFindingKind::kLooksUtf8;
                                }),
                 findings.end());
}

DictLineReport CheckDictionaryLines(std::string_view text, const TBCStringDict& dict) {
  DictLineReport report;
  LineChecker(text, dict, report).Run();
  return report;
}

}  // namespace vemtra
