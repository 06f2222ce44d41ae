// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"

#include <commctrl.h>
#include <oleacc.h>
#include <psapi.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "text.h"

namespace e2e {

namespace {

constexpr DWORD kSendTimeoutMs = 5000;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool ClassIs(HWND w, const char* name) {
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    return lstrcmpA(cls, name) == 0;
}

// The first top-level window of the process pid that match accepts, or null.
HWND FindWindowOf(DWORD pid, const std::function<bool(HWND)>& match) {
    struct Search {
        DWORD pid;
        const std::function<bool(HWND)>& match;
        HWND found;
    } search{pid, match, nullptr};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner != s->pid || !s->match(w)) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct KeyName {
    const char* name;
    WORD vk;
};

const KeyName kKeys[] = {
    {"Tab", VK_TAB}, {"Return", VK_RETURN}, {"space", VK_SPACE}, {"Escape", VK_ESCAPE},
    {"Up", VK_UP},   {"Down", VK_DOWN},
};

const KeyName kModifiers[] = {
    {"shift", VK_SHIFT}, {"ctrl", VK_CONTROL}, {"alt", VK_MENU},
};

// A letter or digit names its own key ("T").
WORD KeyCode(const std::string& name, const KeyName* table, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (name == table[i].name) return table[i].vk;
    if (table == kKeys && name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return static_cast<WORD>(name[0]);
    return 0;
}

INPUT KeyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// "shift+Tab": the modifiers go down, the key goes down and up, the modifiers
// come up in reverse order.
std::vector<INPUT> ChordInputs(const std::string& chord) {
    std::vector<WORD> mods;
    std::string rest = chord;
    for (size_t plus; (plus = rest.find('+')) != std::string::npos; rest.erase(0, plus + 1)) {
        WORD vk = KeyCode(rest.substr(0, plus), kModifiers, std::size(kModifiers));
        if (vk == 0) throw Abort{"unknown modifier in key " + Quoted(chord)};
        mods.push_back(vk);
    }
    WORD key = KeyCode(rest, kKeys, std::size(kKeys));
    if (key == 0) throw Abort{"unknown key " + Quoted(chord)};
    std::vector<INPUT> v;
    for (WORD m : mods) v.push_back(KeyInput(m, false));
    v.push_back(KeyInput(key, false));
    v.push_back(KeyInput(key, true));
    for (auto m = mods.rbegin(); m != mods.rend(); ++m) v.push_back(KeyInput(*m, true));
    return v;
}

}  // namespace

void Checks::Check(bool ok, const std::string& what) {
    if (!ok) failures_.push_back(what);
}

void Checks::ExpectEq(const std::string& what, const std::string& actual,
                      const std::string& expected) {
    if (actual != expected)
        failures_.push_back(what + ": got " + Quoted(actual) + ", expected " + Quoted(expected));
}

void Checks::ExpectEq(const std::string& what, long long actual, long long expected) {
    if (actual != expected)
        failures_.push_back(what + ": got " + std::to_string(actual) + ", expected " +
                            std::to_string(expected));
}

void Checks::ExpectLines(const std::string& what, const std::vector<std::string>& actual,
                         const std::vector<std::string>& expected) {
    size_t n = actual.size() < expected.size() ? actual.size() : expected.size();
    for (size_t i = 0; i < n; ++i) {
        if (actual[i] != expected[i]) {
            failures_.push_back(what + ": line " + std::to_string(i + 1) + " is " +
                                Quoted(actual[i]) + ", expected " + Quoted(expected[i]));
            return;
        }
    }
    if (actual.size() > n)
        failures_.push_back(what + ": " + std::to_string(actual.size() - n) +
                            " extra line(s), the first " + Quoted(actual[n]));
    else if (expected.size() > n)
        failures_.push_back(what + ": " + std::to_string(expected.size() - n) +
                            " line(s) missing, the first " + Quoted(expected[n]));
}

DWORD RunToEnd(const std::string& exe, const std::string& arguments, const std::string& workDir, DWORD ms) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring wexe = Widen(exe);
    std::wstring cmd = L"\"" + wexe + L"\" " + Widen(arguments);
    std::wstring wdir = Widen(workDir);
    if (!CreateProcessW(wexe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, wdir.c_str(), &si, &pi))
        throw Abort{"cannot start " + exe + " (" + std::to_string(GetLastError()) + ")"};
    CloseHandle(pi.hThread);
    DWORD code = 0;
    bool ended = WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0 && GetExitCodeProcess(pi.hProcess, &code);
    if (!ended) TerminateProcess(pi.hProcess, 0xDEAD);
    CloseHandle(pi.hProcess);
    if (!ended) throw Abort{exe + " " + arguments + " did not end within " + std::to_string(ms) + " ms"};
    return code;
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(Widen(line).c_str(), &count);
    std::vector<std::string> args;
    if (!words) return args;
    for (int i = 0; i < count; ++i) args.push_back(Narrow(words[i]));
    LocalFree(words);
    return args;
}

void App::Launch(const std::string& workDir) {
    if (!debuggee_.Start(env_.exe, workDir)) throw Abort{debuggee_.Error()};
    bool up = WaitFor([&] { return FindShownMain() || ErrorBox() != nullptr; }, 20000);
    if (!up) throw Abort{"neither the main window nor an error box appeared within 20 s"};
    startupLines_ = debuggee_.TraceLines().size();
    if (env_.conditions.codePage != 0)
        checks_.ExpectEq("Quarnel.exe's ANSI code page", CodePage(), env_.conditions.codePage);
}

std::vector<std::string> App::Trace() const {
    std::vector<std::string> lines = debuggee_.TraceLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(startupLines_, lines.size())));
    return lines;
}

