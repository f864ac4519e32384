/*
 * Carries the work in an old PO file over to a new package. MigratePo first exports the new
 * package without a dictionary, which gives an untranslated entry for each chunk, then resolves
 * the old entries against the old package and hands them to MigrateRecords as key and text pairs.
 * Each match is laid over the exported entry of its new chunk, while translated entries without a
 * place become obsolete ones. Results refer back to the old messages by index, so the lists of
 * messages and records must stay in step.
 */
#include "tools/formats/PoMigrate.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "tools/base/TranslationText.h"
#include "tools/dictionary/DictMigrate.h"

namespace vemtra {

namespace {

// header with field name's value replaced (the line added when missing).
std::string WithHeaderField(const std::string& header, std::string_view name,
                            const std::string& value) {
  // Works line by line and keeps the other lines as they are. The name must be followed directly
  // by a colon, so "Lang" does not match "Language: zh_CN". Only the first matching line is
  // replaced; case matters.
  std::string out;
  bool replaced = false;
  for (size_t at = 0; at < header.size();) {
    size_t end = header.find('\n', at);
    // The line includes its line break; a last line without one ends at the end of the header.
    end = end == std::string::npos ? header.size() : end + 1;
    const std::string_view line = std::string_view(header).substr(at, end - at);
    if (!replaced && line.size() > name.size() && line.substr(0, name.size()) == name &&
        line[name.size()] == ':') {
      out += std::string(name) + ": " + value + "\n";
      replaced = true;
    } else {
      out += line;
    }
    at = end;
  }
  if (!replaced) {
    // Without this, a new field would be glued to an unterminated last line.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += std::string(name) + ": " + value + "\n";
  }
  return out;
}

void AddFlag(PoMessage& m, const char* flag) {
  if (!m.HasFlag(flag)) m.flags.insert(m.flags.begin(), flag);
}

// m's obsolete form: what a translator made of it, without the export's
// comments about the old package.
PoMessage ObsoleteOf(const PoMessage& m) {
  // Flags and the previous source stay in the copy along with the translation.
  PoMessage o = m;
  o.extractedComments.clear();
  o.references.clear();
  return o;
}

}  // namespace

PoMigration MigratePo(const PoCatalog& in, const SubtitleCatalog& oldPackage,
                      const SubtitleCatalog& newPackage, const PoExportOptions& options) {
  PoMigration out;
  PoExport base = ExportPo(newPackage, nullptr, options);
  out.po = std::move(base.po);
  out.entries = base.entries;
  if (const PoMessage* header = in.Header()) {
    // The export puts its header first, so front() is the entry to overwrite.
    PoMessage& h = out.po.messages.front();
    h.translatorComments = header->translatorComments;
    h.flags = header->flags;
    h.str = WithHeaderField(header->str, "Project-Id-Version", options.packageName);
    h.str = WithHeaderField(h.str, "POT-Creation-Date", options.date);
  }

  // The old entries, each as a record under the key it has in the old package.
  std::vector<const PoMessage*> messages;
  // Runs parallel to messages: index i in both is the same old entry, and the migration's record
  // numbers index either one. The pointers refer into in.messages, which is not changed here.
  std::vector<MigrationRecord> records;
  for (const PoMessage& m : in.messages) {
    if (m.IsHeader()) continue;
    const PoEntrySubtitle found = FindPoEntrySubtitle(m, oldPackage);
    if (found.chunk == nullptr) {
      if (m.IsTranslated()) {
        out.po.obsoleteMessages.push_back(ObsoleteOf(m));
        ++out.obsolete;
        out.findings.push_back({m.line, false, found.why + "; kept as an obsolete entry"});
      } else {
        out.findings.push_back({m.line, false, found.why});
      }
      continue;
    }
    if (found.source == PoKeySource::kReference) {
      ++out.recovered;
      out.findings.push_back({m.line, false, RecoveredKeyFinding(found)});
    }
    messages.push_back(&m);
    // A plural entry goes in with an empty text; its forms are copied from the message itself
    // further down.
    records.push_back(MigrationRecord{found.chunk->key, m.hasPlural ? std::string() : m.str});
  }

  const DictMigration migration = MigrateRecords(records, oldPackage, newPackage, true);
  // Subtracting this pointer from a carried chunk's gives the chunk's index, which only works
  // while newChunk points into newPackage.chunks. The third chunk has index 2 and so its entry is
  // messages[3], behind the header.
  const CatalogChunk* const newBase = newPackage.chunks.data();
  for (const CarriedRecord& carried : migration.carried) {
    const PoMessage& old = *messages[carried.record];
    // The export's entries follow the header, one per chunk in key order.
    PoMessage& m = out.po.messages[1 + static_cast<size_t>(carried.newChunk - newBase)];
    for (const std::string& c : old.translatorComments) {
      if (std::find(m.translatorComments.begin(), m.translatorComments.end(), c) ==
          m.translatorComments.end()) {
        m.translatorComments.push_back(c);
      }
    }
    // Set before the switch, so that AddFlag adds to the old flags instead of being overwritten by
    // them.
    m.flags = old.flags;
    if (old.hasPlural) {
      m.hasPlural = true;
      m.idPlural = old.idPlural;
      m.plurals = old.plurals;
    } else {
      // Only an exact match keeps its line breaks untouched; otherwise they are fitted to the new
      // msgid.
      m.str = carried.kind == CarryKind::kExact ? old.str : FitLineBreaks(old.str, m.id);
    }
    switch (carried.kind) {
      case CarryKind::kExact:
        m.hasPreviousContext = old.hasPreviousContext;
        m.previousContext = old.previousContext;
        m.hasPreviousId = old.hasPreviousId;
        m.previousId = old.previousId;
        // An exact entry that was already fuzzy stays fuzzy and is still counted here.
        if (m.IsTranslated()) ++out.exact;
        break;
      case CarryKind::kTextOnly:
      case CarryKind::kRepeated:
        m.hasPreviousContext = true;
        m.previousContext = old.context;
        m.hasPreviousId = true;
        m.previousId = old.hasPreviousId ? old.previousId : old.id;
        if (m.IsTranslated()) {
          AddFlag(m, "fuzzy");
          ++out.fuzzy;
        }
        break;
      // With a line that went from A to B to C, an old entry with msgid B, marked fuzzy with
      // previous source A, keeps A. If it is not fuzzy, its translation belongs to B, and B
      // becomes the previous source.
      case CarryKind::kChanged:
        m.hasPreviousContext = true;
        m.previousContext = old.context;
        m.hasPreviousId = true;
        // A suggestion made for an even older source keeps that source.
        m.previousId = old.IsFuzzy() && old.hasPreviousId ? old.previousId : old.id;
        if (m.IsTranslated()) {
          AddFlag(m, "fuzzy");
          ++out.changed;
        }
        break;
    }
    // Also undoes the previous-source marks that the switch set without looking at whether there
    // is a translation.
    if (!m.IsTranslated()) {
      // Nothing to review: gettext's tools keep the previous source only
      // beside a fuzzy translation.
      m.flags.erase(std::remove(m.flags.begin(), m.flags.end(), "fuzzy"), m.flags.end());
      m.hasPreviousContext = m.hasPreviousId = false;
    }
  }
  for (const LeftBehindRecord& left : migration.leftBehind) {
    const PoMessage& old = *messages[left.record];
    // An untranslated entry is dropped without a finding, as there is no work to lose.
    if (!old.IsTranslated()) continue;
    out.po.obsoleteMessages.push_back(ObsoleteOf(old));
    ++out.obsolete;
    out.findings.push_back(
        {old.line, false,
         "no place in the new package (" + left.reason + "); kept as an obsolete entry"});
  }
  // The old file's obsolete entries stay; one of each (msgctxt, msgid).
  std::set<std::tuple<bool, std::string, std::string>> seen;
  std::vector<PoMessage> obsolete;
  // Entries made obsolete by this run come first, so they win over an older obsolete entry with
  // the same msgctxt and msgid.
  const std::vector<PoMessage>* lists[] = {&out.po.obsoleteMessages, &in.obsoleteMessages};
  for (const std::vector<PoMessage>* list : lists) {
    for (const PoMessage& m : *list) {
      // hasContext is part of the identity, so an entry without msgctxt and one with an empty
      // msgctxt both stay.
      if (seen.emplace(m.hasContext, m.context, m.id).second) obsolete.push_back(m);
    }
  }
  out.po.obsoleteMessages = std::move(obsolete);
  // Findings were added in two passes, first from the lookup and then from the entries left
  // behind, so their lines are out of order. Stability keeps the recovered-key warning ahead of a
  // later finding for the same entry.
  std::stable_sort(
      out.findings.begin(), out.findings.end(),
      [](const PoImportFinding& a, const PoImportFinding& b) { return a.line < b.line; });
  return out;
}

}  // namespace vemtra
