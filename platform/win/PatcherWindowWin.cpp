#include "platform/PatcherWindow.h"

#include <windows.h>

// After windows.h, whose types they use.
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

namespace vemtra {
namespace gui {

namespace {

constexpr UINT kWorkDoneMessage = WM_APP + 1;
constexpr UINT_PTR kTimerId = 1;

HWND g_window = nullptr;
WindowHandler* g_handler = nullptr;
HFONT g_font = nullptr;
HFONT g_titleFont = nullptr;
int g_defaultId = static_cast<int>(Control::kApply);
HANDLE g_instanceLock = nullptr;
HWND g_lastFocus = nullptr;

std::wstring Widen(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

// A wide path in the ANSI code page: as it is when the code page holds it,
// else by its short name; false when neither works.
bool HostPath(const std::wstring& wide, std::string* path) {
  auto narrow = [](const std::wstring& text, std::string* out) {
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0,
                                      nullptr, &lossy);
    if (n <= 0 || lossy) return false;
    std::string narrowed(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, &narrowed[0], n, nullptr,
                        &lossy);
    narrowed.resize(static_cast<size_t>(n - 1));
    *out = narrowed;
    return !lossy;
  };
  if (narrow(wide, path)) return true;
  wchar_t shortPath[MAX_PATH * 2] = {};
  const DWORD n = GetShortPathNameW(wide.c_str(), shortPath, MAX_PATH * 2);
  return n > 0 && n < MAX_PATH * 2 && narrow(shortPath, path);
}

HWND Item(Control control) { return GetDlgItem(g_window, static_cast<int>(control)); }

struct Layout {
  int scale;  // percent of 96 dpi
  int Px(int units) const { return MulDiv(units, scale, 100); }
};

void Add(const Layout& at, const wchar_t* windowClass, Control id, DWORD style, int x, int y, int w,
         int h, DWORD exStyle = 0) {
  const HWND control = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style,
                                       at.Px(x), at.Px(y), at.Px(w), at.Px(h), g_window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT,
               reinterpret_cast<WPARAM>(id == Control::kTitle ? g_titleFont : g_font), TRUE);
}

void CreateControls(const Layout& at) {
  const DWORD label = SS_LEFT | SS_NOPREFIX;
  const DWORD readOnlyText = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
  Add(at, L"STATIC", Control::kTitle, label, 12, 10, 576, 24);
  Add(at, L"EDIT", Control::kNotes, readOnlyText, 12, 36, 576, 52);
  Add(at, L"STATIC", Control::kBundleLabel, label, 12, 96, 96, 20);
  Add(at, L"STATIC", Control::kBundle, label | SS_PATHELLIPSIS, 112, 96, 476, 20);
  Add(at, L"STATIC", Control::kPackageLabel, label, 12, 120, 96, 20);
  Add(at, L"STATIC", Control::kPackage, label | SS_PATHELLIPSIS, 112, 120, 476, 20);
  Add(at, L"STATIC", Control::kStateLabel, label, 12, 144, 96, 20);
  Add(at, L"STATIC", Control::kState, label, 112, 144, 476, 40);
  Add(at, L"STATIC", Control::kPlanLabel, label, 12, 188, 96, 20);
  Add(at, L"STATIC", Control::kPlan, label, 112, 188, 476, 40);
  Add(at, PROGRESS_CLASSW, Control::kProgress, PBS_SMOOTH, 12, 234, 576, 18);
  Add(at, L"STATIC", Control::kProgressText, label, 12, 256, 576, 20);
  Add(at, L"EDIT", Control::kResult, readOnlyText, 12, 280, 576, 76);
  // Creation order is the tab order.
  Add(at, L"BUTTON", Control::kApply, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 176, 366, 112, 28);
  Add(at, L"BUTTON", Control::kRestore, BS_PUSHBUTTON | WS_TABSTOP, 294, 366, 112, 28);
  Add(at, L"BUTTON", Control::kBrowse, BS_PUSHBUTTON | WS_TABSTOP, 412, 366, 84, 28);
  Add(at, L"BUTTON", Control::kCancel, BS_PUSHBUTTON | WS_TABSTOP, 502, 366, 86, 28);
  SendMessageW(Item(Control::kProgress), PBM_SETRANGE32, 0, 1000);
}

bool IsButton(int id) {
  return id == static_cast<int>(Control::kApply) || id == static_cast<int>(Control::kRestore) ||
         id == static_cast<int>(Control::kBrowse) || id == static_cast<int>(Control::kCancel);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDOK) id = g_defaultId;
      if (id == IDCANCEL) id = static_cast<int>(Control::kCancel);
      if (IsButton(id) && HIWORD(wParam) == BN_CLICKED && g_handler != nullptr &&
          IsWindowEnabled(GetDlgItem(window, id))) {
        g_handler->OnButton(static_cast<Control>(id));
      }
      return 0;
    }
    case DM_GETDEFID:
      return MAKELRESULT(g_defaultId, DC_HASDEFID);
    case WM_DROPFILES: {
      const HDROP drop = reinterpret_cast<HDROP>(wParam);
      std::vector<std::string> paths;
      bool lost = false;
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring wide(length + 1, L'\0');
        DragQueryFileW(drop, i, &wide[0], length + 1);
        wide.resize(length);
        std::string path;
        if (HostPath(wide, &path)) {
          paths.push_back(path);
        } else {
          lost = true;
        }
      }
      DragFinish(drop);
      if (g_handler != nullptr) g_handler->OnDropped(paths, lost);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kTimerId && g_handler != nullptr) g_handler->OnTimer();
      return 0;
    case kWorkDoneMessage:
      if (g_handler != nullptr) g_handler->OnWorkDone();
      return 0;
    case WM_CTLCOLORSTATIC:
      // Read-only edits and labels on the window's own background.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_ACTIVATE:
      // A window of controls keeps the keyboard's place across activation,
      // as a dialog does.
      DefWindowProcW(window, message, wParam, lParam);
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) g_lastFocus = focus;
      } else {
        HWND focus = g_lastFocus != nullptr && IsWindowEnabled(g_lastFocus)
                         ? g_lastFocus
                         : GetDlgItem(window, g_defaultId);
        if (focus == nullptr || !IsWindowEnabled(focus))
          focus = GetNextDlgTabItem(window, nullptr, FALSE);
        if (focus != nullptr) SetFocus(focus);
      }
      return 0;
    case WM_CLOSE:
      if (g_handler == nullptr || g_handler->OnCloseRequest()) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

