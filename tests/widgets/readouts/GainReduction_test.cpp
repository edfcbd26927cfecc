// The gain-reduction bar and strip: the held minimum over the test clock, the click that
// releases it, the bars and hold lines by pixel, and the readouts' texts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ReadoutFixture.h"
#include "widgets/DrawingServices.h"
#include "widgets/GainReductionMeter.h"

namespace {

using readouttest::countColour;
using readouttest::differing;
using readouttest::inkIn;
using readouttest::ReadoutFixture;
using readouttest::rgb;

constexpr std::uint32_t kBar = 0x8B3A0F;  // (139, 58, 15)

using GainReduction = ReadoutFixture;

// Both displays share the hold; each case runs on a fresh one.
struct Display {
    const char* name;
    std::function<GainReductionDisplay*(const TrueTypeFont*)> make;
};
const Display kDisplays[] = {
    {"meter",
     [](const TrueTypeFont* f) {
         return new GainReductionMeter(CRect(0, 0, 40, 200), nullptr, 7, f, 1.0f, 1.0f);
     }},
    {"strip",
     [](const TrueTypeFont* f) {
         return new GainReductionStrip(CRect(0, 0, 146, 20), nullptr, 7, f);
     }},
};

TEST_F(GainReduction, ALowerGainIsHeldForFiveSecondsThenFollowsTheGain) {
    for (const Display& d : kDisplays) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<GainReductionDisplay> gr(d.make(font_));
        EXPECT_EQ(gr->getGain(), 1.0f);
        EXPECT_EQ(gr->getHeldGain(), 1.0f);

        gr->setGain(0.8f);
        EXPECT_EQ(gr->getHeldGain(), 0.8f);
        clock_.advance(1000);
        gr->setGain(0.5f);
        EXPECT_EQ(gr->getHeldGain(), 0.5f);
        EXPECT_EQ(gr->getHoldUntilMs(), clock_.nowMs() + 5000);
        // Dirty, with the old value forced to differ from the value.
        EXPECT_TRUE(gr->isDirty());
        EXPECT_NE(gr->getOldValue(), gr->getValue());

        // A higher gain within the hold changes the gain, not the held gain, and draws keep it.
        clock_.advance(4000);
        gr->setGain(0.9f);
        drawn(*gr);
        EXPECT_EQ(gr->getGain(), 0.9f);
        EXPECT_EQ(gr->getHeldGain(), 0.5f);
        EXPECT_FALSE(gr->isDirty());
        clock_.advance(1000);  // exactly at the hold's end: still held
        drawn(*gr);
        EXPECT_EQ(gr->getHeldGain(), 0.5f);

        // After it the next draw lets the held gain follow.
        clock_.advance(1);
        drawn(*gr);
        EXPECT_EQ(gr->getHeldGain(), 0.9f);
    }
}

TEST_F(GainReduction, ALeftClickReleasesTheHeldGainAtOnce) {
    struct Case {
        std::int32_t buttons;
        float held;
    };
    for (const Display& d : kDisplays)
        for (const Case c : {Case{kLButton, 0.9f}, Case{kRButton, 0.4f}}) {
            SCOPED_TRACE(testing::Message() << d.name << " buttons " << c.buttons);
            std::unique_ptr<GainReductionDisplay> gr(d.make(font_));
            gr->setGain(0.4f);
            gr->setGain(0.9f);
            CPoint where(5, 5);
            EXPECT_EQ(gr->onMouseDown(where, c.buttons),
                      kMouseDownEventHandledButDontNeedMovedOrUpEvents);
            EXPECT_EQ(gr->getHeldGain(), c.held);
        }
}

TEST_F(GainReduction, TheOldValueIsForcedToDifferEvenAtMinusOne) {
    GainReductionStrip gr(CRect(0, 0, 146, 20), nullptr, 1, font_);
    for (const float v : {-1.0f, 0.0f, 0.5f}) {
        gr.setValue(v);
        gr.setOldValue(v);
        gr.setGain(0.7f);
        EXPECT_NE(gr.getOldValue(), v) << v;
    }
}

