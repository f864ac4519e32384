// FuzzInput: reads small values and byte strings off a fuzzer's input.
#ifndef VEMTRA_FUZZ_FUZZINPUT_H_
#define VEMTRA_FUZZ_FUZZINPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vemtra {
namespace fuzz {

// What separates the parts of a fuzz_patch_run input (package, dictionary,
// replacement files).
constexpr char kPatchRunPartSeparator[] = "<<PART>>";

// The flag bits of a fuzz_patch_run input's first byte.
constexpr uint8_t kNoDictionaryPath = 0x01;
constexpr uint8_t kNoReplacementDir = 0x02;   // an empty ReplacementDir
constexpr uint8_t kMissingReplacementDir = 0x04;
constexpr uint8_t kNoCallback = 0x08;
constexpr uint8_t kMissingDictionary = 0x10;
constexpr uint8_t kStaleOutput = 0x20;         // an old file at OutputPath
constexpr uint8_t kDictionaryIsSource = 0x40;  // DictionaryPath names the package
constexpr uint8_t kOutputIsDictionary = 0x80;  // OutputPath names the dictionary

// The operations of a fuzz_match_edit input, by the number of their first
// byte (modulo kOperationCount).
enum Operation : uint8_t {
  kMatchPiece,
  kMatchPartOfKey,
  kAddEntry,
  kInsertEmpty,
  kSetEng,
  kSetChi,
  kSetRemark,
  kLookups,
  kRelease,
  kLoadText,
  kTrim,
  kSaveAndLoad,
  kReload,
  kOperationCount
};

// A cursor over the input bytes. Every read succeeds: once the input is used
// up, numbers read as 0 and strings as empty, so a decoder never fails.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size), pos_(0) {}

  bool Empty() const { return pos_ >= size_; }
  size_t Remaining() const { return Empty() ? 0 : size_ - pos_; }

  uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
  }

  // A string of a length given by the next byte, at most maxLength bytes.
  std::string ShortString(size_t maxLength) {
    size_t n = Byte() % (maxLength + 1);
    if (n > Remaining()) n = Remaining();
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

  // The same, cut at its first zero byte: a text as C functions see it.
  std::string ShortText(size_t maxLength) {
    const std::string s = ShortString(maxLength);
    return s.substr(0, s.find('\0'));
  }

  // Splits the rest of the input at every occurrence of separator.
  std::vector<std::string> SplitRest(const std::string& separator);

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_;
};

}  // namespace fuzz
}  // namespace vemtra

#endif  // VEMTRA_FUZZ_FUZZINPUT_H_
