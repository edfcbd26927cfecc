// Both standalone programs' MIDI path under Wine, with the test double of the multimedia library
// (winmm.dll) beside each program: its ports and the simulated synthesizer behind them stand where
// a computer's MIDI interfaces would. Each test copies the program and the double into a folder
// of its own, writes the double's configuration (QV_WINMM_DOUBLE) and reads the double's log to
// see what reached the ports. The programs run as the 64-bit test peers of build/win64 and as the
// 32-bit deliverables of build/win32 (skipped where Wine starts no 32-bit program).
//
// Without the double there are no ports under Wine, and every test here fails.

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/SettingsStore.h"
#include "standalone/windows/WindowsProgram.h"
#include "support/TestEnvironment.h"
#include "support/WinDisplay.h"
#include "tests/windows/midi/DoubleLog.h"

namespace {

struct Product {
    const char* title;
    const wchar_t* wideTitle;
    const wchar_t* windowClass;
    const wchar_t* program;
};

const Product kTobrace{"Tobrace", L"Tobrace", L"TOBRACE", L"Tobrace-StandaloneMIDI.exe"};
const Product kParlune{"Parlune", L"Parlune", L"PARLUNE", L"Parlune-StandaloneMIDI.exe"};

// Where the setup page's Sysex Out menu is in the editor's client area: the MIDI page's second
// row on the rack, its third on the keyboard (below "Model").
constexpr POINT kRackSysexOutRow{390, 92};
constexpr POINT kKeyboardSysexOutRow{390, 114};

// Where a build's programs and its copy of the double are.
struct Build {
    const char* name;
    const wchar_t* programs;
    const wchar_t* winmm;
    bool is32;
};

void PrintTo(const Product& p, std::ostream* out) { *out << p.title; }
void PrintTo(const Build& b, std::ostream* out) { *out << b.name; }

const Build kBuild64{"Win64", QV_WIN64_PRODUCTS_DIR, QV_WIN64_WINMM_DOUBLE, false};
const Build kBuild32{"Win32", QV_WIN32_PRODUCTS_DIR, QV_WIN32_WINMM_DOUBLE, true};

std::wstring backslashed(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? char(c) : '?';
    return out;
}

std::wstring textOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, int(std::size(text)));
    return text;
}

// The texts of a dialog's children, joined by "|", for messages and searches.
std::wstring childTexts(HWND parent) {
    std::wstring all;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            *reinterpret_cast<std::wstring*>(data) += textOf(child) + L"|";
            return TRUE;
        },
        LPARAM(&all));
    return all;
}


// A tree view of another process, read through memory of that process (the control's messages
// that carry pointers take addresses of the process that owns it, and records laid out as that
// process's width lays them out). A tree whose process cannot be opened, or whose width cannot be
// told, is not read at all: error() says why.
class RemoteTree {
public:
    explicit RemoteTree(HWND tree) : tree_(tree) {
        DWORD pid = 0;
        GetWindowThreadProcessId(tree, &pid);
        // The query right too: without it the width cannot be asked for.
        process_ = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_OPERATION |
                                   PROCESS_VM_READ | PROCESS_VM_WRITE,
                               FALSE, pid);
        if (!process_) {
            error_ = "cannot open the process " + std::to_string(pid) + " of the tree (error " +
                     std::to_string(GetLastError()) + ")";
            return;
        }
        BOOL wow64 = FALSE;
        if (!IsWow64Process(process_, &wow64)) {
            error_ = "cannot tell whether the process " + std::to_string(pid) +
                     " of the tree is a 32-bit one (error " + std::to_string(GetLastError()) + ")";
            return;
        }
        is32_ = wow64 != FALSE;
        memory_ = VirtualAllocEx(process_, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!memory_)
            error_ = "cannot allocate memory in the process " + std::to_string(pid) + " (error " +
                     std::to_string(GetLastError()) + ")";
    }
    ~RemoteTree() {
        if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteTree(const RemoteTree&) = delete;
    RemoteTree& operator=(const RemoteTree&) = delete;

    // Empty when the tree can be read.
    const std::string& error() const { return error_; }

    struct Item {
        HTREEITEM handle;
        std::string text;
        bool ticked;
    };

    std::vector<Item> items() const {
        std::vector<Item> out;
        if (!memory_) return out;
        auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        while (item) {
            // The item record first, its text buffer after it.
            auto* base = static_cast<char*>(memory_);
            wchar_t* remoteText = reinterpret_cast<wchar_t*>(base + 256);
            TVITEMW data{};
            data.mask = TVIF_TEXT | TVIF_HANDLE;
            data.hItem = item;
            data.pszText = remoteText;
            data.cchTextMax = 256;
            // A 32-bit program reads the record with 32-bit handles and pointers.
            struct Item32 {
                UINT mask;
                DWORD hItem;
                UINT state, stateMask;
                DWORD pszText;
                int cchTextMax, iImage, iSelectedImage, cChildren;
                DWORD lParam;
            } data32{TVIF_TEXT | TVIF_HANDLE, DWORD(reinterpret_cast<UINT_PTR>(item)), 0, 0,
                     DWORD(reinterpret_cast<UINT_PTR>(remoteText)), 256, 0, 0, 0, 0};
            const void* record = is32_ ? static_cast<const void*>(&data32) : &data;
            const SIZE_T size = is32_ ? sizeof data32 : sizeof data;
            wchar_t text[256] = {};
            SIZE_T done = 0;
            if (WriteProcessMemory(process_, memory_, record, size, &done) &&
                SendMessageW(tree_, TVM_GETITEMW, 0, LPARAM(memory_)))
                ReadProcessMemory(process_, remoteText, text, sizeof text - sizeof(wchar_t), &done);
            const auto state = UINT(SendMessageW(tree_, TVM_GETITEMSTATE, WPARAM(item),
                                                 TVIS_STATEIMAGEMASK));
            out.push_back({item, narrow(text), (state & TVIS_STATEIMAGEMASK) >> 12 == 2});
            item = reinterpret_cast<HTREEITEM>(
                SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)));
        }
        return out;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Item& i : items()) out.push_back(i.text);
        return out;
    }

    // The middle of the item's check box on the screen: the state image stands just left of
    // the item's text.
    bool boxOnScreen(HTREEITEM item, POINT& point) const {
        if (!memory_) return false;
        // The item's handle in the rectangle's first bytes, as wide as the program's handles.
        RECT rect{};
        const auto handle = reinterpret_cast<UINT_PTR>(item);
        const DWORD handle32 = DWORD(handle);
        if (is32_)
            std::memcpy(&rect, &handle32, sizeof handle32);
        else
            std::memcpy(&rect, &handle, sizeof handle);
        SIZE_T done = 0;
        if (!WriteProcessMemory(process_, memory_, &rect, sizeof rect, &done) ||
            !SendMessageW(tree_, TVM_GETITEMRECT, TRUE, LPARAM(memory_)) ||
            !ReadProcessMemory(process_, memory_, &rect, sizeof rect, &done))
            return false;
        point = {rect.left - 9, (rect.top + rect.bottom) / 2};
        return ClientToScreen(tree_, &point) != 0;
    }

