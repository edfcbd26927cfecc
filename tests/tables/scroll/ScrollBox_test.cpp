// The scroll box: position requests applied at the next draw, clamping to the content's ends,
// followers and insert markers, the bars' thumbs, bar dragging, the wheel and its forwarding, and
// boxes too small or too full to give a sensible position.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "support/ScriptedFrame.h"
#include "tables/nScrollBox.h"

namespace {

using widgettest::pixelsNear;

constexpr std::uint32_t kThumbRgb = 0x162E40;  // red 22, green 46, blue 64

// A box that records every position it requests of itself (the box requests virtually).
class RecordingBox : public nScrollBox {
public:
    using nScrollBox::nScrollBox;
    void setScrollPositionX(float position) override {
        requestsX.push_back(position);
        nScrollBox::setScrollPositionX(position);
    }
    void setScrollPositionY(float position) override {
        requestsY.push_back(position);
        nScrollBox::setScrollPositionY(position);
    }
    std::vector<float> requestsX, requestsY;
};

// A row marker of the table: stays put when the content scrolls sideways.
class InsertMarker : public CView {
public:
    using CView::CView;
    bool isTypeOf(const char* name) const override {
        return std::string_view(name) == "nTableInsert" || CView::isTypeOf(name);
    }
};

// A child that answers the wheel and notes whether its box said it was forwarding.
class WheelChild : public CView {
public:
    WheelChild(const CRect& size, const nScrollBox& box, bool answer)
        : CView(size), box_(box), answer_(answer) {}
    bool onWheel(const CPoint&, const CMouseWheelAxis&, const float&,
                 const std::int32_t&) override {
        ++calls;
        sawForwarding = box_.isForwardingWheel();
        return answer_;
    }
    int calls = 0;
    bool sawForwarding = false;

private:
    const nScrollBox& box_;
    bool answer_;
};

// A child that takes the focus and counts losing it.
class FocusChild : public CView {
public:
    explicit FocusChild(const CRect& size) : CView(size) { setWantsFocus(true); }
    void looseFocus() override { ++lost; }
    int lost = 0;
};

// The box drawn once, alone, by the software context into a fresh black picture of 300 x 300.
std::unique_ptr<CDIB> draw(nScrollBox& box) {
    auto picture = std::make_unique<CDIB>(300, 300, false);
    picture->fill(0xFF000000u);
    COffscreenContext context(picture.get());
    box.drawRect(&context, box.getViewSize());
    return picture;
}

// A box at (10, 20) of w x h holding a column of `rows` children of rowWidth x rowHeight
// stacked from (0, 0).
std::unique_ptr<RecordingBox> columnBox(float w, float h, int rows, float rowWidth, float rowHeight,
                                        bool horizontal = false) {
    auto box = std::make_unique<RecordingBox>(CRect(10, 20, 10 + w, 20 + h), nullptr, 7, nullptr,
                                              horizontal);
    for (int i = 0; i < rows; ++i)
        box->addView(new CView(CRect(0, i * rowHeight, rowWidth, (i + 1) * rowHeight)));
    return box;
}

float topOf(const nScrollBox& box, int index) {
    return box.getView(index)->getViewSize().top;
}
float leftOf(const nScrollBox& box, int index) {
    return box.getView(index)->getViewSize().left;
}

// ---- requests ---------------------------------------------------------------------------------

// Ten rows of 30 in a box 100 high: Ry = 300 - 100 = 200 once the bar shows.
TEST(ScrollBoxRequests, AreAppliedAtTheNextDrawAndCollapseIntoTheLast) {
    auto box = columnBox(80, 100, 10, 80, 30);
    draw(*box);  // shows the vertical bar
    ASSERT_TRUE(box->hasVerticalBar());
    EXPECT_FALSE(box->hasHorizontalBar());

    box->setScrollPositionY(0.2f);
    box->setScrollPositionY(0.9f);
    box->setScrollPositionY(0.5f);
    EXPECT_EQ(topOf(*box, 0), 0.0f) << "nothing moves before the draw";
    draw(*box);
    EXPECT_FLOAT_EQ(box->getScrollY(), 0.5f);
    EXPECT_EQ(topOf(*box, 0), -100.0f);
    EXPECT_EQ(box->getView(0)->getMouseableArea().top, -100.0f);
    EXPECT_EQ(box->getLastScrollDeltaY(), -100.0f);

    draw(*box);  // the request was consumed
    EXPECT_EQ(topOf(*box, 0), -100.0f);
    EXPECT_EQ(box->getLastScrollDeltaY(), 0.0f);
}

TEST(ScrollBoxRequests, ARequestBeforeTheBarShowsIsAppliedOnceItShows) {
    auto box = columnBox(80, 100, 10, 80, 30);
    box->setScrollPositionY(0.5f);
    draw(*box);  // no bar yet: consumed without effect, the bar appears and re-raises it
    EXPECT_EQ(topOf(*box, 0), 0.0f);
    EXPECT_EQ(box->getScrollY(), 0.0f);
    draw(*box);
    EXPECT_EQ(topOf(*box, 0), -100.0f);
    EXPECT_FLOAT_EQ(box->getScrollY(), 0.5f);
}

TEST(ScrollBoxRequests, ContentSmallerThanTheBoxShowsNoBarAndNeverMoves) {
    auto box = columnBox(80, 100, 3, 80, 30, true);
    draw(*box);
    box->setScrollPositionY(1.0f);
    box->setScrollPositionX(1.0f);
    draw(*box);
    draw(*box);
    EXPECT_FALSE(box->hasVerticalBar());
    EXPECT_FALSE(box->hasHorizontalBar());
    EXPECT_EQ(topOf(*box, 0), 0.0f);
    EXPECT_EQ(box->getScrollY(), 0.0f);
    // No strip belongs to the box: the points go to the children or to nothing.
    EXPECT_NE(box->getViewAt(CPoint(85, 30)), box.get());
    EXPECT_NE(box->getViewAt(CPoint(20, 118)), box.get());
}

// Rows 0..300 with margins top 5 and bottom 7: contentHeight 307, Ry = 307 - 100 - 5 = 202.
TEST(ScrollBoxRequests, MovesAreClampedToTheContentsEndsAndRoundedToWholePixels) {
    struct Case {
        const char* what;
        float first, target;  // an applied position, then the request
        float firstTop;       // the first row's top after the second draw
        float scrollY;
    };
    const Case cases[] = {
        // The last row's bottom (300 - 207 = 93) plus the bottom margin meets the visible bottom.
        {"1.7 stops at the end", 0.0f, 1.7f, -207.0f, 1.0f},
        // The first row never starts below the top margin.
        {"-3 stops at the start", 1.0f, -3.0f, 5.0f, 0.0f},
        {"0.002 is 0.4 px: nothing moves", 0.0f, 0.002f, 0.0f, 0.0f},
        {"0.0025 is 0.505 px: one pixel", 0.0f, 0.0025f, -1.0f, 0.0025f},
        {"NaN moves nothing", 0.0f, std::nanf(""), 0.0f, 0.0f},
        {"infinity moves nothing", 0.0f, INFINITY, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = columnBox(80, 100, 10, 80, 30);
        box->setContentMargins(0, 5, 0, 7);
        draw(*box);
        if (c.first != 0.0f) {
            box->setScrollPositionY(c.first);
            draw(*box);
        }
        const float before = topOf(*box, 0);
        box->setScrollPositionY(c.target);
        draw(*box);
        EXPECT_FLOAT_EQ(box->getContentHeight(), 307.0f);
        EXPECT_EQ(topOf(*box, 0), c.firstTop);
        EXPECT_FLOAT_EQ(box->getScrollY(), c.scrollY);
        EXPECT_EQ(box->getLastScrollDeltaY(), c.firstTop - before);
        if (c.target > 1.0f && std::isfinite(c.target)) {
            EXPECT_EQ(box->getView(9)->getViewSize().bottom + 7.0f, 100.0f);
        }
    }
}

// Content: a wide block (0..400 x 0..300) with a marker between it and a last block; a heading
// outside the box follows sideways.
TEST(ScrollBoxRequests, SidewaysMovesFollowersNotMarkersUpAndDownMovesMarkersNotFollowers) {
    auto box = std::make_unique<nScrollBox>(CRect(0, 0, 200, 150), nullptr, 1, nullptr, true);
    box->addView(new CView(CRect(0, 0, 400, 300)));
    auto* marker = new InsertMarker(CRect(0, 40, 187, 42));
    box->addView(marker);
    box->addView(new CView(CRect(0, 300, 400, 330)));
    CView heading(CRect(0, -25, 400, 0));
    box->addHorizontalFollower(&heading);
    box->addHorizontalFollower(&heading);  // listed once

    draw(*box);
    ASSERT_TRUE(box->hasHorizontalBar());
    ASSERT_TRUE(box->hasVerticalBar());
    // Rx = 400 - 200 + 13 = 213: position 0.5 moves 106.5 -> 107 px left.
    box->setScrollPositionX(0.5f);
    draw(*box);
    EXPECT_EQ(leftOf(*box, 0), -107.0f);
    EXPECT_EQ(leftOf(*box, 2), -107.0f);
    EXPECT_EQ(marker->getViewSize().left, 0.0f);
    EXPECT_EQ(heading.getViewSize().left, -107.0f);
    EXPECT_EQ(heading.getMouseableArea().left, -107.0f);
    EXPECT_EQ(box->getLastScrollDeltaY(), 0.0f);

    // Ry = 330 - 150 + 13 = 193: position 1 moves 193 px up.
    box->setScrollPositionY(1.0f);
    draw(*box);
    EXPECT_EQ(topOf(*box, 0), -193.0f);
    EXPECT_EQ(marker->getViewSize().top, 40.0f - 193.0f);
    EXPECT_EQ(heading.getViewSize().top, -25.0f);
    EXPECT_EQ(box->getView(2)->getViewSize().bottom, 137.0f) << "150 - the horizontal strip";

    box->removeHorizontalFollower(&heading);
    box->setScrollPositionX(0.0f);
    draw(*box);
    EXPECT_EQ(leftOf(*box, 0), 0.0f);
    EXPECT_EQ(heading.getViewSize().left, -107.0f);
}

TEST(ScrollBoxRequests, AResizeRequestsTheStart) {
    auto box = columnBox(80, 100, 10, 80, 30);
    draw(*box);
    box->setScrollPositionY(1.0f);
    draw(*box);
    ASSERT_EQ(topOf(*box, 0), -200.0f);
    box->setViewSize(CRect(10, 20, 90, 120));
    draw(*box);
    EXPECT_EQ(topOf(*box, 0), 0.0f);
    EXPECT_EQ(box->getScrollY(), 0.0f);
}

TEST(ScrollBoxRequests, AChildIsBroughtToTheTopMarginAsFarAsTheRangeAllows) {
    auto box = columnBox(80, 100, 10, 80, 30);
    box->setContentMargins(0, 10, 0, 0);
    draw(*box);  // Ry = 300 - 100 - 10 = 190
    box->requestsY.clear();
    box->scrollChildIntoViewY(box->getView(3));  // top 90
    ASSERT_EQ(box->requestsY.size(), 1u);
    EXPECT_FLOAT_EQ(box->requestsY[0], 90.0f / 190.0f);
    draw(*box);
    EXPECT_EQ(topOf(*box, 3), 0.0f);  // 90 px moved: the margin counts from the first child

    box->scrollChildIntoViewY(box->getView(9));  // beyond the range: clamped to 1
    EXPECT_FLOAT_EQ(box->requestsY.back(), 1.0f);

    // Neither a grandchild, nor a stranger, nor no view.
    auto* inner = new nScrollBox(CRect(0, 300, 80, 330), nullptr, 2, nullptr, false);
    CView* grandchild = new CView(CRect(0, 0, 10, 10));
    inner->addView(grandchild);
    box->addView(inner);
    CView stranger(CRect(0, 0, 10, 10));
    const std::size_t before = box->requestsY.size();
    box->scrollChildIntoViewY(grandchild);
    box->scrollChildIntoViewY(&stranger);
    box->scrollChildIntoViewY(nullptr);
    EXPECT_EQ(box->requestsY.size(), before);
    EXPECT_FALSE(box->isDirectChild(grandchild));
    EXPECT_TRUE(box->isDirectChild(inner));
}

// Only children that take a press at their own top-left corner count for the extent.
TEST(ScrollBoxRequests, ContentExtentCountsShownChildrenAndIsCachedUntilReset) {
    auto box = std::make_unique<nScrollBox>(CRect(0, 0, 100, 100), nullptr, 1, nullptr, true);
    box->addView(new CView(CRect(0, 0, 150, 120)));
    box->addView(new CView(CRect(10, 500, 10, 500)));  // empty
    auto* hiddenPage = new CGViewContainer(CRect(0, 0, 900, 900), nullptr);
    hiddenPage->setHidden(true);
    box->addView(hiddenPage);
    box->setContentMargins(0, 0, 6, 4);
    box->computeContentWidth();
    box->computeContentHeight();
    EXPECT_EQ(box->getContentWidth(), 156.0f);
    EXPECT_EQ(box->getContentHeight(), 124.0f);

    box->addView(new CView(CRect(0, 0, 400, 400)));
    box->computeContentHeight();
    EXPECT_EQ(box->getContentHeight(), 124.0f) << "cached";
}

// ---- bars -------------------------------------------------------------------------------------

struct ThumbCase {
    const char* what;
    float w, h;                 // the box at (10, 20)
    float contentW, contentH;   // one child of this size at (0, 0)
    bool horizontal, vertical;  // the directions allowed
    float posX, posY;
    CRect horizontalThumb, verticalThumb;  // picture coordinates; empty: no thumb
};

int area(const CRect& r) {
    return r.isEmpty() ? 0 : int(r.getWidth() * r.getHeight());
}

// The thumb r is filled with the bar colour, and nothing else of the strip is.
void expectThumb(const CDIB& picture, const CRect& r, const CRect& strip) {
    EXPECT_EQ(pixelsNear(picture, r, kThumbRgb), area(r)) << "thumb filled";
    CRect inStrip = r;
    inStrip.bound(strip);
    EXPECT_EQ(pixelsNear(picture, strip, kThumbRgb), area(inStrip)) << "nothing else in the strip";
}

TEST(ScrollBoxBars, ThumbsFollowThePositionAndNeverGetShorterThanAFifthOfTheTrack) {
    const ThumbCase cases[] = {
        // Ten times wider: M = 108 - 8 = 100, t = 0.2, the thumb 0.2 x 100 - 8 = 12 long.
        {"ten-fold at the start", 108, 60, 1080, 40, true, false, 0, 0, CRect(18, 71, 30, 76),
         CRect()},
        // At the end: x0 = 14 + 100 x 0.8 = 94.
        {"ten-fold at the end", 108, 60, 1080, 40, true, false, 1, 0, CRect(98, 71, 110, 76),
         CRect()},
        // Twice as high: t = 0.5, M = 92: the thumb 46 - 8 = 38 long, from 20 + 4 + 4.
        {"vertical half", 60, 100, 40, 200, false, true, 0, 0, CRect(), CRect(61, 28, 66, 66)},
        // Both: the horizontal track stops a strip short (M = 201 - 8 - 13 = 180, t = 188/376),
        // the vertical one is H - 8 = 92 long behind the horizontal strip (t = 87/174).
        {"both at the end", 201, 100, 376, 174, true, true, 1, 1, CRect(108, 111, 190, 116),
         CRect(202, 74, 207, 112)},
    };
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = std::make_unique<nScrollBox>(CRect(10, 20, 10 + c.w, 20 + c.h), nullptr, 1,
                                                nullptr, c.horizontal);
        box->setVerticalScrolling(c.vertical);
        box->addView(new CView(CRect(0, 0, c.contentW, c.contentH)));
        draw(*box);
        draw(*box);  // both bars settled
        box->setScrollPositionX(c.posX);
        box->setScrollPositionY(c.posY);
        const auto picture = draw(*box);
        EXPECT_EQ(box->hasHorizontalBar(), !c.horizontalThumb.isEmpty());
        EXPECT_EQ(box->hasVerticalBar(), !c.verticalThumb.isEmpty());
        const float right = 10 + c.w, bottom = 20 + c.h;
        const float vbw = box->hasVerticalBar() ? 13 : 0, hbw = box->hasHorizontalBar() ? 13 : 0;
        expectThumb(*picture, c.horizontalThumb, CRect(10, bottom - 13, right - vbw, bottom));
        expectThumb(*picture, c.verticalThumb, CRect(right - 13, 20, right, bottom - hbw));
        if (!c.verticalThumb.isEmpty() && hbw > 0) {
            // The vertical thumb runs on into the bottom-right square.
            CRect tail = c.verticalThumb;
            tail.top = std::max(tail.top, bottom - hbw);
            EXPECT_EQ(
                pixelsNear(*picture, CRect(right - 13, bottom - hbw, right, bottom), kThumbRgb),
                area(tail));
        }
    }
}

// ---- mouse on the bars ------------------------------------------------------------------------

// A box at (10, 20) of 200 x 100 with content 400 x 300: both bars.
std::unique_ptr<RecordingBox> bothBarsBox() {
    auto box = std::make_unique<RecordingBox>(CRect(10, 20, 210, 120), nullptr, 1, nullptr, true);
    box->addView(new CView(CRect(0, 0, 400, 300)));
    draw(*box);
    draw(*box);
    return box;
}

TEST(ScrollBoxMouse, APressInAStripDragsThatBarAndTheCornerDragsOnlyVertically) {
    struct Case {
        const char* what;
        CPoint press;
        bool horizontal, vertical;
        CMouseEventResult result;
    };
    const Case cases[] = {
        {"horizontal strip", CPoint(50, 112), true, false, kMouseEventHandled},
        {"its top edge counts", CPoint(50, 107), true, false, kMouseEventHandled},
        {"vertical strip", CPoint(197, 50), false, true, kMouseEventHandled},
        {"bottom-right square", CPoint(205, 115), false, true, kMouseEventHandled},
        {"above the strip", CPoint(50, 106.5f), false, false, kMouseEventNotHandled},
        {"left of the strip", CPoint(196.5f, 50), false, false, kMouseEventNotHandled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = bothBarsBox();
        // No child holds the press outside the strips; a child would be asked instead.
        box->getView(0)->setMouseEnabled(false);
        box->requestsX.clear();
        box->requestsY.clear();
        CPoint where = c.press;
        EXPECT_EQ(box->onMouseDown(where, kLButton), c.result);
        EXPECT_EQ(box->isDraggingHorizontalBar(), c.horizontal);
        EXPECT_EQ(box->isDraggingVerticalBar(), c.vertical);
        // A drag press is handled as a move at once.
        EXPECT_EQ(box->requestsX.size(), c.horizontal ? 1u : 0u);
        EXPECT_EQ(box->requestsY.size(), c.vertical ? 1u : 0u);
        box->onMouseUp(where, 0);
        EXPECT_FALSE(box->isDraggingHorizontalBar());
        EXPECT_FALSE(box->isDraggingVerticalBar());
    }
}

TEST(ScrollBoxMouse, TheThumbFollowsThePointerAndTheContentStopsAtTheEnds) {
    auto box = bothBarsBox();
    CPoint press(205, 24);  // top of the vertical track
    ASSERT_EQ(box->onMouseDown(press, kLButton), kMouseEventHandled);
    EXPECT_FLOAT_EQ(box->requestsY.back(), 0.0f);
    CPoint middle(205, 20 + 4 + 46);  // half of the 92 long track
    EXPECT_EQ(box->onMouseMoved(middle, kLButton), kMouseEventHandled);
    EXPECT_FLOAT_EQ(box->requestsY.back(), 0.5f);
    CPoint below(205, 400);  // not clamped here
    box->onMouseMoved(below, kLButton);
    EXPECT_GT(box->requestsY.back(), 1.0f);
    draw(*box);
    EXPECT_EQ(box->getScrollY(), 1.0f);
    EXPECT_EQ(box->getView(0)->getViewSize().bottom, 87.0f) << "100 - the horizontal strip";
    EXPECT_TRUE(box->requestsX.empty());
    box->onMouseUp(below, 0);

    // The horizontal track is W - vbw - 8 = 179 long from L + 4.
    CPoint left(10 + 4 + 179 / 2.0f, 115);
    box->onMouseDown(left, kLButton);
    EXPECT_FLOAT_EQ(box->requestsX.back(), 0.5f);
}

TEST(ScrollBoxMouse, NoBarNoDragAndPressesGoToTheChildren) {
    // Content that fits: the strips are the children's.
    auto box = std::make_unique<nScrollBox>(CRect(0, 0, 100, 100), nullptr, 1, nullptr, true);
    box->addView(new CView(CRect(0, 0, 100, 100)));
    draw(*box);
    CPoint corner(95, 95);
    box->onMouseDown(corner, kLButton);
    EXPECT_FALSE(box->isDraggingHorizontalBar());
    EXPECT_FALSE(box->isDraggingVerticalBar());
}

// ---- wheel ------------------------------------------------------------------------------------

TEST(ScrollBoxWheel, StepsATenthPerUnitAndAThousandthWithTheFineModifier) {
    const std::int32_t savedFine = fineModifier.load();
    for (const std::int32_t fine : {std::int32_t(kShift), std::int32_t(kControl)}) {
        fineModifier = fine;
        const std::int32_t other = fine == kShift ? kControl : kShift;
        struct Case {
            CMouseWheelAxis axis;
            float distance;
            std::int32_t buttons;
            float x, y;  // the requests expected (NAN: none)
            bool result;
        };
        const Case cases[] = {
            {kMouseWheelAxisY, -2.0f, 0, NAN, 0.2f, true},
            {kMouseWheelAxisY, -2.0f, fine, NAN, 0.002f, true},
            {kMouseWheelAxisY, -2.0f, other, NAN, 0.2f, true},
            {kMouseWheelAxisX, -3.0f, 0, 0.3f, NAN, true},
            {kMouseWheelAxisX, 1.0f, fine, -0.001f, NAN, true},
            {CMouseWheelAxis(2), 1.0f, 0, NAN, NAN, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "fine " << fine << " axis " << int(c.axis) << " buttons " << c.buttons);
            // Vertical scrolling only: horizontal requests are still made (and dropped later).
            auto box = columnBox(80, 100, 10, 80, 30);
            EXPECT_EQ(box->onWheel(CPoint(20, 30), c.axis, c.distance, c.buttons), c.result);
            if (std::isnan(c.x)) {
                EXPECT_TRUE(box->requestsX.empty());
            } else {
                ASSERT_EQ(box->requestsX.size(), 1u);
                EXPECT_FLOAT_EQ(box->requestsX[0], c.x);
            }
            if (std::isnan(c.y)) {
                EXPECT_TRUE(box->requestsY.empty());
            } else {
                ASSERT_EQ(box->requestsY.size(), 1u);
                EXPECT_FLOAT_EQ(box->requestsY[0], c.y);
            }
        }
    }
    fineModifier = savedFine;
}

TEST(ScrollBoxWheel, StepsFromTheAppliedPositionAndTheAxislessFormIsVertical) {
    auto box = columnBox(80, 100, 10, 80, 30);
    draw(*box);
    box->setScrollPositionY(0.5f);
    draw(*box);
    box->requestsY.clear();
    EXPECT_TRUE(box->onWheel(CPoint(20, 30), 1.0f, 0));
    ASSERT_EQ(box->requestsY.size(), 1u);
    EXPECT_FLOAT_EQ(box->requestsY[0], 0.4f);
    draw(*box);
    EXPECT_EQ(topOf(*box, 0), -80.0f);
}

TEST(ScrollBoxWheel, WithBothDirectionsOffTheChildUnderThePointerAnswers) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        auto box =
            std::make_unique<RecordingBox>(CRect(10, 20, 110, 120), nullptr, 1, nullptr, false);
        box->setVerticalScrolling(false);
        auto* under = new WheelChild(CRect(0, 0, 100, 50), *box, answer);
        auto* elsewhere = new WheelChild(CRect(0, 50, 100, 100), *box, true);
        box->addView(under);
        box->addView(elsewhere);
        EXPECT_EQ(box->onWheel(CPoint(30, 40), kMouseWheelAxisY, 1.0f, 0), answer);
        EXPECT_EQ(under->calls, 1);
        EXPECT_TRUE(under->sawForwarding);
        EXPECT_FALSE(box->isForwardingWheel());
        EXPECT_EQ(box->onWheel(CPoint(30, 40), 1.0f, 0), answer);
        EXPECT_EQ(under->calls, 2);
        EXPECT_TRUE(under->sawForwarding);
        EXPECT_FALSE(box->isForwardingWheel());
        EXPECT_EQ(elsewhere->calls, 0);
        EXPECT_TRUE(box->requestsY.empty());

        // Hidden: the axis-less form answers false without asking anyone.
        box->setHidden(true);
        EXPECT_FALSE(box->onWheel(CPoint(30, 40), 1.0f, 0));
        EXPECT_EQ(under->calls, 2);
        EXPECT_FALSE(box->isForwardingWheel());

        // One direction on: the box scrolls itself and the child is not asked.
        box->setHidden(false);
        box->setVerticalScrolling(true);
        EXPECT_TRUE(box->onWheel(CPoint(30, 40), 1.0f, 0));
        EXPECT_EQ(under->calls, 2);
        EXPECT_EQ(box->requestsY.size(), 1u);
    }
}

