/*
 * Lists the warnings of the reading checks as text lines or as a JSON member. Both forms walk the
 * warnings and the line numbers side by side by index, so findings.lines must hold a number for
 * each warning. A warning's message is UTF-8: the text form converts it for the host, the JSON
 * form takes it as it is.
 */
#include "cli/render/ReadingReport.h"

#include "cli/VerbSupport.h"
#include "cli/render/TerminalText.h"
#include "platform/HostText.h"

namespace vemtra {
namespace cli {

void PrintReadingWarnings(const ReadingFindings& findings) {
  for (size_t i = 0; i < findings.warnings.size(); ++i) {
    const SubtitleWarning& w = findings.warnings[i];
    const std::string where = findings.lines[i] > 0
                                  ? Format("%s:%u", findings.dictionary.c_str(), findings.lines[i])
                                  : findings.dictionary;
    PrintPlain(where + ": warning: " + w.key + ": " + Utf8ToHostText(w.message) + "\n");
  }
}

void WriteReadingWarningsJson(JsonWriter& json, const ReadingFindings& findings) {
  json.Key("readingChecks");
  json.BeginObject();
  json.Key("limits");
  json.BeginObject();
  json.DecimalMember("maxCps", findings.limits.maxCps);
  json.NumberMember("maxLine", findings.limits.maxLine);
  json.NumberMember("minDurationMs", findings.limits.minDurationMs);
  json.EndObject();
  json.Key("warnings");
  json.BeginArray();
  for (size_t i = 0; i < findings.warnings.size(); ++i) {
    const SubtitleWarning& w = findings.warnings[i];
    json.BeginObject();
    json.PathMember("file", findings.dictionary);
    // An unknown line stays in the document as 0, unlike in the text form.
    json.NumberMember("line", findings.lines[i]);
    json.StringMember("key", w.key);
    json.StringMember("kind", SubtitleWarningName(w.kind));
    json.StringMember("message", w.message);
    json.DecimalMember("value", w.value);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace cli
}  // namespace vemtra
