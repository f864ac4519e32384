/*
 * Turns a parsed PO file into dictionary records. ImportPo feeds the messages in file order to one
 * Importer, whose Entry finds the subtitle through FindPoEntrySubtitle and then runs a chain of
 * checks; an entry that passes them all becomes a record. Counts and findings gather in the
 * PoImport that the Importer holds by reference, and one Importer must see the whole file for
 * duplicate entries to be noticed. An error ends only its own entry, so records can exist beside
 * errors and a caller has to ask HasErrors before using them.
 */
#include "tools/formats/PoImport.h"

#include <algorithm>
#include <map>
#include <string>

#include "tools/base/TranslationText.h"

namespace vemtra {

namespace {

// Strips only the space character; tabs and line breaks stay and would make a key lookup fail.
std::string TrimSpaceBytes(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// msgcat's mark between the translations of the files it merged.
constexpr char kConflictMarker[] = "#-#-#-#-#";

// An empty string is not a number here, which keeps an empty half of a reference such as "No.:3"
// away from std::stoul, where it would throw.
bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A reference "No.%08d:N" as the export writes it.
bool ParseReference(std::string_view ref, uint32_t* entry, uint32_t* counter) {
  if (ref.substr(0, 3) != "No.") return false;
  ref.remove_prefix(3);
  const size_t colon = ref.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view a = ref.substr(0, colon), b = ref.substr(colon + 1);
  // Nine digits at most: 999999999 fits in uint32_t, so neither std::stoul nor the cast can
  // overflow. "No.00000012:3" gives entry 12 and counter 3; the zero padding is not required.
  if (!IsDigits(a) || !IsDigits(b) || a.size() > 9 || b.size() > 9) return false;
  *entry = static_cast<uint32_t>(std::stoul(std::string(a)));
  *counter = static_cast<uint32_t>(std::stoul(std::string(b)));
  return true;
}

}  // namespace

PoEntrySubtitle FindPoEntrySubtitle(const PoMessage& m, const SubtitleCatalog& catalog) {
  PoEntrySubtitle found;
  uint32_t entry = 0, counter = 0;
  // Converters write the reference into msgctxt for repeated msgids.
  if (m.hasContext && !ParseReference(TrimSpaceBytes(m.context), &entry, &counter)) {
    // A msgctxt that is not shaped like a reference is taken as the key and is final: when the
    // lookup fails, the "#:" references are not tried, because the entry does name a subtitle,
    // just not one of this package.
    found.chunk = catalog.Find(TrimSpaceBytes(m.context));
    if (found.chunk != nullptr) {
      found.source = PoKeySource::kContext;
    } else {
      found.unknownKey = true;
      found.why = "no such subtitle";
    }
    return found;
  }
  // The last well-formed reference that failed to match, kept only for the message below.
  std::string named;
  for (const std::string& ref : m.references) {
    if (!ParseReference(ref, &entry, &counter)) continue;
    named = ref;
    const CatalogChunk* chunk = catalog.FindByNumber(entry, counter);
    // The number alone is not enough, since it may belong to another text in this package; the
    // msgid must equal the chunk's text in the same UTF-8 form that the converter yields.
    if (chunk != nullptr && Cp936ToTranslatorText(chunk->text).utf8 == m.id) {
      found.chunk = chunk;
      found.source = PoKeySource::kReference;
      found.reference = ref;
      return found;
    }
  }
  found.why = std::string("the key was removed by another tool; ") +
              (named.empty() ? "no reference No.%08d:N tells its subtitle"
                             : "the reference " + named + " names no subtitle with this msgid") +
              ", so the entry is passed over (keep msgctxt as po export writes it)";
  return found;
}

std::string RecoveredKeyFinding(const PoEntrySubtitle& found) {
  return "no subtitle key in msgctxt (removed by another tool); the key was recovered from the "
         "reference " +
         found.reference + " and the msgid";
}

namespace {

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
  // Maps each subtitle key to the line of the first entry that claimed it.
  std::map<std::string, uint32_t> lineOfKey_;
};

// The order of the checks decides which count or finding an entry gets, as the first one that
// applies returns. Warnings about a recovered key or a differing msgid are the exceptions: they
// are noted and the entry goes on.
void Importer::Entry(const PoMessage& m) {
  if (m.IsHeader()) return;
  ++out_.entries;
  // Looked for before the subtitle is, so markers are reported even in an entry whose key is
  // unknown.
  const bool conflict = m.str.find(kConflictMarker) != std::string::npos ||
                        std::any_of(m.plurals.begin(), m.plurals.end(), [](const std::string& s) {
                          return s.find(kConflictMarker) != std::string::npos;
                        });
  if (conflict) {
    Error(m.strLine, std::string("the translation holds msgcat's conflict markers (") +
                         kConflictMarker +
                         "): keep one of its translations and remove the markers");
    return;
  }
  const PoEntrySubtitle found = FindPoEntrySubtitle(m, catalog_);
  const CatalogChunk* chunk = found.chunk;
  if (chunk == nullptr) {
    ++(found.unknownKey ? out_.orphans : out_.lostKeys);
    Warn(m.line, found.why);
    return;
  }
  if (found.source == PoKeySource::kReference) {
    ++out_.recovered;
    Warn(m.line, RecoveredKeyFinding(found));
  }
  const std::string& key = chunk->key;
  // The key is claimed before the plural, empty and fuzzy checks, so even an untranslated first
  // entry makes a later one for the same subtitle an error. This also keeps the keys in the
  // records unique.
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
  // Fuzzy entries leave before the msgid comparison, so an outdated source in them raises no
  // warning unless fuzzy ones are used.
  if (m.IsFuzzy() && !options_.useFuzzy) {
    ++out_.fuzzy;
    return;
  }
  // Only a warning: the translation is still fitted to and recorded for the chunk's current text,
  // not the msgid.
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
  // When the chunk's own text is empty too, the entry falls through to the comparison below and
  // counts as unchanged.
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
  // No key occurs twice, so an unstable sort still gives one fixed order.
  std::sort(out.records.begin(), out.records.end(),
            [](const DictionaryRecord& a, const DictionaryRecord& b) { return a.key < b.key; });
  // Errors about a translation carry the msgstr line and others the entry's first line. Stability
  // keeps findings on one line in the order they were made, such as several unwritable characters
  // of one msgstr.
  std::stable_sort(out.findings.begin(), out.findings.end(),
                   [](const PoImportFinding& a, const PoImportFinding& b) { return a.line < b.line; });
  return out;
}

}  // namespace vemtra
