// The standalone programs built for Windows: the 32-bit deliverables of build/win32 and, where
// Wine starts no 32-bit program, their 64-bit builds of the same sources (test peers, never
// packaged). Started under Wine on the test run's X display and driven from outside as a user
// would, each product's: the main window with the editor and the native menu, About by the menu and
// by Alt+?, MIDI Setup with its two port lists (empty here: these tests run without the MIDI test
// double), File / Exit, the close button and the end of the session (in a Wine prefix of its own)
// saving the state file, a changed page coming back at the next start (an alert's box and the
// ports are tested with the MIDI tests, tests/windows/midi).
// Each test points the program's settings at a registry key of its own (deleted after it) and
// leaves pictures of what it saw in $QV_LOG_DIR (win-*.png).

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"
#include "support/WinDisplay.h"

namespace {

struct Product {
    const char* title;
    const wchar_t* wideTitle;
    const wchar_t* windowClass;
    const wchar_t* program;
    int secondPageX;  // a header button that shows another page (the editor's x; y is 16)
};

// The rack editor's SOUND tab; the keyboard editor's Sound page button.
const Product kTobrace{"Tobrace", L"Tobrace", L"TOBRACE", L"Tobrace-StandaloneMIDI.exe", 487};
const Product kParlune{"Parlune", L"Parlune", L"PARLUNE", L"Parlune-StandaloneMIDI.exe", 488};

std::string lowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Where a test's pictures go.
std::string picturePath(const std::string& name) {
    const char* dir = std::getenv("QV_LOG_DIR");
    std::string folder = dir && *dir ? dir : ".";
    // A folder of the Linux side is on Wine's drive of the root.
    if (folder[0] == '/') folder = "Z:" + folder;
    return folder + "/" + name;
}

std::wstring textOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, int(std::size(text)));
    return text;
}

// Whether a window of that title (or one of its children, for dialog texts) exists.
HWND findTopLevel(const std::wstring& title) { return FindWindowW(nullptr, title.c_str()); }

bool hasChildWithText(HWND parent, const std::wstring& text) {
    struct Search {
        std::wstring text;
        bool found = false;
    } search{text};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (textOf(child) == s->text) s->found = true;
            return !s->found;
        },
        LPARAM(&search));
    return search.found;
}

class WindowsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        if (const std::string why = wintest::programsSkipReason(); !why.empty()) GTEST_SKIP() << why;
        home = std::make_unique<testsupport::IsolatedHome>();
    }

    void TearDown() override {
        if (HasFailure() && main && IsWindow(main))
            wintest::writePicture(mainPicture(), picturePath("win-failed-main.png"));
        child.reset();
        home.reset();
    }

    // The state file the program writes (in the documents folder, as the Linux program).
    std::wstring statePath(const Product& p) const {
        const std::string path = wintest::programStatePath(p.title);
        return std::wstring(path.begin(), path.end());
    }

    // Starts the program and waits until its main window shows the editor.
    void start(const Product& p) {
        product = &p;
        const std::wstring path =
            wintest::programsUnderTest(QV_WIN32_PRODUCTS_DIR) + L"\\" + p.program;
        child = std::make_unique<wintest::ChildProgram>();
        ASSERT_TRUE(child->start(L"\"" + path + L"\"")) << "cannot start the program";
        ASSERT_TRUE(wintest::waitUntil(
            [&] {
                main = FindWindowW(p.windowClass, p.wideTitle);
                return main && IsWindowVisible(main);
            },
            idle))
            << "no main window of class and title " << p.title;
        ASSERT_TRUE(wintest::waitUntil([&] { return editorWindow() != nullptr; }, idle))
            << "the editor did not open in the main window";
        ASSERT_TRUE(wintest::waitUntil([&] { return editorDrawn(); }, idle))
            << "the editor never drew";
    }

    HWND editorWindow() const { return main ? GetWindow(main, GW_CHILD) : nullptr; }

    // What the screen shows of the main window's client area (the editor's window on it).
    wintest::ScreenPicture mainPicture() const {
        RECT client{};
        GetClientRect(main, &client);
        POINT origin{0, 0};
        ClientToScreen(main, &origin);
        return wintest::readScreen(origin.x, origin.y, client.right, client.bottom);
    }

    // The editor's area of the screen is a picture, not one colour.
    bool editorDrawn() const {
        const wintest::ScreenPicture picture = mainPicture();
        if (picture.width < 100 || picture.height < 100) return false;
        int differing = 0;
        const std::uint32_t first = picture.at(picture.width / 2, picture.height / 2);
        for (int y = 4; y < picture.height; y += picture.height / 12)
            for (int x = 4; x < picture.width; x += picture.width / 12)
                if (picture.at(x, y) != first) ++differing;
        return differing > 10;
    }

    // Gives the main window the keyboard: a click on an empty corner of the editor (its window
    // passes the menu keys on to the main window's menu).
    void focusMain() {
        RECT r{};
        GetWindowRect(editorWindow(), &r);
        ASSERT_TRUE(wintest::xdotool({"mousemove", std::to_string(r.right - 30),
                                      std::to_string(r.bottom - 8), "click", "1"}));
        ASSERT_TRUE(wintest::waitUntil([&] { return GetForegroundWindow() == main; }, idle))
            << "the main window did not come to the front";
        wintest::pumpMessages(200);
    }

    void keys(std::initializer_list<std::string> names) {
        std::vector<std::string> arguments{"key", "--delay", "80"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        ASSERT_TRUE(wintest::xdotool(arguments));
    }

    // Opens a menu of the bar with Alt and its letter, waiting until the menu shows, then types
    // what chooses in it.
    void menu(const std::string& altKey, std::initializer_list<std::string> choose) {
        keys({altKey});
        ASSERT_TRUE(
            wintest::waitUntil([&] { return FindWindowW(L"#32768", nullptr) != nullptr; }, idle))
            << altKey << " opened no menu";
        std::vector<std::string> arguments{"key", "--delay", "80"};
        arguments.insert(arguments.end(), choose.begin(), choose.end());
        ASSERT_TRUE(wintest::xdotool(arguments));
    }

    HWND waitForWindow(const std::wstring& title) {
        HWND found = nullptr;
        wintest::waitUntil([&] { return (found = findTopLevel(title)) != nullptr; }, idle);
        return found;
    }

    bool waitGone(const std::wstring& title) {
        return wintest::waitUntil([&] { return findTopLevel(title) == nullptr; }, idle);
    }

    bool waitExited() {
        return wintest::waitUntil([&] { return !child->running(); }, idle);
    }

    // Clicks the header button that shows another page and waits until the editor shows it;
    // `changed` is what the screen shows then.
    void showSecondPage(wintest::ScreenPicture& changed) {
        RECT editor{};
        GetWindowRect(editorWindow(), &editor);
        const wintest::ScreenPicture before = mainPicture();
        ASSERT_TRUE(
            wintest::xdotool({"mousemove", std::to_string(editor.left + product->secondPageX),
                              std::to_string(editor.top + 16), "click", "1"}));
        ASSERT_TRUE(wintest::waitUntil(
            [&] {
                changed = mainPicture();
                return changed.pixels != before.pixels;
            },
            idle))
            << "the page did not change";
        wintest::pumpMessages(500);
        changed = mainPicture();
    }

    // The restarted program shows what `changed` showed (but for 1 % of the pixels); a picture
    // of it goes to `picture`.
    void expectShowing(const wintest::ScreenPicture& changed, const std::string& picture) {
        wintest::pumpMessages(500);
        int differing = 0;
        wintest::ScreenPicture again;
        wintest::waitUntil(
            [&] {
                again = mainPicture();
                if (again.width != changed.width || again.height != changed.height) return false;
                differing = 0;
                for (std::size_t i = 0; i < again.pixels.size(); ++i)
                    if ((again.pixels[i] & 0xffffff) != (changed.pixels[i] & 0xffffff)) ++differing;
                return differing < int(again.pixels.size() / 100);
            },
            idle);
        EXPECT_LT(differing, int(again.pixels.size() / 100))
            << "the restarted program does not show the page it was left on";
        wintest::writePicture(again, picturePath(picture));
    }

    std::unique_ptr<testsupport::IsolatedHome> home;
    std::unique_ptr<wintest::ChildProgram> child;
    const Product* product = nullptr;
    HWND main = nullptr;
    std::function<void()> idle = [] { wintest::pumpMessages(20); };
};

