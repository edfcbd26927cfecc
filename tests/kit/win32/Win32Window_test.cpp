// The Windows window connection on Wine's X11 windows: what a user does with xdotool reaches
// the kit as its events, and what the kit presents is what the screen shows.

#include "platform/win32/Win32Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/vst2/AEffect.h"
#include "platform/Window.h"
#include "platform/win32/GuiText.h"
#include "platform/win32/WideText.h"
#include "support/WinDisplay.h"

namespace {

std::string utf8Of(std::wstring_view wide) {
    std::string text;
    platform::win32::toUtf8(wide, text);
    return text;
}

using platform::WindowEvent;
using platform::WindowEventType;
using T = WindowEventType;

// One window of its own connection, with every event it got.
struct Recorded {
    std::unique_ptr<platform::Window> window;
    std::vector<WindowEvent> events;

    HWND hwnd() const { return static_cast<platform::Win32Window&>(*window).handle(); }
    bool has(T type) const {
        return std::any_of(events.begin(), events.end(),
                           [&](const WindowEvent& e) { return e.type == type; });
    }
    std::vector<WindowEvent> of(T type) const {
        std::vector<WindowEvent> out;
        for (const WindowEvent& e : events)
            if (e.type == type) out.push_back(e);
        return out;
    }
};

class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        connection = platform::openSystemConnection();
        ASSERT_NE(connection, nullptr);
    }

    // A top-level window at (x, y) of the screen, shown, once the system showed it.
    std::unique_ptr<Recorded> open(int x, int y, int width = 240, int height = 160,
                                   bool popup = false) {
        auto r = std::make_unique<Recorded>();
        platform::WindowOptions options;
        options.rect = {x, y, width, height};
        options.title = "Win32WindowTest";
        options.overrideRedirect = popup;
        r->window = connection->createWindow(options);
        if (!r->window) return nullptr;
        Recorded* self = r.get();
        r->window->onEvent = [self](const WindowEvent& e) { self->events.push_back(e); };
        r->window->show();
        if (!until([&] { return self->has(T::Expose); })) return nullptr;
        // Wine's window is on the X display once its picture is; the pointer then reaches it.
        fill(*r, 0xff303030);
        return r;
    }

    bool until(const std::function<bool()>& done) {
        return wintest::waitUntil(done, [this] { connection->waitAndDispatch(20); });
    }

    // Presents one colour over the whole window.
    void fill(Recorded& r, std::uint32_t colour) {
        const platform::WindowRect rect = r.window->screenRect();
        std::vector<std::uint32_t> pixels(std::size_t(rect.width) * std::size_t(rect.height),
                                          colour);
        r.window->present(reinterpret_cast<const std::uint8_t*>(pixels.data()), rect.width,
                          rect.height, rect.width * 4, {{0, 0, rect.width, rect.height}});
    }

    // Clicks (or presses) at the window's point with xdotool, in screen coordinates.
    bool pointerAt(Recorded& r, int x, int y, std::vector<std::string> then) {
        const platform::WindowRect s = r.window->screenRect();
        std::vector<std::string> arguments = {"mousemove", std::to_string(s.x + x),
                                              std::to_string(s.y + y)};
        arguments.insert(arguments.end(), then.begin(), then.end());
        return wintest::xdotool(arguments);
    }

    // Sends the UTF-16 units as Unicode keys to the focused window.
    static bool typeUnicode(const wchar_t* units) {
        std::vector<INPUT> inputs;
        for (const wchar_t* u = units; *u; ++u) {
            for (const DWORD flags :
                 {DWORD(KEYEVENTF_UNICODE), DWORD(KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)}) {
                INPUT input{};
                input.type = INPUT_KEYBOARD;
                input.ki.wScan = *u;
                input.ki.dwFlags = flags;
                inputs.push_back(input);
            }
        }
        return SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
    }

    bool focus(Recorded& r) {
        r.window->takeFocus();
        return until([&] { return GetFocus() == r.hwnd(); });
    }

    std::unique_ptr<platform::WindowConnection> connection;
};

