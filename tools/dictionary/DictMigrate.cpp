/*
 * Moves translation records written for an old package's subtitles onto the subtitles of a new
 * one. The constructor ties each record to its old chunk and indexes both catalogs; Run then makes
 * a fixed series of passes, from equal text and time down to the same movie and time with other
 * text, each over the records still in rest_. A pass claims new chunks through taken_, so a later,
 * looser pass cannot give one of them to another record. What no pass places is reported with a
 * reason. Carried rows point into both catalogs, which must outlive the result.
 */
#include "tools/dictionary/DictMigrate.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "tools/package/SubtitleTiming.h"

namespace vemtra {

namespace {

struct Pending {
  uint32_t record;
  std::string key;
  const CatalogChunk* old;
};

// A chunk's start and duration as reduced fractions of a second, so that
// equal instants at other intervals compare equal (ChunkTime::SameTimesAs);
// without a time base, the words as they are.
using TimeKey = std::tuple<bool, uint32_t, uint32_t, uint32_t, uint32_t>;

// Euclid's algorithm. With one argument 0 it returns the other, so Gcd(0, 30) is 30 and a start of
// 0 reduces to 0/1; the result is 0 only when both are 0.
uint32_t Gcd(uint32_t a, uint32_t b) {
  while (b != 0) {
    const uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Start 3000 and duration 1500 at interval 1000 give 3/1 and 3/2, and so do 90 and 45 at interval
// 30. The leading bool keeps unreduced words from matching reduced fractions.
TimeKey TimeKeyOf(const CatalogChunk& chunk) {
  const ChunkTime t = ChunkTimeOf(chunk.words);
  if (!t.HasTimeBase()) return TimeKey{false, t.start, t.duration, t.interval, 0};
  const uint32_t a = Gcd(t.start, t.interval);
  const uint32_t b = Gcd(t.duration, t.interval);
  return TimeKey{true, t.start / a, t.interval / a, t.duration / b, t.interval / b};
}

using Chunks = std::vector<const CatalogChunk*>;
using MovieText = std::pair<uint32_t, std::string_view>;

class Migration {
 public:
  Migration(const std::vector<MigrationRecord>& records, const SubtitleCatalog& oldPackage,
            const SubtitleCatalog& newPackage, bool carryChanged);

  DictMigration Run();

 private:
  // c must point into new_.chunks, since its index comes from pointer subtraction.
  bool Taken(const CatalogChunk* c) const { return taken_[static_cast<size_t>(c - newBase_)] != 0; }
  void Carry(const Pending& p, const CatalogChunk* target, CarryKind kind);
  void Exact();
  void TextOnly();
  void MapMovies();
  void Repeated();
  void RepeatedAcrossMovies();
  void Changed();
  void LeaveBehind();
  // Drops the placed ones from rest_.
  void Compact();
  bool Agree(const std::vector<const Pending*>& group) const;

  const std::vector<MigrationRecord>& records_;
  const SubtitleCatalog& old_;
  const SubtitleCatalog& new_;
  const bool carryChanged_;
  const CatalogChunk* newBase_;
  std::vector<char> taken_;
  // Records rejected in the constructor or by LeaveBehind keep 0 here; no pass that reads the flag
  // meets them afterwards.
  std::vector<char> placed_;          // by record: carried, or left behind with its reason
  // Must not change once the constructor has filled and sorted it: rest_ and the groups built in
  // the passes hold pointers to its elements.
  std::vector<Pending> pending_;      // key order
  std::vector<const Pending*> rest_;  // not carried yet, key order
  // Looked up, never walked: hashed.
  std::unordered_map<std::string_view, Chunks> newByText_;
  // Each list is in catalog order, which Repeated relies on to match copies by rank. The keys are
  // views of the catalogs' own text.
  std::map<MovieText, Chunks> oldByMovieText_;
  std::map<MovieText, Chunks> newByMovieText_;
  // An old movie without votes has no entry; Repeated and Changed then skip its records.
  std::map<uint32_t, uint32_t> movieOf_;  // old entry -> its new version's entry
  DictMigration result_;
};

Migration::Migration(const std::vector<MigrationRecord>& records, const SubtitleCatalog& oldPackage,
                     const SubtitleCatalog& newPackage, bool carryChanged)
    : records_(records),
      old_(oldPackage),
      new_(newPackage),
      carryChanged_(carryChanged),
      newBase_(newPackage.chunks.data()),
      taken_(newPackage.chunks.size(), 0),
      placed_(records.size(), 0) {
  // Catalogs are in key order: entry, then chunk order within it.
  for (const CatalogChunk& c : new_.chunks) {
    newByText_[c.text].push_back(&c);
    newByMovieText_[MovieText(c.entryIndex, c.text)].push_back(&c);
  }
  for (const CatalogChunk& c : old_.chunks)
    oldByMovieText_[MovieText(c.entryIndex, c.text)].push_back(&c);

  std::unordered_map<std::string_view, uint32_t> firstRecordOfKey;
  for (uint32_t i = 0; i < records_.size(); ++i) {
    const std::string& key = records_[i].key;
    // The run looks keys up without their outer spaces.
    const size_t begin = key.find_first_not_of(' ');
    // For the key "  12 " begin is 2 and the last non-space is at 3, so the length is 3 + 1 - 2 =
    // 2 and "12" is looked up. A key of spaces alone finds nothing.
    const CatalogChunk* old =
        begin == std::string::npos
            ? nullptr
            : old_.Find(key.substr(begin, key.find_last_not_of(' ') + 1 - begin));
    if (old == nullptr) {
      result_.leftBehind.push_back({i, key, "not a subtitle key of the old package"});
      continue;
    }
    // Uses the chunk's key, not the record's spelling, so records that differ only in outer spaces
    // count as duplicates and the earliest wins. pending_ thus has at most one record per old key.
    const auto first = firstRecordOfKey.emplace(old->key, i);
    if (!first.second) {
      result_.leftBehind.push_back({i, key,
                                    "the same key as record " +
                                        std::to_string(first.first->second) +
                                        ", which the patch applies instead"});
      continue;
    }
    pending_.push_back(Pending{i, key, old});
  }
  std::sort(pending_.begin(), pending_.end(),
            [](const Pending& a, const Pending& b) { return a.key < b.key; });
  // Pointers are taken only now because the sort above moves the elements.
  for (const Pending& p : pending_) rest_.push_back(&p);
}

// Leaves rest_ alone, as callers are still walking it or groups made from it; they call Compact
// when done. A record can be carried to several chunks, so the counters count carried rows, not
// distinct records.
void Migration::Carry(const Pending& p, const CatalogChunk* target, CarryKind kind) {
  taken_[static_cast<size_t>(target - newBase_)] = 1;
  placed_[p.record] = 1;
  const bool review = kind != CarryKind::kExact;
  result_.carried.push_back(CarriedRecord{p.record, p.key, p.old, target, review, kind});
  switch (kind) {
    case CarryKind::kExact:
      ++result_.exact;
      break;
    case CarryKind::kTextOnly:
    case CarryKind::kRepeated:
      ++result_.byTextOnly;
      break;
    case CarryKind::kChanged:
      ++result_.changed;
      break;
  }
}

// remove_if keeps the order of what remains, so rest_ stays in key order for the next pass.
void Migration::Compact() {
  rest_.erase(std::remove_if(rest_.begin(), rest_.end(),
                             [this](const Pending* p) { return placed_[p->record] != 0; }),
              rest_.end());
}

bool Migration::Agree(const std::vector<const Pending*>& group) const {
  for (const Pending* p : group) {
    if (records_[p->record].translation != records_[group.front()->record].translation)
      return false;
  }
  return true;
}

// Has to run first: it does not ask Taken, because nothing is claimed yet. The movie is ignored.
// The size_t counts the chunks used up, so three records for two equal chunks serve the first two
// in key order and leave the third in rest_.
void Migration::Exact() {
  // New subtitles by text and time, each list used from its front.
  std::map<std::pair<std::string_view, TimeKey>, std::pair<Chunks, size_t>> byTextAndTime;
  for (const CatalogChunk& c : new_.chunks)
    byTextAndTime[{c.text, TimeKeyOf(c)}].first.push_back(&c);
  for (const Pending* p : rest_) {
    const auto found = byTextAndTime.find({p->old->text, TimeKeyOf(*p->old)});
    if (found == byTextAndTime.end()) continue;
    std::pair<Chunks, size_t>& list = found->second;
    if (list.second < list.first.size()) Carry(*p, list.first[list.second++], CarryKind::kExact);
  }
  Compact();
}

// Carries a text only when one waiting record and one unclaimed new chunk share it, so there is
// nothing to choose between. The counts taken up front stay valid in the loop, because a carry
// claims only a chunk of its own text and that text has no other record.
void Migration::TextOnly() {
  std::unordered_map<std::string_view, uint32_t> recordsOfText;
  for (const Pending* p : rest_) ++recordsOfText[p->old->text];
  std::unordered_map<std::string_view, uint32_t> freeOfText;
  for (const auto& text : recordsOfText) {
    const auto candidates = newByText_.find(text.first);
    if (candidates == newByText_.end()) continue;
    uint32_t free = 0;
    for (const CatalogChunk* c : candidates->second) free += Taken(c) ? 0 : 1;
    freeOfText[text.first] = free;
  }
  for (const Pending* p : rest_) {
    const std::string_view text = p->old->text;
    if (recordsOfText[text] != 1 || freeOfText[text] != 1) continue;
    for (const CatalogChunk* c : newByText_[text]) {
      if (!Taken(c)) {
        Carry(*p, c, CarryKind::kTextOnly);
        break;
      }
    }
  }
  Compact();
}

// Runs after Exact and TextOnly because their carried rows vote. A text found once in both
// packages votes even without a record, so movies with few records can still be mapped.
void Migration::MapMovies() {
  // Votes: the lines carried so far and the texts found once in each
  // package.
  std::map<uint32_t, std::map<uint32_t, uint32_t>> votes;
  for (const CarriedRecord& c : result_.carried)
    ++votes[c.oldChunk->entryIndex][c.newChunk->entryIndex];
  std::unordered_map<std::string_view, uint32_t> oldCount;
  for (const CatalogChunk& c : old_.chunks) ++oldCount[c.text];
  for (const CatalogChunk& c : old_.chunks) {
    if (oldCount[c.text] != 1) continue;
    const auto found = newByText_.find(c.text);
    if (found != newByText_.end() && found->second.size() == 1) {
      ++votes[c.entryIndex][found->second[0]->entryIndex];
    }
  }
  for (const auto& movie : votes) {
    uint32_t best = 0, most = 0;
    for (const auto& to : movie.second) {
      // The strict comparison gives a tie to the lowest new entry: with 3 votes each for entries 4
      // and 7, 4 is taken.
      if (to.second > most) best = to.first, most = to.second;
    }
    movieOf_[movie.first] = best;
  }
}

void Migration::Repeated() {
  std::map<MovieText, std::vector<const Pending*>> groups;
  for (const Pending* p : rest_) groups[MovieText(p->old->entryIndex, p->old->text)].push_back(p);
  for (const auto& group : groups) {
    const auto movie = movieOf_.find(group.first.first);
    if (movie == movieOf_.end()) continue;
    const auto newCopies = newByMovieText_.find(MovieText(movie->second, group.first.second));
    if (newCopies == newByMovieText_.end()) continue;
    const Chunks& oldCopies = oldByMovieText_[group.first];
    const Chunks& copies = newCopies->second;
    // With as many copies as before, the order decides: the record of the second of three old
    // copies goes to the second of three new ones, unless that is claimed already.
    if (oldCopies.size() == copies.size()) {
      for (const Pending* p : group.second) {
        const size_t rank = static_cast<size_t>(
            std::find(oldCopies.begin(), oldCopies.end(), p->old) - oldCopies.begin());
        if (rank < copies.size() && !Taken(copies[rank]))
          Carry(*p, copies[rank], CarryKind::kRepeated);
      }
    } else if (group.second.size() == oldCopies.size() && Agree(group.second)) {
      // The number of copies changed, so ranks mean nothing, but every old copy has a waiting
      // record and all translate alike. The last record repeats when copies outnumber records: two
      // records over four free chunks go 0, 1, 1, 1. With fewer chunks than records, the surplus
      // records stay in rest_.
      size_t next = 0;
      for (const CatalogChunk* c : copies) {
        if (Taken(c)) continue;
        const Pending* p = group.second[std::min(next++, group.second.size() - 1)];
        Carry(*p, c, CarryKind::kRepeated);
      }
    }
  }
  Compact();
}

// Needs no movie mapping: at least two records with one translation face exactly as many free
// chunks, so whichever way they are paired, each chunk gets the same words.
void Migration::RepeatedAcrossMovies() {
  std::map<std::string_view, std::vector<const Pending*>> groups;
  for (const Pending* p : rest_) groups[p->old->text].push_back(p);
  for (const auto& group : groups) {
    if (group.second.size() < 2 || !Agree(group.second)) continue;
    const auto candidates = newByText_.find(group.first);
    if (candidates == newByText_.end()) continue;
    Chunks free;
    for (const CatalogChunk* c : candidates->second) {
      if (!Taken(c)) free.push_back(c);
    }
    if (free.size() != group.second.size()) continue;
    for (size_t i = 0; i < free.size(); ++i) Carry(*group.second[i], free[i], CarryKind::kRepeated);
  }
  Compact();
}

// Looks in the mapped movie for an unclaimed chunk at the same time with different text, and takes
// the first one.
void Migration::Changed() {
  std::map<std::pair<uint32_t, TimeKey>, Chunks> byMovieTime;
  for (const CatalogChunk& c : new_.chunks) byMovieTime[{c.entryIndex, TimeKeyOf(c)}].push_back(&c);
  for (const Pending* p : rest_) {
    const auto movie = movieOf_.find(p->old->entryIndex);
    if (movie == movieOf_.end()) continue;
    const auto found = byMovieTime.find({movie->second, TimeKeyOf(*p->old)});
    if (found == byMovieTime.end()) continue;
    for (const CatalogChunk* c : found->second) {
      if (Taken(c) || c->text == p->old->text) continue;
      if (carryChanged_) {
        Carry(*p, c, CarryKind::kChanged);
      } else {
        // The chunk is claimed even though nothing is carried, so that a second record cannot name
        // it as its changed subtitle too.
        taken_[static_cast<size_t>(c - newBase_)] = 1;
        placed_[p->record] = 1;
        result_.leftBehind.push_back(
            {p->record, p->key,
             "its subtitle's text changed in the new package (now " + c->key + ")"});
      }
      break;
    }
  }
  Compact();
}

// Has to come last, since the free chunks and waiting records it counts are final only after the
// other passes.
void Migration::LeaveBehind() {
  std::unordered_map<std::string_view, uint32_t> recordsOfText;
  for (const Pending* p : rest_) ++recordsOfText[p->old->text];
  for (const Pending* p : rest_) {
    const std::string_view text = p->old->text;
    const auto candidates = newByText_.find(text);
    size_t free = 0;
    if (candidates != newByText_.end()) {
      for (const CatalogChunk* c : candidates->second) free += Taken(c) ? 0 : 1;
    }
    std::string reason;
    if (candidates == newByText_.end()) {
      reason = "its subtitle's text is not in the new package";
    } else if (free == 0) {
      reason = "every subtitle of the new package with its text has a record already";
    } else {
      reason = "its text is on " + std::to_string(free) +
               " subtitles of the new package at other times, for " +
               std::to_string(recordsOfText[text]) + " records: which is which is unclear";
    }
    result_.leftBehind.push_back({p->record, p->key, reason});
  }
}

// The order matters: each pass sees only what the earlier ones left, and Repeated and Changed need
// movieOf_ from MapMovies.
DictMigration Migration::Run() {
  Exact();
  TextOnly();
  MapMovies();
  Repeated();
  RepeatedAcrossMovies();
  Changed();
  LeaveBehind();
  std::sort(result_.carried.begin(), result_.carried.end(),
            [](const CarriedRecord& a, const CarriedRecord& b) {
              return a.newChunk->key < b.newChunk->key;
            });
  std::sort(
      result_.leftBehind.begin(), result_.leftBehind.end(),
      [](const LeftBehindRecord& a, const LeftBehindRecord& b) { return a.record < b.record; });
  // result_ is a member, so it would be copied without the move. It is spent afterwards, so Run
  // can be called only once per object.
  return std::move(result_);
}

}  // namespace

DictMigration MigrateRecords(const std::vector<MigrationRecord>& records,
                             const SubtitleCatalog& oldPackage, const SubtitleCatalog& newPackage,
                             bool carryChangedLines) {
  return Migration(records, oldPackage, newPackage, carryChangedLines).Run();
}

// Changed lines are not carried here but listed as left behind, each with the new subtitle's key.
// A null chi becomes an empty translation.
DictMigration MigrateDictionary(const TBCStringDict& dict, const SubtitleCatalog& oldPackage,
                                const SubtitleCatalog& newPackage) {
  std::vector<MigrationRecord> records;
  const uint32_t count = dict.entries == nullptr ? 0 : dict.entryCount;
  records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const DictEntry& entry = dict.entries[i];
    records.push_back(MigrationRecord{
        std::string(entry.eng, entry.engLen),
        entry.chi != nullptr ? std::string(entry.chi, entry.chiLen) : std::string()});
  }
  return MigrateRecords(records, oldPackage, newPackage, false);
}

}  // namespace vemtra
