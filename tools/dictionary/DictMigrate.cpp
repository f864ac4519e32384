#include "tools/dictionary/DictMigrate.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vemtra {

namespace {

struct Pending {
  uint32_t record;
  std::string key;
  const CatalogChunk* old;
};

}  // namespace

DictMigration MigrateDictionary(const TBCStringDict& dict, const SubtitleCatalog& oldPackage,
                                const SubtitleCatalog& newPackage) {
  DictMigration result;
  // New subtitles by text, each text's in key order; taken marks those that
  // hold a record already (by position in the new catalog). Only looked up,
  // never walked: hashed.
  std::unordered_map<std::string_view, std::vector<const CatalogChunk*>> newByText;
  newByText.reserve(newPackage.chunks.size());
  for (const CatalogChunk& chunk : newPackage.chunks) newByText[chunk.text].push_back(&chunk);
  std::vector<bool> takenAt(newPackage.chunks.size(), false);
  const CatalogChunk* const newChunks = newPackage.chunks.data();
  auto taken = [&](const CatalogChunk* c) { return takenAt[static_cast<size_t>(c - newChunks)]; };

  // The records in key order, so that equal movies pair up in order.
  std::vector<Pending> pending;
  std::unordered_map<std::string_view, uint32_t> firstRecordOfKey;
  const uint32_t count = dict.entries == nullptr ? 0 : dict.entryCount;
  for (uint32_t i = 0; i < count; ++i) {
    const DictEntry& entry = dict.entries[i];
    const std::string key(entry.eng, entry.engLen);
    // The run looks keys up without their outer spaces.
    const size_t begin = key.find_first_not_of(' ');
    const CatalogChunk* old =
        begin == std::string::npos ? nullptr
                                   : oldPackage.Find(key.substr(begin, key.find_last_not_of(' ') + 1 - begin));
    if (old == nullptr) {
      result.leftBehind.push_back({i, key, "not a subtitle key of the old package"});
      continue;
    }
    const auto first = firstRecordOfKey.emplace(old->key, i);
    if (!first.second) {
      result.leftBehind.push_back(
          {i, key, "the same key as record " + std::to_string(first.first->second) +
                       ", which the patch applies instead"});
      continue;
    }
    pending.push_back(Pending{i, key, old});
  }
  std::sort(pending.begin(), pending.end(),
            [](const Pending& a, const Pending& b) { return a.key < b.key; });

  auto carry = [&](const Pending& p, const CatalogChunk* target, bool byTextOnly) {
    takenAt[static_cast<size_t>(target - newChunks)] = true;
    result.carried.push_back(CarriedRecord{p.record, p.key, p.old, target, byTextOnly});
    ++(byTextOnly ? result.byTextOnly : result.exact);
  };

  // Exact: the same text at the same time.
  std::vector<const Pending*> unmatched;
  for (const Pending& p : pending) {
    const auto candidates = newByText.find(p.old->text);
    const CatalogChunk* target = nullptr;
    if (candidates != newByText.end()) {
      const ChunkTime oldTime = ChunkTimeOf(p.old->words);
      for (const CatalogChunk* c : candidates->second) {
        if (!taken(c) && ChunkTimeOf(c->words).SameTimesAs(oldTime)) {
          target = c;
          break;
        }
      }
    }
    if (target != nullptr) {
      carry(p, target, false);
    } else {
      unmatched.push_back(&p);
    }
  }

  // By text alone, where one new subtitle and one record remain for it.
  std::unordered_map<std::string_view, uint32_t> recordsOfText;
  for (const Pending* p : unmatched) ++recordsOfText[p->old->text];
  for (const Pending* p : unmatched) {
    const std::string& text = p->old->text;
    const auto candidates = newByText.find(text);
    std::vector<const CatalogChunk*> free;
    if (candidates != newByText.end()) {
      for (const CatalogChunk* c : candidates->second) {
        if (!taken(c)) free.push_back(c);
      }
    }
    if (free.size() == 1 && recordsOfText[text] == 1) {
      carry(*p, free[0], true);
      continue;
    }
    std::string reason;
    if (candidates == newByText.end()) {
      reason = "its subtitle's text is not in the new package";
    } else if (free.empty()) {
      reason = "every subtitle of the new package with its text has a record already";
    } else {
      reason = "its text is on " + std::to_string(free.size()) +
               " subtitles of the new package at other times, for " +
               std::to_string(recordsOfText[text]) + " records: which is which is unclear";
    }
    result.leftBehind.push_back({p->record, p->key, reason});
  }
  std::sort(result.carried.begin(), result.carried.end(),
            [](const CarriedRecord& a, const CarriedRecord& b) {
              return a.newChunk->key < b.newChunk->key;
            });
  std::sort(result.leftBehind.begin(), result.leftBehind.end(),
            [](const LeftBehindRecord& a, const LeftBehindRecord& b) { return a.record < b.record; });
  return result;
}

}  // namespace vemtra
