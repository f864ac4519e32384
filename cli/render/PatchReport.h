// The JSON report of "patch": the outcome, the counts, the warnings and the
// message of one safe patch run.
#ifndef VEMTRA_CLI_RENDER_PATCHREPORT_H_
#define VEMTRA_CLI_RENDER_PATCHREPORT_H_

#include "cli/render/JsonWriter.h"
#include "tools/safety/SafePatch.h"

namespace vemtra {
namespace cli {

// Writes the report as one JSON document on standard output; a closed
// stdout only fails the write.
void WritePatchJson(const SafePatchReport& report);

// The run's counts as members of an open object: replaced (and by kind),
// movies, translated, unchanged, untranslated, unusedRecords.
void PatchCountMembers(JsonWriter& json, const SafePatchReport& report);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_RENDER_PATCHREPORT_H_
