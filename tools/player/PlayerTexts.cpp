/*
 * Holds the user-visible texts as an English and Chinese table and turns a text id plus arguments
 * into a finished string. LanguageFromTag maps a language tag to one of the two columns,
 * PlayerTextRow picks the cell, and PlayerText copies that cell while putting arguments in place
 * of its numbered marks. The id is used directly as the row index, so the table must follow the
 * order of the enum. The table is constant and the functions keep no state, so they can be called
 * in any order.
 */
#include "tools/player/PlayerTexts.h"

namespace vemtra {

namespace {

// One line of the table. The id takes no part in the lookup, which goes by position; it is stored
// so that a row in the wrong place can be noticed.
struct Row {
  Text id;
  const char* english;
  const char* chinese;
};

// In the order of Text; PlayerTextRow checks each row's id.
const Row kRows[] = {
    {Text::kWindowTitle, "Translation patcher", "汉化补丁安装程序"},
    {Text::kBundleLabel, "Patch:", "补丁："},
    {Text::kPackageLabel, "Game file:", "游戏文件："},
    {Text::kStateLabel, "State:", "状态："},
    {Text::kPlanLabel, "What happens:", "将要进行："},
    {Text::kApply, "&Apply", "应用补丁(&A)"},
    {Text::kRestore, "&Restore original", "恢复原版(&R)"},
    {Text::kCancel, "Cancel", "取消"},
    {Text::kClose, "Close", "关闭"},
    {Text::kBrowse, "&Browse…", "浏览(&B)…"},
    {Text::kBrowseTitle, "Choose the game file {1}", "选择游戏文件 {1}"},
    {Text::kNoTitle, "(a patch without a title)", "（无标题的补丁）"},
    {Text::kStateNoBundle,
     "No patch was found beside this program. Drop the patch (.zip or its folder) on this window.",
     "在本程序旁边没有找到补丁。请把补丁（.zip 或其文件夹）拖到此窗口上。"},
    {Text::kStateNoPackage,
     "The game file {1} was not found. Press Browse… or drop the file or the game folder on this "
     "window.",
     "没有找到游戏文件 {1}。请点击“浏览…”，或把该文件或游戏文件夹拖到此窗口上。"},
    {Text::kStateChecking, "Checking the game file…", "正在检查游戏文件…"},
    {Text::kStateReady, "Ready to patch.", "可以安装补丁。"},
    {Text::kStatePatched, "Already patched with this patch.", "已安装此补丁。"},
    {Text::kStatePatchedByOther,
     "Patched by another version of this patch (or another patch). Apply restores the original "
     "with its undo file, then applies this patch.",
     "已安装此补丁的其他版本（或其他补丁）。应用时将先用其撤销文件恢复原版，再安装此补丁。"},
    {Text::kStateOtherVersion,
     "Another version of the game: the game has updated or its files are damaged. Verify the game "
     "files in Steam, then apply.",
     "游戏版本不同：游戏已更新或文件已损坏。请在 Steam 中验证游戏文件的完整性，然后再应用补丁。"},
    {Text::kStateUnreadable, "The game file cannot be read: {1}", "无法读取游戏文件：{1}"},
    {Text::kPlanFiles, "{1} game files replaced", "替换 {1} 个游戏文件"},
    {Text::kPlanSubtitles, "movie subtitles translated", "翻译影片字幕"},
    {Text::kPlanSpace, "{1} of free space needed on the game's drive",
     "游戏所在磁盘需要 {1} 的可用空间"},
    {Text::kRestoreAvailable, "The original can be restored with {1}.", "可以用 {1} 恢复原版。"},
    {Text::kPhaseChecking, "Checking", "正在检查"},
    {Text::kPhasePatching, "Patching", "正在安装补丁"},
    {Text::kPhaseRestoring, "Restoring the original", "正在恢复原版"},
    {Text::kProgressLine, "{1}: {2} of {3}", "{1}：{2} / {3}"},
    {Text::kTimeLeft, "about {1} left", "约剩 {1}"},
    {Text::kDonePatched, "Patched. The undo file is {1}.", "补丁已安装。撤销文件：{1}。"},
    {Text::kDoneAlready, "Already patched with this patch; nothing was changed.",
     "已安装此补丁，未做任何更改。"},
    {Text::kDoneRestored, "The original game file is back.", "已恢复原版游戏文件。"},
    {Text::kDoneAlreadyOriginal, "The game file is the original already; nothing was changed.",
     "游戏文件已是原版，未做任何更改。"},
    {Text::kDoneCancelled, "Cancelled. The game file is as it was.", "已取消。游戏文件保持原样。"},
    {Text::kRefuseBundle,
     "The patch is damaged or incomplete; nothing was changed. Download it again.",
     "补丁已损坏或不完整，未做任何更改。请重新下载。"},
    {Text::kRefuseNoPackage,
     "The game file was not found; nothing was changed. Choose it with Browse….",
     "没有找到游戏文件，未做任何更改。请用“浏览…”选择它。"},
    {Text::kRefuseOtherVersion,
     "This patch is for another version of the game; nothing was changed. Verify the game files "
     "in Steam, then apply.",
     "此补丁适用于其他版本的游戏，未做任何更改。请在 Steam "
     "中验证游戏文件的完整性，然后再应用补丁。"},
    {Text::kRefusePatchedByOther,
     "The game is patched by another version of this patch; nothing was changed. Press Restore "
     "original first, then apply.",
     "游戏已安装此补丁的其他版本，未做任何更改。请先点击“恢复原版”，再应用补丁。"},
    {Text::kRefuseInUse,
     "The game file is in use; nothing was changed. Close the game and try again.",
     "游戏文件正在使用中，未做任何更改。请关闭游戏后重试。"},
    {Text::kRefuseReadOnly,
     "The game file or its folder cannot be written; nothing was changed. Make them writable (or "
     "run the patcher as a user who may change the game), then try again.",
     "无法写入游戏文件或其文件夹，未做任何更改。请使其可写（或以有权限修改游戏的用户运行本程序），"
     "然后重试。"},
    {Text::kRefuseSpace,
     "Not enough free space on the game's drive; nothing was changed. Free {1} and try again.",
     "游戏所在磁盘空间不足，未做任何更改。请腾出 {1} 后重试。"},
    {Text::kRefuseUndoInTheWay,
     "An undo file that does not belong to this game file is in the way ({1}); nothing was "
     "changed. Move it elsewhere, then apply.",
     "已有一个不属于此游戏文件的撤销文件（{1}），未做任何更改。请将其移走，然后再应用补丁。"},
    {Text::kRefusePath,
     "A path holds characters this system's code page cannot pass on; nothing was changed. Move "
     "the game or the patch to a folder with a plain name.",
     "路径中含有本系统代码页无法表示的字符，未做任何更改。请把游戏或补丁移到名称简单的文件夹中。"},
    {Text::kRefuseOther, "The patch was refused; nothing was changed. The reason is in the log.",
     "补丁被拒绝，未做任何更改。原因见日志。"},
    {Text::kFailed,
     "The patch failed; the game file is as it was. Send the log to the translators.",
     "补丁安装失败，游戏文件保持原样。请把日志发给汉化组。"},
    {Text::kRestoreNoUndo,
     "No undo file fits this game file. Verify the game files in Steam to get the original back.",
     "没有与此游戏文件相符的撤销文件。请在 Steam 中验证游戏文件的完整性以恢复原版。"},
    {Text::kRestoreRefused,
     "The original could not be restored; nothing was changed. The reason is in the log.",
     "无法恢复原版，未做任何更改。原因见日志。"},
    {Text::kRestoreFailed,
     "Restoring failed; the game file is as it was. Send the log to the translators.",
     "恢复失败，游戏文件保持原样。请把日志发给汉化组。"},
    {Text::kLogWhere, "Log: {1}", "日志：{1}"},
    {Text::kDetails, "Details: {1}", "详细信息：{1}"},
    {Text::kConfirmCloseTitle, "Stop the patch?", "停止安装补丁？"},
    {Text::kConfirmClose,
     "The patch is still running. Stop it and close the window? The game file stays as it was.",
     "补丁仍在安装中。要停止并关闭窗口吗？游戏文件将保持原样。"},
    {Text::kAlreadyRunning, "The patcher is already running for this game file.",
     "本程序已在为此游戏文件运行。"},
};

// The array takes its length from its rows, so a text added to the enum without a row, or a row
// without a text, stops the build here. Two swapped rows keep the count and pass; the id test in
// PlayerTextRow catches those at run time.
static_assert(sizeof kRows / sizeof kRows[0] == static_cast<size_t>(Text::kCount),
              "one row a text");

}  // namespace

UiLanguage LanguageFromTag(const std::string& tag) {
  // The size tests come first, so an empty or one-letter tag never has a missing character read.
  // The third character must be a separator: "zh" and "ZH-cn" give Chinese, while "zho" gives
  // English.
  const bool chinese = tag.size() >= 2 && (tag[0] == 'z' || tag[0] == 'Z') &&
                       (tag[1] == 'h' || tag[1] == 'H') &&
                       (tag.size() == 2 || tag[2] == '-' || tag[2] == '_');
  return chinese ? UiLanguage::kChinese : UiLanguage::kEnglish;
}

// Returns a pointer into the constant table, which the caller must not free and which stays valid
// for the whole run.
const char* PlayerTextRow(UiLanguage language, Text id) {
  const size_t index = static_cast<size_t>(id);
  // The range test must stay in front of the id test, because kCount or a larger value would index
  // past the last row. A row out of order gives an empty text instead of the text of another id.
  if (index >= static_cast<size_t>(Text::kCount) || kRows[index].id != id) return "";
  return language == UiLanguage::kChinese ? kRows[index].chinese : kRows[index].english;
}

// Fills the row in one pass from left to right. With "Patching", "1" and "4", the row "{1}: {2} of
// {3}" becomes "Patching: 1 of 4". Inserted arguments are not scanned again, so a path that itself
// contains "{2}" appears unchanged.
std::string PlayerText(UiLanguage language, Text id, const std::vector<std::string>& args) {
  const std::string row = PlayerTextRow(language, id);
  std::string text;
  for (size_t at = 0; at < row.size(); ++at) {
    // A place is exactly a brace, one digit from 1 to 9 and a closing brace; "{0}", "{10}" or a
    // brace near the end of the row is copied as ordinary text. The length test keeps the look
    // ahead inside the row.
    if (row[at] == '{' && at + 2 < row.size() && row[at + 2] == '}' && row[at + 1] >= '1' &&
        row[at + 1] <= '9') {
      // Places count from 1 and arguments from 0, so "{3}" takes args[2].
      const size_t arg = static_cast<size_t>(row[at + 1] - '1');
      // A place without an argument vanishes: "Log: {1}" with no arguments gives "Log: ". Surplus
      // arguments are ignored.
      if (arg < args.size()) text += args[arg];
      // Moves to the closing brace; the loop's own step then passes it. A place at index 5
      // continues at index 8.
      at += 2;
      continue;
    }
    text += row[at];
  }
  return text;
}

}  // namespace vemtra
