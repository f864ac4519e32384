/*
 * Turns the command line's subtitle limits into a ReadingCheckOptions and runs the checks on a
 * loaded dictionary. ReadReadingChecks begins with the limits the options already hold, lets
 * ReadLimit replace those given, and stores them once all three have parsed. CheckReading takes
 * such limits and returns them with its warnings and a file line for each.
 */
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

namespace {

// The value of a limit option, when given: false with *bad set when it is
// not a (whole) number of 0 or more; 0 switches the check off.
bool ReadLimit(const Args& args, const char* name, bool whole, const char* expected,
               ReadingCheckOptions* options, double* number, std::string* bad) {
  if (!args.Has(name)) return true;
  // Set before the value is parsed, so it is also true after a refused value.
  options->limitsGiven = true;
  const std::string value = args.Value(name);
  if (ParseLimit(value, whole, number)) return true;
  *bad = std::string(name) + " " + value + ": expected " + expected;
  return false;
}

}  // namespace

bool ReadReadingChecks(const Args& args, ReadingCheckOptions* options, std::string* bad) {
  SubtitleLimits& limits = options->limits;
  // The locals start at the present limits, so an option that is not given leaves its limit as it
  // was.
  double cps = limits.maxCps;
  double line = limits.maxLine;
  double duration = limits.minDurationMs;
  // The first bad value ends the chain, so *bad names that option alone.
  if (!ReadLimit(args, "--max-cps", false, "a number, 0 for off", options, &cps, bad) ||
      !ReadLimit(args, "--max-line", true, "a whole number, 0 for off", options, &line, bad) ||
      !ReadLimit(args, "--min-duration", true, "milliseconds, a whole number, 0 for off", options,
                 &duration, bad)) {
    return false;
  }
  limits.maxCps = cps;
  limits.maxLine = static_cast<uint32_t>(line);
  limits.minDurationMs = static_cast<uint32_t>(duration);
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
  // One line is pushed per warning in the same order, so lines[i] belongs to warnings[i];
  // filtering or sorting one means doing the same to the other.
  for (const SubtitleWarning& w : findings.warnings) {
    findings.lines.push_back(lines.TranslationLine(w.dictIndex));
  }
  return findings;
}

}  // namespace cli
}  // namespace vemtra