TEST_F(GainReduction, TheMeterDrawsTheBarAndHoldLineBelowTheReadout) {
    // 200 high, labelScale 1: the scale starts at k = 17. Gain 0.8 reaches
    // int(17 + 183 x (1 - 0.8^0.25)) = 26; the held 0.5 lies at int(17 + 183 x 0.159) = 46.
    GainReductionMeter gr(CRect(10, 20, 50, 220), nullptr, 1, font_, 1.0f, 1.0f);
    EXPECT_DOUBLE_EQ(gr.gainToPosition(1.0), 17.0);
    EXPECT_DOUBLE_EQ(gr.gainToPosition(0.0), 200.0);
    EXPECT_DOUBLE_EQ(gr.gainToPosition(2.0), 17.0);    // no negative reduction
    EXPECT_DOUBLE_EQ(gr.gainToPosition(-1.0), 200.0);  // not a positive gain: all the way
    gr.setGain(0.5f);
    gr.setGain(0.8f);
    const auto p = drawn(gr);
    // Columns 0..3 of the view (barScale 1), in the view's own coordinates moved by (10, 20).
    EXPECT_EQ(countColour(*p, kBar, 10, 20 + 17, 14, 20 + 26), 4 * 9);
    EXPECT_EQ(countColour(*p, kBar, 10, 20 + 26, 14, 20 + 46), 0);
    EXPECT_EQ(countColour(*p, kBar, 10, 20 + 46, 14, 20 + 47), 4);
    EXPECT_EQ(countColour(*p, kBar, 14, 20 + 17, 15, 20 + 200), 0);
    EXPECT_EQ(countColour(*p, kBar, 10, 20 + 47, 14, 20 + 200), 0);
    // Nothing outside the view.
    EXPECT_EQ(inkIn(*p, 0, 0, 10, kHeight) + inkIn(*p, 50, 0, kWidth, kHeight), 0);
    EXPECT_EQ(inkIn(*p, 0, 0, kWidth, 20) + inkIn(*p, 0, 220, kWidth, kHeight), 0);
}

TEST_F(GainReduction, TheStripDrawsTheBarAndHoldLineInRowsSevenToTen) {
    // 146 wide: 100 pixels of reduction. Gain 0.75 fills int((1 - 0.5625) x 100) = 43 columns;
    // the held 0.5 sits at (1 - 0.25) x 100 = 75.
    GainReductionStrip gr(CRect(20, 30, 166, 50), nullptr, 1, font_);
    EXPECT_DOUBLE_EQ(gr.gainToWidth(1.0), 0.0);
    EXPECT_DOUBLE_EQ(gr.gainToWidth(0.0), 100.0);
    EXPECT_DOUBLE_EQ(gr.gainToWidth(1.5), 0.0);
    gr.setGain(0.5f);
    gr.setGain(0.75f);
    const auto p = drawn(gr);
    EXPECT_EQ(countColour(*p, kBar, 20, 37, 63, 41), 43 * 4);
    EXPECT_EQ(countColour(*p, kBar, 63, 30, 95, 50), 0);
    EXPECT_EQ(countColour(*p, kBar, 95, 37, 96, 41), 4);
    EXPECT_EQ(countColour(*p, kBar, 20, 30, 166, 37) + countColour(*p, kBar, 20, 41, 120, 50), 0);
}