private:
    HWND tree_;
    HANDLE process_ = nullptr;
    void* memory_ = nullptr;
    bool is32_ = false;
    std::string error_;
};

class ProgramMidi : public ::testing::TestWithParam<std::tuple<Product, Build>> {
protected:
    const Product& product() const { return std::get<0>(GetParam()); }
    const Build& build() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        if (const char* why = std::getenv("QV_WINE32_MISSING"); build().is32 && why && *why)
            GTEST_SKIP() << why;
        home = std::make_unique<testsupport::IsolatedHome>();
        wchar_t temporary[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temporary);
        static int serial = 0;
        folder = std::wstring(temporary) + L"qv-midi-" + std::to_wstring(GetCurrentProcessId()) +
                 L"-" + std::to_wstring(++serial);
        // Wine numbers its processes alike from run to run: a folder of an earlier run goes
        // first, with its log.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(folder), ignored);
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring winmm = backslashed(build().winmm);
        ASSERT_NE(GetFileAttributesW(winmm.c_str()), INVALID_FILE_ATTRIBUTES)
            << "the test double " << narrow(winmm) << " is missing";
        ASSERT_TRUE(CopyFileW(winmm.c_str(), (folder + L"\\winmm.dll").c_str(), FALSE));
        const std::wstring program = backslashed(build().programs) + L"\\" + product().program;
        ASSERT_TRUE(CopyFileW(program.c_str(), (folder + L"\\" + copyName()).c_str(), FALSE))
            << "cannot copy " << narrow(program);
        // Wine waits two seconds for a window manager (Xvfb has none) at every top-level window
        // that closes, unless the program's windows are unmanaged; the copy's own name keeps
        // that setting to this test.
        const std::wstring wineKey = L"Software\\Wine\\AppDefaults\\" + copyName() + L"\\X11 Driver";
        const wchar_t no[] = L"N";
        RegSetKeyValueW(HKEY_CURRENT_USER, wineKey.c_str(), L"Managed", REG_SZ, no, sizeof no);
        // The program starts from no state of its own: the one an earlier test left in the
        // documents folder may show another page (the dumps' SYSTEM page, say), where the first
        // page's controls are not.
        std::filesystem::remove(platform::fsPath(wintest::programStatePath(product().title)),
                                ignored);
        configPath = folder + L"\\double.conf";
        logPath = folder + L"\\double.log";
        SetEnvironmentVariableW(L"QV_WINMM_DOUBLE", configPath.c_str());
        // Names unique to this test program, since an open output port is marked for every
        // process of the Wine session.
        suffix = std::to_string(GetCurrentProcessId() % 100000) + std::to_string(serial);
    }

    void TearDown() override {
        if (child && main && IsWindow(main)) {
            PostMessageW(main, WM_CLOSE, 0, 0);
            wintest::waitUntil([&] { return !child->running(); }, idle);
        }
        child.reset();
        SetEnvironmentVariableW(L"QV_WINMM_DOUBLE", nullptr);
        home.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER,
                       (L"Software\\Wine\\AppDefaults\\" + copyName()).c_str());
        if (!folder.empty() && !HasFailure()) {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(folder), ignored);
        }
    }

    std::string port(const std::string& stem) const { return stem + suffix; }

    // The name of the program's copy in the test's folder.
    std::wstring copyName() const { return L"midi-test-" + std::wstring(product().program); }

    // The double's configuration: the lines given, then the log.
    void configure(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        text += "log " + narrow(logPath) + "\n";
        // Written whole under another name and moved over the old file, so the double never reads
        // half of it.
        const std::wstring part = configPath + L".part";
        {
            std::ofstream out(std::filesystem::path(part), std::ios::binary | std::ios::trunc);
            out << text;
        }
        ASSERT_TRUE(MoveFileExW(part.c_str(), configPath.c_str(), MOVEFILE_REPLACE_EXISTING));
    }

    std::vector<doublelog::Line> log() const { return doublelog::read(logPath); }
    std::string logText() const { return doublelog::text(log()); }
    int logCount(const std::string& event, const std::string& details) const {
        return doublelog::count(log(), event, details);
    }

    // Until the log has taken no line for `quiet`.
    bool waitForQuiet(std::chrono::milliseconds quiet) {
        std::size_t lines = log().size();
        ULONGLONG since = GetTickCount64();
        return wintest::waitUntil(
            [&] {
                if (const std::size_t now = log().size(); now != lines) {
                    lines = now;
                    since = GetTickCount64();
                }
                return GetTickCount64() - since >= ULONGLONG(quiet.count());
            },
            idle, std::chrono::seconds(120));
    }

    bool waitForLog(const std::string& event, const std::string& details, int count = 1) {
        return wintest::waitUntil([&] { return logCount(event, details) >= count; }, idle);
    }

    void writeSettings(const std::string& value, const std::string& text) {
        ASSERT_TRUE(platform::SettingsStore::fromEnvironment().writeString(
            std::string("SOFTWARE\\Qorvane\\") + product().title, value, text));
    }

    std::string readSettings(const std::string& value) const {
        std::string text;
        platform::SettingsStore::fromEnvironment().readString(
            platform::Hive::CurrentUser, std::string("SOFTWARE\\Qorvane\\") + product().title,
            value, text);
        return text;
    }

    // The program started on the simulated synthesizer `stem` behind both of its saved ports,
    // the plug-in object on the program's ports ("HOST", with `globals` besides), at the double's
    // instant byte rate and with the configuration lines `extra`; once its output is open.
    // Answers the synthesizer's port name.
    std::string startOnSynth(const std::string& stem, const std::vector<std::string>& extra = {},
                             const std::string& globals = "") {
        const std::string synth = port(stem);
        const bool keyboard = product().title == std::string("Parlune");
        std::vector<std::string> lines{"synth " + synth + (keyboard ? " 2" : " 0"), "byte-rate 0"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        configure(lines);
        writeSettings("globals", R"({"Sysex In":"HOST","Sysex Out":"HOST")" + globals + "}");
        writeSettings("defaultPorts",
                      R"({"inputs":[")" + synth + R"( 0"],"outputs":[")" + synth + R"( 0"]})");
        start();
        EXPECT_TRUE(waitForLog("open", "out " + synth)) << logText();
        return synth;
    }

    void start() {
        child = std::make_unique<wintest::ChildProgram>();
        ASSERT_TRUE(child->start(L"\"" + folder + L"\\" + copyName() + L"\""))
            << "cannot start the program";
        ASSERT_TRUE(wintest::waitUntil(
            [&] {
                main = FindWindowW(product().windowClass, product().wideTitle);
                return main && IsWindowVisible(main) && GetWindow(main, GW_CHILD) != nullptr;
            },
            idle))
            << "no main window with the editor";
    }

    void stop() {
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(wintest::waitUntil([&] { return !child->running(); }, idle))
            << "the program did not end";
        main = nullptr;
    }

    void keys(std::initializer_list<std::string> names) {
        std::vector<std::string> arguments{"key", "--delay", "80"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        ASSERT_TRUE(wintest::xdotool(arguments));
    }

    // The titles and classes of the program's top-level windows, for messages.
    std::string programWindows() const {
        struct Search {
            DWORD pid;
            std::string all;
        } search{0, {}};
        GetWindowThreadProcessId(main, &search.pid);
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD pid = 0;
                GetWindowThreadProcessId(window, &pid);
                if (pid != s->pid) return TRUE;
                wchar_t name[64] = {};
                GetClassNameW(window, name, 64);
                s->all += "\"" + narrow(textOf(window)) + "\" (" + narrow(name) +
                          (IsWindowVisible(window) ? ", visible) " : ") ");
                return TRUE;
            },
            LPARAM(&search));
        return search.all;
    }

    // Opens MIDI Setup with the command of its Options menu item and waits for it. (The menu
    // itself cannot be read from another process under Wine.)
    HWND openSetup() {
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(standalone::resources::kMidiSetupCommand, 0), 0);
        HWND setup = nullptr;
        wintest::waitUntil(
            [&] {
                setup = FindWindowW(nullptr, (std::wstring(product().wideTitle) + L" MIDI Setup").c_str());
                return setup && IsWindowVisible(setup) && GetDlgItem(setup, standalone::resources::kOutputList) != nullptr;
            },
            idle);
        if (!setup) std::printf("windows: %s\n", programWindows().c_str());
        return setup;
    }

    // Until the list shows these texts, in this order. A list that cannot be read fails at once,
    // saying why: no wait could see it change.
    bool waitForTexts(HWND list, const std::vector<std::string>& wanted) {
        RemoteTree tree(list);
        if (!tree.error().empty()) {
            ADD_FAILURE() << "MIDI Setup's list cannot be read: " << tree.error();
            return false;
        }
        return wintest::waitUntil([&] { return tree.texts() == wanted; }, idle);
    }

    std::string textsOf(HWND list) const {
        const RemoteTree tree(list);
        if (!tree.error().empty()) return "(not read: " + tree.error() + ")";
        std::string all;
        for (const std::string& t : tree.texts()) all += "\"" + t + "\" ";
        return all;
    }

    // A vertical drag on the first row's volume cell (the rack's part mixer, the keyboard's drum
    // kit table, each product's first page, at the same place in its left column). The editor
    // fills the client area from its top-left corner. The volume column spans x 420 to 548 of
    // the table, which stands at x 16; the first row (24 px a row) starts 25 px under the
    // table's top: y 72 on the rack's performance page, y 40 on the keyboard's drum kit page.
    void dragFirstVolume() {
        const bool keyboard = product().title == std::string("Parlune");
        POINT at{16 + 484, (keyboard ? 40 : 72) + 25 + 12};
        ASSERT_TRUE(ClientToScreen(main, &at));
        std::vector<std::string> drag{"mousemove", std::to_string(at.x), std::to_string(at.y),
                                      "mousedown", "1"};
        // Up, then further down: the value changes whatever it was (the program's saved state
        // of an earlier run may hold it at either end).
        for (int i = 0; i < 30; ++i)
            drag.insert(drag.end(),
                        {"mousemove_relative", "--", "0", i < 10 ? "-2" : "2", "sleep", "0.02"});
        drag.insert(drag.end(), {"mouseup", "1"});
        ASSERT_TRUE(wintest::xdotool(drag));
    }

    // Clicks at a point of the main window's client area; the program's timers pass once before
    // the next step.
    void clickInEditor(POINT at) {
        ASSERT_TRUE(ClientToScreen(main, &at));
        ASSERT_TRUE(wintest::xdotool(
            {"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"}));
        const ULONGLONG until = GetTickCount64() + 150;
        wintest::waitUntil([&] { return GetTickCount64() >= until; }, idle);
    }

    // Clicks the check box of the list's item titled text.
    void tick(HWND list, const std::string& text) {
        RemoteTree tree(list);
        ASSERT_EQ(tree.error(), "") << "MIDI Setup's list cannot be read";
        POINT box{};
        bool found = false;
        for (const RemoteTree::Item& item : tree.items())
            if (item.text == text) found = tree.boxOnScreen(item.handle, box);
        ASSERT_TRUE(found) << "no item " << text << " in " << textsOf(list);
        ASSERT_TRUE(wintest::xdotool(
            {"mousemove", std::to_string(box.x), std::to_string(box.y), "click", "1"}));
    }

    bool ticked(HWND list, const std::string& text) const {
        for (const RemoteTree::Item& item : RemoteTree(list).items())
            if (item.text == text) return item.ticked;
        return false;
    }

    // The program's warning box is enabled beside the main window, becomes the active window and
    // stands in front (else, with `picture` given, the screen is written to that file of the
    // pictures' folder); then it is answered and goes.
    void expectBoxInFrontAndClose(HWND box, const std::string& picture = "") {
        if (main) {
            EXPECT_TRUE(IsWindowEnabled(main)) << "the box disabled the main window";
        }
        EXPECT_TRUE(wintest::waitUntil([&] { return GetForegroundWindow() == box; }, idle))
            << "the box never became the active window";
        RECT r{};
        GetWindowRect(box, &r);
        const HWND shown = WindowFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        const bool inFront = shown == box || IsChild(box, shown);
        if (!inFront && !picture.empty())
            wintest::writePicture(wintest::readScreen(0, 0, GetSystemMetrics(SM_CXSCREEN),
                                                      GetSystemMetrics(SM_CYSCREEN)),
                                  std::string(QV_SCREENSHOT_DIR) + "/" + picture);
        EXPECT_TRUE(inFront) << "the box is behind another window";
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(wintest::waitUntil([&] { return !IsWindow(box); }, idle));
    }

    void closeSetup(HWND setup) {
        PostMessageW(setup, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(wintest::waitUntil([&] { return !IsWindow(setup); }, idle));
    }

    // The program's warning box, when one shows: the program's own port errors carry the
    // maker's and the product's name, the plug-in object's the product's name.
    HWND alertBox() const {
        for (const std::wstring& caption :
             {L"Qorvane " + std::wstring(product().wideTitle), std::wstring(product().wideTitle)}) {
            HWND box = FindWindowW(L"#32770", caption.c_str());
            if (box && IsWindowVisible(box)) return box;
        }
        return nullptr;
    }

    std::unique_ptr<testsupport::IsolatedHome> home;
    std::unique_ptr<wintest::ChildProgram> child;
    std::wstring folder, configPath, logPath;
    std::string suffix;
    HWND main = nullptr;
    std::function<void()> idle = [] { wintest::pumpMessages(20); };
};

