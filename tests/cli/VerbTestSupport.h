// Helpers of the verb tests: running the built rpkgpatch, movie
// and package fixtures, and TXT dictionary texts written out by hand.
// With VEMTRA_WINE_RPKGPATCH naming rpkgpatch.exe every run goes to that
// program under Wine instead, path arguments in their Windows form; cases
// that need what only the native build has skip themselves (UnderWine).
#ifndef VEMTRA_TESTS_CLI_VERBTESTSUPPORT_H_
#define VEMTRA_TESTS_CLI_VERBTESTSUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TxtRecords.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {

// The built program: VEMTRA_BUILD_DIR/cli/rpkgpatch; empty when the
// variable is not set.
std::string RpkgpatchPath();

// rpkgpatch.exe named by VEMTRA_WINE_RPKGPATCH; empty for the native program.
std::string WineRpkgpatchPath();

// Whether the runs go to rpkgpatch.exe under Wine.
bool UnderWine();

// Whether there is a program to run: the native build or rpkgpatch.exe.
bool HaveRpkgpatch();

using VerbRun = ProgramRun;

// The command that runs the tool with args in the working directory cwd
// (empty: the test's): the native program under the C.UTF-8 locale, or
// rpkgpatch.exe under Wine with every argument of two characters or more
// that does not start with '-' taken as a path (ToWinePath). Wine takes its
// ANSI code page from the locale the suite runs in.
std::vector<std::string> RpkgpatchCommand(const std::vector<std::string>& args,
                                          const std::string& cwd = "");

// The run with Windows line ends read as line feeds.
VerbRun WithLineFeeds(VerbRun run);

// Runs RpkgpatchCommand(args), its output streams captured in files of tmp.
// Under Wine the output's line ends are read as line feeds.
VerbRun RunRpkgpatch(const ScopedTempDir& tmp, const std::vector<std::string>& args);

// A UTF-8 message text as the tool prints it: under Wine in the ANSI code
// page (a character it lacks as '?'), natively as it is.
std::string ShownUtf8(const std::string& text);

// A path as the tool names it in its messages: the path itself natively;
// under Wine its Windows form in the ANSI code page that follows the locale.
std::string ShownPath(const std::string& path);

// A path as the tool's JSON carries it: UTF-8, under Wine in its Windows
// form.
std::string JsonPath(const std::string& path);

// A code page 936 text (a dictionary's or a movie's) as the tool prints it
// to a redirected standard output: in the locale's UTF-8 natively; under
// Wine its bytes unchanged, as the Windows build passes such text through
// to a file or pipe.
std::string ShownCp936(const std::string& text);

bool TextContains(const std::string& text, const std::string& part);

// A process id that no process has now (and, not a multiple of four, none
// of Wine's either): a child's, once it has ended. For names of files that
// a killed run left.
uint32_t DeadProcessId();

// Whether err names a missing file in either system's words.
bool SaysMissing(const std::string& err);

// The records of the TXT dictionary at path as (key, translation) pairs, in
// file order, as the library loads them.
std::vector<std::pair<std::string, std::string>> DictionaryRecords(const std::string& path);

// A movie with subtitles in two languages among its other chunks. subs are
// the offsets of its language-0 subtitle chunks, in movie order.
struct SubtitledMovie {
  explicit SubtitledMovie(const std::vector<std::string>& texts);
  UsmBuilder movie;
  std::vector<size_t> subs;
};

// The movie's chunks in order, those at the given offsets rewritten with
// their translations.
Bytes RewrittenMovie(const UsmBuilder& movie, const std::map<size_t, std::string>& translations);

// The chunks of a movie, split by their stored sizes (a damaged tail is
// left out).
std::vector<Bytes> SplitChunks(const Bytes& movie);

// "中文" in code page 936.
extern const char kChineseWord936[];
// The same two characters in UTF-8.
extern const char kChineseWordUtf8[];

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_CLI_VERBTESTSUPPORT_H_
