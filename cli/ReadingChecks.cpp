#include "cli/ReadingChecks.h"

namespace vemtra {
namespace cli {

const OptionGroup kReadingChecks = {
    "READING_CHECKS",
    {
        {"--max-cps", "N", "characters per second at most (default 9)"},
        {"--max-line", "N", "characters per line at most (default 16)"},
        {"--min-duration", "MS", "milliseconds a subtitle shows at least (default 833)"},
        {"--strict", nullptr, "any warning gives exit status 1"},
    }};

bool ReadReadingChecks(const Args& args, ReadingCheckOptions* options, std::string* bad) {
  struct Limit {
    const char* name;
    bool whole;
    const char* expected;
  };
  const Limit limits[] = {
      {"--max-cps", false, "a positive number"},
      {"--max-line", true, "a positive whole number"},
      {"--min-duration", true, "milliseconds, a positive whole number"},
  };
  for (const Limit& limit : limits) {
    if (!args.Has(limit.name)) continue;
    options->limitsGiven = true;
    const std::string value = args.Value(limit.name);
    double number = 0;
    if (!ParseLimit(value, limit.whole, &number)) {
      *bad = std::string(limit.name) + " " + value + ": expected " + limit.expected;
      return false;
    }
    if (limit.name == limits[0].name) {
      options->limits.maxCps = number;
    } else if (limit.name == limits[1].name) {
      options->limits.maxLine = static_cast<uint32_t>(number);
    } else {
      options->limits.minDurationMs = static_cast<uint32_t>(number);
    }
  }
  options->strict = args.Has("--strict");
  return true;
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

}  // namespace cli
}  // namespace vemtra
