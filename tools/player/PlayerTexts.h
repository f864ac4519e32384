// PlayerTexts: every text the player's patcher shows, in English and in
// Simplified Chinese, from one table (PlayerTexts.cpp) chosen by the user's
// interface language. A text may hold the places {1}, {2}, {3}, filled by
// PlayerText's arguments; both languages of a row hold the same places.
// Refusals say what to do next.
#ifndef VEMTRA_TOOLS_PLAYERTEXTS_H_
#define VEMTRA_TOOLS_PLAYERTEXTS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace vemtra {

enum class UiLanguage { kEnglish, kChinese };

// Chinese for any "zh" tag ("zh-CN", "zh_TW", "zh-Hans"), English otherwise.
UiLanguage LanguageFromTag(const std::string& tag);

enum class Text {
  kWindowTitle,
  kBundleLabel,
  kPackageLabel,
  kStateLabel,
  kPlanLabel,
  kApply,
  kRestore,
  kCancel,
  kClose,
  kBrowse,
  kBrowseTitle,
  kNoTitle,
  kStateNoBundle,
  kStateNoPackage,
  kStateChecking,
  kStateReady,
  kStatePatched,
  kStatePatchedByOther,
  kStateOtherVersion,
  kStateUnreadable,
  kPlanFiles,
  kPlanSubtitles,
  kPlanSpace,
  kRestoreAvailable,
  kPhaseChecking,
  kPhasePatching,
  kPhaseRestoring,
  kProgressLine,
  kTimeLeft,
  kDonePatched,
  kDoneAlready,
  kDoneRestored,
  kDoneAlreadyOriginal,
  kDoneCancelled,
  kRefuseBundle,
  kRefuseNoPackage,
  kRefuseOtherVersion,
  kRefusePatchedByOther,
  kRefuseInUse,
  kRefuseReadOnly,
  kRefuseSpace,
  kRefuseUndoInTheWay,
  kRefusePath,
  kRefuseOther,
  kFailed,
  kRestoreNoUndo,
  kRestoreRefused,
  kRestoreFailed,
  kLogWhere,
  kDetails,
  kConfirmCloseTitle,
  kConfirmClose,
  kAlreadyRunning,
  kCount
};

// The text of id in language with its places filled.
std::string PlayerText(UiLanguage language, Text id, const std::vector<std::string>& args = {});

// The table's row of id in one language, unfilled (for the table's checks).
const char* PlayerTextRow(UiLanguage language, Text id);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_PLAYERTEXTS_H_