TEST_F(WindowsProgram, MainWindowHoldsTheEditorUnderTheNativeMenu) {
    for (const Product* p : {&kTobrace, &kParlune}) {
        SCOPED_TRACE(p->title);
        start(*p);
        HMENU menu = GetMenu(main);
        ASSERT_NE(menu, nullptr) << "the main window has no menu bar";
        // The client area is the editor's size: the editor fills it.
        RECT client{}, editor{};
        GetClientRect(main, &client);
        GetClientRect(editorWindow(), &editor);
        EXPECT_EQ(client.right, editor.right);
        EXPECT_EQ(client.bottom, editor.bottom);
        EXPECT_TRUE(wintest::writePicture(mainPicture(),
                                          picturePath("win-" + lowerCase(p->title) + "-main.png")));
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_TRUE(waitExited());
        main = nullptr;
    }
}

// The tests below run for each product's program.
class EachWindowsProgram : public WindowsProgram, public ::testing::WithParamInterface<Product> {
protected:
    std::string lower() const { return lowerCase(GetParam().title); }
    std::wstring aboutTitle() const { return L"About " + std::wstring(GetParam().wideTitle); }
    std::wstring setupTitle() const { return std::wstring(GetParam().wideTitle) + L" MIDI Setup"; }
    // The caption of the program's alerts: maker and product.
    std::wstring alertCaption() const { return L"Qorvane " + std::wstring(GetParam().wideTitle); }
};

