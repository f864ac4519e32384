// The subtitle-file forms of "rpkgpatch subtitles": export to SubRip, WebVTT
// or ASS files for preview, and import of edited files back into a TXT
// dictionary.
#ifndef VEMTRA_CLI_SUBTITLEFILES_H_
#define VEMTRA_CLI_SUBTITLEFILES_H_

#include <string>
#include <vector>

#include "tools/formats/SubtitleFile.h"

namespace vemtra {
namespace cli {

struct SubtitleFileOptions {
  std::vector<std::string> operands;
  bool hasFormat = false;
  const SubtitleFormat* format = nullptr;
  bool bilingual = false;
  bool endOfOptions = false;
  std::string badOption;  // why the command line was refused
};

// Splits argv[1..argc) into operands, --bilingual and (when allowFormat)
// --format NAME / --format=NAME. False with badOption set on anything else.
bool ParseSubtitleFileOptions(int argc, char** argv, bool allowFormat,
                              SubtitleFileOptions* options);

// True when the command line asks for subtitle files (--format or
// --bilingual) rather than the TXT template.
bool WantsSubtitleFiles(int argc, char** argv);

// argv[0] is the verb's name ("subtitles").
int RunSubtitleExport(int argc, char** argv);
// argv[0] is "import".
int RunSubtitleImport(int argc, char** argv);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_SUBTITLEFILES_H_
