// Fuzz target: the subtitle file readers on arbitrary bytes (the first byte
// picks SubRip, WebVTT or ASS). Every problem names a line of the file; a
// file read without problems, written again, reads back to the same cues.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "tools/formats/SubtitleFormats.h"

using namespace vemtra;

namespace {

// A cue's lines as the writer shows them: blank lines cannot stand in a cue.
std::vector<std::string> Shown(const std::vector<std::string>& lines) {
  std::vector<std::string> shown;
  for (const std::string& line : lines) {
    if (!line.empty()) shown.push_back(line);
  }
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<const SubtitleFormat*>& formats = SubtitleFormats();
  const SubtitleFormat& format = *formats[data[0] % formats.size()];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const ReadSubtitles read = format.read(text);
  const size_t lines = FileLines(text).size();
  for (const SubtitleFileProblem& problem : read.problems) {
    FUZZ_CHECK(problem.line >= 1 && problem.line <= lines + 1);
  }
  for (const ReadCue& cue : read.cues) FUZZ_CHECK(cue.line >= 1 && cue.line <= lines);
  if (!read.problems.empty()) return 0;

  std::vector<SubtitleCue> cues;
  for (const ReadCue& cue : read.cues) {
    const std::vector<std::string> shown = Shown(cue.lines);
    if (shown.empty()) continue;  // the export never writes an empty cue
    cues.push_back(SubtitleCue{"id", cue.start, cue.end, shown, {}});
  }
  const ReadSubtitles again = format.read(format.write("fuzz", cues));
  FUZZ_CHECK(again.problems.empty());
  FUZZ_CHECK(again.cues.size() == cues.size());
  for (size_t i = 0; i < cues.size() && i < again.cues.size(); ++i) {
    FUZZ_CHECK(again.cues[i].start == cues[i].start && again.cues[i].end == cues[i].end);
    FUZZ_CHECK(Shown(again.cues[i].lines) == cues[i].lines);
  }
  return 0;
}
