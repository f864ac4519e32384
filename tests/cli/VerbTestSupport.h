// Helpers of the verb tests: running the built rpkgpatch, movie
// and package fixtures, and TXT dictionary texts written out by hand.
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

using VerbRun = ProgramRun;

// Runs rpkgpatch with args under the C.UTF-8 locale, its output streams
// captured in files of tmp.
VerbRun RunRpkgpatch(const ScopedTempDir& tmp, const std::vector<std::string>& args);

bool TextContains(const std::string& text, const std::string& part);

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
