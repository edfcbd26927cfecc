// The caliper fader: its label, where the caliper and its value text stand for a value, what a
// drag, a double click and the wheel report, and the label's colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CTTText.h"
#include "widgets/CaliperSlider.h"
#include "widgets/MeterCurve.h"

using widgettest::pixelsNear;
using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// The gesture strings "beginEdit 4" and "endEdit 4", and the name LEVEL that stands in for a null
// label, both depend on this parameter.
constexpr std::int32_t kTag = qoredtest::kLevel;
using Gestures = std::vector<std::string>;

// The cast drops const from the looked-up font, because the caliper's constructor is handed a
// plain pointer.
TrueTypeFont* montserrat() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

// Members are destroyed in reverse order, so the listener has to stay declared above the rig: the
// views hold its address until the rig takes them down.
struct Fixture {
    RecordingListener listener;
    WidgetRig rig;
    template <typename Caliper = CaliperSlider>
    Caliper* add(const CRect& r, const char* label = "gain", bool mirrored = false,
                 float minDb = -60.0f, float maxDb = 6.0f) {
        Caliper* c = nullptr;
        // ASSERT_TRUE would not compile here, since it returns void from a function that returns a
        // pointer. If the rig fails to open, the failure is recorded and the test runs on, with c
        // still null if the callback did not run.
        EXPECT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
            c = new Caliper(r, &listener, kTag, &ed, montserrat(), minDb, maxDb, mirrored, label,
                            0);
            frame.addView(c);
        }));
        return c;
    }
};

}  // namespace