// MIDI Setup lists the double's ports under the names the system gives them; a ticked box opens
// its port at once and is saved in "defaultPorts"; the next start opens it again; when the ports
// change the lists follow, a vanished port is closed, and it opens again when it is back.
TEST_P(ProgramMidi, MidiSetupOpensTickedPortsKeepsThemAndFollowsThePortList) {
    const std::string synth = port("Syn"), in = port("LoneIn"), out = port("LoneOut");
    configure({"synth " + synth, "in " + in, "out " + out});
    start();
    HWND setup = openSetup();
    ASSERT_NE(setup, nullptr) << "no MIDI Setup dialog";
    HWND inputs = GetDlgItem(setup, standalone::resources::kInputList);
    HWND outputs = GetDlgItem(setup, standalone::resources::kOutputList);
    // RtMidi numbers the names by their place in the system's list.
    ASSERT_TRUE(waitForTexts(inputs, {synth + " 0", in + " 1"})) << textsOf(inputs);
    ASSERT_TRUE(waitForTexts(outputs, {synth + " 0", out + " 1"})) << textsOf(outputs);

    tick(outputs, synth + " 0");
    EXPECT_TRUE(waitForLog("open", "out " + synth)) << logText();
    tick(inputs, synth + " 0");
    EXPECT_TRUE(waitForLog("open", "in " + synth)) << logText();
    EXPECT_TRUE(wintest::waitUntil(
        [&] { return ticked(outputs, synth + " 0") && ticked(inputs, synth + " 0"); }, idle))
        << "the boxes do not show ticked";
    EXPECT_FALSE(ticked(outputs, out + " 1"));
    const std::string defaults = readSettings("defaultPorts");
    // Each direction's array is added when its first port is ticked: outputs came first.
    EXPECT_EQ(defaults, R"({"outputs":[")" + synth + R"( 0"],"inputs":[")" + synth + R"( 0"]})");
    closeSetup(setup);
    stop();
    EXPECT_EQ(logCount("close", "out " + synth), 1) << logText();

    // The next start opens both again, with nobody ticking anything.
    start();
    EXPECT_TRUE(waitForLog("open", "out " + synth, 2)) << logText();
    EXPECT_TRUE(waitForLog("open", "in " + synth, 2)) << logText();
    EXPECT_EQ(logCount("open", "out " + out), 0);
    setup = openSetup();
    ASSERT_NE(setup, nullptr);
    inputs = GetDlgItem(setup, standalone::resources::kInputList);
    outputs = GetDlgItem(setup, standalone::resources::kOutputList);
    EXPECT_TRUE(wintest::waitUntil(
        [&] { return ticked(outputs, synth + " 0") && ticked(inputs, synth + " 0"); }, idle))
        << "the reopened ports do not show ticked";

    // The ports change while the dialog is open: the lists refill. (The program sees a change
    // in the number of ports: an input goes, an output comes.)
    const std::string later = port("Later");
    configure({"synth " + synth, "out " + out, "out " + later});
    ASSERT_TRUE(waitForTexts(inputs, {synth + " 0"})) << textsOf(inputs);
    ASSERT_TRUE(waitForTexts(outputs, {synth + " 0", out + " 1", later + " 2"}))
        << textsOf(outputs);
    EXPECT_TRUE(ticked(outputs, synth + " 0"));

    // The synthesizer goes: its ports are closed and leave the lists.
    configure({"out " + later});
    EXPECT_TRUE(waitForLog("close", "out " + synth, 2)) << logText();
    EXPECT_TRUE(waitForLog("close", "in " + synth, 2)) << logText();
    ASSERT_TRUE(waitForTexts(inputs, {})) << textsOf(inputs);
    ASSERT_TRUE(waitForTexts(outputs, {later + " 0"})) << textsOf(outputs);

    // It comes back: the saved defaults open it again.
    configure({"synth " + synth, "out " + later});
    EXPECT_TRUE(waitForLog("open", "out " + synth, 3)) << logText();
    EXPECT_TRUE(waitForLog("open", "in " + synth, 3)) << logText();
    ASSERT_TRUE(waitForTexts(outputs, {synth + " 0", later + " 1"})) << textsOf(outputs);
    EXPECT_EQ(alertBox(), nullptr) << "a warning box came up";
    closeSetup(setup);
    stop();
}

