// The scripted window system that the kit's headless tests stand on.

#include "platform/ScriptedWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/RunLoop.h"

namespace {

using platform::ScriptedConnection;
using platform::WindowEvent;
using platform::WindowEventType;
using platform::WindowRect;

// Fields without a parameter keep WindowEvent's defaults; a test that needs another one, such as
// virtualKey, sets it afterwards.
WindowEvent event(WindowEventType type, int x = 0, int y = 0, std::int32_t buttons = 0) {
    WindowEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    return e;
}

class ScriptedWindowTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setClockForTesting(&clock); }
    void TearDown() override { platform::setClockForTesting(nullptr); }

    // Opens a window whose events are appended to seen, until a test puts its own onEvent in
    // place. With a parent, rect counts from the parent's corner. The callback points to the
    // fixture, and the tests keep their windows as locals, so these go before the connection and
    // seen do.
    std::unique_ptr<platform::Window> open(const WindowRect& rect, unsigned long parent = 0) {
        platform::WindowOptions options;
        options.rect = rect;
        options.parent = parent;
        auto window = connection.createWindow(options);
        window->onEvent = [this](const WindowEvent& e) { seen.push_back(e); };
        return window;
    }

    platform::TestClock clock{10000};
    ScriptedConnection connection;
    std::vector<WindowEvent> seen;
};

TEST_F(ScriptedWindowTest, PostedEventsReachTheirWindowThroughARunLoopWatchingTheDescriptor) {
    auto a = open({0, 0, 100, 100});
    auto b = open({0, 0, 100, 100});
    // Kept because b is destroyed below, while its record is still looked up by id at the end.
    const unsigned long gone = b->id();
    platform::EventLoop loop;
    ASSERT_GE(connection.fd(), 0);
    ASSERT_TRUE(loop.watchFd(connection.fd(), [this] { connection.dispatch(); }));

    // An event posted by a callback waits for the next dispatch, as on a display.
    a->onEvent = [&](const WindowEvent& e) {
        seen.push_back(e);
        if (e.type == WindowEventType::Motion)
            connection.post(a->id(), event(WindowEventType::Leave));
    };
    connection.post(a->id(), event(WindowEventType::Motion, 5, 6));
    // Posted while b still exists, so the check for a live window has to come at dispatch and not
    // only at post.
    connection.post(gone, event(WindowEventType::Enter));
    b.reset();  // its event is dropped
    loop.runOnce(1000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 5);
    // Only the Leave is left: the Motion was delivered, the Enter for the destroyed window was
    // discarded, and the dispatch did not go on to what its own callback posted.
    EXPECT_EQ(connection.queued(), 1u);
    loop.runOnce(1000);  // the descriptor is still readable for the Leave
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].type, WindowEventType::Leave);
    EXPECT_EQ(connection.queued(), 0u);
    EXPECT_TRUE(connection.record(gone)->destroyed);
    loop.unwatchFd(connection.fd());
}

TEST_F(ScriptedWindowTest, AWindowMayDestroyItselfInItsOwnCallback) {
    auto window = open({0, 0, 10, 10});
    const unsigned long id = window->id();
    int calls = 0;
    window->onEvent = [&](const WindowEvent&) {
        ++calls;
        // This destroys the window, and its onEvent with it, while that callback is running. It
        // stays the last statement so that no capture is used afterwards.
        window.reset();
    };
    connection.post(id, event(WindowEventType::Close));
    // By the time this second event has its turn the window is gone, so calls stays at 1.
    connection.post(id, event(WindowEventType::Close));
    connection.dispatch();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(connection.deliver(id, event(WindowEventType::Close)));
}

