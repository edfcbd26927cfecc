// The band container: hidden children and a grey bar while off, a double-click that turns it on
// inside an edit gesture, the children first while on, the bar's colour by pixel.

#include "widgets/bandGroup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "kit/gui/CDrawContext.h"

using widgettest::Changes;
using widgettest::changesOf;
using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

using Gestures = std::vector<std::string>;

// A child that fills itself green and counts the presses and wheel steps it takes.
class Child : public CView {
public:
    explicit Child(const CRect& size) : CView(size) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(CColor::fromUint32(0xFF00FF00u));
        context->fillRect(size);
        setDirty(false);
    }
    CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) override {
        ++presses;
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint&, const CMouseWheelAxis&, const float&,
                 const std::int32_t&) override {
        ++wheels;
        return true;
    }
    int presses = 0;
    int wheels = 0;
};

// A 120 x 237 band at (10, 10), tag 7, bar colour 0xFF78330D; a child at (10, 40)-(60, 60).
struct BandFixture {
    BandFixture() {
        ok = rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            band = new bandGroup(CRect(10, 10, 130, 247), &f, 7, &listener, 0xFF78330Du);
            child = new Child(CRect(10, 40, 60, 60));
            band->addView(child);
            f.addView(band);
        });
        rig.clearHost();
    }
    CMouseEventResult press(float x, float y, std::int32_t buttons) {
        CPoint where(x, y);  // frame coordinates
        return rig.frame().onMouseDown(where, buttons);
    }
    WidgetRig rig;
    RecordingListener listener;
    bandGroup* band = nullptr;
    Child* child = nullptr;
    bool ok = false;
};

std::uint32_t rgb(const CDIB& p, int x, int y) {
    return p.getPixel(x, y) & 0xFFFFFFu;
}

TEST(BandGroup, OffItHidesItsChildrenIgnoresSingleClicksAndShowsAGreyBar) {
    BandFixture fx;
    ASSERT_TRUE(fx.ok);
    EXPECT_EQ(fx.band->getValue(), 0.0f);
    EXPECT_EQ(fx.press(40, 60, kLButton), kMouseEventNotHandled);  // on the child
    EXPECT_EQ(fx.press(100, 150, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(fx.child->presses, 0);
    EXPECT_FALSE(fx.band->onWheel(CPoint(40, 60), kMouseWheelAxisY, 1.0f, 0));
    EXPECT_EQ(fx.child->wheels, 0);
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_TRUE(fx.rig.gestures().empty());

    auto p = fx.rig.picture();
    EXPECT_EQ(fx.band->getBarHeight(), 23);
    EXPECT_EQ(rgb(*p, 40, 60), 0x121212u);  // the face where the child is
    EXPECT_EQ(rgb(*p, 70, 20), 0x202020u);  // the bar, grey while off
    EXPECT_EQ(rgb(*p, 5, 20), 0u);          // outside the band
}

TEST(BandGroup, ADoubleClickTurnsItOnInsideAGestureAndShowsTheChildrenUnderTheColouredBar) {
    BandFixture fx;
    ASSERT_TRUE(fx.ok);
    std::vector<Gestures> gesturesAtReport;
    fx.listener.onChange = [&](CControl*) { gesturesAtReport.push_back(fx.rig.gestures()); };
    EXPECT_EQ(fx.press(40, 60, kLButton | kDoubleClick),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(fx.band->getValue(), 1.0f);
    EXPECT_EQ(fx.child->presses, 0);  // it was hidden at the press
    EXPECT_EQ(changesOf(fx.listener), (Changes{{7, 1.0f}}));
    EXPECT_EQ(gesturesAtReport, (std::vector<Gestures>{{"beginEdit 7"}}));
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 7", "endEdit 7"}));

    auto p = fx.rig.picture();
    EXPECT_EQ(rgb(*p, 40, 60), 0x00FF00u);  // the child
    EXPECT_EQ(rgb(*p, 70, 20), 0x78330Du);  // orange-brown, opaque
    EXPECT_EQ(p->getPixel(70, 20) >> 24, 0xFFu);
    // The bar's bottom row is shaded towards grey (32, 32, 32); under it the front face.
    EXPECT_NE(rgb(*p, 70, 10 + 1 + 22), 0x78330Du);
    EXPECT_EQ(rgb(*p, 70, 10 + 1 + 23 + 5), 0x121212u);
}

TEST(BandGroup, OnTheChildrenTakeThePressFirstAndADoubleClickElsewhereTurnsItOff) {
    BandFixture fx;
    ASSERT_TRUE(fx.ok);
    fx.band->setValue(1.0f);
    fx.rig.clearHost();
    EXPECT_EQ(fx.press(40, 60, kLButton), kMouseEventHandled);
    EXPECT_EQ(fx.child->presses, 1);
    CPoint up(40, 60);
    fx.rig.frame().onMouseUp(up, kLButton);
    EXPECT_EQ(fx.press(40, 60, kLButton | kDoubleClick), kMouseEventHandled);  // the child's
    EXPECT_EQ(fx.child->presses, 2);
    fx.rig.frame().onMouseUp(up, kLButton);
    EXPECT_EQ(fx.band->getValue(), 1.0f);
    EXPECT_TRUE(fx.band->onWheel(CPoint(40, 60), kMouseWheelAxisY, 1.0f, 0));
    EXPECT_EQ(fx.child->wheels, 1);

    EXPECT_EQ(fx.press(100, 150, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(fx.press(100, 150, kLButton | kDoubleClick),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(fx.band->getValue(), 0.0f);
    EXPECT_EQ(changesOf(fx.listener), (Changes{{7, 0.0f}}));
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 7", "endEdit 7"}));
    EXPECT_EQ(rgb(*fx.rig.picture(), 70, 20), 0x202020u);
}

TEST(BandGroup, DisabledItTakesNothing) {
    BandFixture fx;
    ASSERT_TRUE(fx.ok);
    fx.band->setDisabled(true);
    EXPECT_EQ(fx.press(100, 150, kLButton | kDoubleClick),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(fx.band->getValue(), 0.0f);
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_TRUE(fx.rig.gestures().empty());
}

TEST(BandGroup, TheFacesFollowASizeAtTheNextDraw) {
    struct Case {
        float height;
        std::int32_t barHeight;
    } cases[] = {{237, 23}, {100, 9}, {11, 1}, {10, 0}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        BandFixture fx;
        ASSERT_TRUE(fx.ok);
        fx.band->setValue(1.0f);
        fx.rig.picture();
        EXPECT_FALSE(fx.band->areFacesStale());
        fx.band->setViewSize(CRect(10, 10, 130, 10 + c.height));
        EXPECT_TRUE(fx.band->areFacesStale());
        auto p = fx.rig.picture();
        EXPECT_FALSE(fx.band->areFacesStale());
        EXPECT_EQ(fx.band->getBarHeight(), c.barHeight);
        // Above its grey bottom line the bar has the band's colour.
        if (c.barHeight > 1) {
            EXPECT_EQ(rgb(*p, 70, 11), 0x78330Du);
        }
        EXPECT_EQ(rgb(*p, 70, int(10 + c.height) + 2), 0u);  // nothing below the band
    }
}

}  // namespace
