// CommandLine: the model of rpkgpatch's command line and its one parser.
//
// A verb is a table, declared in its file under cli/verbs/:
//
//   int RunList(const Args& args);          // args.Operand("PACKAGE"), ...
//   const Form kListForm = {
//       nullptr,                             // the verb itself (a sub-verb: "check")
//       {{"--json", nullptr, "one JSON document on stdout instead"}},  // options
//       {},                                  // shared option groups (kReadingChecks)
//       {{"PACKAGE"}},                       // operands, in order
//       "    Show the header of PACKAGE ...\n",  // help paragraph, lines of "    ..."
//       RunList};
//   const Verb kListVerb = {"list", {&kListForm}};
//
// and named once in main.cpp's kVerbs. Adding an option is one row: the
// parser takes "--name VALUE" and "--name=VALUE", refuses it when missing
// its value or given twice (unless kRepeatable), and usage and --help show
// it with its help line. Operand flags say which may be left out, which
// take "-" for none (kNoneDash: IsNone) and which gather the rest (kMany).
// A verb with sub-verbs lists one Form per sub-verb ("po export"); wordless
// forms that differ by a kRequired option ("subtitles --format") are told
// apart by it. Whatever is wrong with the command line is refused alike for
// every verb: "rpkgpatch VERB: what" and the form's usage line on stderr,
// exit status 2. No verb reads argv itself.
#ifndef VEMTRA_CLI_COMMANDLINE_H_
#define VEMTRA_CLI_COMMANDLINE_H_

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vemtra {
namespace cli {

// Option flags.
constexpr unsigned kRepeatable = 1;    // may be given more than once (Values)
constexpr unsigned kRequired = 2;      // selects its form: shown without brackets
constexpr unsigned kEmptyAllowed = 4;  // its value may be empty

struct Option {
  const char* name;   // "--output"
  const char* value;  // the value's name in the usage ("FILE"); null: a flag
  const char* help;   // one line
  unsigned flags = 0;
};

// Options shared by several forms, shown in a usage as [NAME].
struct OptionGroup {
  const char* name;  // "READING_CHECKS"
  std::vector<Option> options;
};

struct GroupUse {
  const OptionGroup* group;
  const char* inside = nullptr;  // the option whose brackets it shows in, if any
};

// Operand flags.
constexpr unsigned kOptional = 1;  // may be left out; the given ones fill the required first
constexpr unsigned kNoneDash = 2;  // "-" stands for none (IsNone)
constexpr unsigned kMany = 4;      // takes every operand left (the last one only)
constexpr unsigned kHidden = 8;    // accepted but not shown (an older form)

struct Operand {
  const char* name;
  unsigned flags = 0;
};

class Args;

struct Form {
  const char* word;  // the sub-verb ("export"), or null for the verb itself
  std::vector<Option> options;
  std::vector<GroupUse> groups;
  std::vector<Operand> operands;
  const char* help;  // the help paragraph: lines of "    ...\n"
  int (*run)(const Args& args);
  bool optionsLast = false;  // the usage shows the options after the operands
};

struct Verb {
  const char* name;
  std::vector<const Form*> forms;
  // The verb's result is a file it changes; what it prints to stdout is
  // only a report, whose failed write does not change the exit status.
  bool resultIsFile = false;
};

// "-" stands for "none".
bool IsNone(const std::string& operand);

// A parsed command line of one form.
class Args {
 public:
  Args(const Verb& verb, const Form& form) : verb_(verb), form_(form) {}

  const char* VerbName() const { return verb_.name; }
  const Form& form() const { return form_; }

  // Whether the option (flag or value) was given.
  bool Has(const char* option) const;
  // The option's value; empty when it was not given.
  std::string Value(const char* option) const;
  // Every value of a kRepeatable option, in order.
  std::vector<std::string> Values(const char* option) const;

  // Whether the operand was given (and, for kNoneDash, is not "-").
  bool HasOperand(const char* name) const;
  // The operand's text; empty when not given or "-" for none.
  std::string Operand(const char* name) const;
  // The operands a kMany operand took.
  std::vector<std::string> Operands(const char* name) const;

  // Refuses the command line: "rpkgpatch VERB: message" and the form's usage
  // on stderr. Returns the usage status (2).
  int UsageError(const std::string& message) const;

 private:
  friend class Parser;
  const Verb& verb_;
  const Form& form_;
  std::vector<std::pair<std::string, std::string>> options_;   // name, value
  std::vector<std::pair<std::string, std::string>> operands_;  // name, text
};

// Parses argv (argv[0] the verb's name) against the verb's forms and runs
// the form it names; prints help for -h or --help. Returns the exit status.
int RunVerb(const Verb& verb, int argc, char** argv);

// The usage of a verb: its forms' usages joined by " | ".
std::string VerbUsage(const Verb& verb);
// "  VERB USAGE" and the help of each form, as rpkgpatch --help lists it.
void PrintVerbHelp(FILE* out, const Verb& verb);
// Prints "rpkgpatch VERB: message" and the verb's usage line to stderr;
// returns the usage status.
int VerbUsageError(const Verb& verb, const std::string& message);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_COMMANDLINE_H_
