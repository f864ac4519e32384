// The reports of the player's verbs: "apply", "restore" and "status" as one
// JSON document (members in the style of "patch --json"), and "bundle info"
// for people, every text from the manifest made safe to show.
#ifndef VEMTRA_CLI_RENDER_BUNDLEREPORT_H_
#define VEMTRA_CLI_RENDER_BUNDLEREPORT_H_

#include <string>

#include "tools/bundle/Bundle.h"
#include "tools/bundle/PackageStatus.h"
#include "tools/bundle/UndoFile.h"

namespace vemtra {
namespace cli {

// "restored", "already-original", "refused", "failed" or "interrupted".
const char* RestoreStatusName(RestoreStatus status);

// Each writes one JSON document on standard output; a closed stdout only
// fails the write.
void WriteApplyJson(const BundleApplyRequest& request, const BundleApplyResult& result);
void WriteRestoreJson(const std::string& undoPath, const RestoreResult& result);
void WriteStatusJson(const PackageStatusRequest& request, const PackageStatus& status);

// The manifest of the bundle at bundleDir for people, on standard output:
// title, notes, the package it is for, the result and the files.
void PrintBundleInfo(const std::string& bundleDir, const BundleManifest& manifest);
// The same as one JSON document.
void WriteBundleInfoJson(const std::string& bundleDir, const BundleManifest& manifest);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_RENDER_BUNDLEREPORT_H_
