// Placeholder; replaced by the dictionary core.
#include "dict/TBCStringDict.h"
