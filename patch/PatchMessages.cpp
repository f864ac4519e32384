// The texts are stored as code page 936 bytes; each is shown in UTF-8 above it.
#include "patch/PatchMessages.h"

namespace vemtra {

// \r进度：%08d / %08d,%02.02f%%
const char kProgressLineFormat[] = "\r\xBD\xF8\xB6\xC8\xA3\xBA%08d / %08d,%02.02f%%";

}  // namespace vemtra
