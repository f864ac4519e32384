// JsonWriter: builds one JSON document, indented, for the --json output of
// the rpkgpatch verbs.
#ifndef VEMTRA_CLI_RENDER_JSONWRITER_H_
#define VEMTRA_CLI_RENDER_JSONWRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {
namespace cli {

// Values are added in document order; inside an object every value follows
// its Key. The writer does not check the nesting beyond that.
class JsonWriter {
 public:
  JsonWriter() = default;

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view name);

  // A UTF-8 (or ASCII) string.
  void String(std::string_view utf8);
  void Number(uint64_t value);
  // A finite number, with at most one digit after the point.
  void Decimal(double value);
  void Bool(bool value);
  void Null();

  // A member holding a code page 936 text: key with the text as UTF-8; when
  // some bytes do not convert (they show as U+FFFD), also key + "Hex" with
  // all of the original bytes in hex.
  void Cp936Member(std::string_view key, std::string_view text);

  // Shorthands for a key and its value.
  void StringMember(std::string_view key, std::string_view utf8);
  void NumberMember(std::string_view key, uint64_t value);
  void DecimalMember(std::string_view key, double value);
  void BoolMember(std::string_view key, bool value);
  // An array of UTF-8 strings.
  void StringArrayMember(std::string_view key, const std::vector<std::string>& utf8);
  // A path, file name or message holding paths, as the system spells them
  // (its narrow encoding), carried as UTF-8; bytes that do not convert
  // become U+FFFD. Every path a document holds goes through these.
  void PathMember(std::string_view key, std::string_view path);
  void PathArrayMember(std::string_view key, const std::vector<std::string>& paths);

  // The document so far, ended by a line feed once it is complete.
  std::string Finish() const;

 private:
  void BeforeValue();
  void Indent();

  std::string out_;
  std::vector<bool> hasItems_;  // one per open object or array
  bool afterKey_ = false;
};

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_RENDER_JSONWRITER_H_