// The readout: the meter shows the held level with its sign, the strip its magnitude with "dB";
// a held gain of 0 reads "-inf" and "infdB". Each is compared with the text drawn alone.
TEST_F(GainReduction, TheReadoutsShowTheHeldLevel) {
    struct Case {
        bool strip;
        float held;
        const char* text;
        const char* wrong;  // what a sign or format mistake would show
    };
    for (const Case c : {Case{true, 0.5f, "6.0dB", "-6.0dB"}, Case{false, 0.5f, "-6.0", "6.0"},
                         Case{true, 0.0f, "infdB", "-infdB"}, Case{false, 0.0f, "-inf", "inf"}}) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<GainReductionDisplay> gr;
        CRect box;
        float size;
        int align;
        if (c.strip) {
            gr = std::make_unique<GainReductionStrip>(CRect(0, 0, 146, 20), nullptr, 1, font_);
            box = CRect(118, 0, 146, 18);
            size = 11.0f;
            align = kTextRight;
        } else {
            // labelScale 2: the readout box ends at int(38 x 2) = 76; the scale's texts start
            // at x 9 + 5, left of the centred readout's columns checked.
            gr = std::make_unique<GainReductionMeter>(CRect(0, 0, 100, 200), nullptr, 1, font_,
                                                      1.0f, 2.0f);
            box = CRect(0, 0, 100, 76);
            size = 10.0f;
            align = kTextCentre;
        }
        gr->setGain(c.held);
        const auto p = drawn(*gr);
        auto expect = [&](const char* text) {
            auto picture = std::make_unique<CDIB>(kWidth, kHeight, false);
            picture->fill(0xFF000000u);
            COffscreenContext context(picture.get());
            drawText(&context, box, font_, text, size, align, true, 0x8B3A0F, nullptr);
            return picture;
        };
        // The strip's box is right of the bar; the meter's columns 40..100 hold only the readout
        // (the scale's texts are short and start at x 9 or 14).
        const CRect probe = c.strip ? box : CRect(40, 0, 100, 76);
        const int l = int(probe.left), t = int(probe.top), r = int(probe.right),
                  b = int(probe.bottom);
        EXPECT_GT(inkIn(*p, l, t, r, b), 10);
        EXPECT_EQ(differing(*p, *expect(c.text), l, t, r, b), 0);
        EXPECT_GT(differing(*p, *expect(c.wrong), l, t, r, b), 0);
    }
}

TEST_F(GainReduction, TheMeterDrawsItsScaleRightOfTheBar) {
    GainReductionMeter gr(CRect(0, 0, 60, 200), nullptr, 1, font_, 1.0f, 1.0f);
    const auto p = drawn(gr);
    // The six marks from x 9 (0 dB from 14) down the view, in the scale's grey; none left of 9.
    int grey = 0, other = 0;
    for (int y = 40; y < 200; ++y)
        for (int x = 9; x < 60; ++x) {
            const std::uint32_t c = rgb(*p, x, y);
            if (!c) continue;
            const bool even = (c >> 16) == (c >> 8 & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF);
            (even && (c & 0xFF) <= 0x66 ? grey : other) += 1;
        }
    EXPECT_GT(grey, 20);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(inkIn(*p, 4, 0, 9, 200), 0);
    // The lowest mark, -96 dB, lies near the bottom: p = 17 + 183 x (1 - 10^-1.2) = 195.
    EXPECT_GT(inkIn(*p, 9, 193, 60, 200), 0);
}

TEST_F(GainReduction, CopiesKeepTheirOwnGainsAndScales) {
    GainReductionMeter gr(CRect(0, 0, 40, 200), nullptr, 3, font_, 2.0f, 1.5f);
    gr.setGain(0.5f);
    gr.setGain(0.7f);
    std::unique_ptr<GainReductionMeter> copy(static_cast<GainReductionMeter*>(gr.newCopy()));
    EXPECT_EQ(copy->getGain(), 0.7f);
    EXPECT_EQ(copy->getHeldGain(), 0.5f);
    EXPECT_EQ(copy->getHoldUntilMs(), gr.getHoldUntilMs());
    EXPECT_EQ(copy->getBarScale(), 2.0f);
    EXPECT_EQ(copy->getLabelScale(), 1.5f);
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_TRUE(copy->isTypeOf("GainReductionMeter"));
    EXPECT_FALSE(copy->isTypeOf("GainReductionStrip"));
    EXPECT_FALSE(copy->isTypeOf("GainReductionDisplay"));
    EXPECT_TRUE(copy->isTypeOf("CControl"));
}

}  // namespace