TEST(Caliper, TheLabelIsUpperCasedAndCutOnACharacterBoundary) {
    struct Case {
        const char* label;
        std::string expected;
    };
    // The limit is 35 bytes. After 34 letters a plain b still fits as byte 35, but the two-byte é
    // would fill bytes 35 and 36, so it has to go as a whole.
    const std::string longText(34, 'a');
    const std::string splitAccent = longText + "\xc3\xa9xyz";
    const std::string tooLong = longText + "bcd";
    // The last two cases point into splitAccent and tooLong, so those strings must outlive this
    // table.
    const Case cases[] = {
        {"gain", "GAIN"},
        {"Mix \xc3\xa9", "MIX \xc3\xa9"},             // bytes past ASCII are left alone
        {nullptr, ""},                                // replaced by the parameter name below
        {splitAccent.c_str(), std::string(34, 'A')},  // 35 would split the é
        {tooLong.c_str(), std::string(34, 'A') + "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Fixture fx;
        CaliperSlider* cal = fx.add(CRect(20, 20, 110, 200), c.label);
        // A null label is checked against the parameter's name, not against c.expected, which only
        // labels the trace here.
        if (c.label)
            EXPECT_EQ(cal->getLabel(), c.expected);
        else
            EXPECT_EQ(cal->getLabel(), "LEVEL");
    }
}

TEST(Caliper, TheCaliperAndItsValueTextStandOnTheMeterCurve) {
    Fixture fx;
    CaliperSlider* cal = fx.add(CRect(20, 20, 110, 200));
    // The view runs from 20 to 200, so 180 - 28 leaves 152 pixels of travel. The drag distances in
    // the later tests are fractions of this number.
    EXPECT_FLOAT_EQ(cal->getHandleRange(), 152.0f);  // height - 28
    EXPECT_EQ(cal->getMouseableArea(), CRect(20, 20, 110, 180));
    EXPECT_FALSE(cal->getValueText()->getHideMouse());
    EXPECT_FALSE(cal->getValueText()->getNumberSplit());

    // Besides the ends and the middle, 60/66 is the point where a scale from -60 to 6 dB reads 0
    // dB.
    for (float u : {0.0f, 0.5f, 60.0f / 66.0f, 1.0f}) {
        SCOPED_TRACE(u);
        // setValue takes the parameter value u, but getValue then returns the position q on the
        // curve. getLastValue still gives u.
        cal->setValue(u);
        // The parameter is linear in dB: u = 0.5 is 33 - 60 = -27 dB, and the factor 0.05 (1/20)
        // turns that into a gain of about 0.045.
        const double gain = std::pow(10.0, (66.0 * u - 60.0) * 0.05);
        // The meter curve's result is subtracted from 1 because the caliper's position grows
        // upwards, with 1 at the top.
        const float q = float(1.0 - meterGainToPosition(gain, 1.0, 5.6, false));
        EXPECT_FLOAT_EQ(cal->getValue(), q);
        EXPECT_FLOAT_EQ(cal->getLastValue(), u);
        EXPECT_NEAR(cal->valueOf(q), u, 1e-4);
        // The offset is cut to whole pixels before the view's top is added. For q = 0.5 it is 76,
        // so the caliper spans 96 to 109 and its text 112 to 132.
        const float top = 20 + float(int((1 - q) * 152));
        EXPECT_EQ(cal->getCaliperRect(), CRect(20, top, 64, top + 13));
        EXPECT_EQ(cal->getValueText()->getViewSize(), CRect(20, top + 16, 64, top + 36));
        // The text holds the parameter value u, not the position q, so what it shows does not
        // depend on the curve.
        EXPECT_FLOAT_EQ(cal->getValueText()->getValue(), u);
    }
    // 0 dB at the top of a 0 dB scale; the mirrored caliper sits 22 further right.
    Fixture mx;
    CaliperSlider* mirrored = mx.add(CRect(20, 20, 110, 200), "gain", true, -60.0f, 0.0f);
    mirrored->setValue(1.0f);
    EXPECT_NEAR(mirrored->getValue(), 1.0f - meterGainToPosition(1.0, 1.0, 5.6, false), 1e-6);
    // 20 + 22 = 42, and the width stays 44, which puts the right edge at 86.
    EXPECT_EQ(mirrored->getCaliperRect().left, 42.0f);
    EXPECT_EQ(mirrored->getCaliperRect().right, 86.0f);
}

TEST(Caliper, ADragReportsTheParameterValueOfTheCaliperPosition) {
    Fixture fx;
    CaliperSlider* cal = fx.add(CRect(20, 20, 110, 200));
    cal->setValue(0.5f);
    const float q0 = cal->getValue();
    // Clears the host's record, so that the gesture list checked after the release holds this drag
    // alone.
    fx.rig.clearHost();
    CPoint where(40, 100);
    EXPECT_EQ(cal->onMouseDown(where, kLButton), kMouseEventHandled);
    EXPECT_TRUE(cal->isDragging());
    CPoint up(40, 100 - 15.2f);  // a tenth of the travel
    cal->onMouseMoved(up, kLButton);
    ASSERT_FALSE(fx.listener.changes.empty());
    const float u = fx.listener.changes.back().value;
    // The drag adds its share of the travel to the position and only then converts to a parameter
    // value. Adding 0.1 to the parameter itself would give a different result on a curve.
    EXPECT_NEAR(u, cal->valueOf(q0 + 0.1f), 1e-3);
    EXPECT_NEAR(cal->positionOf(u), q0 + 0.1f, 1e-3);
    // The value is not set back here, so a further move still works from positions.
    CPoint further(40, 100 - 30.4f);
    // 30.4 pixels from the press is two tenths of 152. The expected q0 + 0.2 therefore counts from
    // the press, not from the previous move.
    cal->onMouseMoved(further, kLButton);
    EXPECT_NEAR(cal->positionOf(fx.listener.changes.back().value), q0 + 0.2f, 1e-3);
    // Far past the top (still inside the frame): clamped to the top of the curve.
    CPoint top(100, 0);
    cal->onMouseMoved(top, kLButton);
    EXPECT_FLOAT_EQ(fx.listener.changes.back().value, 1.0f);
    cal->onMouseUp(top, 0);
    // Three moves still make one edit: it opens at the press and closes at the release.
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 4", "endEdit 4"}));

    // A parameter without a span never reports a NaN.
    Fixture flat;
    // With equal limits the span is 0 dB, so converting a position back to a parameter value has
    // nothing to divide by.
    CaliperSlider* f = flat.add(CRect(20, 20, 110, 200), "gain", false, -6.0f, -6.0f);
    CPoint p(40, 100);
    f->onMouseDown(p, kLButton);
    CPoint q(40, 80);
    f->onMouseMoved(q, kLButton);
    // The loop accepts any number of reports, even none. It only demands that what is reported is
    // a number.
    for (const auto& c : flat.listener.changes) EXPECT_FALSE(std::isnan(c.value));
    f->onMouseUp(q, 0);
}

TEST(Caliper, ADoubleClickOpensTheValueEntryAndTheWheelStepsAlongTheCurve) {
    Fixture fx;
    CaliperSlider* cal = fx.add(CRect(20, 20, 110, 200));
    cal->setValue(0.5f);
    CPoint where(40, 100);
    // The press that carries the double-click flag goes to the value text's entry field, so it
    // neither starts a drag nor reports a change.
    cal->onMouseDown(where, kLButton | kDoubleClick);
    EXPECT_TRUE(cal->getValueText()->isEntryFieldOpen());
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_FALSE(cal->isDragging());

    Fixture wx;
    CaliperSlider* w = wx.add(CRect(20, 20, 110, 200));
    w->setValue(0.5f);
    const float q0 = w->getValue();
    EXPECT_TRUE(w->onWheel(where, 1.0f, 0));
    ASSERT_EQ(wx.listener.changes.size(), 1u);
    // One wheel step is 0.1 of the position, not of the parameter, so the reported value is turned
    // back into a position before comparing.
    EXPECT_NEAR(w->positionOf(wx.listener.changes[0].value), q0 + 0.1f, 1e-3);
    EXPECT_FLOAT_EQ(w->getLastValue(), 0.5f);  // the caliper waits for the value to come back
    w->setMouseEnabled(false);
    EXPECT_FALSE(w->onWheel(where, 1.0f, 0));
}

TEST(Caliper, TheLabelColourFollowsLearnLinkAndTint) {
    struct Case {
        const char* name;
        bool tintable, learn, linked, tinted;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, 0x5785A6},
        {"linked", false, false, true, false, 0x858132},
        {"learn over linked", false, true, true, false, 0x489660},
        {"tinted", true, false, false, true, 0x956F4B},
        {"tintable ignores link", true, false, true, false, 0x5785A6},
        {"learn over tint", true, true, false, true, 0x489660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        // Both branches give a CaliperSlider pointer, so the shared checks below run on either
        // class. Only the tintable one has setTinted, hence the cast further down, which relies on
        // the same flag.
        CaliperSlider* cal = c.tintable ? fx.add<TintableCaliperSlider>(CRect(20, 20, 110, 200))
                                        : fx.add(CRect(20, 20, 110, 200));
        cal->setValue(0.5f);
        cal->setMIDILearn(c.learn);
        cal->setLinked(c.linked);
        if (c.tintable) static_cast<TintableCaliperSlider*>(cal)->setTinted(c.tinted);
        // The caliper passes both states on to its value text. Under learn both flags stay set
        // there, even though only the learn colour is drawn.
        EXPECT_EQ(cal->getValueText()->getMIDILearn(), c.learn);
        EXPECT_EQ(cal->getValueText()->getLinked(), c.linked);
        const auto pic = fx.rig.picture();
        // More than 3 pixels must lie within 3 of the expected colour, since the smoothed edges of
        // letters blend it with what lies behind.
        EXPECT_GT(pixelsNear(*pic, cal->getCaliperRect(), c.colour, 3), 3);
        for (const Case& other : cases) {
            // Cases that share a colour, such as "plain" and "tintable ignores link", are skipped
            // here. Otherwise the search for foreign colours would find the expected one.
            if (other.colour != c.colour) {
                EXPECT_EQ(pixelsNear(*pic, cal->getCaliperRect(), other.colour, 3), 0)
                    << other.name;
            }
        }
    }
}

TEST(Caliper, APressAlsoReachesTheViewsUnderItAsAPlainClick) {
    // A view under the caliper that records the buttons of each press it gets.
    struct Under : CView {
        explicit Under(const CRect& r) : CView(r) {}
        CMouseEventResult onMouseDown(CPoint&, const std::int32_t& buttons) override {
            presses.push_back(buttons);
            return kMouseEventHandled;
        }
        std::vector<std::int32_t> presses;
    };
    RecordingListener listener;
    WidgetRig rig;
    Under* under = nullptr;
    Under* beside = nullptr;
    CaliperSlider* cal = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        // Both recording views go into the frame before the caliper, so the caliper lies on top.
        // The first has exactly its rectangle, while the second starts at x = 200, away from the
        // press at x = 40.
        under = new Under(CRect(20, 20, 110, 200));
        beside = new Under(CRect(200, 20, 260, 200));
        frame.addView(under);
        frame.addView(beside);
        cal = new CaliperSlider(CRect(20, 20, 110, 200), &listener, kTag, &ed, montserrat(), -60, 6,
                                false, "gain", 0);
        frame.addView(cal);
    }));
    CPoint where(40, 100);
    cal->onMouseDown(where, kLButton | kShift);
    // The press is passed on once and without its shift flag: the view below gets the bare left
    // button.
    EXPECT_EQ(under->presses, std::vector<std::int32_t>{kLButton});
    EXPECT_TRUE(beside->presses.empty());
    // The view underneath answers that it handled the press, yet the caliper still starts its own
    // drag.
    EXPECT_TRUE(cal->isDragging());
    cal->onMouseUp(where, 0);
}
