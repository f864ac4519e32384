#include "tools/formats/PoImport.h"

#include <algorithm>
#include <map>

#include "tools/base/TranslationText.h"

namespace vemtra {

namespace {

std::string TrimSpaceBytes(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

class Importer {
 public:
  Importer(const SubtitleCatalog& catalog, const PoImportOptions& options, PoImport& out)
      : catalog_(catalog), options_(options), out_(out) {}

  void Entry(const PoMessage& m);

 private:
  void Warn(uint32_t line, std::string what) { out_.findings.push_back({line, false, std::move(what)}); }
  void Error(uint32_t line, std::string what) { out_.findings.push_back({line, true, std::move(what)}); }

  const SubtitleCatalog& catalog_;
  const PoImportOptions& options_;
  PoImport& out_;
  std::map<std::string, uint32_t> lineOfKey_;
};

void Importer::Entry(const PoMessage& m) {
  if (m.IsHeader()) return;
  const std::string key = TrimSpaceBytes(m.context);
  const CatalogChunk* chunk = m.hasContext ? catalog_.Find(key) : nullptr;
  if (chunk == nullptr) {
    ++out_.orphans;
    Warn(m.line, "no such subtitle");
    return;
  }
  const auto first = lineOfKey_.emplace(key, m.line);
  if (!first.second) {
    Error(m.line, "a second entry for this subtitle (the first is at line " +
                      std::to_string(first.first->second) + ")");
    return;
  }
  if (m.hasPlural) {
    Warn(m.line, "a plural entry; subtitles have one text, so it is passed over");
    return;
  }
  if (m.str.empty()) {
    ++out_.untranslated;
    return;
  }
  if (m.IsFuzzy() && !options_.useFuzzy) {
    ++out_.fuzzy;
    return;
  }
  if (m.id != Cp936ToTranslatorText(chunk->text).utf8) {
    Warn(m.line, "msgid differs from the subtitle's current text in the package");
  }
  if (m.str.find('\0') != std::string::npos) {
    Error(m.strLine, "the translation holds a zero byte, which the dictionary cannot hold");
    return;
  }
  const Cp936Translation converted = TranslationToCp936(m.str, chunk->text, catalog_.lineBreaks);
  if (converted.converterMissing) {
    Error(m.strLine, "the system has no converter from UTF-8 to code page 936");
    return;
  }
  if (!converted.unwritable.empty()) {
    for (const UnwritableCharacter& c : converted.unwritable) {
      Error(m.strLine, CodePointName(c.codePoint) + " '" + c.utf8 + "' cannot be written in code page 936");
    }
    return;
  }
  if (converted.text.empty() && !chunk->text.empty()) {
    // Line breaks alone, which the fitting replaced by the source's: no
    // text is left, and a blank subtitle is not what was meant.
    ++out_.untranslated;
    Warn(m.strLine, "the translation holds only line breaks; the subtitle keeps its text");
    return;
  }
  if (converted.text == chunk->text) {
    ++out_.unchanged;
    return;
  }
  out_.records.push_back(DictionaryRecord{chunk->key, converted.text, TranslatedRecordRemark(*chunk)});
}

}  // namespace

bool PoImport::HasErrors() const {
  return std::any_of(findings.begin(), findings.end(), [](const PoImportFinding& f) { return f.error; });
}

PoImport ImportPo(const PoCatalog& po, const SubtitleCatalog& catalog, const PoImportOptions& options) {
  PoImport out;
  Importer importer(catalog, options, out);
  for (const PoMessage& m : po.messages) importer.Entry(m);
  std::sort(out.records.begin(), out.records.end(),
            [](const DictionaryRecord& a, const DictionaryRecord& b) { return a.key < b.key; });
  std::stable_sort(out.findings.begin(), out.findings.end(),
                   [](const PoImportFinding& a, const PoImportFinding& b) { return a.line < b.line; });
  return out;
}

}  // namespace vemtra
