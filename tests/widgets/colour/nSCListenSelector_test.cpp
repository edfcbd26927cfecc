// The listen selector's stepping and symbols, and the selector tab's toggling and faces.

#include "widgets/nSCListenSelector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

TEST(ListenSelector, ClicksStepWithWrapAround) {
    // A left click adds 1 and a right click or kApple alone takes 1 away; with both buttons down,
    // left wins. A result above 2 becomes 0 and one below 0 becomes 2, so 5 goes to 0 and -4 to 2
    // without a modulo: -4 - 1 is simply below the range.
    struct Case {
        float from;
        std::int32_t buttons;
        float to;
        CMouseEventResult result;
    } cases[] = {
        {0, kLButton, 1, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {1, kLButton, 2, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {2, kLButton, 0, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {2, kRButton, 1, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {0, kRButton, 2, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {0, kApple, 2, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {1, kLButton | kRButton, 2, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {5, kLButton, 0, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {-4, kRButton, 2, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
        {2, kMButton, 2, kMouseEventHandled},
        {1, 0, 1, kMouseEventHandled},
        {0, kShift, 0, kMouseEventHandled},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        nSCListenSelector selector(CRect(0, 0, 20, 20), &listener, 9, nullptr);
        selector.setValue(c.from);
        CPoint at(5, 5);
        EXPECT_EQ(selector.onMouseDown(at, c.buttons), c.result) << c.from << " " << c.buttons;
        EXPECT_EQ(selector.getValue(), c.to) << c.from << " " << c.buttons;
        // The two results separate a step from an ignored press. kMouseEventHandled goes with an
        // unchanged value and no report, and in that case there is no changes[0] to look at.
        const bool stepped = c.result == kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        ASSERT_EQ(listener.changes.size(), stepped ? 1u : 0u) << c.from << " " << c.buttons;
        if (stepped) {
            EXPECT_EQ(listener.changes[0].value, c.to);
        }
    }
    // No listener: the state still steps.
    nSCListenSelector alone(CRect(0, 0, 20, 20), nullptr, 9, nullptr);
    CPoint at(5, 5);
    // A null listener must be skipped without skipping the step itself.
    alone.onMouseDown(at, kLButton);
    EXPECT_EQ(alone.getValue(), 1.0f);
}

TEST(ListenSelector, EveryValueHasASymbol) {
    // Spelt as bytes, so the comparison does not depend on the encoding of this source file. The
    // three strings differ in their last byte alone.
    const char* s0 = "\xC5\x85";
    const char* s1 = "\xC5\x86";
    const char* s2 = "\xC5\x87";
    // The value is cut to a whole number and then taken modulo 3, with negatives counted back from
    // the end: 4.7 becomes 4 and gives s1, -1 gives s2 and -4 gives s2 again. -0.5 is cut to 0, so
    // it gives s0 and not s2.
    struct Case {
        float value;
        const char* symbol;
    } cases[] = {{0, s0},  {1, s1},  {2, s2},  {3, s0},  {4.7f, s1},
                 {-1, s2}, {-2, s1}, {-3, s0}, {-4, s2}, {-0.5f, s0}};
    for (const Case& c : cases)
        EXPECT_STREQ(nSCListenSelector::symbolFor(c.value), c.symbol) << c.value;
}

// The pixels of a view's rectangle in a picture, as one row-major vector.
std::vector<std::uint32_t> area(const CDIB& p, const CRect& r) {
    std::vector<std::uint32_t> out;
    // Right and bottom are exclusive, so a 30 x 20 rectangle gives 600 pixels.
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) out.push_back(p.getPixel(x, y));
    return out;
}

TEST(ListenSelector, NegativeValuesDrawTheSymbolCountedBack) {
    WidgetRig rig;
    nSCListenSelector* views[5] = {};
    const float values[5] = {0, 1, 2, -1, -3};
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        for (int i = 0; i < 5; ++i) {
            // The views have the same size and sit at whole pixels, 40 apart, so equal symbols
            // must give equal pixel lists.
            views[i] = new nSCListenSelector(CRect(10 + 40 * i, 10, 40 + 40 * i, 30), nullptr, i,
                                             getTrueTypeFont("Montserrat-Bold"));
            views[i]->setValue(values[i]);
            frame.addView(views[i]);
        }
    }));
    std::unique_ptr<CDIB> p = rig.picture();
    auto shifted = [&](int i) { return area(*p, CRect(10 + 40 * i, 10, 40 + 40 * i, 30)); };
    const auto blank = std::vector<std::uint32_t>(shifted(0).size(), 0xFF000000u);
    // Shows first that the symbols appear at all; without this, the equalities below could hold
    // between two blank areas.
    for (int i = 0; i < 3; ++i) EXPECT_NE(shifted(i), blank) << "state " << i << " draws";
    // The neighbouring symbols must differ too, or a match further down would not tell which
    // symbol was drawn.
    EXPECT_NE(shifted(0), shifted(1));
    EXPECT_NE(shifted(1), shifted(2));
    EXPECT_EQ(shifted(3), shifted(2)) << "-1 shows the symbol of 2";
    EXPECT_EQ(shifted(4), shifted(0)) << "-3 shows the symbol of 0";
}

TEST(SelectorTab, ClicksToggleAndSetValueStores) {
    // A click stores 1 minus the value, whichever button is down or none: 0.3 becomes 0.7 and 5
    // becomes -4. The result is not brought back into 0 .. 1.
    struct Case {
        float from;
        std::int32_t buttons;
        float to;
    } cases[] = {
        {0, kLButton, 1}, {1, kRButton, 0}, {0.3f, kLButton, 0.7f}, {5, kMButton, -4}, {0, 0, 1}};
    for (const Case& c : cases) {
        RecordingListener listener;
        selectorTab tab(CRect(0, 0, 80, 20), &listener, 2, "Tab", nullptr, 0);
        tab.setValue(c.from);
        EXPECT_EQ(tab.getValue(), c.from) << "stored without clamping";
        CPoint at(5, 5);
        EXPECT_EQ(tab.onMouseDown(at, c.buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        // 1 - 0.3f need not be the same float as 0.7f, so this comparison allows for rounding.
        EXPECT_FLOAT_EQ(tab.getValue(), c.to) << c.from;
        // On means not zero, so -4 counts as on.
        EXPECT_EQ(tab.isOn(), c.to != 0.0f) << c.from;
        ASSERT_EQ(listener.changes.size(), 1u);
    }
    // Without a listener a click still toggles.
    selectorTab alone(CRect(0, 0, 80, 20), nullptr, 2, "Tab", nullptr, 1);
    CPoint at(5, 5);
    alone.onMouseDown(at, kLButton);
    EXPECT_EQ(alone.getValue(), 1.0f);
}

// A plain coloured area to show what a tab lets through.
class Backdrop : public CView {
public:
    // The colour shows through wherever a tab leaves its area unpainted, which is how the test
    // tells an open edge from a painted one.
    Backdrop(const CRect& r, const CColor& c) : CView(r), colour(c) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour);
        context->drawRect(size, kDrawFilled);
    }
    CColor colour;
};

TEST(SelectorTab, OnAndOffFaces) {
    WidgetRig rig;
    selectorTab* tabs[4] = {};
    // off side 0, off side 1, on at 0.3, on at 5
    const float values[4] = {0, 0, 0.3f, 5};
    const std::int32_t sides[4] = {0, 1, 0, 1};
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        // Added first, so it is drawn beneath the tabs.
        frame.addView(new Backdrop(CRect(0, 0, 200, 200), CColor(0x80, 0x40, 0x20, 255)));
        for (int i = 0; i < 4; ++i) {
            // Each tab covers columns 10 to 109 and 20 rows from its top, with 10 rows between
            // tabs. The pixel checks use these limits: x 10 and 109 are the side edges and top +
            // 19 is the bottom edge.
            tabs[i] = new selectorTab(CRect(10, 10 + 30 * i, 110, 30 + 30 * i), nullptr, i, "Tab",
                                      getTrueTypeFont("Montserrat-Bold"), sides[i]);
            tabs[i]->setValue(values[i]);
            frame.addView(tabs[i]);
        }
    }));
    // The backdrop's colour as 0xAARRGGBB.
    constexpr std::uint32_t kBack = 0xFF804020u;
    std::unique_ptr<CDIB> p = rig.picture();
    for (int i = 0; i < 4; ++i) {
        // Both images exist after one draw, whichever state the tab is in.
        ASSERT_NE(tabs[i]->getOnImage(), nullptr);
        ASSERT_NE(tabs[i]->getOffImage(), nullptr);
    }
    const int top[4] = {10, 40, 70, 100};
    // Off: the inside shows what is behind; on: the dark fill.
    EXPECT_EQ(p->getPixel(12, top[0] + 12), kBack);
    // 0.3 draws as fully on: the face depends on the value being zero or not, with nothing in
    // between.
    EXPECT_EQ(p->getPixel(12, top[2] + 12), 0xFF0D0D0Du);
    EXPECT_EQ(p->getPixel(12, top[3] + 12), 0xFF0D0D0Du) << "5 draws as on";
    // Off: the top edge is open, the left (side 0) or right (side 1) edge reaches the top.
    EXPECT_EQ(p->getPixel(50, top[0]), kBack);
    EXPECT_EQ(p->getPixel(50, top[0] + 1), kBack);
    EXPECT_EQ(p->getPixel(10, top[0] + 1), 0xFF1F1F1Fu);
    EXPECT_EQ(p->getPixel(109, top[0] + 1), kBack);
    // The same two side pixels as for tab 0, with the answers exchanged: side 1 moves the
    // full-height edge to the right.
    EXPECT_EQ(p->getPixel(109, top[1] + 1), 0xFF1F1F1Fu);
    EXPECT_EQ(p->getPixel(10, top[1] + 1), kBack);
    // Both off tabs have their bottom edge.
    EXPECT_EQ(p->getPixel(50, top[0] + 19), 0xFF1F1F1Fu);
    // On: the top edge is painted over in the fill colour.
    EXPECT_EQ(p->getPixel(50, top[2]), 0xFF0D0D0Du);
}

}  // namespace
