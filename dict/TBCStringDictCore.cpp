// Construction, release and the text-length accessor of TBCStringDict.
#include <cstring>
#include <new>

#include "dict/TBCStringDict.h"

namespace vemtra {

char kDictEmptyText[1] = {'\0'};

namespace {

// Both initial blocks are this size; they hold nothing until a growth or a
// load replaces them.
constexpr size_t kInitialBlockBytes = 16;

}  // namespace

TBCStringDict::TBCStringDict()
    : textPool(nullptr),
      textLength(0),
      entryStore(nullptr),
      textCapacity(0),
      textUsed(0),
      entryCapacity(0),
      matchKey(kDictEmptyText),
      matchText(kDictEmptyText),
      entryCount(0),
      entries(nullptr) {
  memset(filePath, 0, sizeof(filePath));
  lastDiagnostic[0] = '\0';
  // A failed allocation leaves a null block; the dictionary is then a
  // released one, which every operation handles.
  try {
    textPool = static_cast<char*>(::operator new(kInitialBlockBytes));
    entryStore = static_cast<DictEntry*>(::operator new(kInitialBlockBytes));
  } catch (...) {
  }
}

TBCStringDict::~TBCStringDict() { Release(); }

void TBCStringDict::Release() {
  if (textPool != nullptr) {
    ::operator delete(textPool);
    textPool = nullptr;
  }
  if (entryStore != nullptr) {
    ::operator delete(entryStore);
    entryStore = nullptr;
  }
  entries = nullptr;
  ResetMatch();
}

uint32_t TBCStringDict::GetTextLength() { return textLength; }

void TBCStringDict::ResetMatch() {
  matchKey = kDictEmptyText;
  matchText = kDictEmptyText;
}

}  // namespace vemtra