TEST_F(Win32WindowTest, APresentedPictureIsWhatTheScreenShowsAndPaintingAsksForItAgain) {
    auto r = open(120, 140, 200, 120);
    ASSERT_NE(r, nullptr) << "the window was never shown";
    const platform::WindowRect at = r->window->screenRect();
    EXPECT_EQ(at.width, 200);
    EXPECT_EQ(at.height, 120);

    // Left half red, right half blue, a green square in the middle presented as a dirty part.
    std::vector<std::uint32_t> pixels(200 * 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            pixels[std::size_t(y * 200 + x)] = x < 100 ? 0xffff0000 : 0xff0000ff;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels.data());
    r->window->present(bytes, 200, 120, 800, {{0, 0, 200, 120}});
    for (int y = 40; y < 80; ++y)
        for (int x = 80; x < 120; ++x) pixels[std::size_t(y * 200 + x)] = 0xff00ff00;
    // Only the square is dirty: a pixel outside it keeps the colour of the first present.
    pixels[0] = 0xffffffff;
    r->window->present(bytes, 200, 120, 800, {{80, 40, 40, 40}});

    wintest::ScreenPicture shown;
    EXPECT_TRUE(until([&] {
        shown = wintest::readWindow(r->hwnd());
        return shown.width == 200 && shown.at(100, 60) == 0x00ff00;
    })) << "the screen never showed the picture";
    ASSERT_EQ(shown.width, 200);
    EXPECT_EQ(shown.at(0, 0), 0xff0000u);
    EXPECT_EQ(shown.at(20, 100), 0xff0000u);
    EXPECT_EQ(shown.at(180, 10), 0x0000ffu);
    EXPECT_EQ(shown.at(81, 41), 0x00ff00u);
    EXPECT_EQ(shown.at(79, 41), 0xff0000u);

    // Covered and shown again, the window asks for its picture: an Expose of the uncovered part.
    r->events.clear();
    InvalidateRect(r->hwnd(), nullptr, FALSE);
    EXPECT_TRUE(until([&] { return r->has(T::Expose); }));
    const WindowEvent expose = r->of(T::Expose).front();
    EXPECT_EQ(expose.rect.width, 200);
    EXPECT_EQ(expose.rect.height, 120);
}

TEST_F(Win32WindowTest, ClicksArriveAsPressAndReleaseAndTwoQuickOnesAsADoubleClick) {
    auto r = open(100, 100);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(pointerAt(*r, 50, 40, {"click", "1"}));
    ASSERT_TRUE(until([&] { return r->has(T::ButtonUp); })) << "no release arrived";
    EXPECT_TRUE(r->has(T::Enter));
    const WindowEvent down = r->of(T::ButtonDown).front();
    EXPECT_EQ(down.x, 50);
    EXPECT_EQ(down.y, 40);
    EXPECT_EQ(down.buttons & platform::kWindowLeftButton, platform::kWindowLeftButton);
    EXPECT_EQ(down.buttons & platform::kWindowDoubleClick, 0);
    // The last pointer position is the screen's.
    int x = 0;
    int y = 0;
    std::int32_t buttons = 0;
    connection->lastPointer(x, y, buttons);
    EXPECT_EQ(x, r->window->screenRect().x + 50);

    // A right click, then two left ones within the system's time.
    ASSERT_TRUE(pointerAt(*r, 60, 40, {"click", "3"}));
    ASSERT_TRUE(until([&] { return r->of(T::ButtonUp).size() >= 2; }));
    EXPECT_EQ(r->of(T::ButtonDown)[1].buttons & platform::kWindowRightButton,
              platform::kWindowRightButton);
    r->events.clear();
    ASSERT_TRUE(pointerAt(*r, 70, 50, {"click", "--repeat", "2", "--delay", "60", "1"}));
    ASSERT_TRUE(until([&] { return r->of(T::ButtonUp).size() >= 2; }));
    const auto presses = r->of(T::ButtonDown);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].buttons & platform::kWindowDoubleClick, 0);
    EXPECT_EQ(presses[1].buttons & platform::kWindowDoubleClick, platform::kWindowDoubleClick);

    // Leaving the window is heard.
    ASSERT_TRUE(wintest::xdotool({"mousemove", "5", "5"}));
    EXPECT_TRUE(until([&] { return r->has(T::Leave); }));
}

