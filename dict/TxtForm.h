// Pieces of the TXT dictionary form that stand on their own: its markers,
// the record and header writers the save uses, the size limit of a loaded
// text and the clock of the saved header. The one home of the form's layout
// (docs/formats.md describes it).
#ifndef VEMTRA_DICT_TXTFORM_H_
#define VEMTRA_DICT_TXTFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// A record begins with its marker, line end before it: the loaders look for
// it so, and a record at the very first byte of a text is not found. The
// record number follows in at least eight decimal digits.
constexpr char kTxtRecordMarker[] = "\r\ndravn_res_No.";

// What a save writes after the last record.
constexpr char kTxtFooter[] = "\r\n\r\n\r\ndravn_res_All_End\r\n";

// The room FormatTxtHeader needs, terminator included.
constexpr size_t kTxtHeaderBound = 1024;

// The longest TXT text, in bytes, that the loaders accept.
constexpr uint32_t kMaxTxtTextBytes = 200000000;

// The time a saved header carries for the UTC time utc: eight hours later,
// carried into the day, month and year (leap years included) and the day of
// the week. Milliseconds stay.
SYSTEMTIME SaveTimeFromUtc(const SYSTEMTIME& utc);

// Writes the header a save begins with for the save time saveTime (see
// SaveTimeFromUtc), three line ends included, zero-terminated, into out.
// Returns its length.
int FormatTxtHeader(char (&out)[kTxtHeaderBound], const SYSTEMTIME& saveTime);

// The bytes WriteTxtRecord writes for record number with texts of the given
// lengths.
size_t TxtRecordSize(uint32_t number, size_t engLen, size_t chiLen, size_t remarkLen);

// Writes record number (its marker and number line, then each text between
// its start marker and a line end followed by its end marker) at out, which
// has room for TxtRecordSize bytes, and returns that size. The texts are
// written as they are; one that holds a marker does not load back.
size_t WriteTxtRecord(char* out, uint32_t number, std::string_view eng, std::string_view chi,
                      std::string_view remark);

// WriteTxtRecord appended to out.
void AppendTxtRecord(std::string& out, uint32_t number, std::string_view eng,
                     std::string_view chi, std::string_view remark);

}  // namespace vemtra

#endif  // VEMTRA_DICT_TXTFORM_H_
