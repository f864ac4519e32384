// TxtDictionaryWriter: writes a new TXT dictionary for the patch run from
// records made by the tools, in key order (the order the run's binary
// search needs), by the dictionary's own writer.
#ifndef VEMTRA_TOOLS_TXTDICTIONARYWRITER_H_
#define VEMTRA_TOOLS_TXTDICTIONARYWRITER_H_

#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "tools/dictionary/DictFileCheck.h"

namespace vemtra {

// One record: code page 936 texts without zero bytes.
struct DictionaryRecord {
  std::string key;
  std::string text;
  std::string remark;
};

enum class DictionaryWrite {
  kWritten,
  kExists,      // a file is at path already; nothing was written
  kFailed,      // the write failed; nothing is left at path
  kEmpty,       // no record to write; nothing was written
  kProblems,    // written, but the check found problems; removed again
};

// Writes records (any order; a later record with the key of an earlier one
// is dropped) to a new file at path. Only a file at path is noticed; the
// caller refuses a directory or link there. Throws std::bad_alloc.
DictionaryWrite WriteTxtDictionary(const std::string& path, const std::vector<DictionaryRecord>& records);

// WriteTxtDictionary, then the written file checked as the run will read it
// (CheckDictionaryFile into *checked, loading dict): a file with problems is
// removed again (kProblems); *checked and dict then tell what was wrong.
// Throws std::bad_alloc.
DictionaryWrite WriteCheckedTxtDictionary(const std::string& path,
                                          const std::vector<DictionaryRecord>& records,
                                          TBCStringDict& dict, CheckedDictionary* checked);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_TXTDICTIONARYWRITER_H_