// Each port's name ends in its place in the system's list: another device listed before the
// synthesizer's moves its ports from "<synth> 0" to "<synth> 1". While the program runs, its open
// ports stay open, none other opens and an edit still reaches the device; at the next start the
// saved "<synth> 0" opens the port at its new place, MIDI Setup shows it ticked, and the saved
// text stays as it was written.
TEST_P(ProgramMidi, APortThatAnotherDeviceNowPrecedesStaysOpenAndOpensAgainAtTheNextStart) {
    const std::string synth = port("Moved"), other = port("First");
    const std::string model = product().title == std::string("Parlune") ? " 2" : " 0";
    configure({"synth " + synth + model, "byte-rate 0"});
    writeSettings("globals", R"({"Sysex In":"HOST","Sysex Out":"HOST"})");
    const std::string saved =
        R"({"inputs":[")" + synth + R"( 0"],"outputs":[")" + synth + R"( 0"]})";
    writeSettings("defaultPorts", saved);
    start();
    ASSERT_TRUE(waitForLog("open", "out " + synth)) << logText();
    ASSERT_TRUE(waitForLog("open", "in " + synth)) << logText();

    // The other device comes first while the program runs.
    configure({"in " + other, "out " + other, "synth " + synth + model, "byte-rate 0"});
    HWND setup = openSetup();
    ASSERT_NE(setup, nullptr) << "no MIDI Setup dialog";
    HWND inputs = GetDlgItem(setup, standalone::resources::kInputList);
    HWND outputs = GetDlgItem(setup, standalone::resources::kOutputList);
    ASSERT_TRUE(waitForTexts(outputs, {other + " 0", synth + " 1"})) << textsOf(outputs);
    ASSERT_TRUE(waitForTexts(inputs, {other + " 0", synth + " 1"})) << textsOf(inputs);
    EXPECT_TRUE(ticked(outputs, synth + " 1"));
    EXPECT_TRUE(ticked(inputs, synth + " 1"));
    EXPECT_FALSE(ticked(outputs, other + " 0"));
    closeSetup(setup);
    EXPECT_EQ(logCount("close", "out " + synth), 0) << logText();
    EXPECT_EQ(logCount("close", "in " + synth), 0) << logText();
    EXPECT_EQ(logCount("open", "out " + other), 0) << logText();
    // An edit made now reaches the device through the port at its new place.
    ASSERT_NO_FATAL_FAILURE(dragFirstVolume());
    const bool reached =
        wintest::waitUntil([&] { return logCount("handled", synth + " parameter") > 0; }, idle);
    if (!reached)
        wintest::writePicture(wintest::readScreen(0, 0, GetSystemMetrics(SM_CXSCREEN),
                                                  GetSystemMetrics(SM_CYSCREEN)),
                              std::string(QV_SCREENSHOT_DIR) + "/win-midi-" + product().title +
                                  build().name + "-moved-edit-failed.png");
    EXPECT_TRUE(reached) << "no parameter message reached the device after the move; the "
                            "double's log:\n"
                         << logText() << "\nthe program's windows: " << programWindows();
    EXPECT_EQ(alertBox(), nullptr) << "a warning box came up";
    stop();

    // The next start, with the other device still first.
    start();
    EXPECT_TRUE(waitForLog("open", "out " + synth, 2)) << logText();
    EXPECT_TRUE(waitForLog("open", "in " + synth, 2)) << logText();
    setup = openSetup();
    ASSERT_NE(setup, nullptr);
    inputs = GetDlgItem(setup, standalone::resources::kInputList);
    outputs = GetDlgItem(setup, standalone::resources::kOutputList);
    ASSERT_TRUE(waitForTexts(outputs, {other + " 0", synth + " 1"})) << textsOf(outputs);
    EXPECT_TRUE(wintest::waitUntil(
        [&] { return ticked(outputs, synth + " 1") && ticked(inputs, synth + " 1"); }, idle))
        << "the reopened ports do not show ticked";
    EXPECT_FALSE(ticked(outputs, other + " 0"));
    EXPECT_FALSE(ticked(inputs, other + " 0"));
    wintest::writePicture(wintest::readWindow(setup),
                          std::string(QV_SCREENSHOT_DIR) + "/win-midi-" + product().title +
                              build().name + "-moved-port-setup.png");
    EXPECT_EQ(logCount("open", "out " + other), 0) << logText();
    EXPECT_EQ(logCount("open", "in " + other), 0) << logText();
    EXPECT_EQ(readSettings("defaultPorts"), saved);
    closeSetup(setup);
    EXPECT_EQ(alertBox(), nullptr) << "a warning box came up";
    stop();
}

