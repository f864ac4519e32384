/*
 * Turns a verb's tables into parsing, usage text, help and refusals. RunVerb picks a form by its
 * sub-verb word, or hands all wordless forms to a Parser. The Parser first collects options and
 * operands without knowing the form, then chooses the form from the options given, fills an Args
 * and calls the form's run function. Usage and help are built from the same tables the parser
 * reads, so a new row shows up in both.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <cstring>

#include "cli/Report.h"

namespace vemtra {
namespace cli {

namespace {

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

// Every option a form knows, its groups' included, with the group they
// came from (null: the form's own).
std::vector<const Option*> OptionsOf(const Form& form) {
  // The pointers lead into the form's and its groups' own vectors, so those tables must outlive
  // the result and stay unchanged.
  std::vector<const Option*> all;
  for (const Option& option : form.options) all.push_back(&option);
  for (const GroupUse& use : form.groups) {
    for (const Option& option : use.group->options) all.push_back(&option);
  }
  return all;
}

// The first match wins, so in a list from OptionsOf a form's own option hides a group's option of
// the same name.
const Option* Find(const std::vector<const Option*>& options, const std::string& name) {
  for (const Option* option : options) {
    if (name == option->name) return option;
  }
  return nullptr;
}

std::string OptionUsage(const Option& option) {
  return option.value != nullptr ? std::string(option.name) + " " + option.value : option.name;
}

std::string OperandsUsage(const Form& form) {
  std::string text;
  for (const Operand& operand : form.operands) {
    if (operand.flags & kHidden) continue;
    std::string shown = operand.name;
    // The dots are added before the brackets, so an operand FILE that is both kMany and kOptional
    // shows as "[FILE...]".
    if (operand.flags & kMany) shown += "...";
    if (operand.flags & kOptional) shown = "[" + shown + "]";
    text += (text.empty() ? "" : " ") + shown;
  }
  return text;
}

// Options come in table order, each with the groups that name it in inside. An optional "--output
// FILE" holding the group CHECKS shows as "[--output FILE [CHECKS]]"; groups with no inside follow
// after the options.
std::string FormUsage(const Form& form) {
  std::string options;
  auto add = [](std::string& to, const std::string& part) {
    if (!part.empty()) to += (to.empty() ? "" : " ") + part;
  };
  for (const Option& option : form.options) {
    std::string shown = OptionUsage(option);
    for (const GroupUse& use : form.groups) {
      if (use.inside != nullptr && std::strcmp(use.inside, option.name) == 0) {
        shown += std::string(" [") + use.group->name + "]";
      }
    }
    add(options, option.flags & kRequired ? shown : "[" + shown + "]");
  }
  for (const GroupUse& use : form.groups) {
    if (use.inside == nullptr) add(options, std::string("[") + use.group->name + "]");
  }
  // The sub-verb's word leads; add then puts a space only between parts that are not empty.
  std::string usage = form.word != nullptr ? form.word : "";
  const std::string operands = OperandsUsage(form);
  add(usage, form.optionsLast ? operands : options);
  add(usage, form.optionsLast ? options : operands);
  return usage;
}

// The form's paragraph and a line for each of its options.
void PrintFormHelp(FILE* out, const Form& form) {
  std::fputs(form.help, out);
  const std::vector<const Option*> options = OptionsOf(form);
  if (options.empty()) return;
  size_t width = 0;
  // The longest usage sets the column width, so that the help texts line up.
  for (const Option* option : options) width = std::max(width, OptionUsage(*option).size());
  std::fputs("    options:\n", out);
  for (const Option* option : options) {
    std::fprintf(out, "      %-*s  %s\n", static_cast<int>(width), OptionUsage(*option).c_str(),
                 option->help);
  }
}

// The help of a sub-verb (form) or of the whole verb (null).
int PrintHelp(const Verb& verb, const Form* form) {
  // Help that was asked for goes to stdout with a success status, unlike the usage that
  // FormUsageError prints to stderr.
  const std::string usage = form != nullptr ? FormUsage(*form) : VerbUsage(verb);
  std::printf("usage: %s %s %s\n\n", kProgramName, verb.name, usage.c_str());
  if (form != nullptr) {
    PrintFormHelp(stdout, *form);
  } else {
    for (const Form* each : verb.forms) PrintFormHelp(stdout, *each);
  }
  return kExitSuccess;
}

int FormUsageError(const Verb& verb, const Form* form, const std::string& message) {
  // Flushed first so that buffered output appears ahead of the error when both streams share a
  // terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "%s %s: %s\n", kProgramName, verb.name, message.c_str());
  const std::string usage = form != nullptr ? FormUsage(*form) : VerbUsage(verb);
  std::fprintf(stderr, "usage: %s %s %s\n", kProgramName, verb.name, usage.c_str());
  return kExitUsage;
}

}  // namespace

// Reads one form's command line into an Args.
class Parser {
 public:
  // Merges the options of all candidate forms, since a command line is read before its form is
  // known. Where two forms share an option name, the first form's row decides whether it takes a
  // value and which flags apply, so such rows need to agree.
  Parser(const Verb& verb, std::vector<const Form*> forms) : verb_(verb), forms_(std::move(forms)) {
    for (const Form* form : forms_) {
      for (const Option* option : OptionsOf(*form)) {
        if (Find(known_, option->name) == nullptr) known_.push_back(option);
      }
    }
  }

  // argv[1..argc) after the verb (and the sub-verb's word).
  int Run(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> given;
    std::vector<std::string> operands;
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // A lone "-" and an empty argument count as operands, as does everything after "--".
      if (ended || arg.size() < 2 || arg[0] != '-') {
        operands.push_back(arg);
        continue;
      }
      if (arg == "--") {
        ended = true;
        continue;
      }
      // Help is acted on as soon as it is reached: a mistake earlier on the line is refused first,
      // and later arguments are not looked at.
      if (IsHelp(arg)) return Help();
      const size_t equals = arg.find('=');
      // Without "=" the position is npos and substr takes the whole argument. The split is at the
      // first "=", so "--output=a=b" gives the value "a=b".
      const std::string name = arg.substr(0, equals);
      const Option* option = Find(known_, name);
      if (option == nullptr) return Refuse("unknown option " + arg);
      std::string value;
      if (option->value == nullptr) {
        if (equals != std::string::npos) return Refuse(name + " takes no value");
      } else if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < argc) {
        // The next argument is taken as it stands, even if it begins with "-": "--output --json"
        // sets the output to "--json".
        value = argv[++i];
      } else {
        return Refuse(name + " needs " + option->value);
      }
      // Catches both "--name=" and a separate empty argument.
      if (option->value != nullptr && value.empty() && !(option->flags & kEmptyAllowed)) {
        return Refuse(name + " needs " + option->value);
      }
      if (!(option->flags & kRepeatable)) {
        for (const auto& g : given) {
          if (g.first == name) return Refuse(name + " given more than once");
        }
      }
      given.emplace_back(name, value);
    }
    // Choose has already printed the reason when it returns null.
    const Form* form = Choose(given);
    if (form == nullptr) return kExitUsage;
    Args args(verb_, *form);
    // Moved only now, as Choose still had to read the list.
    args.options_ = std::move(given);
    if (!TakeOperands(*form, operands, &args)) {
      const std::string expected = OperandsUsage(*form);
      return FormUsageError(verb_, form,
                            form->word != nullptr ? std::string(form->word) + " expects " + expected
                                                  : "expected " + expected);
    }
    return form->run(args);
  }

 private:
  // With several candidate forms none is settled yet, so the usage of the whole verb is shown.
  int Refuse(const std::string& message) const {
    return FormUsageError(verb_, forms_.size() == 1 ? forms_[0] : nullptr, message);
  }

  int Help() const {
    const bool sub = forms_.size() == 1 && forms_[0]->word != nullptr;
    return PrintHelp(verb_, sub ? forms_[0] : nullptr);
  }

  // The first form whose required options are all given, else the first
  // that requires none; an option of another form names what it needs.
  const Form* Choose(const std::vector<std::pair<std::string, std::string>>& given) const {
    const Form* chosen = nullptr;
    for (const Form* form : forms_) {
      bool required = false;
      bool all = true;
      for (const Option& option : form->options) {
        if (!(option.flags & kRequired)) continue;
        required = true;
        bool found = false;
        for (const auto& g : given) found = found || g.first == option.name;
        all = all && found;
      }
      // A form whose required options are all given ends the search, even if a form without any
      // was noted earlier. If one form requires --format and another requires nothing, giving
      // --format selects the first and leaving it out selects the second.
      if (required && all) {
        chosen = form;
        break;
      }
      if (!required && chosen == nullptr) chosen = form;
    }
    if (chosen == nullptr) chosen = forms_[0];
    const std::vector<const Option*> own = OptionsOf(*chosen);
    // An option the chosen form lacks is looked up in the other forms. If such a form has a
    // required option, the message names that one, as in "--x needs --format NAME"; otherwise the
    // option is reported as unknown.
    for (const auto& g : given) {
      if (Find(own, g.first) != nullptr) continue;
      for (const Form* other : forms_) {
        if (Find(OptionsOf(*other), g.first) == nullptr) continue;
        for (const Option& option : other->options) {
          if (option.flags & kRequired) {
            FormUsageError(verb_, nullptr, g.first + " needs " + OptionUsage(option));
            return nullptr;
          }
        }
      }
      FormUsageError(verb_, chosen, "unknown option " + g.first);
      return nullptr;
    }
    return chosen;
  }

  // Fills the required operands first, the optional ones in order with
  // what is left, a kMany operand with the rest.
  static bool TakeOperands(const Form& form, const std::vector<std::string>& given, Args* args) {
    size_t required = 0;
    bool many = false;
    for (const Operand& operand : form.operands) {
      if (operand.flags & kMany) many = true;
      // A kMany operand is not counted as required, so it may end up with nothing.
      if (!(operand.flags & (kOptional | kMany))) ++required;
    }
    const size_t most = form.operands.size() - (many ? 1 : 0);
    if (given.size() < required || (!many && given.size() > most)) return false;
    // Cannot wrap, because fewer operands than required were refused above. For A [B] C, two
    // operands leave spare at 0 and fill A and C; three leave 1, so B takes the second.
    size_t spare = given.size() - required;
    size_t next = 0;
    for (const Operand& operand : form.operands) {
      // Takes everything up to the end, leaving nothing to index for a required operand listed
      // after it; hence kMany must come last.
      if (operand.flags & kMany) {
        while (next < given.size()) args->operands_.emplace_back(operand.name, given[next++]);
      } else if (!(operand.flags & kOptional) || spare > 0) {
        if (operand.flags & kOptional) --spare;
        const std::string& text = given[next++];
        // A "-" uses up its position but is not stored, so HasOperand later answers false for it.
        if (!((operand.flags & kNoneDash) && IsNone(text))) {
          args->operands_.emplace_back(operand.name, text);
        }
      }
    }
    return true;
  }

  const Verb& verb_;
  const std::vector<const Form*> forms_;
  std::vector<const Option*> known_;
};

bool IsNone(const std::string& operand) { return operand == "-"; }

bool Args::Has(const char* option) const {
  for (const auto& o : options_) {
    if (o.first == option) return true;
  }
  return false;
}

// The last value wins when a repeatable option was given several times.
std::string Args::Value(const char* option) const {
  const std::vector<std::string> values = Values(option);
  return values.empty() ? std::string() : values.back();
}

std::vector<std::string> Args::Values(const char* option) const {
  std::vector<std::string> values;
  for (const auto& o : options_) {
    if (o.first == option) values.push_back(o.second);
  }
  return values;
}

bool Args::HasOperand(const char* name) const { return !Operands(name).empty(); }

std::string Args::Operand(const char* name) const {
  const std::vector<std::string> texts = Operands(name);
  return texts.empty() ? std::string() : texts.front();
}

// Matches by name, as each text a kMany operand took is stored under that same name.
std::vector<std::string> Args::Operands(const char* name) const {
  std::vector<std::string> texts;
  for (const auto& o : operands_) {
    if (o.first == name) texts.push_back(o.second);
  }
  return texts;
}

// Lets a form's run function refuse what the tables cannot express, in the same shape as the
// parser's own errors.
int Args::UsageError(const std::string& message) const {
  return FormUsageError(verb_, &form_, message);
}

std::string VerbUsage(const Verb& verb) {
  std::string usage;
  for (const Form* form : verb.forms) usage += (usage.empty() ? "" : " | ") + FormUsage(*form);
  return usage;
}

void PrintVerbHelp(FILE* out, const Verb& verb) {
  std::fprintf(out, "  %s %s\n", verb.name, VerbUsage(verb).c_str());
  for (const Form* form : verb.forms) PrintFormHelp(out, *form);
}

int VerbUsageError(const Verb& verb, const std::string& message) {
  return FormUsageError(verb, nullptr, message);
}

int RunVerb(const Verb& verb, int argc, char** argv) {
  std::vector<const Form*> plain;  // the forms without a sub-verb word
  std::vector<std::string> words;
  for (const Form* form : verb.forms) {
    if (form->word == nullptr) {
      plain.push_back(form);
    } else {
      words.push_back(form->word);
    }
  }
  if (argc >= 2) {
    const std::string first = argv[1];
    for (const Form* form : verb.forms) {
      if (form->word != nullptr && first == form->word) {
        // Shifted by one so that the sub-verb's word takes the place of argv[0], which Run skips.
        return Parser(verb, {form}).Run(argc - 1, argv + 1);
      }
    }
  }
  // Reached when no word matched, so a sub-verb's word takes precedence over an operand with the
  // same text.
  if (!plain.empty()) return Parser(verb, plain).Run(argc, argv);
  if (argc >= 2 && IsHelp(argv[1])) return PrintHelp(verb, nullptr);
  if (argc < 2) {
    std::string expected;
    for (size_t i = 0; i < words.size(); ++i) {
      // Joins the words as a sentence would: three of them give "check, sort or migrate", two give
      // "check or sort".
      expected += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    return VerbUsageError(verb, "expected " + expected);
  }
  return VerbUsageError(verb, std::string("unknown sub-verb '") + argv[1] + "'");
}

}  // namespace cli
}  // namespace vemtra
