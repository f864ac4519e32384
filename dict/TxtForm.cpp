// The TXT dictionary form: loading from text or file, reloading and saving.
//
// A load copies the whole text into a new pool and cuts each section text
// out of it in place by writing a zero byte right after the text; the
// entries keep the order of the records.
#include "dict/TxtForm.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "dict/DictPath.h"
#include "dict/TBCStringDict.h"
#include "util/HookedFileIO.h"

namespace vemtra {

namespace {

// The pool holds the text, then CR, LF and two zero bytes.
constexpr size_t kPoolSlack = 4;

constexpr const char* kRecordMarker = kTxtRecordMarker;
constexpr size_t kRecordMarkerLen = sizeof(kTxtRecordMarker) - 1;

// One section of a record: its markers and the diagnostics for a missing
// one (code page 936, with the zero-based record index).
struct SectionForm {
  const char* startMarker;
  const char* endMarker;
  const char* missingStart;
  const char* missingEnd;
};

// "没有找到 ENG 段起始关键字，第%d个资源" and its five siblings.
constexpr SectionForm kEngSection = {
    kTxtEngStart, kTxtEngEnd,
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD ENG \xB6\xCE\xC6\xF0\xCA\xBC\xB9\xD8\xBC\xFC\xD7\xD6"
    "\xA3\xAC\xB5\xDA%d\xB8\xF6\xD7\xCA\xD4\xB4",
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD ENG \xB6\xCE\xBD\xE1\xCA\xF8\xB9\xD8\xBC\xFC\xD7\xD6"
    "\xA3\xAC\xB5\xDA%d\xB8\xF6\xD7\xCA\xD4\xB4"};
constexpr SectionForm kChiSection = {
    kTxtChiStart, kTxtChiEnd,
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD CHI \xB6\xCE\xC6\xF0\xCA\xBC\xB9\xD8\xBC\xFC\xD7\xD6"
    "\xA3\xAC\xB5\xDA%d\xB8\xF6\xD7\xCA\xD4\xB4",
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD CHI \xB6\xCE\xBD\xE1\xCA\xF8\xB9\xD8\xBC\xFC\xD7\xD6"
    "\xA3\xAC\xB5\xDA%d\xB8\xF6\xD7\xCA\xD4\xB4"};
constexpr SectionForm kRemarkSection = {
    kTxtRemarkStart, kTxtRemarkEnd,
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD Remark00 \xB6\xCE\xC6\xF0\xCA\xBC\xB9\xD8\xBC\xFC"
    "\xD7\xD6\xA3\xAC\xB5\xDA%d\xB8\xF6\xD7\xCA\xD4\xB4",
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD Remark00 \xB6\xCE\xBD\xE1\xCA\xF8\xB9\xD8\xBC\xFC"
    "\xD7\xD6\xA3\xAC\xB5\xDA%d\xB8\xF6\xD7\xCA\xD4\xB4"};

// The writer puts CR LF before every end marker; a section text is the run
// between its markers less these two bytes.
constexpr uint32_t kSectionLineEnd = 2;

constexpr char kHeaderFormat[] =
    "Tarnbrooke TBCStringDict::SaveToTXTFileA %s %04d-%02d-%02d %02d:%02d:%02d\r\n\r\n\r\n";
constexpr char kVersion[] = "Ver.0.19";
// A section text ends with this line end before its end marker.
constexpr char kTextLineEnd[] = "\r\n";
// Record numbers have at least this many digits, zeros in front.
constexpr size_t kRecordNumberDigits = 8;

// wsprintfA writes at most this many bytes, terminator included.
constexpr size_t kFormatBound = kTxtHeaderBound;
// A record's fixed bytes (161, plus index digits beyond eight) stay below
// this; the body buffer reserves it per entry.
constexpr uint64_t kRecordReserve = 189;

constexpr int kSaveTimeZoneHours = 8;

bool IsAcceptedTextSize(uint32_t size) { return size != 0 && size <= kMaxTxtTextBytes; }

// Frees the pool and the entry array and leaves the dictionary without text
// and entries; `textLength` is left to the caller. Never throws.
void DropStores(TBCStringDict& dict) {
  if (dict.textPool != nullptr) ::operator delete(dict.textPool);
  if (dict.entryStore != nullptr) ::operator delete(dict.entryStore);
  dict.textPool = nullptr;
  dict.entryStore = nullptr;
  dict.entries = nullptr;
  dict.entryCount = 0;
  dict.entryCapacity = 0;
  dict.textCapacity = 0;
  dict.textUsed = 0;
  dict.ResetMatch();
  dict.lastDiagnostic[0] = '\0';
}

uint32_t CountRecords(const char* text) {
  uint32_t count = 0;
  for (const char* hit = strstr(text, kRecordMarker); hit != nullptr;
       hit = strstr(hit + kRecordMarkerLen, kRecordMarker)) {
    ++count;
  }
  return count;
}

// Cuts one section out of the pool, searching its markers from *scan to the
// end of the text. On success sets *text and *length, ends the text with a
// zero byte and moves *scan one byte past the start of the end marker.
// Returns the diagnostic format of the missing marker, or null.
const char* CutSection(const SectionForm& form, char** scan, char** text, uint32_t* length) {
  char* start = strstr(*scan, form.startMarker);
  if (start == nullptr) return form.missingStart;
  char* body = start + strlen(form.startMarker);
  // The end marker cannot overlap its start marker, so searching from the
  // body finds what a search from the start marker finds.
  char* end = strstr(body, form.endMarker);
  if (end == nullptr) return form.missingEnd;
  const size_t run = static_cast<size_t>(end - body);
  // A run of one byte has no line end to drop either: it loads as empty.
  const uint32_t len = run > kSectionLineEnd ? static_cast<uint32_t>(run - kSectionLineEnd) : 0;
  body[len] = '\0';
  *text = body;
  *length = len;
  *scan = end + 1;
  return nullptr;
}

// The parse shared by both loaders, over the n text bytes already in the
// pool (which has room for kPoolSlack more). Returns the number of entries
// loaded, or 0. Throws std::bad_alloc when the entry array cannot be had.
uint32_t ParsePool(TBCStringDict& dict, uint32_t n) {
  char* pool = dict.textPool;
  pool[n] = '\r';
  pool[n + 1] = '\n';
  pool[n + 2] = '\0';
  pool[n + 3] = '\0';
  dict.textCapacity = n;
  dict.textUsed = n;

  const uint32_t count = CountRecords(pool);
  if (count == 0) return 0;
  void* block = ::operator new(sizeof(DictEntry) * static_cast<size_t>(count));
  memset(block, 0, sizeof(DictEntry) * static_cast<size_t>(count));
  dict.entryStore = static_cast<DictEntry*>(block);
  dict.entries = dict.entryStore;
  dict.entryCapacity = count;
  dict.entryCount = count;

  char* scan = pool;
  uint32_t parsed = 0;
  while (parsed < count) {
    char* record = strstr(scan, kRecordMarker);
    if (record == nullptr) break;
    DictEntry& entry = dict.entries[parsed];
    char* pos = record;
    const char* missing = CutSection(kEngSection, &pos, &entry.eng, &entry.engLen);
    if (missing == nullptr) missing = CutSection(kChiSection, &pos, &entry.chi, &entry.chiLen);
    if (missing == nullptr) {
      missing = CutSection(kRemarkSection, &pos, &entry.remark, &entry.remarkLen);
    }
    if (missing != nullptr) {
      // Only the records parsed completely stay; the failing slot is zero
      // again like every slot above entryCount.
      memset(&entry, 0, sizeof(entry));
      dict.entryCount = parsed;
      snprintf(dict.lastDiagnostic, sizeof(dict.lastDiagnostic), missing,
               static_cast<int>(parsed));
      return 0;
    }
    ++parsed;
    scan = pos;
  }
  dict.entryCount = parsed;
  return parsed;
}

// Replaces the dictionary's content by the n bytes that fill() puts into a
// fresh pool; fill returns false when it could not deliver them all.
template <typename Fill>
uint32_t LoadPool(TBCStringDict& dict, uint32_t n, Fill fill) {
  DropStores(dict);
  dict.textLength = 0;
  dict.textPool = static_cast<char*>(::operator new(static_cast<size_t>(n) + kPoolSlack));
  if (!fill(dict.textPool)) {
    ::operator delete(dict.textPool);
    dict.textPool = nullptr;
    return 0;
  }
  dict.textLength = n;
  return ParsePool(dict, n);
}

int DaysInMonth(unsigned year, unsigned month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Body buffer size: twice the text length plus the per-entry reserve, and
// never less than what the entries' own texts need (several entries of a
// binary dictionary may share one text). Throws std::bad_alloc when it
// does not fit in memory at all.
size_t BodyBufferBytes(const TBCStringDict& dict, uint32_t count) {
  const uint64_t reserve = kRecordReserve * count;
  uint64_t texts = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const DictEntry& e = dict.entries[i];
    texts += static_cast<uint64_t>(e.engLen) + e.chiLen + e.remarkLen;
  }
  uint64_t bytes = 2 * (static_cast<uint64_t>(dict.textLength) + reserve) + kFormatBound;
  const uint64_t needed = texts + reserve + kFormatBound;
  if (bytes < needed) bytes = needed;
  if (bytes > std::numeric_limits<size_t>::max()) throw std::bad_alloc();
  return static_cast<size_t>(bytes);
}

// An entry's text as the writer takes it: none when null or empty.
std::string_view TextOf(const char* text, uint32_t length) {
  return text != nullptr && length != 0 ? std::string_view(text, length) : std::string_view();
}

size_t DigitCount(uint32_t number) {
  size_t digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits < kRecordNumberDigits ? kRecordNumberDigits : digits;
}

char* Put(char* out, std::string_view bytes) {
  if (!bytes.empty()) memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// The start marker, the text, its line end and the end marker.
char* PutSection(char* out, std::string_view start, std::string_view text, std::string_view end) {
  return Put(Put(Put(Put(out, start), text), kTextLineEnd), end);
}

}  // namespace

SYSTEMTIME SaveTimeFromUtc(const SYSTEMTIME& utc) {
  SYSTEMTIME t = utc;
  const unsigned hour = static_cast<unsigned>(t.wHour) + kSaveTimeZoneHours;
  if (hour < 24) {
    t.wHour = static_cast<WORD>(hour);
    return t;
  }
  t.wHour = static_cast<WORD>(hour - 24);
  t.wDayOfWeek = static_cast<WORD>((t.wDayOfWeek + 1) % 7);
  if (t.wDay < DaysInMonth(t.wYear, t.wMonth)) {
    ++t.wDay;
    return t;
  }
  t.wDay = 1;
  if (t.wMonth < 12) {
    ++t.wMonth;
    return t;
  }
  t.wMonth = 1;
  ++t.wYear;
  return t;
}

int FormatTxtHeader(char (&out)[kTxtHeaderBound], const SYSTEMTIME& t) {
  return wsprintfA(out, kHeaderFormat, kVersion, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                   t.wSecond);
}

size_t TxtRecordSize(uint32_t number, size_t engLen, size_t chiLen, size_t remarkLen) {
  const size_t lineEnd = sizeof(kTextLineEnd) - 1;
  return kRecordMarkerLen + DigitCount(number) + lineEnd + sizeof(kTxtEngStart) - 1 + engLen +
         lineEnd + sizeof(kTxtEngEnd) - 1 + sizeof(kTxtChiStart) - 1 + chiLen + lineEnd +
         sizeof(kTxtChiEnd) - 1 + sizeof(kTxtRemarkStart) - 1 + remarkLen + lineEnd +
         sizeof(kTxtRemarkEnd) - 1;
}

size_t WriteTxtRecord(char* out, uint32_t number, std::string_view eng, std::string_view chi,
                      std::string_view remark) {
  char* p = Put(out, kRecordMarker);
  const size_t digits = DigitCount(number);
  for (size_t i = digits; i > 0; --i) {
    p[i - 1] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  p = Put(p + digits, kTextLineEnd);
  p = PutSection(p, kTxtEngStart, eng, kTxtEngEnd);
  p = PutSection(p, kTxtChiStart, chi, kTxtChiEnd);
  p = PutSection(p, kTxtRemarkStart, remark, kTxtRemarkEnd);
  return static_cast<size_t>(p - out);
}

void AppendTxtRecord(std::string& out, uint32_t number, std::string_view eng,
                     std::string_view chi, std::string_view remark) {
  const size_t at = out.size();
  out.resize(at + TxtRecordSize(number, eng.size(), chi.size(), remark.size()));
  WriteTxtRecord(&out[at], number, eng, chi, remark);
}

uint32_t TBCStringDict::LoadFromTXTFileA(const char* path) {
  try {
    if (path == nullptr) return 0;
    if (!ResolveDictPath(path, filePath)) return 0;
    const int32_t size = HookedFileRead(filePath, nullptr, 0, 0);
    const uint32_t n = static_cast<uint32_t>(size);  // -1 is far above the limit
    if (!IsAcceptedTextSize(n)) return 0;
    const char* file = filePath;
    return LoadPool(*this, n, [file, size](char* pool) {
      // A file that shrank or failed to read fails the load.
      return HookedFileRead(file, pool, 0, static_cast<uint32_t>(size)) == size;
    });
  } catch (...) {
    return 0;
  }
}

uint32_t TBCStringDict::LoadFromTXTText(const char* text) {
  try {
    if (text == nullptr) return 0;
    memset(filePath, 0, sizeof(filePath));
    const size_t len = strlen(text);
    if (len > kMaxTxtTextBytes || !IsAcceptedTextSize(static_cast<uint32_t>(len))) return 0;
    const uint32_t n = static_cast<uint32_t>(len);
    return LoadPool(*this, n, [text, n](char* pool) {
      memcpy(pool, text, n);
      return true;
    });
  } catch (...) {
    return 0;
  }
}

uint32_t TBCStringDict::ReloadFromTXTFileA() {
  DropStores(*this);
  char path[sizeof(filePath)];
  memcpy(path, filePath, sizeof(filePath));
  memset(filePath, 0, sizeof(filePath));
  return LoadFromTXTFileA(path);
}

int32_t TBCStringDict::SaveToTXTFileA(const char* path) {
  if (path == nullptr) return 0;
  // Without an entry array there is no record to write.
  const uint32_t count = entries != nullptr ? entryCount : 0;
  std::unique_ptr<char[]> body(new char[BodyBufferBytes(*this, count)]);
  char* out = body.get();
  size_t used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const DictEntry& e = entries[i];
    used += WriteTxtRecord(out + used, i, TextOf(e.eng, e.engLen), TextOf(e.chi, e.chiLen),
                           TextOf(e.remark, e.remarkLen));
  }

  SYSTEMTIME utc;
  GetSystemTime(&utc);
  const SYSTEMTIME t = SaveTimeFromUtc(utc);
  char header[kTxtHeaderBound];
  FormatTxtHeader(header, t);

  // Each write appends; a failed one counts -1. Unsigned sums wrap instead
  // of overflowing.
  uint32_t sum = static_cast<uint32_t>(HookedFileWrite(path, header, -1, 0, OPEN_ALWAYS));
  if (used > 0) sum += static_cast<uint32_t>(HookedFileWrite(path, out, -1, used, OPEN_ALWAYS));
  sum += static_cast<uint32_t>(HookedFileWrite(path, kTxtFooter, -1, 0, OPEN_ALWAYS));
  return static_cast<int32_t>(sum);
}

}  // namespace vemtra