// A device that comes before the synthesizer's and goes again while the program runs: its ports
// move from "<synth> 0" to "<synth> 1" and back. They stay open throughout (the double logs no
// close), MIDI Setup shows them ticked at their place, and an edit made after each change reaches
// the device. The first change comes while MIDI Setup is closed, the second while it is open.
TEST_P(ProgramMidi, APortStaysOpenWhileADeviceBeforeItComesAndGoes) {
    const std::string synth = port("Stays"), other = port("Passing");
    const std::string model = product().title == std::string("Parlune") ? " 2" : " 0";
    configure({"synth " + synth + model, "byte-rate 0"});
    writeSettings("globals", R"({"Sysex In":"HOST","Sysex Out":"HOST"})");
    writeSettings("defaultPorts",
                  R"({"inputs":[")" + synth + R"( 0"],"outputs":[")" + synth + R"( 0"]})");
    start();
    ASSERT_TRUE(waitForLog("open", "out " + synth)) << logText();
    ASSERT_TRUE(waitForLog("open", "in " + synth)) << logText();

    const auto checkSetup = [&](HWND setup, const std::vector<std::string>& names,
                                const std::string& shown) {
        HWND inputs = GetDlgItem(setup, standalone::resources::kInputList);
        HWND outputs = GetDlgItem(setup, standalone::resources::kOutputList);
        ASSERT_TRUE(waitForTexts(outputs, names)) << textsOf(outputs);
        ASSERT_TRUE(waitForTexts(inputs, names)) << textsOf(inputs);
        EXPECT_TRUE(wintest::waitUntil(
            [&] { return ticked(outputs, shown) && ticked(inputs, shown); }, idle))
            << "the synthesizer's ports do not show ticked as " << shown;
        for (const std::string& name : names)
            if (name != shown) {
                EXPECT_FALSE(ticked(outputs, name)) << name;
            }
    };
    const auto editReaches = [&](const char* after) {
        const int before = logCount("handled", synth + " parameter");
        ASSERT_NO_FATAL_FAILURE(dragFirstVolume());
        EXPECT_TRUE(wintest::waitUntil(
            [&] { return logCount("handled", synth + " parameter") > before; }, idle))
            << "no parameter message reached the device after " << after << "; the double's log:\n"
            << logText();
    };

    // The other device comes first, MIDI Setup closed.
    configure({"in " + other, "out " + other, "synth " + synth + model, "byte-rate 0"});
    HWND setup = openSetup();
    ASSERT_NE(setup, nullptr) << "no MIDI Setup dialog";
    ASSERT_NO_FATAL_FAILURE(checkSetup(setup, {other + " 0", synth + " 1"}, synth + " 1"));
    closeSetup(setup);
    ASSERT_NO_FATAL_FAILURE(editReaches("the other device came"));

    // It goes again, MIDI Setup open.
    setup = openSetup();
    ASSERT_NE(setup, nullptr) << "no MIDI Setup dialog";
    ASSERT_NO_FATAL_FAILURE(checkSetup(setup, {other + " 0", synth + " 1"}, synth + " 1"));
    configure({"synth " + synth + model, "byte-rate 0"});
    ASSERT_NO_FATAL_FAILURE(checkSetup(setup, {synth + " 0"}, synth + " 0"));
    closeSetup(setup);
    ASSERT_NO_FATAL_FAILURE(editReaches("the other device went"));

    EXPECT_EQ(logCount("close", "out " + synth), 0) << logText();
    EXPECT_EQ(logCount("close", "in " + synth), 0) << logText();
    EXPECT_EQ(logCount("open", "out " + synth), 1) << logText();
    EXPECT_EQ(logCount("open", "in " + synth), 1) << logText();
    EXPECT_EQ(logCount("open", "out " + other), 0) << logText();
    EXPECT_EQ(alertBox(), nullptr) << "a warning box came up";
    stop();
}

// A device swapped for another between two looks leaves the number of ports as it was: MIDI
// Setup, open meanwhile, shows the new device's name at the old one's place, the synthesizer's
// ports stay open and ticked, and a tick on the new device's row opens that port and saves its
// name.
TEST_P(ProgramMidi, ADeviceSwappedForAnotherAtTheSameCountShowsInMidiSetup) {
    // Names of other lengths, so the double's configuration changes size.
    const std::string synth = port("Kept"), gone = port("Gone"), came = port("Arrived");
    const std::string model = product().title == std::string("Parlune") ? " 2" : " 0";
    configure({"in " + gone, "out " + gone, "synth " + synth + model});
    writeSettings("defaultPorts",
                  R"({"inputs":[")" + synth + R"( 1"],"outputs":[")" + synth + R"( 1"]})");
    start();
    ASSERT_TRUE(waitForLog("open", "out " + synth)) << logText();
    ASSERT_TRUE(waitForLog("open", "in " + synth)) << logText();
    HWND setup = openSetup();
    ASSERT_NE(setup, nullptr) << "no MIDI Setup dialog";
    HWND inputs = GetDlgItem(setup, standalone::resources::kInputList);
    HWND outputs = GetDlgItem(setup, standalone::resources::kOutputList);
    ASSERT_TRUE(waitForTexts(outputs, {gone + " 0", synth + " 1"})) << textsOf(outputs);

    configure({"in " + came, "out " + came, "synth " + synth + model});
    ASSERT_TRUE(waitForTexts(outputs, {came + " 0", synth + " 1"})) << textsOf(outputs);
    ASSERT_TRUE(waitForTexts(inputs, {came + " 0", synth + " 1"})) << textsOf(inputs);
    EXPECT_TRUE(wintest::waitUntil(
        [&] { return ticked(outputs, synth + " 1") && ticked(inputs, synth + " 1"); }, idle))
        << "the synthesizer's ports do not show ticked";
    EXPECT_FALSE(ticked(outputs, came + " 0"));

    tick(outputs, came + " 0");
    EXPECT_TRUE(waitForLog("open", "out " + came)) << logText();
    EXPECT_TRUE(wintest::waitUntil([&] { return ticked(outputs, came + " 0"); }, idle));
    const std::string defaults = readSettings("defaultPorts");
    EXPECT_NE(defaults.find(came + " 0"), std::string::npos) << defaults;
    EXPECT_EQ(defaults.find(gone), std::string::npos) << defaults;
    closeSetup(setup);
    EXPECT_EQ(logCount("close", "out " + synth), 0) << logText();
    EXPECT_EQ(logCount("close", "in " + synth), 0) << logText();
    EXPECT_EQ(alertBox(), nullptr) << "a warning box came up";
    stop();
}