class ScrollBoxWheelFocus : public testsupport::ScriptedFrameTest {
protected:
    ScrollBoxWheelFocus() : ScriptedFrameTest(CRect(0, 0, 300, 200)) {}
};

// An entry field among the box's content would scroll away from its control: the wheel takes the
// focus from a child or a child's child, not from views further down or outside.
TEST_F(ScrollBoxWheelFocus, TheWheelTakesTheFocusFromTheBoxsChildrenAndTheirChildren) {
    auto* box = new nScrollBox(CRect(0, 0, 200, 150), frame.get(), 1, nullptr, false);
    frame->addView(box);
    auto* child = new FocusChild(CRect(0, 0, 100, 20));
    box->addView(child);
    auto* group = new CViewContainer(CRect(0, 20, 200, 100), frame.get());
    box->addView(group);
    auto* inGroup = new FocusChild(CRect(0, 0, 100, 20));
    group->addView(inGroup);
    auto* subGroup = new CViewContainer(CRect(0, 20, 200, 60), frame.get());
    group->addView(subGroup);
    auto* deep = new FocusChild(CRect(0, 0, 100, 20));
    subGroup->addView(deep);
    auto* outside = new FocusChild(CRect(210, 0, 290, 20));
    frame->addView(outside);

    struct Case {
        FocusChild* focus;
        int lost;
    };
    for (const Case c : {Case{child, 1}, Case{inGroup, 1}, Case{deep, 0}, Case{outside, 0}}) {
        frame->setFocusView(c.focus);
        const int before = c.focus->lost;
        box->onWheel(CPoint(50, 50), kMouseWheelAxisY, 1.0f, 0);
        EXPECT_EQ(c.focus->lost - before, c.lost);
    }
    frame->setFocusView(nullptr);
}

