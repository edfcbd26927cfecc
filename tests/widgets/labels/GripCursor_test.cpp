// The grips' pointer shapes, on a frame over a scripted window system that records them.

#include <gtest/gtest.h>

#include <memory>

#include "kit/gui/CFrame.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"
#include "widgets/nResizeBox.h"

namespace {

// Places a one-way and a two-way grip on a frame, sends each a pointer enter and exit, and reads
// the resulting shape from the scripted window. The factory has to be installed before the frame
// is built, because the frame's window comes from it, and the inner block ends the frame's life
// before the factory is cleared.
TEST(GripCursor, EachGripShowsItsSizingPointerWhileThePointerIsOverIt) {
    platform::ScriptedConnection* connection = nullptr;
    platform::setConnectionFactory([&connection] {
        auto c = std::make_unique<platform::ScriptedConnection>();
        // Ownership leaves with the returned pointer; this raw copy is kept just to look at the
        // windows.
        connection = c.get();
        return std::unique_ptr<platform::WindowConnection>(std::move(c));
    });
    {
        platform::WindowParent parent;
        CFrame frame(CRect(0, 0, 200, 100), &parent, nullptr);
        ASSERT_TRUE(frame.isOpen());
        auto* grip = new nResizeBox(CRect(182, 82, 200, 100), nullptr);
        auto* grip2 = new nResizeBoxXY(CRect(0, 82, 18, 100), nullptr);
        frame.addView(grip);
        frame.addView(grip2);
        const auto& window = *connection->windows().front();
        struct Case {
            CView* view;
            platform::PointerShape over;
        };
        for (const Case c : {Case{grip, platform::PointerShape::HorizontalSize},
                             Case{grip2, platform::PointerShape::Move}}) {
            CPoint where(5, 5);
            c.view->onMouseEntered(where, 0);
            EXPECT_EQ(window.pointerShape, c.over);
            c.view->onMouseExited(where, 0);
            EXPECT_EQ(window.pointerShape, platform::PointerShape::Default);
        }
    }
    platform::setConnectionFactory(nullptr);
}

}  // namespace