TEST_F(Win32WindowTest, TheWheelGivesStepsOnBothAxes) {
    auto r = open(140, 120);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(focus(*r));
    ASSERT_TRUE(pointerAt(*r, 30, 30, {}));
    // Buttons 4 and 5 are the vertical wheel, 6 and 7 the horizontal one.
    const struct {
        const char* button;
        int axis;
        float distance;
    } cases[] = {{"4", 1, 1.0f}, {"5", 1, -1.0f}, {"6", 0, 1.0f}, {"7", 0, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        r->events.clear();
        ASSERT_TRUE(pointerAt(*r, 30, 30, {"click", c.button}));
        ASSERT_TRUE(until([&] { return r->has(T::Wheel); })) << "no wheel event";
        const WindowEvent wheel = r->of(T::Wheel).front();
        EXPECT_EQ(wheel.axis, c.axis);
        EXPECT_EQ(wheel.distance, c.distance);
        EXPECT_EQ(wheel.x, 30);
        EXPECT_EQ(wheel.y, 30);
    }
}

TEST_F(Win32WindowTest, KeysGiveTheKitsKeyCodesAndTheirText) {
    auto r = open(160, 160);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(focus(*r)) << "the window did not take the focus";
    EXPECT_TRUE(until([&] { return r->has(T::FocusIn); }));
    ASSERT_TRUE(pointerAt(*r, 20, 20, {}));
    const struct {
        const char* keys;
        int virtualKey;
        std::uint32_t character;
        const char* text;
        std::int32_t modifiers;
    } cases[] = {
        {"a", 0, 'a', "a", 0},
        {"shift+a", 0, 'a', "A", platform::kWindowShift},
        {"ctrl+b", 0, 'b', "", platform::kWindowControl},
        {"Return", VKEY_RETURN, 0, "", 0},
        {"space", VKEY_SPACE, ' ', " ", 0},
        {"F5", VKEY_F5, 0, "", 0},
        {"Left", VKEY_LEFT, 0, "", 0},
        {"BackSpace", VKEY_BACK, 0, "", 0},
        {"KP_Add", VKEY_ADD, 0, "+", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        r->events.clear();
        ASSERT_TRUE(wintest::xdotool({"key", "--clearmodifiers", c.keys}));
        ASSERT_TRUE(until([&] { return r->has(T::KeyUp) && r->has(T::KeyDown); }));
        // The last press is the key's (the modifier's own comes first).
        const WindowEvent down = r->of(T::KeyDown).back();
        EXPECT_EQ(down.virtualKey, c.virtualKey);
        EXPECT_EQ(down.character, c.character);
        EXPECT_EQ(down.text, c.text);
        EXPECT_EQ(down.buttons & (platform::kWindowShift | platform::kWindowControl), c.modifiers);
    }

    // Text beyond the keyboard's keys comes as Unicode keys (as input methods and on-screen
    // keyboards send it; xdotool's remapped keys do not reach Wine): one character of the first
    // plane, one beyond it (a surrogate pair, its halves two keys), each its UTF-8 text.
    for (const wchar_t* units : {L"\u00e9", L"\u20ac", L"\U0001f3b9"}) {
        const std::string expected = utf8Of(units);
        SCOPED_TRACE(expected);
        r->events.clear();
        ASSERT_TRUE(typeUnicode(units));
        std::string typed;
        EXPECT_TRUE(until([&] {
            typed.clear();
            for (const WindowEvent& e : r->of(T::KeyDown)) typed += e.text;
            return typed == expected;
        })) << "typed \""
            << typed << "\"";
        EXPECT_EQ(r->of(T::KeyDown).size(), 1u);
    }
}

TEST_F(Win32WindowTest, FocusMovesBetweenWindowsAndComesBack) {
    auto a = open(100, 100);
    auto b = open(420, 100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(focus(*a));
    EXPECT_TRUE(until([&] { return a->has(T::FocusIn); }));
    a->events.clear();
    ASSERT_TRUE(focus(*b));
    EXPECT_TRUE(until([&] { return a->has(T::FocusOut) && b->has(T::FocusIn); }));
    b->window->giveBackFocus();
    EXPECT_TRUE(until([&] { return GetFocus() == a->hwnd(); }));
}

TEST_F(Win32WindowTest, AGrabHoldsThePointerOutsideAndItsLossIsReported) {
    auto a = open(100, 100);
    auto b = open(420, 100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(a->window->grabPointer());
    // Outside the window, over the other one, the pointer's events still come to the grab.
    a->events.clear();
    ASSERT_TRUE(pointerAt(*a, 400, 30, {"click", "1"}));
    ASSERT_TRUE(until([&] { return a->has(T::ButtonUp); }));
    EXPECT_EQ(a->of(T::ButtonDown).front().x, 400);
    EXPECT_FALSE(b->has(T::ButtonDown));
    EXPECT_FALSE(a->has(T::GrabLost));

    // Another window taking the pointer ends the grab: the holder hears it.
    ASSERT_TRUE(b->window->grabPointer());
    EXPECT_TRUE(until([&] { return a->has(T::GrabLost); }));
    // Its own release is no loss.
    b->events.clear();
    b->window->ungrabPointer();
    connection->waitAndDispatch(50);
    EXPECT_FALSE(b->has(T::GrabLost));

    // Hiding the window that holds a grab ends it as well, as on X11.
    ASSERT_TRUE(b->window->grabPointer());
    b->window->hide();
    EXPECT_TRUE(until([&] { return b->has(T::Unmap) && b->has(T::GrabLost); }));
}

TEST_F(Win32WindowTest, PointerWarpCursorAndMonitorsAreTheScreens) {
    auto r = open(200, 200);
    ASSERT_NE(r, nullptr);
    r->window->warpPointer(17, 23);
    const platform::WindowRect s = r->window->screenRect();
    POINT at{};
    EXPECT_TRUE(until([&] { return GetCursorPos(&at) && at.x == s.x + 17 && at.y == s.y + 23; }));
    r->window->setPointerShape(platform::PointerShape::Hidden);
    r->window->setPointerShape(platform::PointerShape::HorizontalSize);

    const platform::WindowRect monitor = connection->monitorAt(s.x, s.y);
    EXPECT_EQ(monitor.x, 0);
    EXPECT_EQ(monitor.y, 0);
    EXPECT_EQ(monitor.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(monitor.height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GE(connection->screen().width, monitor.width);
}

TEST_F(Win32WindowTest, AChildWindowLivesInItsParentAndAClosedParentIsRefused) {
    auto host = open(100, 100, 300, 200);
    ASSERT_NE(host, nullptr);
    platform::WindowOptions options;
    options.parent = host->window->id();
    options.rect = {20, 30, 100, 50};
    auto child = connection->createWindow(options);
    ASSERT_NE(child, nullptr);
    child->show();
    const platform::WindowRect inHost = host->window->screenRect();
    const platform::WindowRect own = child->screenRect();
    EXPECT_EQ(own.x, inHost.x + 20);
    EXPECT_EQ(own.y, inHost.y + 30);
    EXPECT_EQ(own.width, 100);

    options.parent = 0x7ffff0;  // no window
    EXPECT_EQ(connection->createWindow(options), nullptr);
    options.parent = 0;
    options.rect = {0, 0, 0, 10};
    EXPECT_EQ(connection->createWindow(options), nullptr);
}

TEST_F(Win32WindowTest, TheCloseButtonAsksAndLeavesTheWindowOpen) {
    auto r = open(100, 100);
    ASSERT_NE(r, nullptr);
    PostMessageW(r->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(until([&] { return r->has(T::Close); }));
    EXPECT_TRUE(IsWindow(r->hwnd()));
}

}  // namespace
