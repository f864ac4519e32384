// Fuzz target: the PO reader on arbitrary bytes, then the writer and the
// statistics on what it read. A file read without errors and written again
// must read back to the same entries; in UTF-8 so must a file whose
// strings the writer re-escapes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "tools/formats/PoFile.h"
#include "tools/formats/PoStatistics.h"

using namespace vemtra;

namespace {

// What must survive a write and a read.
std::string Describe(const PoCatalog& po) {
  std::string out;
  for (const PoMessage& m : po.messages) {
    out += std::to_string(m.hasContext) + m.context + '\x1F' + m.id + '\x1F' + m.str + '\x1F';
    out += std::to_string(m.hasPlural) + m.idPlural + '\x1F';
    for (const std::string& s : m.plurals) out += s + '\x1F';
    for (const std::string& f : m.flags) out += f + ',';
    out += '\x1E';
  }
  return out;
}

bool IsUtf8Charset(const std::string& charset) {
  std::string upper;
  for (char c : charset) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return upper == "UTF-8" || upper == "UTF8";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  PoCatalog po;
  std::vector<PoProblem> errors;
  const bool ok = ReadPoFile(text, &po, &errors);
  FUZZ_CHECK(ok == errors.empty());
  if (!ok) return 0;
  for (const PoMessage& m : po.messages) {
    FUZZ_CHECK(m.line >= 1 && m.strLine >= m.line);
    FUZZ_CHECK(!m.hasPlural || !m.plurals.empty());
  }
  const PoStatistics s = CountPoMessages(po);
  FUZZ_CHECK(s.translated + s.fuzzy + s.untranslated + (po.Header() != nullptr ? 1 : 0) ==
             po.messages.size());
  FormatPoStatistics(s);

  if (!IsUtf8Charset(po.charset)) return 0;
  const std::string written = WritePoFile(po);
  PoCatalog again;
  std::vector<PoProblem> againErrors;
  FUZZ_CHECK(ReadPoFile(written, &again, &againErrors));
  FUZZ_CHECK(Describe(again) == Describe(po));
  FUZZ_CHECK(WritePoFile(again) == written);
  return 0;
}
