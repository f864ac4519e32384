// The player's patcher window on Windows: one top-level window with the
// controls below, plain Win32 and common controls, laid out for the
// system's DPI in its UI font. Texts are UTF-8; paths come and go in the
// ANSI code page as everywhere in the tools (a path the code page cannot
// hold is passed by its short name, or reported as lost). Built only for
// Windows; the patcher program (patcher/) drives it.
//
// Keyboard: Tab moves through the buttons in the order Apply, Restore
// original, Browse…, Cancel; Enter presses the default button (Apply unless
// SetDefaultButton says otherwise); Esc presses Cancel. The controls keep
// the ids below, so that a test program finds them by GetDlgItem.
#ifndef VEMTRA_PLATFORM_PATCHERWINDOW_H_
#define VEMTRA_PLATFORM_PATCHERWINDOW_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vemtra {
namespace gui {

// The window's class name, for a program that looks for it.
constexpr char kPatcherWindowClass[] = "VemtraPatcherWindow";

enum class Control : int {
  kTitle = 101,  // the bundle's title
  kNotes,        // its notes
  kBundleLabel,
  kBundle,  // where the bundle is
  kPackageLabel,
  kPackage,  // the package found
  kStateLabel,
  kState,  // its state in words
  kPlanLabel,
  kPlan,          // what will happen
  kProgress,      // the progress bar
  kProgressText,  // bytes and time left
  kResult,        // the result in words, the undo file and the log
  kApply,
  kRestore,
  kBrowse,
  kCancel,
};

// What the window tells the program. Called on the window's thread.
class WindowHandler {
 public:
  virtual ~WindowHandler() = default;
  virtual void OnButton(Control button) = 0;
  // Files or folders dropped on the window; lost: one of them had a name
  // the ANSI code page cannot hold and no short name (left out).
  virtual void OnDropped(const std::vector<std::string>& paths, bool lost) = 0;
  // The user closes the window; true lets it close.
  virtual bool OnCloseRequest() = 0;
  virtual void OnTimer() = 0;
  // A RunInBackground job has ended.
  virtual void OnWorkDone() = 0;
};

// Creates and shows the window (title in UTF-8); false when it cannot.
bool CreatePatcherWindow(const std::string& title, WindowHandler* handler);
void SetControlText(Control control, const std::string& utf8);
// A path in the ANSI code page shown as the system has it.
void SetControlPath(Control control, const std::string& path);
void EnableControl(Control control, bool enabled);
void SetProgress(uint32_t permille);
void SetDefaultButton(Control button);
void FocusControl(Control control);
// A question with Yes and No (No the default); true for Yes.
bool AskYesNo(const std::string& caption, const std::string& text);
// The open-file dialog for a file named fileName (or any file); false when
// cancelled. *lost: the chosen path had no ANSI form.
bool BrowseForFile(const std::string& title, const std::string& fileName, std::string* path,
                   bool* lost);
// OnTimer every periodMs milliseconds until StopTimer.
void StartTimer(uint32_t periodMs);
void StopTimer();
// Runs job(context) on a new thread; OnWorkDone follows on the window's
// thread. False when no thread could be started.
bool RunInBackground(void (*job)(void* context), void* context);
// Runs the message loop until the window is gone; the exit code.
int RunMessageLoop();
// Closes the window without asking.
void ClosePatcherWindow();
// Brings the window of another instance that holds key to the front.
void ActivateOtherInstance();

// Takes the named lock of one instance per key (a package's path); false
// when another process holds it.
bool TakeSingleInstance(const std::string& key);

// The program's command-line arguments after its name, as ANSI paths;
// *lost: one had no ANSI form (left out).
std::vector<std::string> ProgramArguments(bool* lost);

// Shows a message box when there is no window yet.
void ShowStartupMessage(const std::string& caption, const std::string& text);

}  // namespace gui
}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_PATCHERWINDOW_H_
