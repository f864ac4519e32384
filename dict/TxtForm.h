// Pieces of the TXT dictionary form that stand on their own: the size limit
// of a loaded text and the clock of the saved header.
#ifndef VEMTRA_DICT_TXTFORM_H_
#define VEMTRA_DICT_TXTFORM_H_

#include <cstdint>

#include "platform/WinApi.h"

namespace vemtra {

// The longest TXT text, in bytes, that the loaders accept.
constexpr uint32_t kMaxTxtTextBytes = 200000000;

// The time a saved header carries for the UTC time utc: eight hours later,
// carried into the day, month and year (leap years included) and the day of
// the week. Milliseconds stay.
SYSTEMTIME SaveTimeFromUtc(const SYSTEMTIME& utc);

}  // namespace vemtra

#endif  // VEMTRA_DICT_TXTFORM_H_