// An output port that another program holds: the program's one alert says so, and the program
// runs on.
TEST_P(ProgramMidi, AnOutputPortAnotherProgramHoldsGivesOneAlertAndTheProgramRunsOn) {
    const std::string held = port("Held");
    configure({"out " + held});
    // The other program: this test process, through the functions of the double of its own
    // width (a 64-bit process cannot load the 32-bit one beside a 32-bit program). The double
    // marks an open output for every process of the Wine session, whatever their width.
    const std::wstring holderDouble = folder + L"\\holder-winmm.dll";
    ASSERT_TRUE(CopyFileW(backslashed(kBuild64.winmm).c_str(), holderDouble.c_str(), FALSE));
    HMODULE winmm = LoadLibraryW(holderDouble.c_str());
    ASSERT_NE(winmm, nullptr) << "cannot load " << narrow(holderDouble);
    using OpenFunction = MMRESULT(WINAPI*)(LPHMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD);
    using CloseFunction = MMRESULT(WINAPI*)(HMIDIOUT);
    const auto openOut = reinterpret_cast<OpenFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(winmm, "midiOutOpen")));
    const auto closeOut = reinterpret_cast<CloseFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(winmm, "midiOutClose")));
    ASSERT_TRUE(openOut && closeOut);
    HMIDIOUT holder = nullptr;
    ASSERT_EQ(openOut(&holder, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    writeSettings("defaultPorts", R"({"inputs":[],"outputs":[")" + held + R"( 0"]})");

    start();
    HWND box = nullptr;
    EXPECT_TRUE(wintest::waitUntil([&] { return (box = alertBox()) != nullptr; }, idle))
        << "no warning box; the program's windows: " << programWindows()
        << "\nthe double's log:\n"
        << logText();
    if (box) {
        const std::wstring texts = childTexts(box);
        EXPECT_NE(texts.find(L"Error: cannot open MIDI port as it is already in use.\n."),
                  std::wstring::npos)
            << narrow(texts);
        // The system's warning box, owned by no window, in front of the main window and taking
        // the keyboard.
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "the box has an owner window";
        expectBoxInFrontAndClose(box);
    }
    EXPECT_GE(logCount("refused", "out " + held + " allocated"), 1) << logText();
    // The program answers: MIDI Setup opens and shows the port, unticked; no second box came.
    HWND setup = openSetup();
    ASSERT_NE(setup, nullptr) << "the program does not answer after the alert";
    ASSERT_TRUE(waitForTexts(GetDlgItem(setup, standalone::resources::kOutputList), {held + " 0"}));
    EXPECT_FALSE(ticked(GetDlgItem(setup, standalone::resources::kOutputList), held + " 0"));
    EXPECT_EQ(alertBox(), nullptr) << "a second warning box came up";
    closeSetup(setup);
    EXPECT_TRUE(child->running());
    EXPECT_EQ(alertBox(), nullptr) << "a second warning box came up";
    stop();
    closeOut(holder);
    FreeLibrary(winmm);
}

// A warning that comes up while the user drags a value in the editor (the device gives no
// handshake reply to the edits) stands in front of the main window and takes the keyboard once
// the drag ends, as the program's alerts do when nothing else happens; the main window stays
// enabled.
TEST_P(ProgramMidi, AnAlertThatComesUpDuringADragStandsInFront) {
    startOnSynth("Mute", {"reply-mode silent"}, R"(,"Use Handshake":"On")");
    ASSERT_FALSE(HasFailure());
    const bool keyboard = product().title == std::string("Parlune");
    // The first row's volume cell, as dragFirstVolume finds it; the button is held until the
    // warning is up (the device's silence is noticed some 5 s after the first edit).
    POINT at{16 + 484, (keyboard ? 40 : 72) + 25 + 12};
    ASSERT_TRUE(ClientToScreen(main, &at));
    ASSERT_TRUE(wintest::xdotool(
        {"mousemove", std::to_string(at.x), std::to_string(at.y), "mousedown", "1"}));
    HWND box = nullptr;
    const ULONGLONG until = GetTickCount64() + 30000;
    for (int step = 0; GetTickCount64() < until; ++step) {
        ASSERT_TRUE(wintest::xdotool(
            {"mousemove_relative", "--", "0", step % 20 < 10 ? "-2" : "2", "sleep", "0.05"}));
        wintest::pumpMessages(10);
        if ((box = alertBox()) != nullptr) break;
    }
    // A few moves more with the warning up, then the button goes up.
    for (int step = 0; step < 5; ++step)
        wintest::xdotool({"mousemove_relative", "--", "0", "2", "sleep", "0.05"});
    ASSERT_TRUE(wintest::xdotool({"mouseup", "1"}));
    ASSERT_NE(box, nullptr) << "no warning box while dragging; the program's windows: "
                            << programWindows() << "\nthe double's log:\n"
                            << logText();
    EXPECT_NE(childTexts(box).find(L"Error: no handshake reply received from hardware."),
              std::wstring::npos)
        << narrow(childTexts(box));
    expectBoxInFrontAndClose(box, "win-midi-" + std::string(product().title) + build().name +
                                      "-drag-alert.png");
    stop();
}

// The SysEx of the program's plug-in object goes through the program's ports (its "Sysex In" and
// "Sysex Out" on the host): the first state load asks the device for its system settings and
// the answer comes in; with a device that rejects what it gets, the one request gives one alert.
TEST_P(ProgramMidi, TheLoadRequestIsAnsweredAndARejectionGivesOneAlert) {
    const std::string synth = port("Dev");
    // The model byte of a fresh plug-in: the rack's 0, the keyboard's 2 (its default model).
    const std::string device =
        "synth " + synth + (product().title == std::string("Parlune") ? " 2" : " 0");
    configure({device});
    // A first run leaves a state file, whose load at the next start asks the device.
    start();
    stop();
    writeSettings("globals",
                  R"({"Send Sys Params On Load":"On","Sysex In":"HOST","Sysex Out":"HOST"})");
    writeSettings("defaultPorts",
                  R"({"inputs":[")" + synth + R"( 0"],"outputs":[")" + synth + R"( 0"]})");
    start();
    EXPECT_TRUE(waitForLog("handled", synth + " answered")) << logText();
    EXPECT_TRUE(waitForLog("sent", synth)) << logText();
    EXPECT_EQ(logCount("lost", synth), 0) << logText();
    EXPECT_EQ(alertBox(), nullptr);
    stop();

    configure({device, "reply-mode reject"});
    start();
    EXPECT_TRUE(waitForLog("handled", synth + " refused")) << logText();
    HWND box = nullptr;
    EXPECT_TRUE(wintest::waitUntil([&] { return (box = alertBox()) != nullptr; }, idle))
        << "no warning box; the program's windows: " << programWindows()
        << "\nthe double's log:\n"
        << logText();
    if (box) {
        EXPECT_NE(childTexts(box).find(L"Error: hardware rejected SysEx message."),
                  std::wstring::npos)
            << narrow(childTexts(box));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(wintest::waitUntil([&] { return !IsWindow(box); }, idle));
    }
    // The program answers, and no second box came for the one request.
    HWND setup = openSetup();
    ASSERT_NE(setup, nullptr) << "the program does not answer after the alert";
    EXPECT_EQ(alertBox(), nullptr) << "a second warning box came up";
    closeSetup(setup);
    EXPECT_EQ(logCount("handled", synth + " refused"), 1) << logText();
    stop();
}

// A user's edit in the editor reaches the device as SysEx through the program's output port: a
// vertical drag on the first row's volume cell (the rack's part mixer, the keyboard's drum kit
// table, each product's first page, at the same place in its left column).
TEST_P(ProgramMidi, AValueDraggedInTheEditorReachesTheDeviceAsSysEx) {
    const std::string synth = startOnSynth("Edit");
    ASSERT_FALSE(HasFailure());
    // No parameter reached the device before the edit.
    EXPECT_EQ(logCount("handled", synth + " parameter"), 0) << logText();
    ASSERT_NO_FATAL_FAILURE(dragFirstVolume());
    EXPECT_TRUE(
        wintest::waitUntil([&] { return logCount("handled", synth + " parameter") > 0; }, idle))
        << "no parameter message reached the device; the double's log:\n"
        << logText();
    EXPECT_EQ(logCount("handled", synth + " ignored"), 0) << logText();
    EXPECT_EQ(logCount("lost", synth), 0) << logText();
    EXPECT_EQ(alertBox(), nullptr) << "a warning box came up";
    stop();
}

// The wheel turned over a value in the editor where the system hands the wheel to the window
// with the keyboard focus (Windows before 10, and Wine with a window manager): the main window
// gets it, as the test posts it there. The value under the pointer changes at once and the edit
// reaches the device, with no press of a mouse button.
TEST_P(ProgramMidi, AWheelTurnOverTheEditorActsAtOnce) {
    const std::string synth = startOnSynth("Wheel");
    ASSERT_FALSE(HasFailure());
    const bool keyboard = product().title == std::string("Parlune");
    EXPECT_EQ(logCount("handled", synth + " parameter"), 0) << logText();
    // Over a fader of the first page outside the scrolling tables (the rack's first volume
    // cell, as dragFirstVolume finds it; the keyboard's kit CHORUS send, below its drum kit
    // table, which the wheel scrolls).
    POINT at = keyboard ? POINT{800, 749} : POINT{16 + 484, 72 + 25 + 12};
    ASSERT_TRUE(ClientToScreen(main, &at));
    ASSERT_TRUE(wintest::xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y)}));
    ASSERT_TRUE(wintest::waitUntil(
        [&] {
            POINT now{};
            return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
        },
        idle));
    // A notch down and one up in turn (one of them moves the value, wherever it stands), a
    // notch every 200 ms until an edit arrives.
    int notches = 0;
    ULONGLONG next = 0;
    EXPECT_TRUE(wintest::waitUntil(
        [&] {
            if (logCount("handled", synth + " parameter") > 0) return true;
            if (GetTickCount64() >= next) {
                PostMessageW(main, WM_MOUSEWHEEL,
                             MAKEWPARAM(0, notches++ % 2 == 0 ? -WHEEL_DELTA : WHEEL_DELTA),
                             MAKELPARAM(at.x, at.y));
                next = GetTickCount64() + 200;
            }
            return false;
        },
        idle))
        << "no parameter message reached the device; the double's log:\n"
        << logText();
    EXPECT_EQ(alertBox(), nullptr) << "a warning box came up";
    stop();
}