TEST_F(ScriptedWindowTest, ASecondPressOfOneButtonSoonAndNearIsADoubleClick) {
    auto window = open({0, 0, 200, 200});
    auto other = open({0, 0, 200, 200});
    // The rows run in order on shared state, and afterMs counts from the row before. A press that
    // is no double click becomes the one the next is measured from: the second row is 5 px from
    // the first, and the third is 55 to 59 and 50 to 54, 4 px on each axis, which still counts. A
    // double click uses up both presses, so the press after it starts afresh.
    struct Press {
        const char* what;
        std::uint64_t afterMs;
        int x, y;
        std::int32_t button;
        bool inOther;
        bool isDouble;
    };
    const Press presses[] = {
        {"first", 0, 50, 50, 2, false, false},
        {"5 px away", 100, 55, 50, 2, false, false},
        {"4 px away on both axes", 100, 59, 54, 2, false, true},
        {"the press after a double click", 100, 59, 54, 2, false, false},
        {"exactly the double-click time", 400, 59, 54, 2, false, true},
        {"the press after that", 10, 59, 54, 2, false, false},
        {"one millisecond late", 401, 59, 54, 2, false, false},
        {"in time again", 10, 59, 54, 2, false, true},
        {"another button", 100, 59, 54, 8, false, false},
        {"another window", 10, 59, 54, 8, true, false},
        {"then the same window", 10, 59, 54, 8, true, true},
    };
    for (const Press& p : presses) {
        clock.advance(p.afterMs);
        const std::size_t before = seen.size();
        connection.deliver((p.inOther ? other : window)->id(),
                           event(WindowEventType::ButtonDown, p.x, p.y, p.button | 16));
        ASSERT_EQ(seen.size(), before + 1);
        // The extra 16 goes with each press and must come through unchanged. A double click adds
        // 0x400, so button 2 gives 18 for a single press and 1042 for a double.
        EXPECT_EQ(seen.back().buttons, p.button | 16 | (p.isDouble ? 0x400 : 0)) << p.what;
    }
    // A shorter double-click time.
    connection.setDoubleClickMs(100);
    clock.advance(1000);
    connection.deliver(window->id(), event(WindowEventType::ButtonDown, 1, 1, 2));
    // One millisecond past the new limit but well within the 400 accepted above, so a plain 2
    // shows that the new limit is in use.
    clock.advance(101);
    connection.deliver(window->id(), event(WindowEventType::ButtonDown, 1, 1, 2));
    EXPECT_EQ(seen.back().buttons, 2);
}

TEST_F(ScriptedWindowTest, PresentShowsOnlyTheDirtyPartsOfThePicture) {
    auto window = open({0, 0, 8, 6});
    const int width = 8;
    const int height = 6;
    // Eight pixels of 4 bytes take 32 bytes, which leaves 8 bytes of padding at the end of each
    // row.
    const int stride = 40;
    std::vector<std::uint8_t> picture(std::size_t(stride) * height, 0x11);
    window->present(picture.data(), width, height, stride, {{0, 0, 8, 6}});
    std::fill(picture.begin(), picture.end(), 0x22);
    // The first rectangle starts at (6,4) and is cut at the 8 by 6 edge to 2 by 2. The second ends
    // at -3 on both axes, so nothing of it is left.
    window->present(picture.data(), width, height, stride, {{6, 4, 10, 10}, {-5, -5, 2, 2}});
    const platform::ScriptedWindowRecord& r = *connection.record(window->id());
    ASSERT_EQ(r.presents.size(), 2u);
    ASSERT_EQ(r.presents[1].size(), 1u);  // the one outside is gone, the other clipped
    EXPECT_EQ(r.presents[1][0].width, 2);
    EXPECT_EQ(r.presents[1][0].height, 2);
    EXPECT_EQ(r.pixel(7, 5), 0x22222222u);
    EXPECT_EQ(r.pixel(6, 4), 0x22222222u);
    // Just left of the dirty part: the picture holds 0x22 here too, but the window must keep what
    // the first present showed.
    EXPECT_EQ(r.pixel(5, 5), 0x11111111u);
    // Column 8 is outside the window, and pixel answers 0 there.
    EXPECT_EQ(r.pixel(8, 0), 0u);
    // A stride shorter than a row is refused, not read past.
    window->present(picture.data(), width, height, 16, {{0, 0, 8, 6}});
    // The stride of 16 is less than the 32 bytes a row needs, and a refused present leaves no
    // record.
    EXPECT_EQ(r.presents.size(), 2u);
}

TEST_F(ScriptedWindowTest, TheLastPointerFollowsDeliveredEventsInScreenCoordinates) {
    auto host = open({100, 50, 400, 300});
    auto child = open({10, 20, 50, 50}, host->id());
    // The host's 100 plus the child's 10; in the same way the child's top is 50 + 20 = 70.
    EXPECT_EQ(child->screenRect().x, 110);
    struct Step {
        WindowEvent event;
        int x, y;
        std::int32_t buttons;
    };
    // Each expected point is the event's own plus the child's corner (110,70), so (1,2) gives
    // (111,72). A ButtonUp still carries the released button, 2 | 32, but the stored state must
    // drop it and keep 32. The last step leaves the window on the negative side: -200 + 110 = -90
    // and -100 + 70 = -30.
    const Step steps[] = {
        {event(WindowEventType::Motion, 1, 2, 16), 111, 72, 16},
        {event(WindowEventType::ButtonDown, 3, 4, 2 | 32), 113, 74, 2 | 32},
        {event(WindowEventType::Motion, 5, 6, 2 | 32), 115, 76, 2 | 32},
        {event(WindowEventType::ButtonUp, 7, 8, 2 | 32), 117, 78, 32},
        {event(WindowEventType::Motion, -200, -100, 0x400 | 128), -90, -30, 0x400 | 128},
    };
    for (const Step& s : steps) {
        connection.post(child->id(), s.event);
        connection.dispatch();
        int x = 0;
        int y = 0;
        std::int32_t buttons = 0;
        connection.lastPointer(x, y, buttons);
        EXPECT_EQ(x, s.x);
        EXPECT_EQ(y, s.y);
        EXPECT_EQ(buttons, s.buttons);
    }
    // Takes window coordinates, and the new position must show at once, without a dispatch.
    child->warpPointer(0, 0);
    int x = 0;
    int y = 0;
    std::int32_t buttons = 0;
    connection.lastPointer(x, y, buttons);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
}