std::vector<std::string> App::StartupTrace() const {
    std::vector<std::string> lines = debuggee_.TraceLines();
    lines.resize(std::min(startupLines_, lines.size()));
    return lines;
}

void App::PressKeys(const std::string& keys) {
    std::vector<INPUT> inputs;
    std::istringstream words(keys);
    for (std::string chord; words >> chord;) {
        std::vector<INPUT> v = ChordInputs(chord);
        inputs.insert(inputs.end(), v.begin(), v.end());
    }
    // Keyboard input goes to the foreground window's thread, whoever owns it.
    DWORD pid = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &pid);
    if (pid != debuggee_.ProcessId())
        throw Abort{"Quarnel.exe's window is not in the foreground; keys " + Quoted(keys) +
                    " would go elsewhere"};
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        throw Abort{"SendInput took " + std::to_string(sent) + " of " +
                    std::to_string(inputs.size()) + " key events for " + Quoted(keys)};
}

unsigned App::CodePage() {
    const DWORD access = PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                         PROCESS_VM_READ | PROCESS_VM_WRITE;
    HANDLE process = OpenProcess(access, FALSE, debuggee_.ProcessId());
    if (!process) throw Abort{"cannot open Quarnel.exe's process"};
    // kernel32 need not sit at the same address in both processes: find it
    // there and call GetACP at the same offset.
    HMODULE mods[512];
    DWORD bytes = 0;
    HMODULE remote = nullptr;
    if (EnumProcessModules(process, mods, sizeof mods, &bytes)) {
        for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < std::size(mods); ++i) {
            char name[MAX_PATH] = {};
            GetModuleBaseNameA(process, mods[i], name, sizeof name);
            if (lstrcmpiA(name, "kernel32.dll") == 0) remote = mods[i];
        }
    }
    HMODULE local = GetModuleHandleA("kernel32.dll");
    auto* fn = reinterpret_cast<char*>(GetProcAddress(local, "GetACP"));
    DWORD result = 0;
    HANDLE thread = nullptr;
    if (remote && fn) {
        // GetACP takes no argument; the thread's parameter is ignored.
        auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(
            reinterpret_cast<char*>(remote) + (fn - reinterpret_cast<char*>(local)));
        thread = CreateRemoteThread(process, nullptr, 0, start, nullptr, 0, nullptr);
    }
    bool ok = thread && WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0 &&
              GetExitCodeThread(thread, &result);
    if (thread) CloseHandle(thread);
    CloseHandle(process);
    if (!ok) throw Abort{"cannot call GetACP in Quarnel.exe"};
    return result;
}

bool App::FindShownMain() {
    main_ = FindWindowOf(debuggee_.ProcessId(), [](HWND w) { return ClassIs(w, "TMainForm"); });
    return main_ && IsWindowVisible(main_);
}

