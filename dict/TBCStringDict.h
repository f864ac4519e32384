// TBCStringDict: the string dictionary. A sorted table of translation
// entries (key `eng`, translation `chi`, `remark`) whose texts live in one
// text pool; read from and written to the TXT dictionary form, read from the
// binary form, searched by key, edited, and matched piece by piece.
#ifndef VEMTRA_DICT_TBCSTRINGDICT_H_
#define VEMTRA_DICT_TBCSTRINGDICT_H_

#include <cstdint>

namespace vemtra {

// One dictionary entry: three zero-terminated texts and their byte lengths
// (without the terminator). The texts point into the dictionary's text pool
// or at a constant empty text; the entry owns none of them.
struct DictEntry {
  char* eng;
  char* chi;
  char* remark;
  uint32_t engLen;
  uint32_t chiLen;
  uint32_t remarkLen;
};

// Cuts the byte 0x20 off both ends of text, in place: trailing spaces are
// overwritten with zero bytes. Mode 0 returns the first non-space byte,
// mode 1 moves the trimmed text to the start of the buffer and returns the
// buffer. A text that is empty or only spaces returns text with length 0 in
// every mode. Any other mode returns null (after cutting the trailing
// spaces). outLength, when given, receives the trimmed length. Null text
// gives null.
char* TrimSpaces(char* text, int32_t mode, uint32_t* outLength);

// The dictionary. Fields are public and in this order so that tools and
// tests can inspect them; every invariant below is kept by the operations.
//  - `entries` is null or equal to `entryStore`; null means no entry array is
//    in use and every lookup finds nothing.
//  - Entries in use stand in ascending CompareKeys order of `eng` (loaders
//    keep the file's order; AddEntry keeps the order).
//  - A non-null pool holds at least `textCapacity` + 4 bytes.
// Pointers handed out stay valid until the next load, Release, growth or
// insertion. One thread at a time.
//
// Blocks: `textPool` and `entryStore` come from the global allocation
// function (::operator new(bytes)) and are freed with ::operator delete;
// every operation that replaces one of them follows that rule. Whenever the
// pool is freed or replaced both match cursors go back to kDictEmptyText.
//
// Without blocks (after Release, after a construction whose allocation
// failed, or after a load that failed once it had freed the old blocks):
//  - the loads work as on a new dictionary and build fresh blocks;
//  - FindByKey and FindByNumber return null, FindIndexByKey returns -1 and
//    SearchKey returns false with index 0, whatever `entryCount` holds;
//  - SaveToTXTFileA writes the header and the footer and no record;
//  - GetTextLength returns `textLength` as it stands (Release keeps it);
//  - Release does nothing more;
//  - editing treats a missing pool as an empty pool of capacity 0 (the first
//    text that needs room builds a fresh pool and appends from offset 0) and
//    a missing entry array as no entries (AddEntry and InsertEmptyEntry build
//    a fresh array and drop a stale `entryCount`); SetEng, SetChi and
//    SetRemark return 0 without effect when no entry is in use;
//  - MatchPhrase returns 0.
// Every text pool growth ends a running match sequence. A growth whose size
// does not fit in 32 bits is an allocation failure: AddEntry returns null,
// the other editing operations throw std::bad_alloc, the dictionary stays
// unchanged.
class TBCStringDict {
 public:
  // An empty dictionary: no entries, text length 0, an empty `filePath`,
  // two 16-byte initial blocks that hold nothing yet (or null blocks when
  // their allocation failed). Never throws.
  TBCStringDict();
  ~TBCStringDict();
  TBCStringDict(const TBCStringDict&) = delete;
  TBCStringDict& operator=(const TBCStringDict&) = delete;

  // Frees the pool and the entry array and sets `textPool`, `entryStore` and
  // `entries` to null; counts, lengths, capacities and `filePath` stay, the
  // match cursors are reset. Never throws; safe to call twice.
  void Release();
  // The count of meaningful bytes at the start of the pool.
  uint32_t GetTextLength();