// ---- boxes too small or too full ----------------------------------------------------------------

TEST(ScrollBoxEdges, TinyBoxesAndEmptyRangesNeverRequestOrTakeANonNumber) {
    struct Case {
        float w, h;
        float marginTop;
    };
    // Tracks of 0 and less (8 high, 21 wide), no vertical range (Ry = 300 - 100 + 13 - 213 = 0:
    // the first child into view is 0 / 0), a negative range.
    const Case cases[] = {{0, 0, 0},   {5, 5, 0},       {8, 8, 0},       {12, 12, 0},
                          {21, 21, 0}, {100, 100, 213}, {100, 100, 400}, {100, 300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " margin " << c.marginTop);
        auto box = std::make_unique<RecordingBox>(CRect(10, 20, 10 + c.w, 20 + c.h), nullptr, 1,
                                                  nullptr, true);
        box->addView(new CView(CRect(0, 0, 300, 150)));
        box->addView(new CView(CRect(0, 150, 300, 300)));
        box->setContentMargins(0, c.marginTop, 0, 0);
        draw(*box);
        draw(*box);
        for (const CPoint p : {CPoint(10 + c.w - 1, 20 + c.h - 1), CPoint(10 + c.w - 1, 20),
                               CPoint(10, 20 + c.h - 1)}) {
            CPoint where = p;
            box->onMouseDown(where, kLButton);
            CPoint further(where.x + 50, where.y + 50);
            box->onMouseMoved(further, kLButton);
            box->onMouseUp(further, 0);
        }
        box->onWheel(CPoint(10, 20), kMouseWheelAxisY, 1.0f, 0);
        box->onWheel(CPoint(10, 20), kMouseWheelAxisX, -1.0f, kShift);
        box->scrollChildIntoViewY(box->getView(0));
        box->scrollChildIntoViewY(box->getView(1));
        box->scrollChildIntoViewX(box->getView(0));
        draw(*box);
        for (float r : box->requestsX) EXPECT_TRUE(std::isfinite(r)) << r;
        for (float r : box->requestsY) EXPECT_TRUE(std::isfinite(r)) << r;
        EXPECT_TRUE(std::isfinite(box->getScrollX()));
        EXPECT_TRUE(std::isfinite(box->getScrollY()));
        for (int i = 0; i < 2; ++i) {
            const CRect& r = box->getView(i)->getViewSize();
            EXPECT_TRUE(std::isfinite(r.left) && std::isfinite(r.top)) << i;
        }
    }
}