struct BackgroundJob {
  void (*job)(void*);
  void* context;
  HWND window;
};

DWORD WINAPI RunJob(void* parameter) {
  BackgroundJob* job = static_cast<BackgroundJob*>(parameter);
  job->job(job->context);
  PostMessageW(job->window, kWorkDoneMessage, 0, 0);
  delete job;
  return 0;
}

}  // namespace

bool CreatePatcherWindow(const std::string& title, WindowHandler* handler) {
  g_handler = handler;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  g_font = CreateFontIndirectW(&metrics.lfMessageFont);
  LOGFONTW titleFont = metrics.lfMessageFont;
  titleFont.lfWeight = FW_BOLD;
  titleFont.lfHeight = MulDiv(titleFont.lfHeight, 4, 3);
  g_titleFont = CreateFontIndirectW(&titleFont);

  const HDC screen = GetDC(nullptr);
  const Layout layout{MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 100, 96)};
  ReleaseDC(nullptr, screen);

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  const std::wstring className = Widen(kPatcherWindowClass, CP_ACP);
  windowClass.lpszClassName = className.c_str();
  if (RegisterClassExW(&windowClass) == 0) return false;

  RECT frame = {0, 0, layout.Px(600), layout.Px(406)};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_ACCEPTFILES);
  g_window = CreateWindowExW(WS_EX_ACCEPTFILES | WS_EX_CONTROLPARENT, className.c_str(),
                             Widen(title, CP_UTF8).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                             instance, nullptr);
  if (g_window == nullptr) return false;
  CreateControls(layout);
  DragAcceptFiles(g_window, TRUE);
  ShowWindow(g_window, SW_SHOWNORMAL);
  UpdateWindow(g_window);
  SetForegroundWindow(g_window);
  FocusControl(Control::kApply);
  return true;
}

void SetControlText(Control control, const std::string& utf8) {
  std::wstring text = Widen(utf8, CP_UTF8);
  if (control == Control::kNotes || control == Control::kResult) {
    // Edit controls break lines at CR LF only.
    std::wstring crlf;
    for (wchar_t c : text) {
      if (c == L'\n') crlf += L'\r';
      crlf += c;
    }
    text = crlf;
  }
  SetWindowTextW(Item(control), text.c_str());
}

