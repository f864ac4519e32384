// vemtra_patcher_driver.exe OUTDIR STEP...: drives patcher.exe as a user
// would, through Win32 only: finds its window and controls, reads their
// texts, presses buttons and keys, answers its questions and takes
// screenshots of it (OUTDIR/NAME.bmp). Each STEP is "command|arg|arg":
//   launch|EXE[|ARG...]         start the patcher, wait for its window
//   wait|CONTROL|TEXT           wait until the control's text holds TEXT
//   lacks|CONTROL|TEXT          the control's text does not hold TEXT
//   enabled|CONTROL|0 or 1      the control is (not) enabled
//   click|CONTROL               press a button
//   key|enter / key|tab / key|escape   a key to the focused control
//   focus|CONTROL               the focused control is CONTROL
//   close                       close the window (as its title bar's X)
//   answer|yes or answer|no     answer the message box the patcher shows
//   shot|NAME                   a screenshot of the window
//   exit                        wait for the patcher to end
//   print|CONTROL               print the control's text
// A failed step prints why and ends with exit status 1 (the patcher is
// ended then).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitMs = 60000;

struct Named {
  const wchar_t* name;
  int id;
};

// The ids of platform/PatcherWindow.h.
const Named kControls[] = {
    {L"title", 101},        {L"notes", 102},   {L"bundlelabel", 103}, {L"bundle", 104},
    {L"packagelabel", 105}, {L"package", 106}, {L"statelabel", 107},  {L"state", 108},
    {L"planlabel", 109},    {L"plan", 110},    {L"progress", 111},    {L"progresstext", 112},
    {L"result", 113},       {L"apply", 114},   {L"restore", 115},     {L"browse", 116},
    {L"cancel", 117},
};

PROCESS_INFORMATION g_process = {};
HWND g_window = nullptr;
std::wstring g_outDir;

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out;
}

bool Fail(const std::wstring& step, const std::string& why) {
  std::printf("driver: %s: %s\n", Utf8(step).c_str(), why.c_str());
  std::fflush(stdout);
  return false;
}

std::vector<std::wstring> Split(const std::wstring& step) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = step.find(L'|', start);
    parts.push_back(step.substr(start, bar - start));
    if (bar == std::wstring::npos) return parts;
    start = bar + 1;
  }
}

HWND Control(const std::wstring& name) {
  for (const Named& control : kControls) {
    if (name == control.name) return GetDlgItem(g_window, control.id);
  }
  return nullptr;
}

std::wstring TextOf(HWND control) {
  wchar_t text[8192] = {};
  // WM_GETTEXT reads another process's control as GetWindowText does not.
  SendMessageTimeoutW(control, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      5000, nullptr);
  return text;
}

