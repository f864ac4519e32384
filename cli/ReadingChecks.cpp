#include "cli/ReadingChecks.h"

#include "cli/TerminalText.h"
#include "cli/VerbSupport.h"
#include "platform/HostText.h"

namespace vemtra {
namespace cli {

namespace {

// A value option: "--name value" or "--name=value". Returns true when
// argv[*i] is one, with the value in *value (advancing *i past it).
bool TakeValue(int argc, char** argv, int* i, const std::string& name, std::string* value,
               std::string* bad) {
  const std::string arg = argv[*i];
  if (arg == name) {
    if (*i + 1 >= argc) {
      *bad = name + " needs a value";
      return true;
    }
    *value = argv[++*i];
    return true;
  }
  if (arg.rfind(name + "=", 0) == 0) {
    *value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

std::vector<char*> TakeReadingCheckOptions(int argc, char** argv, bool allowPackage,
                                           ReadingCheckOptions* options) {
  std::vector<char*> rest = {argv[0]};
  bool ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    double number = 0;
    if (ended || arg == "--") {
      ended = true;
      rest.push_back(argv[i]);
    } else if (arg == "--strict") {
      options->strict = true;
    } else if (TakeValue(argc, argv, &i, "--max-cps", &value, &options->bad)) {
      options->limitsGiven = true;
      if (options->bad.empty() && !ParseLimit(value, false, &number)) {
        options->bad = "--max-cps " + value + ": expected a number, 0 for off";
      }
      options->limits.maxCps = number;
    } else if (TakeValue(argc, argv, &i, "--max-line", &value, &options->bad)) {
      options->limitsGiven = true;
      if (options->bad.empty() && !ParseLimit(value, true, &number)) {
        options->bad = "--max-line " + value + ": expected a whole number, 0 for off";
      }
      options->limits.maxLine = static_cast<uint32_t>(number);
    } else if (TakeValue(argc, argv, &i, "--min-duration", &value, &options->bad)) {
      options->limitsGiven = true;
      if (options->bad.empty() && !ParseLimit(value, true, &number)) {
        options->bad = "--min-duration " + value + ": expected milliseconds, a whole number, 0 for off";
      }
      options->limits.minDurationMs = static_cast<uint32_t>(number);
    } else if (allowPackage && TakeValue(argc, argv, &i, "--package", &value, &options->bad)) {
      options->package = value;
    } else {
      rest.push_back(argv[i]);
    }
  }
  return rest;
}

ReadingFindings CheckReading(const std::string& dictionary, TBCStringDict& dict,
                             const SubtitleCatalog& catalog, const SubtitleLimits& limits) {
  ReadingFindings findings;
  findings.dictionary = dictionary;
  findings.limits = limits;
  findings.warnings = CheckSubtitles(catalog, dict, limits);
  const DictLines lines(dict);
  for (const SubtitleWarning& w : findings.warnings) {
    findings.lines.push_back(lines.TranslationLine(w.dictIndex));
  }
  return findings;
}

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
