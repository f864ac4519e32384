/*
 * Writes package bytes from parts and takes package bytes apart again, using layout arithmetic of
 * its own: header, 20 bytes per index entry, extra table, gap, data. The setters only record
 * values and return the builder for chaining; Build then lays everything out in one pass.
 * Overrides replace single words in the output while the arrangement still follows the real parts,
 * so a package can contradict itself. The reader accepts only bytes whose count, index size and
 * extra table size agree with each other and with the length.
 */
#include "tests/support/PackageBuilder.h"

namespace vemtra {
namespace test {

namespace {

uint32_t GetU32(const Bytes& b, size_t at) { return LoadU32(&b[at]); }

uint64_t GetU64(const Bytes& b, size_t at) { return LoadU64(&b[at]); }

// Limits both ends to the buffer and turns a reversed range into an empty one, so offsets read
// from a malformed package can be passed in directly.
Bytes Slice(const Bytes& b, uint64_t from, uint64_t to) {
  if (from > b.size()) from = b.size();
  if (to > b.size()) to = b.size();
  if (to < from) to = from;
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

Bytes FxfgRecord() {
  Bytes r = B("FXFG");
  r.resize(12, 0);
  r.insert(r.end(), {0xC9, 0x77, 0x05, 0x00});
  return r;
}

// Differs from FxfgRecord only in the last four of its 16 bytes.
Bytes PatchedFxfgRecord() {
  Bytes r = B("FXFG");
  r.resize(12, 0);
  r.insert(r.end(), {0x00, 0x01, 0x00, 0x01});
  return r;
}

Bytes HeadBytesFor(uint32_t index) {
  Bytes b = B("HEAD");
  PutU32(b, index);
  return b;
}

Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  // The i >> 8 term keeps 256-byte blocks from repeating. With seed 1, byte 0 is 1, but byte 256
  // is 1 + 1792 + 1 = 1794, which is 2 in eight bits.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return b;
}

uint32_t PackageBuilder::AddSubFile(const Bytes& data) {
  return AddSubFile(data, static_cast<uint32_t>(data.size()));
}

uint32_t PackageBuilder::AddSubFile(const Bytes& data, uint32_t storedSizeWord) {
  entries_.push_back(Entry{data, storedSizeWord, false, 0});
  return static_cast<uint32_t>(entries_.size() - 1);
}

PackageBuilder& PackageBuilder::SetExtraTable(const Bytes& extra) {
  extra_ = extra;
  return *this;
}

PackageBuilder& PackageBuilder::SetGap(const Bytes& gap) {
  gap_ = gap;
  return *this;
}

PackageBuilder& PackageBuilder::SetTrailer(const Bytes& trailer) {
  trailer_ = trailer;
  return *this;
}

PackageBuilder& PackageBuilder::SetMagic(uint32_t magic) {
  hasMagic_ = true;
  magic_ = magic;
  return *this;
}

PackageBuilder& PackageBuilder::SetCount(uint32_t count) {
  hasCount_ = true;
  count_ = count;
  return *this;
}

PackageBuilder& PackageBuilder::SetInfoSize(uint32_t infoSize) {
  hasInfoSize_ = true;
  infoSize_ = infoSize;
  return *this;
}

PackageBuilder& PackageBuilder::SetExtraSize(uint32_t extraSize) {
  hasExtraSize_ = true;
  extraSize_ = extraSize;
  return *this;
}

// Changes only the offset word in the index; the data stays where it was. The entry must have been
// added before, as at() throws for an unknown index.
PackageBuilder& PackageBuilder::SetDataOffset(uint32_t index, uint64_t offset) {
  entries_.at(index).offsetOverridden = true;
  entries_.at(index).offset = offset;
  return *this;
}

uint64_t PackageBuilder::DataStart() const {
  return 16 + 20 * entries_.size() + extra_.size() + gap_.size();
}

Bytes PackageBuilder::Build() const {
  Bytes out = B("GKPR");
  if (hasMagic_) {
    out.clear();
    PutU32(out, magic_);
  }
  // The real count drives the loop below and the default index size. SetCount affects only the
  // header word.
  const uint32_t count = static_cast<uint32_t>(entries_.size());
  PutU32(out, hasCount_ ? count_ : count);
  PutU32(out, hasInfoSize_ ? infoSize_ : 20 * count);
  PutU32(out, hasExtraSize_ ? extraSize_ : static_cast<uint32_t>(extra_.size()));
  uint64_t offset = DataStart();
  for (uint32_t i = 0; i < count; ++i) {
    const Entry& e = entries_[i];
    const Bytes head = HeadBytesFor(i);
    out.insert(out.end(), head.begin(), head.end());
    PutU64(out, e.offsetOverridden ? e.offset : offset);
    PutU32(out, e.storedSizeWord);
    // Advances by the real data size, whatever the stored size word or an overridden offset says,
    // so later entries keep their true offsets.
    offset += e.data.size();
  }
  out.insert(out.end(), extra_.begin(), extra_.end());
  out.insert(out.end(), gap_.begin(), gap_.end());
  for (const Entry& e : entries_) out.insert(out.end(), e.data.begin(), e.data.end());
  out.insert(out.end(), trailer_.begin(), trailer_.end());
  return out;
}

ReadPackage ReadPackageBytes(const Bytes& package) {
  ReadPackage r;
  if (package.size() < 16) return r;
  r.header = Slice(package, 0, 16);
  const uint32_t count = GetU32(package, 4);
  const uint32_t infoSize = GetU32(package, 8);
  const uint32_t extraSize = GetU32(package, 12);
  // The 64-bit product matters: a count of 214748365 times 20 is 4294967300, which in 32 bits
  // would wrap to 4 and match an index size of 4. Passing this check also keeps the entry reads
  // below inside the package.
  if (uint64_t{count} * 20 != infoSize || 16 + uint64_t{infoSize} + extraSize > package.size()) {
    return r;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 16 + 20 * size_t{i};
    r.entries.push_back(ReadEntry{Slice(package, at, at + 8), GetU64(package, at + 8),
                                  GetU32(package, at + 16)});
  }
  r.extraTable = Slice(package, 16 + uint64_t{infoSize}, 16 + uint64_t{infoSize} + extraSize);
  for (uint32_t i = 0; i < count; ++i) {
    // With entry 1 moved past the end of the package, sub-file 0 runs to the end and sub-file 1
    // comes out empty.
    const uint64_t end = i + 1 < count ? r.entries[i + 1].dataOffset : package.size();
    r.subFiles.push_back(Slice(package, r.entries[i].dataOffset, end));
  }
  r.ok = true;
  return r;
}

}  // namespace test
}  // namespace vemtra