  // TXT form. Each load returns the number of entries loaded, or 0, and
  // catches every exception. A load whose text is accepted (1 to
  // 200,000,000 bytes) replaces the whole content by the parsed text, in
  // file order; a refused one keeps the content. A record with a missing
  // marker ends the load with 0, keeping the records parsed completely
  // before it and the diagnostic in LastDiagnostic().
  //
  // Loads the file at path (a path without a backslash, and on POSIX not
  // absolute either, names a file in the current directory) and keeps its full path in `filePath`. A path that
  // does not fit `filePath` is refused and changes nothing; a file that
  // delivers fewer bytes than its size fails the load and leaves the
  // dictionary without blocks.
  uint32_t LoadFromTXTFileA(const char* path);
  // Loads a copy of text, which must not lie in this dictionary's pool, and
  // empties `filePath` (also when the text is refused).
  uint32_t LoadFromTXTText(const char* text);
  // Empties the dictionary, then loads the file named in `filePath` again.
  uint32_t ReloadFromTXTFileA();
  // Appends header, records and footer to path (creating the file); returns
  // the sum of the three write results, -1 counting for each failed write,
  // or 0 for a null path. Changes nothing in the dictionary. Throws
  // std::bad_alloc when the body buffer cannot be had.
  int32_t SaveToTXTFileA(const char* path);

  // Binary form. Returns the entry count, or 0.
  uint32_t LoadFromBINFileA(const char* path);

  // Lookups. None changes the dictionary or the caller's key, and each
  // catches every exception, reporting it as its failure value.
  // 1 if a equals b, 2 if a sorts before b, 3 if after (unsigned bytes).
  static int32_t CompareKeys(const char* a, const char* b);
  // The entry whose `eng` equals key without its outer spaces, or null (also
  // for a null key).
  DictEntry* FindByKey(const char* key);
  // The index of that entry; without a match the insertion point (0 to
  // entryCount); -1 for a null key, a null `entries` or a failure.
  int32_t FindIndexByKey(const char* key);
  // The entry whose `eng` begins with number as four little-endian bytes, or
  // null. Entries must be in ascending order of that number; an `eng`
  // shorter than four bytes counts its missing bytes as zero.
  DictEntry* FindByNumber(uint32_t number);

  // Editing.
  DictEntry* AddEntry(const char* key, const char* chi, const char* remark);
  // Grows the text pool, when needed, so that texts of `bytes` bytes in all
  // (padding included) can be added without growing it again: a caller that
  // adds many entries knows their size, where each AddEntry grows the pool
  // by only what it needs beyond a fixed margin. False (nothing changed)
  // when the pool cannot grow that far.
  bool ReserveTextPool(uint64_t bytes);
  uint32_t InsertEmptyEntry(uint32_t index);
  int32_t SetEng(uint32_t index, const char* text);
  int32_t SetChi(uint32_t index, const char* text);
  int32_t SetRemark(uint32_t index, const char* text);

  // Sequential phrase matching: 0 no match, 1 partial, 2 completed.
  int32_t MatchPhrase(const char* text, char* out, uint32_t outSize);

  // Why the TXT load that produced the current content stopped at a missing
  // marker (code page 936 text naming the marker and the zero-based record
  // index), or an empty text. Never printed by the dictionary.
  const char* LastDiagnostic() const { return lastDiagnostic; }

  // The key search over the entries in use for the (trimmed) text t. Returns
  // true with *index at the matching entry, or false with *index at the
  // insertion point (0 to entryCount). Returns false with *index 0 when
  // `entries` is null. A probed entry without an `eng` ends the search
  // without a match. Among equal keys it finds the first one it probes.
  bool SearchKey(const char* t, uint32_t* index) const;
  // Points both match cursors at the constant empty text.
  void ResetMatch();

  char filePath[260];
  char* textPool;
  uint32_t textLength;
  DictEntry* entryStore;
  uint32_t textCapacity;
  uint32_t textUsed;
  uint32_t entryCapacity;
  const char* matchKey;
  const char* matchText;
  uint32_t entryCount;
  DictEntry* entries;

  // Own members, after the fields above.
  char lastDiagnostic[128];
};

// The constant empty text that idle match cursors and inserted empty entries
// point at; it lies outside every pool and is never written.
extern char kDictEmptyText[1];

}  // namespace vemtra

#endif  // VEMTRA_DICT_TBCSTRINGDICT_H_
