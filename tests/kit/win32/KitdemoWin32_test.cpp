// The kitdemo program built for Windows, in a top-level window on Wine's X display, driven from
// outside as a user would: each test starts it, follows what it reports on standard output
// ("window <id>", "valueChanged <tag> <value>", "text <tag> <text>"), clicks and types with
// xdotool and looks at its windows through the system. A failing test leaves a PNG of the window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WinDisplay.h"

namespace {

// Where kitdemo puts its controls (its window's coordinates).
constexpr int kTextX = 120;     // the text field, 20,50 - 220,76
constexpr int kMenuX = 320;     // the option menu, 240,50 - 400,76
constexpr int kMessageX = 590;  // the button that opens the message box, 540,50 - 640,76
constexpr int kRowY = 63;
constexpr const wchar_t* kMessageTitle = L"Kit demo";

// The visible top-level windows of a process.
std::vector<HWND> windowsOf(DWORD process) {
    struct Search {
        DWORD process;
        std::vector<HWND> found;
    } search{process, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->process && IsWindowVisible(window)) s->found.push_back(window);
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

// Its pop-ups: undecorated windows of the kit (menus).
std::vector<HWND> popupsOf(DWORD process) {
    std::vector<HWND> popups;
    for (HWND w : windowsOf(process))
        if (GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP) popups.push_back(w);
    return popups;
}

class KitdemoWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        std::wstring path = QV_KITDEMO_PATH;
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        ASSERT_TRUE(demo.start(L"\"" + path + L"\"")) << "cannot start kitdemo";
        const std::string first = demo.readLine();
        ASSERT_EQ(first.rfind("window ", 0), 0u) << "kitdemo said \"" << first << "\"";
        window = reinterpret_cast<HWND>(
            static_cast<LONG_PTR>(static_cast<LONG>(std::stoul(first.substr(7)))));
        ASSERT_TRUE(IsWindow(window));
        GetWindowThreadProcessId(window, &process);
        ASSERT_TRUE(wintest::waitUntil([&] { return IsWindowVisible(window) != 0; }, idle));
        // Its picture is on the screen (the background is not black).
        ASSERT_TRUE(wintest::waitUntil(
            [&] {
                const wintest::ScreenPicture p = wintest::readWindow(window);
                return p.width > 0 && p.at(5, 5) != 0;
            },
            idle))
            << "kitdemo's window never showed its picture";
    }

    void TearDown() override {
        if (HasFailure() && window && IsWindow(window))
            wintest::writePicture(
                wintest::readWindow(window),
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-failed.png");
    }

    static void idle() { Sleep(20); }

    bool clickAt(int x, int y) {
        POINT at{x, y};
        ClientToScreen(window, &at);
        return wintest::xdotool(
            {"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }

    wintest::ChildProgram demo;
    HWND window = nullptr;
    DWORD process = 0;
};

TEST_F(KitdemoWin32, TheMenuPopsUpAndDownDownReturnChoosesTheSecondEntry) {
    ASSERT_TRUE(clickAt(kMenuX, kRowY));
    std::vector<HWND> popups;
    ASSERT_TRUE(wintest::waitUntil(
        [&] {
            popups = popupsOf(process);
            return !popups.empty();
        },
        idle))
        << "the click opened no pop-up";
    // The pointer goes beside the pop-up, so the keys alone pick: the first Down lights entry 0,
    // the second entry 1.
    RECT menu{};
    GetWindowRect(popups.back(), &menu);
    const int asideX = menu.left > 100 ? menu.left - 60 : menu.right + 60;
    ASSERT_TRUE(
        wintest::xdotool({"mousemove", std::to_string(asideX), std::to_string(menu.top + 10)}));
    ASSERT_TRUE(wintest::xdotool({"key", "--delay", "50", "Down", "Down", "Return"}));
    EXPECT_EQ(demo.lineStartingWith("valueChanged 2 "), "valueChanged 2 1");
    EXPECT_TRUE(wintest::waitUntil([&] { return popupsOf(process).empty(); }, idle))
        << "a pop-up window is still there";
}

TEST_F(KitdemoWin32, TheTextFieldTakesATypedNameOnReturn) {
    ASSERT_TRUE(clickAt(kTextX, kRowY));
    ASSERT_TRUE(wintest::xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(wintest::xdotool({"type", "--delay", "20", "Warm Pad"}));
    ASSERT_TRUE(wintest::xdotool({"key", "Return"}));
    EXPECT_EQ(demo.lineStartingWith("text 1 "), "text 1 Warm Pad");
}

TEST_F(KitdemoWin32, TheMessageBoxOpensOverTheWindowAndReturnClosesIt) {
    ASSERT_TRUE(clickAt(kMessageX, kRowY));
    EXPECT_EQ(demo.lineStartingWith("valueChanged 18 "), "valueChanged 18 1");
    HWND box = nullptr;
    ASSERT_TRUE(wintest::waitUntil(
        [&] {
            box = FindWindowW(nullptr, kMessageTitle);
            return box != nullptr && IsWindowVisible(box);
        },
        idle))
        << "no window titled \"Kit demo\" appeared";
    EXPECT_NE(box, window);
    // It stays above the program's window and takes the keyboard as it shows.
    EXPECT_EQ(GetWindow(box, GW_OWNER), window);
    EXPECT_TRUE(wintest::waitUntil([&] { return GetForegroundWindow() == box; }, idle))
        << "the message box never became the active window";
    ASSERT_TRUE(wintest::xdotool({"key", "Return"}));
    EXPECT_TRUE(
        wintest::waitUntil([&] { return FindWindowW(nullptr, kMessageTitle) == nullptr; }, idle))
        << "Return did not close the message box";
    EXPECT_TRUE(demo.running()) << "kitdemo ended with its message box";
    EXPECT_TRUE(IsWindowVisible(window));
}

}  // namespace