// The requests and the sends of the editors' own buttons, through the double's ports at MIDI's
// byte rate with the handshake on: the performance (the keyboard's drum kit) and the sound the
// device answers with come back unchanged when sent, and so does a whole bank of 128 sounds,
// sent to the emptied device, a refused dump going out again.
TEST_P(ProgramMidi, DumpsAndAWholeBankRequestedWithTheEditorsButtonsGoBackUnchanged) {
    const doublelog::EditorButtons& buttons = doublelog::editorButtons(product().title);
    const std::string synth = port("Dumps");
    const std::string device =
        "synth " + synth + (product().title == std::string("Parlune") ? " 2" : " 0");
    std::vector<std::string> lines = doublelog::deviceMemory(buttons);
    lines.insert(lines.begin(), device);
    configure(lines);
    writeSettings("globals", R"({"Sysex In":"HOST","Sysex Out":"HOST","Use Handshake":"On"})");
    writeSettings("defaultPorts",
                  R"({"inputs":[")" + synth + R"( 0"],"outputs":[")" + synth + R"( 0"]})");
    start();
    ASSERT_TRUE(waitForLog("open", "out " + synth)) << logText();
    ASSERT_TRUE(waitForLog("open", "in " + synth)) << logText();
    const auto click = [&](POINT at) { clickInEditor(at); };
    const auto right = [](POINT at, int by) { return POINT{at.x + by, at.y}; };
    const auto dumpOf = [&](const char* outcome, const SysexAddress& address) {
        return doublelog::dumpOf(log(), synth, outcome, address);
    };

    // One object asked for and sent back: the device gets the very dump it gave (or, where the
    // program rewrites fields, one of the same name).
    const auto roundTrip = [&](POINT page, POINT request, const SysexAddress& address,
                               const std::string& name, bool exact) {
        SCOPED_TRACE(name);
        click(page);
        click(request);
        std::string answered;
        ASSERT_TRUE(wintest::waitUntil(
            [&] { return !(answered = dumpOf("answered", address)).empty(); }, idle))
            << "the request never reached the device; the double's log:\n"
            << logText();
        EXPECT_EQ(doublelog::nameIn(answered), name);
        // The answer takes its time on the cable.
        EXPECT_TRUE(wintest::waitUntil(
            [&] { return doublelog::answerDelivered(log(), synth); }, idle));
        click(right(request, 20));
        std::string stored;
        EXPECT_TRUE(
            wintest::waitUntil([&] { return !(stored = dumpOf("stored", address)).empty(); }, idle))
            << "the send never reached the device; the double's log:\n"
            << logText();
        if (exact)
            EXPECT_EQ(stored, answered) << "the dump sent back is not the one received";
        else
            EXPECT_EQ(doublelog::nameIn(stored), name) << "the dump sent back lost the name";
    };
    ASSERT_NO_FATAL_FAILURE(roundTrip(buttons.objectPage, buttons.objectRequest, buttons.object,
                                      buttons.objectName, buttons.objectExact));
    if (buttons.object.kind == kObjectPerformance) {
        // The performance dump of 1767 bytes both ways, delivered whole.
        EXPECT_GE(logCount("sent", synth + " 1767"), 1) << logText();
        EXPECT_GE(logCount("handled", synth + " stored 1767"), 1) << logText();
    }
    ASSERT_NO_FATAL_FAILURE(
        roundTrip(buttons.soundPage, buttons.soundRequest, {kObjectSound, 127, 1}, "WINE127", true));

    // The whole bank requested: each of its 128 sounds answered, at the device's pace.
    click(buttons.bankPage);
    if (buttons.bankRow.x) click(buttons.bankRow);
    click(buttons.bankRequest);
    const auto allOf = [&](const char* outcome, std::vector<std::string>& dumps) {
        const std::vector<doublelog::Line> now = log();
        for (int i = 0; i < 128; ++i)
            if (dumps[std::size_t(i)].empty() &&
                (dumps[std::size_t(i)] =
                     doublelog::dumpOf(now, synth, outcome, doublelog::bankSlot(buttons, i)))
                    .empty())
                return false;
        return true;
    };
    std::vector<std::string> answered(128);
    ASSERT_TRUE(wintest::waitUntil([&] { return allOf("answered", answered); }, idle,
                                   std::chrono::seconds(120)))
        << "the bank request did not ask for every sound; the double's log:\n"
        << logText();
    // The rack then asks for the bank's performances, which the device does not hold; the
    // transfer is over once the last answer has gone and the device hears nothing more.
    EXPECT_TRUE(wintest::waitUntil(
        [&] { return logCount("handled", synth + " missing") >= buttons.bankPerformances; }, idle,
        std::chrono::seconds(60)))
        << logText();
    EXPECT_TRUE(waitForQuiet(std::chrono::seconds(2))) << logText();

    // The device forgets the bank and refuses the first dump it gets once: the bank sent back
    // fills it again with the same dumps, the refused one sent again.
    const int readings = logCount("config", "");
    configure({device, "empty " + std::to_string(buttons.bank), "nak-dumps 1"});
    ASSERT_TRUE(wintest::waitUntil([&] { return logCount("config", "") > readings; }, idle))
        << "the double did not read its new configuration";
    click(right(buttons.bankRequest, buttons.bankSendOffset));
    std::vector<std::string> stored(128);
    EXPECT_TRUE(wintest::waitUntil([&] { return allOf("stored", stored); }, idle,
                                   std::chrono::seconds(120)))
        << "the bank send did not store every sound; the double's log:\n"
        << logText();
    EXPECT_EQ(stored, answered) << "the bank came back changed";
    EXPECT_EQ(logCount("handled", synth + " bad checksum"), 1) << logText();
    EXPECT_EQ(logCount("lost", synth), 0) << logText();
    EXPECT_EQ(logCount("handled", synth + " rejected"), 0) << logText();
    EXPECT_EQ(alertBox(), nullptr) << "a warning box came up";
    // The page once the transfer is over, for a look.
    waitForQuiet(std::chrono::seconds(2));
    wintest::writePicture(wintest::readWindow(main),
                          std::string(QV_SCREENSHOT_DIR) + "/win-midi-" + product().title +
                              build().name + "-bank.png");
    stop();
}

