// Patch inputs for the undo and bundle suites: packages with every kind of
// change the run makes, written to a test folder.
#ifndef VEMTRA_TESTS_CLI_PATCHFIXTURES_H_
#define VEMTRA_TESTS_CLI_PATCHFIXTURES_H_

#include <map>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace vemtra {
namespace test {

// A package, the files of its replacement directory and its dictionary.
struct PatchInputs {
  std::string name;  // for test output
  Bytes package;
  std::map<std::string, Bytes> replacements;  // file name -> contents
  std::string dictionary;                     // TXT text; empty: no dictionary
};

// The cases: replaced entries of every kind (plain, s0, s1 and an s0 that
// shadows a plain file), copied entries, an empty entry with an ignored
// replacement, rewritten movies (chunks growing, shrinking, untranslated,
// other languages), a gap before the first sub-file, the FXFG record, a
// trailer after the last sub-file, a package without entries and one whose
// first data offset lies inside its own table block.
std::vector<PatchInputs> UndoCases();

// The first case (every kind of change at once).
PatchInputs EveryKindOfChange();

// Paths of inputs written into a folder.
struct WrittenInputs {
  std::string package;
  std::string replacements;  // "-" when there are none
  std::string dictionary;    // "-" when there is none
};

// Writes inputs into dir: package as "pc_rpkg", the replacement files into
// "replacements/", the dictionary as "dictionary.txt".
WrittenInputs WriteInputs(const std::string& dir, const PatchInputs& inputs);

}  // namespace test
}  // namespace vemtra

#endif  // VEMTRA_TESTS_CLI_PATCHFIXTURES_H_