TEST(ScrollBoxEdges, NoRangeLeftRequestsTheStart) {
    // Ry = 300 - 100 - 200 = 0 (and below) with the bar shown: any row into view asks for 0.
    for (const float marginTop : {200.0f, 250.0f}) {
        SCOPED_TRACE(marginTop);
        auto box = columnBox(80, 100, 10, 80, 30);
        box->setContentMargins(0, marginTop, 0, 0);
        draw(*box);
        ASSERT_TRUE(box->hasVerticalBar());
        box->requestsY.clear();
        box->scrollChildIntoViewY(box->getView(0));
        box->scrollChildIntoViewY(box->getView(5));
        EXPECT_EQ(box->requestsY, (std::vector<float>{0.0f, 0.0f}));
    }
}

TEST(ScrollBoxEdges, ATrackOfNoLengthStartsNoDrag) {
    // Vertical track H - 8, horizontal track W - 13 - 8: both 0 or less.
    for (const float side : {8.0f, 6.0f}) {
        auto box =
            std::make_unique<RecordingBox>(CRect(0, 0, side + 13, side), nullptr, 1, nullptr, true);
        box->setVerticalScrolling(true);
        box->addView(new CView(CRect(0, 0, 500, 500)));
        draw(*box);
        draw(*box);
        ASSERT_TRUE(box->hasVerticalBar());
        CPoint inVertical(side + 12, side / 2);
        box->onMouseDown(inVertical, kLButton);
        EXPECT_FALSE(box->isDraggingVerticalBar());
        EXPECT_TRUE(box->requestsY.empty());
        box->onMouseUp(inVertical, 0);
    }
}