// A port the program holds already (ticked in MIDI Setup) chosen under SETUP -> Sysex Out: the
// plug-in object cannot open it and says so in one alert; the page shows "HOST" again (the
// picture) and the setting keeps "HOST", so the next start neither warns again nor takes the
// port from MIDI Setup.
TEST_P(ProgramMidi, APortHeldElsewhereChosenOnTheSetupPageIsNotSaved) {
    const std::string synth = port("Taken");
    const bool keyboard = product().title == std::string("Parlune");
    configure({"synth " + synth + (keyboard ? " 2" : " 0")});
    writeSettings("globals", R"({"Sysex In":"HOST","Sysex Out":"HOST"})");
    writeSettings("defaultPorts", R"({"inputs":[],"outputs":[")" + synth + R"( 0"]})");
    start();
    ASSERT_TRUE(waitForLog("open", "out " + synth)) << logText();
    const auto click = [&](POINT at) { clickInEditor(at); };
    // The SETUP button, then the Sysex Out row; its pop-up lists "HOST", a separator and the
    // port: the second entry down is the port.
    click({916, 16});
    click(keyboard ? kKeyboardSysexOutRow : kRackSysexOutRow);
    keys({"Down", "Down", "Return"});
    HWND box = nullptr;
    const bool boxShown =
        wintest::waitUntil([&] { return (box = alertBox()) != nullptr; }, idle);
    if (!boxShown)
        wintest::writePicture(wintest::readWindow(main),
                              std::string(QV_SCREENSHOT_DIR) + "/win-midi-" + product().title +
                                  build().name + "-setup-no-alert.png");
    ASSERT_TRUE(boxShown) << "no warning box; the program's windows: " << programWindows()
                          << "\nthe double's log:\n"
                          << logText();
    const std::wstring texts = childTexts(box);
    EXPECT_NE(texts.find(L"Error: cannot open MIDI port as it is already in use.\n."),
              std::wstring::npos)
        << narrow(texts);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(wintest::waitUntil([&] { return !IsWindow(box); }, idle));
    EXPECT_EQ(logCount("close", "out " + synth), 0) << "MIDI Setup's port was let go";
    // The page once the box is answered, for a look: the row reads HOST.
    waitForQuiet(std::chrono::milliseconds(500));
    wintest::writePicture(wintest::readWindow(main),
                          std::string(QV_SCREENSHOT_DIR) + "/win-midi-" + product().title +
                              build().name + "-setup-refused.png");
    EXPECT_EQ(alertBox(), nullptr) << "a second warning box came up";
    stop();
    const std::string globals = readSettings("globals");
    EXPECT_NE(globals.find("Sysex Out"), std::string::npos) << globals;
    EXPECT_EQ(globals.find(synth), std::string::npos) << "the refused port was saved: " << globals;
    EXPECT_NE(readSettings("defaultPorts").find(synth), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramMidi,
    ::testing::Combine(::testing::Values(kTobrace, kParlune), ::testing::Values(kBuild64, kBuild32)),
    [](const ::testing::TestParamInfo<std::tuple<Product, Build>>& info) {
        return std::string(std::get<0>(info.param).title) + std::get<1>(info.param).name;
    });

}  // namespace
