// DictFileCheck: a dictionary file checked as the patch run would read it,
// or in the binary form.
#ifndef VEMTRA_TOOLS_DICTFILECHECK_H_
#define VEMTRA_TOOLS_DICTFILECHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "patch/RunDictionary.h"
#include "tools/dictionary/DictCheck.h"
#include "tools/dictionary/DictLineCheck.h"

namespace vemtra {

// A dictionary file as the checks saw it.
struct CheckedDictionary {
  bool binary = false;                                       // read in the binary form
  DictionaryFileState state = DictionaryFileState::kNoPath;  // the TXT form's read
  uint64_t fileSize = 0;
  DictCheckReport report;
  std::string path;
  DictLineReport lines;  // the TXT form read line by line
};

// Reads the dictionary at path into dict and checks it: in the binary form
// when allowBinary and the file starts with the format number 1, otherwise
// as the patch run reads it (the whole file as TXT text). Without
// saveAndLoad, texts holding a marker sequence are found without saving and
// loading a second copy of a TXT dictionary (for checks that must stay
// within the run's memory).
CheckedDictionary CheckDictionaryFile(const std::string& path, TBCStringDict& dict,
                                      bool allowBinary, bool saveAndLoad = true);

// The checks of CheckDictionaryFile's TXT form over a text already read
// with ReadDictionaryText (its state, the size query's result and the
// text), loading dict from it: for a caller that needs the text itself too.
CheckedDictionary CheckDictionaryText(const std::string& path, DictionaryFileState state,
                                      uint64_t fileSize, const std::vector<char>& text,
                                      TBCStringDict& dict, bool saveAndLoad);

// True when the checked dictionary would leave a translation silently
// unapplied or put wrong text into the game (warnings aside).
bool HasDictionaryProblems(const CheckedDictionary& checked);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_DICTFILECHECK_H_
