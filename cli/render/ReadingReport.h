// The warnings of the reading checks (cli/ReadingChecks.h) for people and
// as JSON.
#ifndef VEMTRA_CLI_RENDER_READINGREPORT_H_
#define VEMTRA_CLI_RENDER_READINGREPORT_H_

#include "cli/ReadingChecks.h"
#include "cli/render/JsonWriter.h"

namespace vemtra {
namespace cli {

// "DICTIONARY:LINE: warning: KEY: what", one line each, on standard output.
void PrintReadingWarnings(const ReadingFindings& findings);

// A member "readingChecks" of the current JSON object: the limits and the
// warnings, each with file, line, key, kind, message and value.
void WriteReadingWarningsJson(JsonWriter& json, const ReadingFindings& findings);

}  // namespace cli
}  // namespace vemtra

#endif  // VEMTRA_CLI_RENDER_READINGREPORT_H_
