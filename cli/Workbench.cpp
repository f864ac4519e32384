/*
 * Runs the "dict" verb by handing over to its sub-verbs, and holds helpers for command lines,
 * paths, scratch files and dictionary texts. ScratchFilePath only picks a free name with the help
 * of PathExists; whoever uses the path creates the file, and ScratchFile deletes it when it goes
 * out of scope. The views of EngOf, ChiOf and RemarkOf point into the entry and are valid only as
 * long as its texts.
 */
#include "cli/Workbench.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "cli/Verbs.h"
#include "platform/WinApi.h"

namespace vemtra {
namespace cli {

namespace {

constexpr char kProgramName[] = "rpkgpatch";
constexpr char kScratchPrefix[] = "rpkgpatch-scratch-";
constexpr int kScratchNameAttempts = 100;

}  // namespace

int RunDictVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc < 2) return UsageError("dict", "expected check or sort");
  // "dict check --help" shows the help of "dict".
  char* helpArgs[] = {argv[0], argc > 2 ? argv[2] : argv[1]};
  // The rebuilt arguments turn "dict check --help" into "dict --help". With argc 2 the second slot
  // merely repeats argv[1] and is not looked at.
  if (argc > 2 && HandleVerbHelp(2, helpArgs)) return kExitSuccess;
  const std::string sub = argv[1];
  // Moving on by one makes the sub-verb's name its argv[0], so its own arguments start at argv[1]
  // as ParseVerbArguments expects.
  if (sub == "check") return RunDictCheck(argc - 1, argv + 1);
  if (sub == "sort") return RunDictSort(argc - 1, argv + 1);
  return UsageError("dict", ("unknown sub-verb '" + sub + "'").c_str());
}

VerbArguments ParseVerbArguments(int argc, char** argv, bool allowJson) {
  VerbArguments parsed;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && allowJson && arg == "--json") {
      parsed.json = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (parsed.badOption.empty()) parsed.badOption = arg;
    } else {
      parsed.operands.push_back(arg);
    }
  }
  return parsed;
}

int Fail(const char* verbName, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s %s: %s\n", kProgramName, verbName, message.c_str());
  return kExitFailure;
}

bool IsNone(const std::string& operand) { return operand == "-"; }

bool PathExists(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow a link, so a link whose target is gone still counts as
  // existing. A path whose status cannot be read counts as absent.
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found && !error;
}

std::vector<std::string> ListDirectory(const std::string& dir, bool* exists) {
  std::vector<std::string> names;
  std::error_code error;
  *exists = std::filesystem::is_directory(dir, error) && !error;
  if (!*exists) return names;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  // The file system lists entries in no fixed order; sorting makes the result repeatable. Names
  // compare as text, so "No.10" comes before "No.2".
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScratchFilePath() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  // Without a usable temporary directory the scratch file goes into the current one.
  if (error) dir = ".";
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < kScratchNameAttempts; ++attempt) {
    const std::filesystem::path candidate =
        dir / (kScratchPrefix + std::to_string(random()) + ".txt");
    if (!PathExists(candidate.string())) return candidate.string();
  }
  return (dir / (std::string(kScratchPrefix) + "last.txt")).string();
}

// The result is ignored: the file may never have been created.
ScratchFile::~ScratchFile() { DeleteFileA(path_.c_str()); }

std::string_view EngOf(const DictEntry& entry) {
  return entry.eng != nullptr ? std::string_view(entry.eng, entry.engLen) : std::string_view();
}

std::string_view ChiOf(const DictEntry& entry) {
  return entry.chi != nullptr ? std::string_view(entry.chi, entry.chiLen) : std::string_view();
}

std::string_view RemarkOf(const DictEntry& entry) {
  return entry.remark != nullptr ? std::string_view(entry.remark, entry.remarkLen)
                                 : std::string_view();
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    // One byte more than the text, because vsnprintf also writes a terminating zero; the last
    // resize drops it. "n=%d" with 42 measures 4, grows to 5 and ends at 4.
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

}  // namespace cli
}  // namespace vemtra