struct Search {
  DWORD pid;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK FindTopWindow(HWND window, LPARAM parameter) {
  Search* search = reinterpret_cast<Search*>(parameter);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (pid == search->pid && lstrcmpW(name, search->className) == 0 && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForTopWindow(const wchar_t* className) {
  for (DWORD waited = 0; waited < kWaitMs; waited += 50) {
    Search search = {g_process.dwProcessId, className, nullptr};
    EnumWindows(FindTopWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    if (WaitForSingleObject(g_process.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

bool Launch(const std::wstring& step, const std::vector<std::wstring>& parts) {
  std::wstring command;
  for (size_t i = 1; i < parts.size(); ++i) command += (i > 1 ? L" \"" : L"\"") + parts[i] + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &g_process)) {
    return Fail(step, "the patcher could not be started");
  }
  g_window = WaitForTopWindow(L"VemtraPatcherWindow");
  if (g_window == nullptr) return Fail(step, "no window appeared");
  // As the user's click on it would: the window is the active one.
  for (DWORD waited = 0; waited < 3000 && GetForegroundWindow() != g_window; waited += 100) {
    SetForegroundWindow(g_window);
    Sleep(100);
  }
  return true;
}

bool Wait(const std::wstring& step, HWND control, const std::wstring& text, bool want) {
  std::wstring seen;
  for (DWORD waited = 0; waited < (want ? kWaitMs : 1); waited += 50) {
    seen = TextOf(control);
    if ((seen.find(text) != std::wstring::npos) == want) return true;
    Sleep(50);
  }
  return Fail(step, "the text is \"" + Utf8(seen) + "\"");
}

HWND Focused() {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(g_window, nullptr), &info);
  return info.hwndFocus;
}

bool Key(const std::wstring& step, const std::wstring& name) {
  const WPARAM key = name == L"enter"    ? VK_RETURN
                     : name == L"tab"    ? VK_TAB
                     : name == L"escape" ? VK_ESCAPE
                                         : 0;
  HWND focus = Focused();
  if (key == 0) return Fail(step, "no such key");
  // Without a focused control the window's own message loop takes it.
  if (focus == nullptr) focus = g_window;
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
  Sleep(300);
  return true;
}

bool Answer(const std::wstring& step, const std::wstring& answer) {
  const HWND box = WaitForTopWindow(L"#32770");
  if (box == nullptr) return Fail(step, "no message box appeared");
  PostMessageW(box, WM_COMMAND, answer == L"yes" ? IDYES : IDNO, 0);
  return true;
}

// The window as the screen shows it, as a 24-bit BMP file.
bool Shot(const std::wstring& step, const std::wstring& name) {
  Sleep(400);  // let it paint
  RECT frame;
  GetWindowRect(g_window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  GdiFlush();
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + size;
  const std::wstring path = g_outDir + L"\\" + name + L".bmp";
  const HANDLE out =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  const bool ok = out != INVALID_HANDLE_VALUE &&
                  WriteFile(out, &file, sizeof file, &written, nullptr) &&
                  WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
                  WriteFile(out, bits, size, &written, nullptr);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok || Fail(step, "the screenshot could not be written");
}

bool RunStep(const std::wstring& step) {
  const std::vector<std::wstring> parts = Split(step);
  const std::wstring& command = parts[0];
  if (command == L"launch") return Launch(step, parts);
  if (g_window == nullptr) return Fail(step, "no patcher is running");
  if (command == L"close") {
    PostMessageW(g_window, WM_CLOSE, 0, 0);
    return true;
  }
  if (command == L"exit") {
    if (WaitForSingleObject(g_process.hProcess, kWaitMs) != WAIT_OBJECT_0)
      return Fail(step, "it did not end");
    g_window = nullptr;
    return true;
  }
  if (command == L"key" && parts.size() == 2) return Key(step, parts[1]);
  if (command == L"answer" && parts.size() == 2) return Answer(step, parts[1]);
  if (command == L"shot" && parts.size() == 2) return Shot(step, parts[1]);
  const HWND control = parts.size() >= 2 ? Control(parts[1]) : nullptr;
  if (control == nullptr) return Fail(step, "no such control");
  if (command == L"wait" && parts.size() == 3) return Wait(step, control, parts[2], true);
  if (command == L"lacks" && parts.size() == 3) return Wait(step, control, parts[2], false);
  if (command == L"enabled" && parts.size() == 3) {
    const bool enabled = IsWindowEnabled(control) != 0;
    return enabled == (parts[2] == L"1") ||
           Fail(step, enabled ? "it is enabled" : "it is disabled");
  }
  if (command == L"focus") {
    SetForegroundWindow(g_window);
    for (DWORD waited = 0; waited < 3000; waited += 50) {
      if (Focused() == control) return true;
      Sleep(50);
    }
    const HWND focus = Focused();
    return Fail(step, "the focus is on control " +
                          std::to_string(focus != nullptr ? GetDlgCtrlID(focus) : 0));
  }
  if (command == L"click") {
    if (!IsWindowEnabled(control)) return Fail(step, "the button is disabled");
    PostMessageW(control, BM_CLICK, 0, 0);
    Sleep(200);
    return true;
  }
  if (command == L"print") {
    std::printf("%s: %s\n", Utf8(parts[1]).c_str(), Utf8(TextOf(control)).c_str());
    return true;
  }
  return Fail(step, "unknown step");
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 3) {
    std::fprintf(stderr, "usage: vemtra_patcher_driver OUTDIR STEP...\n");
    return 2;
  }
  g_outDir = arguments[1];
  for (int i = 2; i < count; ++i) {
    if (!RunStep(arguments[i])) {
      if (g_process.hProcess != nullptr &&
          WaitForSingleObject(g_process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(g_process.hProcess, 1);
      }
      return 1;
    }
  }
  return 0;
}
