// patcher.exe [BUNDLE] [PACKAGE]: the window a player double-clicks. It
// finds the bundle (given, dropped, or beside the program) and the game's
// package (given, dropped, browsed to, or found by tools/player), says what
// state the package is in and what Apply will do, runs apply and restore
// on a worker thread with progress by bytes, and says plainly how it ended,
// where the undo file and the log are. All its logic is tools/player's; the
// window is platform/PatcherWindow.h.
#include <string>
#include <vector>

#include "patch/FileIdentity.h"
#include "platform/HostSystem.h"
#include "platform/PatcherWindow.h"
#include "platform/PlayerSystem.h"
#include "tools/base/HostPaths.h"
#include "tools/base/ShownText.h"
#include "tools/bundle/ZipBundle.h"
#include "tools/player/GameFinder.h"
#include "tools/player/Player.h"

namespace vemtra {
namespace {

using gui::Control;

constexpr uint32_t kTimerMs = 200;
// Passed to ShownText for each line, not for the notes as a whole.
constexpr size_t kNotesChars = 2000;

enum class Job { kNone, kExamine, kApply, kRestore };

// The manifest's notes for the window: each line made safe to show.
std::string ShownNotes(const std::string& notes) {
  std::string shown;
  size_t start = 0;
  // At most 40 lines are taken and the rest is dropped. Blank lines at the start leave no trace,
  // because the separator is added only once shown holds text. For "a\nb" the first pass takes "a"
  // and sets start to 2, and the second finds no further break, takes "b" and leaves.
  for (size_t lines = 0; start <= notes.size() && lines < 40; ++lines) {
    const size_t end = notes.find('\n', start);
    std::string line =
        notes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    shown += (shown.empty() ? "" : "\n") + ShownText(line, kNotesChars);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return shown;
}

// A bundle is either a zip file or a folder with a regular manifest file in it. Callers test this
// before anything else, so a bundle folder is not searched for a package.
bool IsBundlePath(const std::string& path) {
  return IsZipFile(path) || QueryPath(JoinPath(path, kManifestFileName).c_str(), true).isRegular;
}

// The window's thread owns this object, and job_ decides who may use the rest. While a job runs,
// the worker reads the bundle, package, manifest and facts, so the button and drop handlers leave
// those alone. The worker hands its results back in examined_ or outcome_, which OnWorkDone picks
// up.
class Patcher : public gui::WindowHandler {
 public:
  Patcher() : language_(LanguageFromTag(UserInterfaceLanguage())) {}

  int Run() {
    bool lost = false;
    const std::vector<std::string> arguments = gui::ProgramArguments(&lost);
    pathLost_ = lost;
    programFolder_ = FolderOfPath(ProgramFilePath());
    for (const std::string& argument : arguments) {
      // Only the first bundle among the arguments is taken as such. A later one falls through and
      // is taken as the package if none is set yet, and further arguments are ignored.
      if (bundle_.empty() && IsBundlePath(argument)) {
        bundle_ = argument;
      } else if (package_.empty()) {
        package_ = argument;
      }
    }
    if (bundle_.empty()) {
      const std::vector<std::string> beside = BundlesIn(programFolder_);
      if (!beside.empty()) bundle_ = beside.front();
    }
    // The manifest must be loaded before the search below, which does nothing without it.
    LoadBundle();
    if (package_.empty()) FindThePackage(programFolder_, 3);
    // The instance is keyed by the package, or by the bundle when no package is known, and is
    // claimed before a window exists.
    if (!gui::TakeSingleInstance(package_.empty() ? bundle_ : package_)) {
      gui::ActivateOtherInstance();
      gui::ShowStartupMessage(T(Text::kWindowTitle), T(Text::kAlreadyRunning));
      return 0;
    }
    if (!gui::CreatePatcherWindow(T(Text::kWindowTitle), this)) return 1;
    for (const auto& [control, text] :
         {std::pair<Control, Text>{Control::kBundleLabel, Text::kBundleLabel},
          {Control::kPackageLabel, Text::kPackageLabel},
          {Control::kStateLabel, Text::kStateLabel},
          {Control::kPlanLabel, Text::kPlanLabel},
          {Control::kApply, Text::kApply},
          {Control::kRestore, Text::kRestore},
          {Control::kBrowse, Text::kBrowse}}) {
      gui::SetControlText(control, T(text));
    }
    // This message survives the examination, because Start clears the result only for apply and
    // restore. A bundle error shown by ShowState replaces it.
    if (pathLost_) gui::SetControlText(Control::kResult, T(Text::kRefusePath));
    Examine();
    return gui::RunMessageLoop();
  }

  void OnButton(Control button) override {
    // During a job only Cancel acts, and it merely asks. The job still ends through OnWorkDone.
    if (job_ != Job::kNone) {
      if (button == Control::kCancel) RequestInterrupt();
      return;
    }
    switch (button) {
      case Control::kApply:
        Start(Job::kApply);
        break;
      case Control::kRestore:
        Start(Job::kRestore);
        break;
      case Control::kBrowse: {
        std::string path;
        bool lost = false;
        if (gui::BrowseForFile(T(Text::kBrowseTitle, {manifest_.packageName}),
                               manifest_.packageName.empty() ? "*.*" : manifest_.packageName, &path,
                               &lost)) {
          package_ = path;
          Examine();
        } else if (lost) {
          gui::SetControlText(Control::kResult, T(Text::kRefusePath));
        }
        break;
      }
      case Control::kCancel:
        gui::ClosePatcherWindow();
        break;
      default:
        break;
    }
  }

  void OnDropped(const std::vector<std::string>& paths, bool lost) override {
    if (job_ != Job::kNone) return;
    if (lost) gui::SetControlText(Control::kResult, T(Text::kRefusePath));
    bool changed = false;
    // Order counts within one drop: a later path replaces an earlier one of its kind, and a folder
    // is searched with the manifest loaded so far.
    for (const std::string& path : paths) {
      if (IsBundlePath(path)) {
        bundle_ = path;
        LoadBundle();
        changed = true;
      } else if (QueryPath(path.c_str(), true).isDirectory) {
        FindThePackage(path, 0);
        changed = true;
      } else if (QueryPath(path.c_str(), true).isRegular) {
        package_ = path;
        changed = true;
      }
    }
    if (changed) Examine();
  }

  bool OnCloseRequest() override {
    if (job_ == Job::kNone || job_ == Job::kExamine) {
      // An examination is abandoned without a question. The window must still outlive the worker,
      // which uses this object, so the close is refused now and made by OnWorkDone.
      if (job_ == Job::kExamine) {
        RequestInterrupt();
        closeAfterJob_ = true;
        return false;
      }
      return true;
    }
    if (gui::AskYesNo(T(Text::kConfirmCloseTitle), T(Text::kConfirmClose))) {
      RequestInterrupt();
      closeAfterJob_ = true;
    }
    return false;
  }

  void OnTimer() override {
    const RunProgress::Snapshot now = progress_.Now();
    // Outside a phase the controls keep what was last written to them.
    if (now.phase == RunProgress::Phase::kIdle) return;
    gui::SetProgress(ProgressPermille(now));
    gui::SetControlText(Control::kProgressText, ProgressText(language_, now));
  }

  void OnWorkDone() override {
    gui::StopTimer();
    const Job done = job_;
    // Cleared before ShowState below, because ShowButtons enables the buttons only when no job is
    // set.
    job_ = Job::kNone;
    // An apply or restore is still logged when the window is about to close. LogRun ignores an
    // examination.
    if (closeAfterJob_) {
      LogRun(done);
      gui::ClosePatcherWindow();
      return;
    }
    if (done == Job::kExamine) {
      // The facts are replaced here, on the window's side, so nothing reads them while the worker
      // is filling examined_.
      facts_ = examined_;
      ClearInterrupt();
      gui::SetProgress(0);
      gui::SetControlText(Control::kProgressText, "");
    } else {
      // Must come before ResultText and ShowState: it sets logPath_ for the first and updates
      // facts_ for the second.
      LogRun(done);
      gui::SetProgress(outcome_.ok ? 1000 : 0);
      gui::SetControlText(Control::kProgressText, "");
      gui::SetControlText(Control::kResult, ResultText());
    }
    ShowState();
    // The keyboard's place back on Apply (disabled while the job ran), so
    // that Enter applies.
    if (haveManifest_ && !package_.empty()) gui::FocusControl(Control::kApply);
  }

 private:
  std::string T(Text id, const std::vector<std::string>& args = {}) const {
    return PlayerText(language_, id, args);
  }

  void LoadBundle() {
    haveManifest_ = false;
    bundleError_.clear();
    if (bundle_.empty()) return;
    haveManifest_ = ReadBundleManifestAt(bundle_, &manifest_, &bundleError_);
  }

  // Start-up passes the program's folder with above as 3, a dropped folder passes 0. When nothing
  // is found, package_ keeps its former value.
  void FindThePackage(const std::string& folder, uint32_t above) {
    if (!haveManifest_) return;
    PackageSearch search;
    search.steamClientFolders = SteamClientFolders();
    search.programFolder = folder;
    search.foldersAbove = above;
    const FoundPackage found = FindPackage(manifest_, search);
    if (!found.path.empty()) package_ = found.path;
  }

  // The package's state, found on the worker (the hash takes a while).
  void Examine() {
    // The old facts go at once, so the undo file of a former package is not offered while the new
    // one is checked.
    facts_ = PackageFacts();
    facts_.package = package_;
    gui::SetControlPath(Control::kBundle, bundle_);
    gui::SetControlText(
        Control::kTitle,
        haveManifest_ ? (manifest_.title.empty() ? T(Text::kNoTitle) : ShownText(manifest_.title))
                      : "");
    gui::SetControlText(Control::kNotes, haveManifest_ ? ShownNotes(manifest_.notes) : "");
    gui::SetControlText(Control::kPlan, haveManifest_ ? PlanText(language_, manifest_) : "");
    if (!haveManifest_ || package_.empty()) {
      ShowState();
      return;
    }
    Start(Job::kExamine);
  }

  // Runs on the worker and touches no control. It is static because RunInBackground takes a plain
  // function and a context pointer.
  static void Work(void* self) {
    Patcher& patcher = *static_cast<Patcher*>(self);
    switch (patcher.job_) {
      case Job::kExamine:
        patcher.progress_.Begin(RunProgress::Phase::kChecking);
        patcher.examined_ = ExaminePackage(patcher.bundle_, patcher.package_, &patcher.progress_);
        patcher.progress_.End();
        break;
      case Job::kApply:
        patcher.outcome_ =
            RunApply(patcher.bundle_, patcher.manifest_, patcher.facts_, &patcher.progress_);
        break;
      case Job::kRestore:
        patcher.outcome_ = RunRestore(patcher.facts_, &patcher.progress_);
        break;
      case Job::kNone:
        break;
    }
  }

  void Start(Job job) {
    ClearInterrupt();
    job_ = job;
    // Kept for the log, since TakeOutcome overwrites the state after the run.
    before_ = facts_.state;
    if (job == Job::kExamine) {
      gui::SetControlText(Control::kState, T(Text::kStateChecking));
    } else {
      gui::SetControlText(Control::kResult, "");
    }
    ShowButtons();
    gui::StartTimer(kTimerMs);
    // Without a thread the job runs right here and blocks the window until it ends. OnWorkDone is
    // then called by hand.
    if (!gui::RunInBackground(Work, this)) {
      Work(this);
      OnWorkDone();
    }
  }

  // The facts after a run, without hashing the package again.
  void TakeOutcome(Job done) {
    // A run that changed nothing leaves the examined facts valid.
    if (!outcome_.changed) return;
    if (done == Job::kApply) {
      facts_.state = PlayerState::kPatchedWithThis;
      facts_.undoPath = outcome_.undoPath;
    } else {
      facts_.state = PlayerState::kOriginal;
      // With no undo path left, ShowButtons turns Restore off.
      facts_.undoPath.clear();
    }
  }

  void LogRun(Job done) {
    if (done != Job::kApply && done != Job::kRestore) return;
    // Must precede the entry, so that entry.after is the state the run left behind.
    TakeOutcome(done);
    LogEntry entry;
    entry.action = done == Job::kApply ? "apply" : "restore";
    entry.bundle = bundle_;
    entry.title = manifest_.title;
    entry.package = facts_.package;
    entry.before = before_;
    entry.after = facts_.state;
    // The log's outcome is in English whatever language the window uses.
    entry.outcome = PlayerText(UiLanguage::kEnglish, outcome_.text, outcome_.args);
    entry.message = outcome_.message;
    logPath_ = LogPathFor(facts_.package);
    // An empty path keeps ResultText from naming a log that was not written.
    if (!AppendLog(logPath_, entry)) logPath_.clear();
  }

  std::string ResultText() const {
    std::string text = T(outcome_.text, outcome_.args);
    if (!logPath_.empty()) text += "\n" + T(Text::kLogWhere, {logPath_});
    if (!outcome_.ok) {
      text += "\n" + T(Text::kDetails, {outcome_.message});
    }
    return text;
  }

  void ShowState() {
    if (!haveManifest_) {
      gui::SetControlText(Control::kState, T(Text::kStateNoBundle));
      if (!bundleError_.empty()) {
        gui::SetControlText(Control::kResult,
                            T(Text::kRefuseBundle) + "\n" + T(Text::kDetails, {bundleError_}));
      }
    } else if (facts_.state == PlayerState::kNotFound) {
      gui::SetControlText(Control::kState, T(Text::kStateNoPackage, {manifest_.packageName}));
    } else {
      std::string state = T(StateText(facts_.state), {facts_.message});
      if (!facts_.undoPath.empty()) {
        // Chinese sentences follow each other without a space.
        state += (language_ == UiLanguage::kChinese ? "" : " ") +
                 T(Text::kRestoreAvailable, {facts_.undoPath});
      }
      gui::SetControlText(Control::kState, state);
    }
    if (package_.empty()) {
      gui::SetControlText(Control::kPackage, "—");
    } else {
      gui::SetControlPath(Control::kPackage, package_);
    }
    ShowButtons();
  }

  void ShowButtons() {
    const bool idle = job_ == Job::kNone;
    // Apply depends on having a manifest and a package, not on the state found. With both present
    // but no undo file, an idle window offers Apply and Browse and keeps Restore off.
    gui::EnableControl(Control::kApply, idle && haveManifest_ && !package_.empty());
    gui::EnableControl(Control::kRestore, idle && !facts_.undoPath.empty());
    gui::EnableControl(Control::kBrowse, idle && haveManifest_);
    gui::SetControlText(Control::kCancel,
                        T(idle || job_ == Job::kExamine ? Text::kClose : Text::kCancel));
    gui::SetDefaultButton(Control::kApply);
  }

  const UiLanguage language_;
  std::string programFolder_;
  std::string bundle_;
  std::string package_;
  bool pathLost_ = false;
  // Says whether manifest_ holds the current bundle's manifest. Test it before relying on
  // manifest_.
  bool haveManifest_ = false;
  std::string bundleError_;
  BundleManifest manifest_;
  PackageFacts facts_;
  PackageFacts examined_;  // the worker's, taken on OnWorkDone
  PlayerState before_ = PlayerState::kNotFound;
  RunOutcome outcome_;
  RunProgress progress_;
  Job job_ = Job::kNone;
  // Set when the user wants to close during a job, and acted on once that job has ended.
  bool closeAfterJob_ = false;
  std::string logPath_;
};

}  // namespace
}  // namespace vemtra

int main() {
  vemtra::Patcher patcher;
  return patcher.Run();
}