TEST_P(EachWindowsProgram, AboutOpensFromTheHelpMenuAndWithAltQuestionMark) {
    const Product& p = GetParam();
    start(p);
    // The Help menu by keyboard, then its one item.
    focusMain();
    menu("alt+h", {"Return"});
    HWND about = waitForWindow(aboutTitle());
    ASSERT_NE(about, nullptr) << "Alt+H, Return opened no About box";
    EXPECT_TRUE(hasChildWithText(about, std::wstring(p.wideTitle) + L" Version 1.02"));
    EXPECT_TRUE(hasChildWithText(about, L"Copyright (C) Qorvane"));
    EXPECT_TRUE(wintest::writePicture(wintest::readWindow(about),
                                      picturePath("win-" + lower() + "-about.png")));
    keys({"Return"});
    ASSERT_TRUE(waitGone(aboutTitle())) << "OK did not close the About box";

    // The accelerator, also while the editor has the keyboard.
    HWND editor = editorWindow();
    RECT r{};
    GetWindowRect(editor, &r);
    ASSERT_TRUE(wintest::xdotool({"mousemove", std::to_string(r.right - 30),
                                  std::to_string(r.bottom - 8), "click", "1"}));
    keys({"alt+question"});
    ASSERT_NE(waitForWindow(aboutTitle()), nullptr) << "Alt+? opened no About box";
    keys({"Escape"});
    EXPECT_TRUE(waitGone(aboutTitle()));

    // The mouse: a click on "File" at the menu bar's left end opens its menu (a pop-up window
    // of the system's menu class); from there the arrow keys walk to Help and its item.
    POINT origin{0, 0};
    ClientToScreen(main, &origin);
    const int x = origin.x + 14;
    const int y = origin.y - GetSystemMetrics(SM_CYMENU) / 2;
    ASSERT_TRUE(wintest::xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
    ASSERT_TRUE(wintest::waitUntil([&] { return FindWindowW(L"#32768", nullptr) != nullptr; }, idle))
        << "a click on File opened no menu";
    keys({"Right", "Right", "Return"});
    ASSERT_NE(waitForWindow(aboutTitle()), nullptr)
        << "the menu opened by the mouse gave no About box";
    keys({"Return"});
    EXPECT_TRUE(waitGone(aboutTitle()));
}

TEST_P(EachWindowsProgram, MidiSetupListsNoPortsWithoutError) {
    start(GetParam());
    focusMain();
    menu("alt+o", {"Return"});
    HWND setup = waitForWindow(setupTitle());
    ASSERT_NE(setup, nullptr) << "Alt+O, Return opened no MIDI Setup dialog";
    HWND inputs = GetDlgItem(setup, 11);
    HWND outputs = GetDlgItem(setup, 12);
    ASSERT_NE(inputs, nullptr) << "no input list";
    ASSERT_NE(outputs, nullptr) << "no output list";
    EXPECT_EQ(SendMessageW(inputs, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(outputs, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(hasChildWithText(setup, L"MIDI Inputs:"));
    EXPECT_TRUE(hasChildWithText(setup, L"MIDI Outputs:"));
    EXPECT_TRUE(wintest::writePicture(wintest::readWindow(setup),
                                      picturePath("win-" + lower() + "-midisetup.png")));
    keys({"Return"});
    EXPECT_TRUE(waitGone(setupTitle()));
    // No warning box came up meanwhile.
    EXPECT_EQ(findTopLevel(alertCaption()), nullptr);
}

TEST_P(EachWindowsProgram, ExitAndTheCloseButtonSaveTheStateAndAChangedPageComesBack) {
    const Product& p = GetParam();
    const std::wstring state = statePath(p);
    DeleteFileW(state.c_str());

    // File / Exit by keyboard.
    start(p);
    focusMain();
    menu("alt+f", {"x"});
    ASSERT_TRUE(waitExited()) << "File / Exit did not end the program";
    EXPECT_NE(GetFileAttributesW(state.c_str()), INVALID_FILE_ATTRIBUTES)
        << "no state file after File / Exit";

    // The close button, after a click on a header button that shows another page.
    DeleteFileW(state.c_str());
    start(p);
    wintest::ScreenPicture changed;
    ASSERT_NO_FATAL_FAILURE(showSecondPage(changed));
    // What the caption's close button sends.
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(waitExited()) << "the close button did not end the program";
    EXPECT_NE(GetFileAttributesW(state.c_str()), INVALID_FILE_ATTRIBUTES)
        << "no state file after the close button";

    // The next start shows the page it was left on.
    start(p);
    expectShowing(changed, "win-" + lower() + "-restored.png");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitExited());
    main = nullptr;
}

// The end of the session (log-off, shutdown) asks each program's windows whether it may end
// (WM_QUERYENDSESSION), tells them whether it does (WM_ENDSESSION) and then ends the programs
// without closing their windows. Wine's `wineboot --end-session` does this to every program with
// a window in the prefix, so the test runs only in a prefix of its own
// (tests/windows/own_prefix.sh sets QV_OWN_WINEPREFIX).
TEST_P(EachWindowsProgram, TheEndOfTheSessionSavesTheStateAndTheChangedPageComesBack) {
    const char* own = std::getenv("QV_OWN_WINEPREFIX");
    if (!own || !*own)
        GTEST_SKIP() << "ends the Wine session of its prefix: runs only in a prefix of its own";
    const Product& p = GetParam();
    const std::wstring state = statePath(p);
    DeleteFileW(state.c_str());
    start(p);
    wintest::ScreenPicture changed;
    ASSERT_NO_FATAL_FAILURE(showSecondPage(changed));

    // An end that another program refused: the program lets the session end, then is told that
    // it goes on, and keeps its editor and the state unsaved.
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer),
              0);
    EXPECT_NE(answer, 0u) << "the program refused the end of the session";
    ASSERT_NE(SendMessageTimeoutW(main, WM_ENDSESSION, FALSE, 0, SMTO_ABORTIFHUNG, 10000, &answer),
              0);
    wintest::pumpMessages(300);
    EXPECT_TRUE(child->running());
    EXPECT_NE(editorWindow(), nullptr) << "a session end called off closed the editor";
    EXPECT_EQ(GetFileAttributesW(state.c_str()), INVALID_FILE_ATTRIBUTES)
        << "a session end called off wrote the state file";

    // The session ends.
    wintest::ChildProgram wineboot;
    ASSERT_TRUE(wineboot.start(L"wineboot.exe --end-session")) << "cannot start wineboot";
    ASSERT_TRUE(
        wintest::waitUntil([&] { return !wineboot.running(); }, idle, std::chrono::seconds(120)))
        << "wineboot --end-session did not finish";
    EXPECT_TRUE(waitExited()) << "the program outlived the end of the session";
    main = nullptr;
    EXPECT_NE(GetFileAttributesW(state.c_str()), INVALID_FILE_ATTRIBUTES)
        << "no state file after the end of the session";

    // The next start shows the page the session ended on.
    start(p);
    expectShowing(changed, "win-" + lower() + "-session-restored.png");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitExited());
    main = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Products, EachWindowsProgram, ::testing::Values(kTobrace, kParlune),
                         [](const ::testing::TestParamInfo<Product>& info) {
                             return std::string(info.param.title);
                         });

}  // namespace