bool App::WaitMainWindow(DWORD ms) {
    return WaitFor([&] { return FindShownMain(); }, ms);
}

HWND App::Control(int id) {
    if (!main_) throw Abort{"no main window"};
    HWND w = GetDlgItem(main_, id);
    if (!w) throw Abort{"no control with id " + std::to_string(id)};
    return w;
}

// The wide form: the program's windows hold UTF-16, and the ANSI form of a
// text message would lose what the code page lacks.
void App::SendText(HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_ABORTIFHUNG, kSendTimeoutMs, &r))
        throw Abort{"the window did not answer message " + std::to_string(msg) + " within 5 s"};
    if (result) *result = static_cast<LRESULT>(r);
}

std::string App::Text(HWND w) {
    LRESULT len = 0;
    SendText(w, WM_GETTEXTLENGTH, 0, 0, &len);
    std::wstring s(static_cast<size_t>(len) + 1, L'\0');
    LRESULT got = 0;
    SendText(w, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()), &got);
    s.resize(static_cast<size_t>(got));
    return Narrow(s);
}

void App::SetText(HWND w, const std::string& s) {
    std::wstring text = Widen(s);
    SendText(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), nullptr);
}

void App::Click(HWND button) {
    if (!Enabled(button)) throw Abort{"the button to be pressed is disabled"};
    PostMessageA(button, BM_CLICK, 0, 0);
}

bool App::WaitFocus(int id, DWORD ms) {
    HWND want = Control(id);
    return WaitFor([&] { return Focus() == want; }, ms);
}

std::string App::AccessibleName(HWND w) {
    // oleacc asks the window itself across the processes; COM must be up on
    // this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* acc = nullptr;
    // __uuidof rather than mingw's IID_IAccessible, which links to an import
    // thunk of oleacc.dll instead of the identifier's bytes.
    HRESULT hr = AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&acc));
    if (FAILED(hr) || acc == nullptr)
        throw Abort{"oleacc gives no accessible object for control " + std::to_string(GetDlgCtrlID(w)) +
                    " (error " + std::to_string(static_cast<unsigned long>(hr)) + ")"};
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    hr = acc->get_accName(self, &name);
    acc->Release();
    std::string result = SUCCEEDED(hr) && name ? Narrow(std::wstring(name, SysStringLen(name))) : "";
    if (name) SysFreeString(name);
    return result;
}

void App::SendDpiChanged(int dpi, const RECT& suggested) {
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, debuggee_.ProcessId());
    if (!process) throw Abort{"cannot open Quarnel.exe's process"};
    void* remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT, PAGE_READWRITE);
    bool written = remote && WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr);
    DWORD_PTR r = 0;
    bool answered = written && SendMessageTimeoutW(main_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                                   reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                                                   kSendTimeoutMs, &r);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!written) throw Abort{"cannot write the suggested rectangle into Quarnel.exe"};
    if (!answered) throw Abort{"the window did not answer WM_DPICHANGED within 5 s"};
}

bool App::Shield(HWND button) const { return GetPropW(button, L"QuarnelShield") != nullptr; }

bool App::ReadOnly(HWND edit) const {
    return (GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) != 0;
}

HWND App::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    DWORD tid = main_ ? GetWindowThreadProcessId(main_, nullptr) : 0;
    return tid && GetGUIThreadInfo(tid, &info) ? info.hwndFocus : nullptr;
}

std::pair<int, int> App::ProgressRange() {
    HWND bar = Control(105);
    LRESULT lo = 0, hi = 0;
    SendText(bar, PBM_GETRANGE, TRUE, 0, &lo);
    SendText(bar, PBM_GETRANGE, FALSE, 0, &hi);
    return {static_cast<int>(lo), static_cast<int>(hi)};
}

int App::ProgressPos() {
    LRESULT pos = 0;
    SendText(Control(105), PBM_GETPOS, 0, 0, &pos);
    return static_cast<int>(pos);
}

std::string App::Status() { return Text(Control(113)); }

HWND App::ErrorBox() const {
    return FindWindowOf(debuggee_.ProcessId(), [](HWND w) {
        wchar_t caption[64] = {};
        GetWindowTextW(w, caption, 64);
        return IsWindowVisible(w) && ClassIs(w, "#32770") && lstrcmpW(caption, L"Quarnel") == 0;
    });
}

