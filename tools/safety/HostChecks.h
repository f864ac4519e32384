// HostChecks: the mistakes the host refuses before a patch run writes
// anything. Each check returns an empty string when the input is fine, or
// one line for people: the path, what is wrong with it and, where the
// system reported an error, the system's own text.
#ifndef VEMTRA_TOOLS_HOSTCHECKS_H_
#define VEMTRA_TOOLS_HOSTCHECKS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "dict/TBCStringDict.h"
#include "patch/FileIdentity.h"
#include "patch/PackageIndex.h"
#include "tools/dictionary/DictFileCheck.h"

namespace vemtra {

// "what: " and the system's words for the error code.
std::string WithSystemError(const std::string& what, uint32_t code);

// A package file: exists, is a regular file and passes the header test (the
// message names the test that fails). On success index holds the header.
std::string CheckPackageFile(const std::string& source, PackageIndex& index);

// SOURCE of a patch: a package file (above) that is not read-only, in a
// folder that takes new files.
std::string CheckSourcePackage(const std::string& source, PackageIndex& index);

// REPLACEMENT_DIR: an existing directory.
std::string CheckReplacementDir(const std::string& dir);

// DICTIONARY: an existing regular file that loads at least one record and
// all the records it has headers for. dict receives the dictionary exactly
// as the run loads it. With checked, the same read is also checked as
// CheckDictionaryFile checks a TXT dictionary (texts holding a marker
// sequence found with a save and load of a copy only with saveAndLoad), so
// that the file is read once. The file is opened once: with identity, the
// same open also gives the file's identity (empty when the system gives
// none), for comparing the dictionary with the other inputs.
std::string CheckDictionary(const std::string& path, TBCStringDict& dict,
                            CheckedDictionary* checked = nullptr, bool saveAndLoad = false,
                            std::optional<FileIdentity>* identity = nullptr);

// Why a TXT text (size bytes) loads fewer records than it has record
// headers: empty when it does not. records is what the run's load took.
// The reason names FILE:LINE of the first record that is not loaded.
std::string DictionaryLoadProblem(const std::string& path, const char* text, uint64_t size,
                                  uint32_t records);

// OUTPUT: does not exist yet, and its folder exists on SOURCE's volume.
std::string CheckOutputPath(const std::string& output, const std::string& source);

// A new name for the temporary output in SOURCE's folder.
std::string DefaultOutputPath(const std::string& source);

// The volume that holds folder has at least needed free bytes.
std::string CheckFreeSpace(const std::string& folder, uint64_t needed);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_HOSTCHECKS_H_