// The strips answer for the box itself only strictly inside them (a press counts from the edge).
TEST(ScrollBoxEdges, GetViewAtAnswersTheBoxStrictlyInsideAShownStrip) {
    auto box = bothBarsBox();
    struct Case {
        CPoint where;
        bool box;
    };
    // Box (10, 20)-(210, 120): strips y > 107 and x > 197.
    for (const Case c : {Case{CPoint(50, 107), false}, Case{CPoint(50, 107.5f), true},
                         Case{CPoint(197, 50), false}, Case{CPoint(197.5f, 50), true},
                         Case{CPoint(205, 115), true}, Case{CPoint(50, 50), false}}) {
        SCOPED_TRACE(testing::Message() << c.where.x << ", " << c.where.y);
        EXPECT_EQ(box->getViewAt(c.where) == box.get(), c.box);
    }
    EXPECT_EQ(box->getViewAt(CPoint(50, 50)), box->getView(0));
}

// ---- threads ----------------------------------------------------------------------------------

// Requests come from any thread while the drawing thread applies them: the hand-over is the
// atomic position and the pending flag only, and the last request wins.
// ---- in a frame that draws only what changed ----------------------------------------------------

// Fills its rectangle with one colour.
class Fill : public CView {
public:
    Fill(const CRect& size, CColor colour) : CView(size), colour_(colour) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour_);
        context->fillRect(size);
        setDirty(false);
    }

