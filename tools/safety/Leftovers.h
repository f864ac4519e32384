// Leftovers: what a run writes beside a package for a while (the staging
// folder, the temporary patched output, a partial restore, an undo file
// being written, a bundle's stand-in) carries the run's process id in its
// name, so that a later run can tell a leftover of a run that was killed
// (its process is gone) from the files of a run going on now, and remove
// it. Every verb that writes beside a package clears that folder first and
// says what it removed.
//
// Names, each in the folder of the file it belongs to:
//   .rpkgpatch-staging-PID-N          the staging folder (Staging.h)
//   .rpkgpatch-bundle-PID-N           a one-file bundle's files, extracted
//   TARGET.rpkgpatch-PID-N.TAG        a scratch file beside TARGET; TAG is
//                                     tmp (patched output, undo file being
//                                     written), restore or bundle
// and, from earlier versions that named no process, TARGET.restoreN and
// TARGET.tmpN (of an undo file TARGET) beside an existing TARGET.
#ifndef VEMTRA_TOOLS_LEFTOVERS_H_
#define VEMTRA_TOOLS_LEFTOVERS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vemtra {

constexpr char kStagingFolderPrefix[] = ".rpkgpatch-staging-";
constexpr char kExtractedBundlePrefix[] = ".rpkgpatch-bundle-";

// Makes a new private folder in folder for the files of a one-file bundle:
// kExtractedBundlePrefix + "PID-N", the first N free. Empty when none could
// be made (the system's error code stays the last error).
std::string CreateExtractionFolder(const std::string& folder);

// A new path beside target for a scratch file of this process:
// target + ".rpkgpatch-PID-N." + tag, the first N that names nothing yet.
// Empty when none was found.
std::string ScratchPathBeside(const std::string& target, const char* tag);

struct Leftover {
  std::string path;
  bool folder = false;     // a staging folder or an extracted bundle
  bool extracted = false;  // that folder holds an extracted one-file bundle
  uint32_t pid = 0;      // the run's process; 0: a name of an earlier version
  bool running = false;  // that process runs now (or may: the id is ours)
  // The bytes it holds (a staging folder's link to the package not counted).
  uint64_t bytes = 0;
};

// The leftovers in folder, by name, with the state of their processes;
// this process's own files are not among them.
std::vector<Leftover> FindLeftovers(const std::string& folder);

struct LeftoverCleanup {
  std::vector<Leftover> removed;
  std::vector<Leftover> kept;    // their process runs
  std::vector<Leftover> failed;  // could not be removed
  uint64_t freedBytes = 0;       // by the volume's free space, before and after
};

// Removes the leftovers in folder whose process is gone.
LeftoverCleanup RemoveLeftovers(const std::string& folder);

// One line for people about what was found and done: empty when nothing was
// found; otherwise what was removed (names) and the space it freed, what a
// running process still uses, what could not be removed.
std::string LeftoverCleanupText(const LeftoverCleanup& cleanup);

// The names of leftovers found, for people: "NAME (SIZE), ...".
std::string LeftoverListText(const std::vector<Leftover>& leftovers);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_LEFTOVERS_H_