HWND App::OtherWindow() const {
    return FindWindowOf(debuggee_.ProcessId(), [this](HWND w) { return w != main_ && IsWindowVisible(w); });
}

std::string App::ErrorBoxText(HWND box) {
    HWND msg = GetDlgItem(box, 0xFFFF);
    if (!msg) throw Abort{"the error box has no message text"};
    return Text(msg);
}

HWND App::WaitErrorBox(DWORD ms) {
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = ErrorBox()) != nullptr; }, ms))
        throw Abort{"no error box within " + std::to_string(ms) + " ms; status " +
                    Quoted(Status())};
    return box;
}

void App::PressOk(HWND box) {
    HWND ok = GetDlgItem(box, IDOK);
    checks_.Check(ok != nullptr, "the error box has an OK button");
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    if (!WaitFor([&] { return !IsWindow(box); }, 5000))
        throw Abort{"the error box did not close on OK"};
}

bool App::WaitFor(const std::function<bool()>& cond, DWORD ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (cond()) return true;
        if (debuggee_.Exited()) throw Abort{"Quarnel.exe ended while the driver waited"};
        if (std::chrono::steady_clock::now() >= until) return false;
        Sleep(20);
    }
}

void App::WaitStatus(const std::string& expected, DWORD ms) {
    std::string last;
    bool ok = WaitFor(
        [&] {
            if (HWND box = ErrorBox()) throw Abort{"unexpected error box: " + ErrorBoxText(box)};
            last = Status();
            return last == expected;
        },
        ms);
    if (!ok) throw Abort{"status stayed " + Quoted(last) + ", waited for " + Quoted(expected)};
}

void App::Settle(DWORD quietMs) {
    size_t seen = Trace().size();
    auto quietSince = std::chrono::steady_clock::now();
    WaitFor(
        [&] {
            size_t now = Trace().size();
            if (now != seen) {
                seen = now;
                quietSince = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - quietSince >=
                   std::chrono::milliseconds(quietMs);
        },
        quietMs * 20);
}

void App::SwitchAwayAndBack() {
    const wchar_t* kClass = L"QuarnelE2EAnotherProgram";
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);  // refused, harmlessly, from the second time on
    HWND other = CreateWindowExW(0, kClass, L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                 nullptr, nullptr, wc.hInstance, nullptr);
    if (other == nullptr) throw Abort{"the driver could not make a window of its own"};
    // The driver's own window needs its messages answered meanwhile.
    const auto toFront = [&](HWND w, const char* what) {
        SetForegroundWindow(w);
        const bool front = WaitFor(
            [&] {
                MSG message;
                while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
                return GetForegroundWindow() == w;
            },
            5000);
        if (!front) throw Abort{std::string(what) + " did not come to the front"};
    };
    toFront(other, "the driver's window");
    toFront(main_, "Quarnel.exe's window");
    DestroyWindow(other);
}

void App::Screenshot(const std::string& name) {
    if (env_.shotsDir.empty()) return;
    Sleep(500);  // let the window finish painting
    std::wstring req = Widen(env_.shotsDir + "\\" + name + ".req");
    std::wstring png = Widen(env_.shotsDir + "\\" + name + ".png");
    DeleteFileW(png.c_str());
    HANDLE h = CreateFileW(req.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::printf("  note: cannot request screenshot %s\n", name.c_str());
        return;
    }
    CloseHandle(h);
    bool done = WaitFor([&] { return GetFileAttributesW(req.c_str()) == INVALID_FILE_ATTRIBUTES; },
                        15000);
    if (!done) {
        DeleteFileW(req.c_str());
        std::printf("  note: screenshot %s was not taken\n", name.c_str());
    }
}

void App::Close() {
    if (debuggee_.Exited()) return;
    if (main_) PostMessageA(main_, WM_CLOSE, 0, 0);
    bool ended = debuggee_.WaitExit(10000);
    checks_.Check(ended, "Quarnel.exe ends within 10 s after its window is closed");
    if (ended) checks_.ExpectEq("exit code", static_cast<long long>(debuggee_.ExitCode()), 0);
    std::string crash = debuggee_.Crash();
    checks_.Check(crash.empty(), "Quarnel.exe died of an " + crash);
    debuggee_.Kill();
}

}  // namespace e2e
