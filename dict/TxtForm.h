// Pieces of the TXT dictionary form that stand on their own: its markers,
// the size limit of a loaded text and the clock of the saved header.
#ifndef VEMTRA_DICT_TXTFORM_H_
#define VEMTRA_DICT_TXTFORM_H_

#include <cstdint>

#include "platform/WinApi.h"

namespace vemtra {

// Every marker of the form begins with this.
constexpr char kTxtMarkerPrefix[] = "dravn_res_";

// The six section markers of a record, line end included, as the loaders
// search them and the writer puts them: ENG, CHI, then Remark00.
constexpr char kTxtEngStart[] = "dravn_res_ENG_Start\r\n";
constexpr char kTxtEngEnd[] = "dravn_res_ENG_End\r\n";
constexpr char kTxtChiStart[] = "dravn_res_CHI_Start\r\n";
constexpr char kTxtChiEnd[] = "dravn_res_CHI_End\r\n";
constexpr char kTxtRemarkStart[] = "dravn_res_Remark00_Start\r\n";
constexpr char kTxtRemarkEnd[] = "dravn_res_Remark00_End\r\n";

// The longest TXT text, in bytes, that the loaders accept.
constexpr uint32_t kMaxTxtTextBytes = 200000000;

// The time a saved header carries for the UTC time utc: eight hours later,
// carried into the day, month and year (leap years included) and the day of
// the week. Milliseconds stay.
SYSTEMTIME SaveTimeFromUtc(const SYSTEMTIME& utc);

}  // namespace vemtra

#endif  // VEMTRA_DICT_TXTFORM_H_
