// The frame's pointer services (shapes, hiding, reading and warping on the screen) and the drag
// view through which it answers for drag images and drop kinds.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CFrame.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"
#include "support/ScriptedFrame.h"

namespace {

using FramePointerTest = testsupport::ScriptedFrameTest;

// showCursor keeps a running count and returns its new value: each false takes one off, each true
// adds one, and the shape shows only once the count is back at 0. Here it runs 0, -1, -2, -1, 0.
TEST_F(FramePointerTest, CursorTypesPickTheirShapesAndHidingKeepsTheLastOne) {
    using S = platform::PointerShape;
    struct Case {
        CCursorType type;
        S shape;
    };
    for (const Case& c : {Case{kCursorHSize, S::HorizontalSize}, Case{kCursorSizeAll, S::Move},
                          Case{kCursorDefault, S::Default}}) {
        frame->setCursor(c.type);
        EXPECT_EQ(window().pointerShape, c.shape) << int(c.type);
    }

    // The loop above ended on the default shape. Starting from the horizontal one lets the last
    // check tell the type chosen while hidden (Move) from the one that was showing before.
    frame->setCursor(kCursorHSize);
    EXPECT_EQ(frame->showCursor(false), -1);
    EXPECT_EQ(window().pointerShape, S::Hidden);
    frame->setCursor(kCursorSizeAll);  // chosen while hidden: stays hidden
    EXPECT_EQ(window().pointerShape, S::Hidden);
    EXPECT_EQ(frame->showCursor(false), -2);
    EXPECT_EQ(frame->showCursor(true), -1);
    EXPECT_EQ(window().pointerShape, S::Hidden) << "hidden while the count is below 0";
    EXPECT_EQ(frame->showCursor(true), 0);
    EXPECT_EQ(window().pointerShape, S::Move);
}

TEST_F(FramePointerTest, PointerIsReadAndWarpedInScreenCoordinates) {
    // The frame's corner becomes the screen's (100, 50), so the window's (10, 20) must read back
    // as (110, 70). Unequal x and y offsets would expose swapped axes.
    frame->setPosition(100, 50);
    platform::WindowEvent motion;
    motion.type = platform::WindowEventType::Motion;
    motion.x = 10;
    motion.y = 20;
    ASSERT_TRUE(connection->deliver(frame->getSystemWindow(), motion));

    int x = 0;
    int y = 0;
    ASSERT_TRUE(frame->getScreenMouseLocation(x, y));
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);

    frame->setScreenMouseLocation(150, 90);
    // Stops the test here if no warp was recorded, since back() on an empty list is undefined. The
    // expected pair is (150 - 100, 90 - 50) = (50, 40).
    ASSERT_FALSE(window().warps.empty());
    EXPECT_EQ(window().warps.back(), std::make_pair(50, 40));  // the window's own coordinates
}

TEST(FramePointerWithoutWindow, ReadsNothingAndWarpsNothing) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    int x = 7;
    int y = 8;
    EXPECT_FALSE(frame.getScreenMouseLocation(x, y));
    frame.setScreenMouseLocation(1, 1);  // nothing to move, and no failure
    // The hide count works without a window too: the calls must still balance from 0 to -1 and
    // back.
    EXPECT_EQ(frame.showCursor(false), -1);
    EXPECT_EQ(frame.showCursor(true), 0);
}

// A view that drags blocks only and has a picture of its own.
class BlockSource : public CView {
public:
    using CView::CView;
    // Gives up the reference the view has held since it created the bitmap.
    ~BlockSource() override { image->forget(); }
    CBitmap* getDragImage() override { return image; }
    const std::vector<std::int32_t>& getAcceptedDropKinds() override {
        // Static because the caller gets a reference, which must stay valid after the call
        // returns.
        static const std::vector<std::int32_t> kinds{kDropBinary};
        return kinds;
    }
    CBitmap* image = new CBitmap(4, 4);
};

TEST(DragView, FrameAnswersWithItsDragViewElseWithTheDefaults) {
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    const std::vector<std::int32_t> defaults{kDropText, kDropFile, kDropBinary};
    CView plain(CRect(0, 0, 5, 5));
    EXPECT_EQ(plain.getAcceptedDropKinds(), defaults);
    EXPECT_EQ(plain.getDragImage(), nullptr);
    EXPECT_EQ(frame.getAcceptedDropKinds(), defaults);
    EXPECT_EQ(frame.getDragImage(), nullptr);

    BlockSource source(CRect(0, 0, 5, 5));
    frame.setDragView(&source);
    EXPECT_EQ(frame.getAcceptedDropKinds(), std::vector<std::int32_t>{kDropBinary});
    EXPECT_EQ(frame.getDragImage(), source.image);

    // Clearing the drag view must bring the defaults back. It also leaves the frame with no
    // pointer to `source`, which is destroyed before the frame because it was declared later.
    frame.setDragView(nullptr);
    EXPECT_EQ(frame.getAcceptedDropKinds(), defaults);
    EXPECT_EQ(frame.getDragImage(), nullptr);
}

TEST(DragView, DefaultDropKindsAreOneListBuiltOnceForAllThreads) {
    // Sized before the threads start, so each one writes only its own slot and the vector never
    // reallocates under them; no lock is needed.
    std::vector<const std::vector<std::int32_t>*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            CView view(CRect(0, 0, 1, 1));
            seen[i] = &view.getAcceptedDropKinds();
        });
    // Every slot must be written before the loop below reads it, and joining guarantees that.
    for (auto& t : threads) t.join();
    CView here(CRect(0, 0, 1, 1));
    // Compares addresses, not contents: a separate list per view or per thread would fail even
    // with equal kinds in it.
    for (const auto* list : seen) EXPECT_EQ(list, &here.getAcceptedDropKinds());
}

}  // namespace
