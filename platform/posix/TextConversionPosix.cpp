// Text conversion on POSIX, by iconv.
#include "platform/TextConversion.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

#include <string>
#include <utility>

namespace vemtra {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Some iconv implementations know code page 936 only by this name.
constexpr char kCp936OtherName[] = "GBK";

const char* OtherName(const char* name) {
  return strcmp(name, kEncodingCp936) == 0 ? kCp936OtherName : name;
}

iconv_t OpenConverter(const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == kNoConverter) cd = iconv_open(OtherName(to), OtherName(from));
  return cd;
}

// The converter of the last pair of encodings this thread asked for: the
// tools convert text by text (a dictionary's every record), and opening a
// converter costs more than converting a short text.
class CachedConverter {
 public:
  CachedConverter() = default;
  CachedConverter(const CachedConverter&) = delete;
  CachedConverter& operator=(const CachedConverter&) = delete;
  ~CachedConverter() { Close(); }

  // A converter from from to to in its initial state, or kNoConverter.
  iconv_t Get(const char* from, const char* to) {
    if (cd_ == kNoConverter || from_ != from || to_ != to) {
      Close();
      cd_ = OpenConverter(from, to);
      if (cd_ == kNoConverter) return cd_;
      from_ = from;
      to_ = to;
    } else {
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return cd_;
  }

 private:
  void Close() {
    if (cd_ != kNoConverter) iconv_close(cd_);
    cd_ = kNoConverter;
  }

  iconv_t cd_ = kNoConverter;
  std::string from_;
  std::string to_;
};

thread_local CachedConverter t_converter;

}  // namespace

bool ConvertText(std::string_view text, const char* from, const char* to,
                 std::string_view replacement, ConvertedText* out) {
  iconv_t cd = t_converter.Get(from, to);
  if (cd == kNoConverter) return false;
  ConvertedText result{std::string(), true};
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* o = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    result.text.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte that starts no character, or one the target cannot hold.
      result.text.append(replacement.data(), replacement.size());
      result.lossless = false;
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  *out = std::move(result);
  return true;
}

}  // namespace vemtra