TEST_F(ScriptedWindowTest, AModalLoopGetsItsEventsFromTheWaitingHook) {
    auto box = open({0, 0, 50, 50});
    bool closed = false;
    box->onEvent = [&](const WindowEvent& e) { closed = e.type == WindowEventType::KeyDown; };
    EXPECT_FALSE(box->grabKeyboard());  // not shown yet
    box->show();
    // Clears the event that show posted, so that the loop below starts with an empty queue.
    connection.dispatch();
    ASSERT_TRUE(box->grabKeyboard());
    connection.whenWaiting = [&](int) {
        // The count is raised before the hook runs, and what the hook posts is delivered by that
        // same wait. A key posted at 3 therefore ends the loop with waits still at 3.
        if (connection.waits == 3) {
            WindowEvent key = event(WindowEventType::KeyDown);
            key.virtualKey = 4;
            connection.post(box->id(), key);
        }
    };
    while (!closed && connection.waits < 100) connection.waitAndDispatch(10);
    // The loop also stops at 100 waits, so a key that never arrives fails here instead of hanging
    // the test.
    EXPECT_TRUE(closed);
    EXPECT_EQ(connection.waits, 3);
    EXPECT_TRUE(connection.record(box->id())->keyboardGrabbed);
    box->hide();  // grabs end with the window's visibility
    EXPECT_FALSE(connection.record(box->id())->keyboardGrabbed);
}

TEST_F(ScriptedWindowTest, ShowingHidingAndMovingPostWhatADisplayWouldSay) {
    auto window = open({5, 6, 70, 40});
    window->show();
    window->show();  // already shown: nothing more to say
    window->setRect({8, 9, 30, 20});
    window->hide();
    window->hide();
    connection.dispatch();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].type, WindowEventType::Expose);
    // The event keeps the size from the moment of show, although the window was already 30 by 20
    // when it was dispatched.
    EXPECT_EQ(seen[0].rect.width, 70);
    EXPECT_EQ(seen[0].rect.height, 40);
    EXPECT_EQ(seen[1].type, WindowEventType::Configure);
    EXPECT_EQ(seen[1].rect.x, 8);
    EXPECT_EQ(seen[1].rect.width, 30);
    EXPECT_EQ(seen[2].type, WindowEventType::Unmap);
    EXPECT_FALSE(connection.record(window->id())->shown);
}

TEST_F(ScriptedWindowTest, MonitorsAnswerThePointsMonitorOrTheNearest) {
    connection.setMonitors({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    struct Case {
        int x, y;
        int monitorX;
    };
    // The first monitor covers x 0 to 999 and the second starts at 1000, so (999,799) and (1000,0)
    // test the border. The point (1500,700) is below the second monitor, which ends at y 599, but
    // much nearer to it than to the first.
    const Case cases[] = {{0, 0, 0},         {999, 799, 0}, {1000, 0, 1000},
                          {1500, 700, 1000}, {-50, 100, 0}, {5000, 10, 1000}};
    for (const Case& c : cases) EXPECT_EQ(connection.monitorAt(c.x, c.y).x, c.monitorX);
}

TEST(WindowConnectionFactory, InstalledFactoryOpensTheConnections) {
    ScriptedConnection* made = nullptr;
    platform::setConnectionFactory([&] {
        auto c = std::make_unique<ScriptedConnection>();
        // The raw pointer is taken before ownership moves to the caller, to show later that the
        // very same object came back.
        made = c.get();
        return c;
    });
    auto connection = platform::openWindowConnection();
    // Removed before the checks, because a failed ASSERT returns at once and would leave a factory
    // installed that refers to the local made.
    platform::setConnectionFactory(nullptr);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection.get(), made);
}

}  // namespace
