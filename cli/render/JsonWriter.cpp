/*
 * Builds an indented JSON text by appending to one string. Each value and each key first passes
 * through BeforeValue, which places the comma and the line break from a stack of flags, one per
 * open object or array, and from a flag saying that a key was just written. The member shorthands
 * are a key followed by a value, and those for code page 936 and host text convert to UTF-8 first.
 * Begin and End calls must pair up, as the End methods pop the stack without testing whether it is
 * empty.
 */
#include "cli/render/JsonWriter.h"

#include <cmath>
#include <cstdio>

#include "cli/render/TerminalText.h"
#include "platform/HostText.h"

namespace vemtra {
namespace cli {

namespace {

constexpr size_t kIndentWidth = 2;

// Bytes from 0x80 up are copied unchanged, so the text must already be UTF-8.
void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    // Where char is signed, UTF-8 bytes are negative and would pass for control characters in the
    // test against 0x20 below.
    const uint8_t byte = static_cast<uint8_t>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

void JsonWriter::Indent() {
  out_.push_back('\n');
  // The End methods pop before they call this, so a closing bracket lines up with the line that
  // opened it.
  out_.append(hasItems_.size() * kIndentWidth, ' ');
}

void JsonWriter::BeforeValue() {
  // A value after its key stays on the key's line; the comma and indent were written for the key.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // The outermost value has no container, so it gets neither a comma nor a leading line break.
  if (hasItems_.empty()) return;
  if (hasItems_.back()) out_.push_back(',');
  hasItems_.back() = true;
  Indent();
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_.push_back('{');
  hasItems_.push_back(false);
}

void JsonWriter::EndObject() {
  // Read before the pop, which discards it; a container without items closes on its own line as {}
  // or [].
  const bool hadItems = hasItems_.back();
  hasItems_.pop_back();
  if (hadItems) Indent();
  out_.push_back('}');
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_.push_back('[');
  hasItems_.push_back(false);
}

void JsonWriter::EndArray() {
  const bool hadItems = hasItems_.back();
  hasItems_.pop_back();
  if (hadItems) Indent();
  out_.push_back(']');
}

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  AppendQuoted(out_, name);
  out_ += ": ";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  AppendQuoted(out_, utf8);
}

void JsonWriter::Number(uint64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
}

void JsonWriter::Decimal(double value) {
  BeforeValue();
  char text[48];
  // JSON has no form for NaN or infinity, so these are written as 0.
  std::snprintf(text, sizeof text, "%.1f", std::isfinite(value) ? value : 0.0);
  std::string number = text;
  // Drops a zero decimal: 12.04 is printed as 12.0 and ends as 12, while 12.5 stays.
  if (number.size() > 2 && number.compare(number.size() - 2, 2, ".0") == 0) number.resize(number.size() - 2);
  out_ += number;
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

void JsonWriter::Cp936Member(std::string_view key, std::string_view text) {
  const Utf8Text converted = Cp936ToUtf8(text);
  StringMember(key, converted.utf8);
  if (!converted.lossless) StringMember(std::string(key) + "Hex", HexBytes(text));
}

void JsonWriter::StringMember(std::string_view key, std::string_view utf8) {
  Key(key);
  String(utf8);
}

void JsonWriter::NumberMember(std::string_view key, uint64_t value) {
  Key(key);
  Number(value);
}

void JsonWriter::DecimalMember(std::string_view key, double value) {
  Key(key);
  Decimal(value);
}

void JsonWriter::BoolMember(std::string_view key, bool value) {
  Key(key);
  Bool(value);
}

void JsonWriter::StringArrayMember(std::string_view key, const std::vector<std::string>& utf8) {
  Key(key);
  BeginArray();
  for (const std::string& text : utf8) String(text);
  EndArray();
}

std::string JsonWriter::Finish() const { return out_ + "\n"; }

void JsonWriter::PathMember(std::string_view key, std::string_view path) {
  StringMember(key, HostTextToUtf8(path));
}

void JsonWriter::PathArrayMember(std::string_view key, const std::vector<std::string>& paths) {
  std::vector<std::string> utf8;
  utf8.reserve(paths.size());
  for (const std::string& path : paths) utf8.push_back(HostTextToUtf8(path));
  StringArrayMember(key, utf8);
}

}  // namespace cli
}  // namespace vemtra
