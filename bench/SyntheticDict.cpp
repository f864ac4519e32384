#include "bench/SyntheticDict.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "dict/TxtForm.h"
#include "patch/MovieSubtitles.h"

namespace vemtra {
namespace bench {
namespace {

// TXT pieces, written as the dictionary's own writer writes them (a fixed
// save time in the header, which the loaders never read).
constexpr char kTxtHeader[] = "Tarnbrooke TBCStringDict::SaveToTXTFileA Ver.0.19 2024-01-01 08:00:00\r\n\r\n\r\n";
constexpr char kTxtRecordFormat[] = "\r\ndravn_res_No.%08u\r\n";
constexpr char kTxtLineEnd[] = "\r\n";
constexpr char kTxtFooter[] = "\r\n\r\n\r\ndravn_res_All_End\r\n";

// A record's marker lines after its number line: ENG start, then each
// text's line end with the end marker of its section and the start marker
// of the next one.
const std::string kTxtEngToChi = std::string(kTxtLineEnd) + kTxtEngEnd + kTxtChiStart;
const std::string kTxtChiToRemark = std::string(kTxtLineEnd) + kTxtChiEnd + kTxtRemarkStart;
const std::string kTxtRecordEnd = std::string(kTxtLineEnd) + kTxtRemarkEnd;

// Binary form: format word, count word, then 24-byte records.
constexpr uint32_t kBinFormatNumber = 1;
constexpr uint64_t kBinHeaderSize = 8;
constexpr uint64_t kBinRecordSize = 24;

uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForWrite(const std::string& path) {
  File f(std::fopen(path.c_str(), "wb"));
  if (f) std::setvbuf(f.get(), nullptr, _IOFBF, 1 << 22);
  return f;
}

bool Put(std::FILE* f, const void* data, size_t length) {
  return length == 0 || std::fwrite(data, 1, length, f) == length;
}

bool Put(std::FILE* f, const std::string& text) { return Put(f, text.data(), text.size()); }

bool Close(File f) { return std::fclose(f.release()) == 0; }

uint32_t RecordNumberDigits(uint32_t index) {
  uint32_t digits = 8;
  for (uint64_t limit = 100000000; index >= limit; limit *= 10) ++digits;
  return digits;
}

}  // namespace

std::string SubtitleKeyOf(uint32_t entryIndex, uint32_t counter, const uint8_t* chunkWords) {
  uint32_t words[vemtra::kSubtitleKeyWordCount];
  for (uint32_t i = 0; i < vemtra::kSubtitleKeyWordCount; ++i) words[i] = LoadLe32(chunkWords + 4 * i);
  char key[vemtra::kSubtitleKeyCapacity];
  const uint32_t n = vemtra::FormatSubtitleKey(entryIndex, counter, words, key);
  return std::string(key, n);
}

void SortByKey(std::vector<SyntheticEntry>& entries) {
  // std::string compares as unsigned bytes, a prefix first: the key order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SyntheticEntry& a, const SyntheticEntry& b) { return a.eng < b.eng; });
}

uint64_t TxtDictionarySize(const std::vector<SyntheticEntry>& entries) {
  const uint64_t fixed = std::strlen(kTxtRecordFormat) - std::strlen("%08u") + std::strlen(kTxtEngStart) +
                         kTxtEngToChi.size() + kTxtChiToRemark.size() + kTxtRecordEnd.size();
  uint64_t size = std::strlen(kTxtHeader) + std::strlen(kTxtFooter);
  for (size_t i = 0; i < entries.size(); ++i) {
    const SyntheticEntry& e = entries[i];
    size += fixed + RecordNumberDigits(static_cast<uint32_t>(i)) + e.eng.size() + e.chi.size() + e.remark.size();
  }
  return size;
}

bool WriteTxtDictionary(const std::string& path, const std::vector<SyntheticEntry>& entries) {
  File f = OpenForWrite(path);
  if (!f) return false;
  bool ok = Put(f.get(), kTxtHeader, std::strlen(kTxtHeader));
  char number[64];
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const SyntheticEntry& e = entries[i];
    const int n = std::snprintf(number, sizeof number, kTxtRecordFormat, static_cast<unsigned>(i));
    ok = Put(f.get(), number, static_cast<size_t>(n)) && Put(f.get(), kTxtEngStart, std::strlen(kTxtEngStart)) &&
         Put(f.get(), e.eng) && Put(f.get(), kTxtEngToChi) && Put(f.get(), e.chi) &&
         Put(f.get(), kTxtChiToRemark) && Put(f.get(), e.remark) && Put(f.get(), kTxtRecordEnd);
  }
  ok = ok && Put(f.get(), kTxtFooter, std::strlen(kTxtFooter));
  return Close(std::move(f)) && ok;
}

uint64_t BinDictionarySize(const std::vector<SyntheticEntry>& entries) {
  uint64_t size = kBinHeaderSize + kBinRecordSize * entries.size();
  for (const SyntheticEntry& e : entries) size += e.eng.size() + e.chi.size() + e.remark.size() + 3;
  return size;
}

bool WriteBinDictionary(const std::string& path, const std::vector<SyntheticEntry>& entries) {
  File f = OpenForWrite(path);
  if (!f) return false;
  uint8_t head[kBinHeaderSize];
  StoreLe32(head, kBinFormatNumber);
  StoreLe32(head + 4, static_cast<uint32_t>(entries.size()));
  bool ok = Put(f.get(), head, sizeof head);
  // Records first: each text's offset in the pool, which holds the texts of
  // every entry in order, each with its zero byte.
  uint64_t offset = 0;
  uint8_t record[kBinRecordSize];
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const SyntheticEntry& e = entries[i];
    const std::string* texts[3] = {&e.eng, &e.chi, &e.remark};
    for (int t = 0; t < 3; ++t) {
      StoreLe32(record + 4 * t, static_cast<uint32_t>(offset));
      StoreLe32(record + 12 + 4 * t, static_cast<uint32_t>(texts[t]->size()));
      offset += texts[t]->size() + 1;
    }
    ok = Put(f.get(), record, sizeof record);
  }
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const SyntheticEntry& e = entries[i];
    ok = Put(f.get(), e.eng.c_str(), e.eng.size() + 1) && Put(f.get(), e.chi.c_str(), e.chi.size() + 1) &&
         Put(f.get(), e.remark.c_str(), e.remark.size() + 1);
  }
  return Close(std::move(f)) && ok;
}

}  // namespace bench
}  // namespace vemtra