private:
    CColor colour_;
};

// The drawing without OpenGL: the frame's idle draws into its picture only the views that
// changed. A scroll made by the wheel, by the bar or by a request shows there at the next idle,
// the rows and the thumb, with nothing else drawn to make it show.
TEST(ScrollBoxInAFrame, AScrollShowsAtTheFramesNextIdle) {
    // Ten rows of 30 in a box 100 high at (10, 20): row i is red 20 * i.
    const auto rowColour = [](int row) { return CColor(std::uint8_t(20 * row), 0, 200); };
    const auto shownRowAt = [&](const CFrame& frame, int y) {
        const CBitmap* back = frame.getBackBuffer();
        if (!back) return -1;
        const std::uint8_t* p = back->getPixels() + (std::size_t(y) * back->getWidth() + 15) * 4;
        for (int row = 0; row < 10; ++row)
            if (p[2] == rowColour(row).red && p[0] == 200) return row;
        return -1;
    };
    struct Case {
        const char* what;
        std::function<void(nScrollBox&)> scroll;
        int topRow;  // the row at the box's top now
    };
    const Case cases[] = {
        {"the wheel, five steps down",
         [](nScrollBox& box) { box.onWheel(CPoint(40, 60), kMouseWheelAxisY, -5.0f, 0); }, 3},
        {"a request for the end", [](nScrollBox& box) { box.setScrollPositionY(1.0f); }, 6},
        {"the bar dragged to its middle",
         [](nScrollBox& box) {
             CPoint press(10 + 80 - 2, 20 + 4 + 46);
             box.onMouseDown(press, kLButton);
             box.onMouseUp(press, kLButton);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFrame frame(CRect(0, 0, 120, 140), nullptr, nullptr);
        auto* box = new nScrollBox(CRect(10, 20, 90, 120), nullptr, 7, nullptr, false);
        for (int i = 0; i < 10; ++i)
            box->addView(new Fill(CRect(0, i * 30, 80, (i + 1) * 30), rowColour(i)));
        frame.addView(box);
        frame.idle();
        frame.idle();  // the bar shows after the first drawing
        ASSERT_TRUE(box->hasVerticalBar());
        ASSERT_EQ(shownRowAt(frame, 25), 0);
        c.scroll(*box);
        frame.idle();
        EXPECT_EQ(shownRowAt(frame, 25), c.topRow) << "the picture still shows the old rows";
    }
}

TEST(ScrollBoxThreads, RequestsFromAnotherThreadWhileDrawingHandOverWithoutARace) {
    auto box = columnBox(80, 100, 10, 80, 30);
    draw(*box);
    ASSERT_TRUE(box->hasVerticalBar());
    std::atomic<bool> stop{false};
    std::thread requester([&] {
        for (int i = 0; !stop.load(); i = (i + 1) % 101)
            box->nScrollBox::setScrollPositionY(i / 100.0f);
        box->nScrollBox::setScrollPositionY(0.75f);
    });
    auto picture = std::make_unique<CDIB>(300, 300, false);
    COffscreenContext context(picture.get());
    for (int i = 0; i < 200; ++i) box->drawRect(&context, box->getViewSize());
    stop = true;
    requester.join();
    box->drawRect(&context, box->getViewSize());
    EXPECT_FLOAT_EQ(box->getScrollY(), 0.75f);
    EXPECT_EQ(topOf(*box, 0), -150.0f);
}

}  // namespace