void SetControlPath(Control control, const std::string& path) {
  SetWindowTextW(Item(control), Widen(path, CP_ACP).c_str());
}

void EnableControl(Control control, bool enabled) {
  const HWND item = Item(control);
  if (!enabled && GetFocus() == item) {
    // Keep the keyboard's place on an enabled button.
    SendMessageW(g_window, WM_NEXTDLGCTL, 0, FALSE);
  }
  EnableWindow(item, enabled ? TRUE : FALSE);
}

void SetProgress(uint32_t permille) {
  SendMessageW(Item(Control::kProgress), PBM_SETPOS, permille, 0);
}

void SetDefaultButton(Control button) {
  const HWND old = GetDlgItem(g_window, g_defaultId);
  if (old != nullptr) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  g_defaultId = static_cast<int>(button);
  SendMessageW(Item(button), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void FocusControl(Control control) {
  g_lastFocus = Item(control);
  SendMessageW(g_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(control)), TRUE);
}

bool AskYesNo(const std::string& caption, const std::string& text) {
  return MessageBoxW(g_window, Widen(text, CP_UTF8).c_str(), Widen(caption, CP_UTF8).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool BrowseForFile(const std::string& title, const std::string& fileName, std::string* path,
                   bool* lost) {
  *lost = false;
  wchar_t chosen[MAX_PATH * 4] = {};
  const std::wstring name = Widen(fileName, CP_UTF8);
  std::wstring filter = name + L'\0' + name + L'\0' + L"*.*" + L'\0' + L"*.*" + L'\0' + L'\0';
  const std::wstring caption = Widen(title, CP_UTF8);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = g_window;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = chosen;
  dialog.nMaxFile = MAX_PATH * 4;
  dialog.lpstrTitle = caption.c_str();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetOpenFileNameW(&dialog)) return false;
  if (HostPath(chosen, path)) return true;
  *lost = true;
  return false;
}

void StartTimer(uint32_t periodMs) { SetTimer(g_window, kTimerId, periodMs, nullptr); }

void StopTimer() { KillTimer(g_window, kTimerId); }

bool RunInBackground(void (*job)(void* context), void* context) {
  BackgroundJob* started = new BackgroundJob{job, context, g_window};
  const HANDLE thread = CreateThread(nullptr, 0, RunJob, started, 0, nullptr);
  if (thread == nullptr) {
    delete started;
    return false;
  }
  CloseHandle(thread);
  return true;
}

int RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (g_window != nullptr && IsDialogMessageW(g_window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  g_window = nullptr;
  return static_cast<int>(message.wParam);
}

void ClosePatcherWindow() {
  if (g_window != nullptr) DestroyWindow(g_window);
}

void ActivateOtherInstance() {
  const HWND other = FindWindowA(kPatcherWindowClass, nullptr);
  if (other == nullptr) return;
  ShowWindow(other, SW_RESTORE);
  SetForegroundWindow(other);
}

bool TakeSingleInstance(const std::string& key) {
  // A name for the lock from the key's letters regardless of case (as the
  // system compares paths): FNV-1a, 64 bits.
  uint64_t hash = 1469598103934665603ull;
  for (char c : key) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c == '/' ? '\\' : c;
    hash = (hash ^ static_cast<unsigned char>(upper)) * 1099511628211ull;
  }
  char name[64];
  wsprintfA(name, "Local\\VemtraPatcher-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
            static_cast<unsigned long>(hash));
  g_instanceLock = CreateMutexA(nullptr, TRUE, name);
  if (g_instanceLock == nullptr) return true;  // no lock to take: go on
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(g_instanceLock);
    g_instanceLock = nullptr;
    return false;
  }
  return true;
}

std::vector<std::string> ProgramArguments(bool* lost) {
  *lost = false;
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    std::string path;
    if (HostPath(wide[i], &path)) {
      arguments.push_back(path);
    } else {
      *lost = true;
    }
  }
  LocalFree(wide);
  return arguments;
}

void ShowStartupMessage(const std::string& caption, const std::string& text) {
  MessageBoxW(nullptr, Widen(text, CP_UTF8).c_str(), Widen(caption, CP_UTF8).c_str(),
              MB_OK | MB_ICONINFORMATION);
}

}  // namespace gui
}  // namespace vemtra
