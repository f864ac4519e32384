// Staging: a private folder beside the source package that holds what a
// patch run consumes, so that the user's replacement directory and
// dictionary are never touched. The run deletes the staged files it uses
// (and the staged replacement folder); Remove takes whatever is left.
#ifndef VEMTRA_TOOLS_STAGING_H_
#define VEMTRA_TOOLS_STAGING_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vemtra {

// The files of a replacement directory that a run would consume: those
// named like replacement files that lead to regular files. Everything else
// (other files, subfolders, wrongly named files) is left alone.
struct ReplacementSelection {
  std::vector<std::string> staged;     // names, sorted
  std::vector<std::string> leftAlone;  // names, sorted
};

// Sorts the names of directory dir into the two lists.
ReplacementSelection SelectReplacementFiles(const std::string& dir,
                                            const std::vector<std::string>& names);

class Staging {
 public:
  Staging() = default;
  ~Staging() { Remove(); }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  // Creates the staging folder, a new name in folder (the source package's
  // folder, so that it lies on the source's volume). False with *error set
  // (the system's text included) when it cannot.
  bool Create(const std::string& folder, std::string* error);

  // Stages the given files: the files of dir with these names into the
  // staged replacement folder (each under the name the run looks for), and the dictionary file (empty: none). Each
  // is a hard link where the volume allows it, a copy otherwise; before the
  // first copy the free space is checked against the bytes still to copy
  // plus alsoNeeded (what the run will write). False with *error set when a
  // file cannot be staged or the space is short; the folder then holds what
  // was staged so far, and Remove clears it.
  bool Stage(const std::string& dir, const std::vector<std::string>& names,
             const std::string& dictionary, uint64_t alsoNeeded, std::string* error);

  // Stages a hard link to the source package, for a run that rebuilds it
  // there (its output then replaces the link, not the package, and the host
  // moves it over the package itself). False when the volume takes no link
  // there; nothing is copied.
  bool LinkSource(const std::string& source);

  // Removes the staging folder and everything in it (the original files a
  // link leads to are not touched). Safe to call more than once.
  void Remove();

  const std::string& folder() const { return folder_; }
  // The staged replacement folder and dictionary; empty when none.
  const std::string& replacementDir() const { return replacementDir_; }
  const std::string& dictionary() const { return dictionary_; }
  // The linked source package; empty when none.
  const std::string& source() const { return source_; }
  // Files staged by copying, and their bytes (0 when links served).
  uint32_t copiedFiles() const { return copiedFiles_; }
  uint64_t copiedBytes() const { return copiedBytes_; }

 private:
  bool StageFile(const std::string& from, const std::string& to, std::string* error);

  std::string folder_;
  std::string replacementDir_;
  std::string dictionary_;
  std::string source_;
  bool copying_ = false;  // links failed once: the rest are copied
  uint64_t bytesLeft_ = 0;
  uint64_t alsoNeeded_ = 0;
  uint32_t copiedFiles_ = 0;
  uint64_t copiedBytes_ = 0;
};

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_STAGING_H_
