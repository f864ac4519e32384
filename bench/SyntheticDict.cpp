/*
 * Writes lists of key, translation and remark to disk as a TXT or a binary dictionary, and
 * computes in advance how many bytes each form takes. Both writers keep the entries in the order
 * given, so a caller who wants a searchable file sorts them by key first. Each size function
 * mirrors the layout its writer produces, so a change to one has to be made in the other. The
 * writers chain their steps through one ok flag: after the first failed write nothing more is
 * written, but the file is still closed.
 */
#include "bench/SyntheticDict.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "dict/BinaryForm.h"
#include "dict/TxtForm.h"
#include "patch/MovieSubtitles.h"
#include "util/Coding.h"

namespace vemtra {
namespace bench {
namespace {

// The TXT header's save time: fixed, as the loaders never read it.
constexpr SYSTEMTIME kTxtSaveTime = {2024, 1, 1, 1, 8, 0, 0, 0};

// Binary form: format word, count word, then 24-byte records.
constexpr uint64_t kBinHeaderSize = 8;
constexpr uint64_t kBinRecordSize = 24;

struct FileCloser {
  // unique_ptr calls this only for a non-null pointer, so a failed fopen needs no check here. The
  // result of fclose is lost, which is why the writers end with Close instead.
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForWrite(const std::string& path) {
  File f(std::fopen(path.c_str(), "wb"));
  // The 4 MiB buffer has to be set before the first write to the stream.
  if (f) std::setvbuf(f.get(), nullptr, _IOFBF, 1 << 22);
  return f;
}

bool Put(std::FILE* f, const void* data, size_t length) {
  return length == 0 || std::fwrite(data, 1, length, f) == length;
}

bool Put(std::FILE* f, const std::string& text) { return Put(f, text.data(), text.size()); }

// release() gives up ownership so the deleter does not close the file a second time. Buffered
// bytes may reach the disk only in fclose, so a full disk can show up here first.
bool Close(File f) { return std::fclose(f.release()) == 0; }

std::string TxtHeader() {
  char header[kTxtHeaderBound];
  const int n = FormatTxtHeader(header, kTxtSaveTime);
  return std::string(header, static_cast<size_t>(n));
}

}  // namespace

std::string SubtitleKeyOf(uint32_t entryIndex, uint32_t counter, const uint8_t* chunkWords) {
  uint32_t words[vemtra::kSubtitleKeyWordCount];
  for (uint32_t i = 0; i < vemtra::kSubtitleKeyWordCount; ++i) words[i] = LoadLE32(chunkWords + 4 * i);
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
  uint64_t size = TxtHeader().size() + std::strlen(kTxtFooter);
  for (size_t i = 0; i < entries.size(); ++i) {
    const SyntheticEntry& e = entries[i];
    // The index passed here has to match the one WriteTxtDictionary gives AppendTxtRecord.
    size += TxtRecordSize(static_cast<uint32_t>(i), e.eng.size(), e.chi.size(), e.remark.size());
  }
  return size;
}

bool WriteTxtDictionary(const std::string& path, const std::vector<SyntheticEntry>& entries) {
  File f = OpenForWrite(path);
  if (!f) return false;
  bool ok = Put(f.get(), TxtHeader());
  std::string record;
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const SyntheticEntry& e = entries[i];
    record.clear();
    AppendTxtRecord(record, static_cast<uint32_t>(i), e.eng, e.chi, e.remark);
    ok = Put(f.get(), record);
  }
  ok = ok && Put(f.get(), kTxtFooter, std::strlen(kTxtFooter));
  // Close stands first so that it runs even when ok is already false.
  return Close(std::move(f)) && ok;
}

uint64_t BinDictionarySize(const std::vector<SyntheticEntry>& entries) {
  uint64_t size = kBinHeaderSize + kBinRecordSize * entries.size();
  // The 3 counts one zero byte per text. Texts of 5, 4 and 0 bytes take 24 + 9 + 3 = 36 bytes, so
  // a file with that one entry has 44.
  for (const SyntheticEntry& e : entries) size += e.eng.size() + e.chi.size() + e.remark.size() + 3;
  return size;
}

bool WriteBinDictionary(const std::string& path, const std::vector<SyntheticEntry>& entries) {
  File f = OpenForWrite(path);
  if (!f) return false;
  uint8_t head[kBinHeaderSize];
  StoreLE32(head, kBinFormatNumber);
  StoreLE32(head + 4, static_cast<uint32_t>(entries.size()));
  bool ok = Put(f.get(), head, sizeof head);
  // Records first: each text's offset in the pool, which holds the texts of
  // every entry in order, each with its zero byte.
  uint64_t offset = 0;
  uint8_t record[kBinRecordSize];
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const SyntheticEntry& e = entries[i];
    const std::string* texts[3] = {&e.eng, &e.chi, &e.remark};
    for (int t = 0; t < 3; ++t) {
      // The three offsets fill bytes 0 to 11 and the three lengths bytes 12 to 23. With texts of
      // 5, 4 and 0 bytes the first entry gets offsets 0, 6 and 11, and the next entry starts at
      // 12. Lengths leave out the zero byte.
      StoreLE32(record + 4 * t, static_cast<uint32_t>(offset));
      StoreLE32(record + 12 + 4 * t, static_cast<uint32_t>(texts[t]->size()));
      offset += texts[t]->size() + 1;
    }
    ok = Put(f.get(), record, sizeof record);
  }
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const SyntheticEntry& e = entries[i];
    // c_str() ends in a zero byte, so size() + 1 writes the terminator too. The order of entries
    // and texts has to be that of the loop above, or the stored offsets point at the wrong text.
    ok = Put(f.get(), e.eng.c_str(), e.eng.size() + 1) && Put(f.get(), e.chi.c_str(), e.chi.size() + 1) &&
         Put(f.get(), e.remark.c_str(), e.remark.size() + 1);
  }
  return Close(std::move(f)) && ok;
}

}  // namespace bench
}  // namespace vemtra
