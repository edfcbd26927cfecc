// The level meter: construction per element row, bars and holds by pixel (mono included), the
// hold clock, the click that resets holds and switches the zoom, readout texts and colours, and
// the size applied at the next draw.

#include "widgets/CVU.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/StripFont.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "platform/Clock.h"
#include "widgets/MeterCurve.h"

namespace {

using widgettest::RecordingListener;

constexpr std::uint32_t kLit = 0x5785A6u;        // (87, 133, 166)
constexpr std::uint32_t kUnlit = 0x3A3A3Au;      // (58, 58, 58)
constexpr std::uint32_t kReduction = 0x8B3A0Fu;  // (139, 58, 15)
constexpr std::uint32_t kYellow = 0xFFFF00u;

// 70 glyphs, each a 4 x 9 block of white ink in a 7-pixel cell: a text draws as solid blocks
// in its colour, 5 pixels per character.
std::unique_ptr<CDIB> blockStrip() {
    // With 4 ink columns and 1 blank per character, a text of n characters spans 5n pixels and its
    // last ink column is 5n - 2 from its start: "-6.0" spans 20 and ends its ink at 18.
    auto strip = std::make_unique<CDIB>(StripFont::kGlyphSetSize * 7, 9, true);
    for (int g = 0; g < StripFont::kGlyphSetSize; ++g)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 9; ++y) strip->setPixel(g * 7 + x, y, 0xFFFFFFFFu);
    return strip;
}

// The top byte is masked off so that colours compare equal whatever alpha the picture stores.
std::uint32_t rgb(const CDIB& p, int x, int y) {
    return p.getPixel(x, y) & 0xFFFFFFu;
}

class MeterTest : public ::testing::Test {
protected:
    static constexpr int kW = 80;
    // The scale takes the height less 38 rows: 200 - 38 = 162. It starts at row 18, which leaves
    // 20 rows below it for the readouts.
    static constexpr int kH = 200;  // scale of 162 rows
    void SetUp() override {
        // The clock must be in place before a meter is built, since the constructor takes its hold
        // time from it.
        platform::setClockForTesting(&clock);
        // A background of 0x030303 can be told from the pure black that drawn() fills in first, so
        // a test can see whether the meter painted a pixel at all.
        backgroundFillValue.store(0x03030303u);
    }
    // The clock is a member of the fixture; leaving it installed would give later tests a pointer
    // to a destroyed object.
    void TearDown() override { platform::setClockForTesting(nullptr); }

    std::unique_ptr<CVU> meter(bool gainReduction = false, std::int32_t zoomTag = 0) {
        return std::make_unique<CVU>(CRect(0, 0, kW, kH), &listener, 5, strip.get(), zoomTag,
                                     gainReduction);
    }
    // The meter drawn alone into a black picture of its size.
    static std::unique_ptr<CDIB> drawn(CVU& vu) {
        // Drawing changes the meter too: it clears the dirty flag, lets expired holds fall and
        // applies a waiting size. Tests that check such state after this call depend on that.
        auto picture = std::make_unique<CDIB>(kW, kH, false);
        picture->fill(0xFF000000u);
        COffscreenContext context(picture.get());
        vu.draw(&context);
        return picture;
    }
    // Gives the picture row of a gain on the unzoomed scale, for a meter whose top is at 0. The
    // position is cut to a whole row before the scale's offset of 18 is added.
    static int row(double gain) { return 18 + int(meterGainToPosition(gain, 162, 5.6, false)); }

    platform::TestClock clock{5000};
    std::unique_ptr<CDIB> strip = blockStrip();
    RecordingListener listener;
};

TEST_F(MeterTest, ElementRowsBuildTheirMeters) {
    struct Row {
        const char* element;
        std::int32_t zoomTag;
        bool gainReduction;
    };
    const Row rows[] = {{"CVU", 0, false}, {"CVUOut", 0, false}, {"CVUGR", 42, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.element);
        CVU vu(CRect(10, 20, 70, 220), &listener, 3, strip.get(), r.zoomTag, r.gainReduction);
        EXPECT_EQ(vu.zoomTag, r.zoomTag);
        EXPECT_EQ(vu.gainReductionMode, r.gainReduction);
        // The view starts at (10, 20), so these sizes come from differences: 70 - 10 = 60 wide and
        // 220 - 20 - 38 = 162 rows of scale.
        EXPECT_EQ(vu.width, 60);
        EXPECT_EQ(vu.scaleHeight, 162);
        EXPECT_EQ(vu.channelCount, 2);
        EXPECT_EQ(vu.level[1], 0.0f);
        EXPECT_EQ(vu.peakHold[0], 0.0f);
        // Gain reduction is a factor, so its resting value is 1 (no reduction), whereas levels and
        // peak holds rest at 0.
        EXPECT_EQ(vu.gainReduction[0], 1.0f);
        EXPECT_EQ(vu.gainReductionHold[1], 1.0f);
        EXPECT_EQ(vu.holdMode, 0);
        // The hold time starts at the clock's present reading, 5000, so a new meter's holds expire
        // as soon as the clock moves on.
        EXPECT_EQ(vu.holdUntilMs, 5000u);
        EXPECT_TRUE(vu.scaleDirty);
        EXPECT_EQ(vu.isZoomed(), 0);
        EXPECT_EQ(vu.getZoomAmount(), 0.0f);
        EXPECT_DOUBLE_EQ(vu.curveExponent, 5.6);
        EXPECT_EQ(vu.barWidth, 19);
        EXPECT_EQ(vu.getOutputImage()->getWidth(), 60);
        EXPECT_EQ(vu.getOutputImage()->getHeight(), 200);
        EXPECT_TRUE(vu.isDirty());
        EXPECT_TRUE(vu.isTypeOf("CVU"));
        EXPECT_TRUE(vu.isTypeOf("CControl"));
        EXPECT_FALSE(vu.isTypeOf("CTextEdit"));
        EXPECT_DOUBLE_EQ(vu.gainToPosition(1.0), meterGainToPosition(1.0, 162, 5.6, false));
    }
}

TEST_F(MeterTest, BarsLightFromTheLevelDownAndMonoShowsChannelOneTwice) {
    const int y = row(1.0);  // an even distance from the scale's top: a segment row
    // Segments lie at even distances from row 18 with a background row after each. On an odd
    // distance the probes below would hit gaps and say nothing about the bar.
    ASSERT_EQ((y - 18) % 2, 0);
    struct Case {
        const char* name;
        std::int32_t channels;
        std::uint32_t rightAtLevel;
    };
    const Case cases[] = {{"stereo", 2, kUnlit}, {"mono", 1, kLit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vu = meter();
        vu->channelCount = c.channels;
        vu->holdMode = 2;  // no hold lines over the segments
        // Channel 2 stays at level 0, so the right bar can be lit at this row only by showing
        // channel 1.
        vu->level[0] = 1.0f;
        auto p = drawn(*vu);
        EXPECT_EQ(rgb(*p, 5, y), kLit);
        // One segment up is two rows up; the row directly above is a gap.
        EXPECT_EQ(rgb(*p, 5, y - 2), kUnlit);
        EXPECT_EQ(rgb(*p, 5, y + 1), 0x030303u) << "between segments: the background";
        EXPECT_EQ(rgb(*p, kW - 20, y), c.rightAtLevel);
        EXPECT_EQ(rgb(*p, kW - 20, y - 2), kUnlit);
        // A new meter starts dirty, so a clean one here shows that the draw cleared the flag.
        EXPECT_FALSE(vu->isDirty());
    }
}

TEST_F(MeterTest, HoldsExpireByTheClockUnlessHeld) {
    struct Case {
        // Mode 0 drops an expired hold to the current level, mode 1 keeps it past its time, and
        // mode 2 lets it expire like mode 0 but draws no line.
        std::int32_t mode;
        bool expired;  // the clock is past holdUntil
        float heldAfter;
        bool lineDrawn;
    };
    const Case cases[] = {
        {0, false, 0.9f, true}, {0, true, 0.5f, true},   {1, true, 0.9f, true},
        {2, true, 0.5f, false}, {2, false, 0.9f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " expired " << c.expired);
        // The case before may have left the clock at 5001, and the new meter would take that as
        // its hold time.
        clock.set(5000);
        auto vu = meter();
        vu->holdMode = c.mode;
        vu->level[0] = 0.5f;
        vu->peakHold[0] = 0.9f;
        // The hold time is 5000 and a hold still stands at exactly that reading; 5001 is the first
        // at which it expires.
        if (c.expired) clock.set(5001);
        auto p = drawn(*vu);
        EXPECT_EQ(vu->peakHold[0], c.heldAfter);
        // The line is looked for where the hold is after the draw: an expired 0.9 in mode 0 has
        // its line at the row of 0.5 in the same draw.
        EXPECT_EQ(rgb(*p, 10, row(c.heldAfter)) == kReduction, c.lineDrawn);
    }
    // Highlighted holds are yellow.
    clock.set(5000);
    auto vu = meter();
    vu->holdHighlight = 1;
    // The level is 0 and the clock has not passed the hold time, so this hold stays at 2.0 for the
    // draw.
    vu->peakHold[0] = 2.0f;
    EXPECT_EQ(rgb(*drawn(*vu), 10, row(2.0)), kYellow);
}

TEST_F(MeterTest, ClickResetsHoldsAndSwitchesTheZoomUnderItsTag) {
    struct Case {
        const char* name;
        // The zoom switches only under a positive tag: with 0 or -1 the same presses leave it
        // alone, though a left double-click still resets the holds.
        std::int32_t zoomTag;
        std::int32_t buttons;
        bool reset;
        bool toggled;
    };
    const Case cases[] = {
        {"left", 77, kLButton, true, false},
        {"right", 77, kRButton, false, true},
        {"double-click", 77, kLButton | kDoubleClick, true, true},
        {"apple", 77, kApple, false, true},
        {"right without zoom tag", 0, kRButton, false, false},
        {"double-click, negative tag", -1, kLButton | kDoubleClick, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.changes.clear();
        auto vu = meter(false, c.zoomTag);
        vu->setValue(0.25f);
        vu->level[0] = 0.5f;
        vu->peakHold[0] = 0.9f;
        vu->gainReduction[1] = 0.7f;
        // Differs from the 1.5 a meter has by default, so reading 2.0 after the switch shows that
        // the amount comes from this field.
        vu->zoomAmountDefault = 2.0;
        // Construction sets this flag; it is cleared here so that finding it set later can only
        // come from the click.
        vu->scaleDirty = false;
        CPoint where(5, 5);
        EXPECT_EQ(vu->onMouseDown(where, c.buttons),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        // A reset sets each hold to the present value, not to its resting value: the peak goes
        // from 0.9 to 0.5 and the reduction hold from 1.0 to 0.7.
        EXPECT_EQ(vu->peakHold[0], c.reset ? 0.5f : 0.9f);
        EXPECT_EQ(vu->gainReductionHold[1], c.reset ? 0.7f : 1.0f);
        EXPECT_EQ(vu->isZoomed(), c.toggled ? 1 : 0);
        EXPECT_EQ(vu->scaleDirty, c.toggled);
        // The switch is reported under the zoom tag, yet the meter must end up with its own tag 5
        // and value 0.25, as these belong to its own parameter.
        EXPECT_EQ(vu->getTag(), 5);
        EXPECT_EQ(vu->getValue(), 0.25f);
        if (c.toggled) {
            ASSERT_EQ(listener.changes.size(), 1u);
            EXPECT_EQ(listener.changes[0].tag, 77);
            // The reported value is the on/off state, 1 or 0, and not the zoom amount of 2.
            EXPECT_EQ(listener.changes[0].value, 1.0f);
            EXPECT_EQ(vu->getZoomAmount(), 2.0f);
            // A second switch reports the zoom off.
            vu->onMouseDown(where, c.buttons);
            ASSERT_EQ(listener.changes.size(), 2u);
            EXPECT_EQ(listener.changes[1].value, 0.0f);
            EXPECT_EQ(vu->getZoomAmount(), 0.0f);
        } else {
            EXPECT_TRUE(listener.changes.empty());
        }
    }
}

TEST_F(MeterTest, ReadoutTexts) {
    struct Case {
        double gain;
        double offset;
        const char* text;
    };
    // The text is 20 * log10(gain) plus the offset, to one decimal: 8 gives 18.06 and so "18.1",
    // and 1 with offset 6 gives "6.0". Zero, negative and NaN gains have no usable logarithm and
    // read "-inf".
    const Case cases[] = {
        {0.0, 0, "-inf"}, {1.0, 6, "6.0"},    {0.5, 0, "-6.0"},
        {8.0, 0, "18.1"}, {-0.25, 0, "-inf"}, {std::nan(""), 0, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVU::readoutText(c.gain, c.offset), c.text) << c.gain << " + " << c.offset;
}

TEST_F(MeterTest, ReadoutsAndCaptionsInTheirColours) {
    auto vu = meter(true, 0);
    // Mode 1 keeps the holds set below as they are, although the current levels and reductions
    // differ from them.
    vu->holdMode = 1;
    vu->gainReductionHold[0] = 0.5f;  // "-6.0", 20 pixels at x 0
    vu->gainReductionHold[1] = 0.5f;  // would pass x 70 at 80 - 9 - 10 - 10: moved to 50
    vu->peakHold[0] = 1.0f;           // "0.0", 15 pixels from x 9 - 7
    vu->displayOffsetDb = 0;
    auto p = drawn(*vu);
    const int peakRow = 162 + 30 + 4;
    // The 15 pixels of "0.0" start at column 2, so column 3 is ink of the first character and
    // column 1 lies just outside the text.
    EXPECT_EQ(rgb(*p, 3, peakRow), 0x848484u);
    EXPECT_NE(rgb(*p, 1, peakRow), 0x848484u);
    // "dB" centred on (80 - 10) / 2: 10 pixels from 30.
    EXPECT_EQ(rgb(*p, 31, peakRow), 0x404040u);
    // The gain-reduction readout is (139, 58, 15), its "GR" grey.
    EXPECT_EQ(rgb(*p, 1, 4), kReduction);
    EXPECT_EQ(rgb(*p, 31, 4), 0x404040u);
    // The right readout keeps clear of the right margin: its last ink column is 68.
    EXPECT_EQ(rgb(*p, 50, 4), kReduction);
    // From column 50 the four characters of "-6.0" start at 50, 55, 60 and 65; the last has ink in
    // 65 to 68, so 69 must be free.
    EXPECT_EQ(rgb(*p, 68, 4), kReduction);
    EXPECT_NE(rgb(*p, 69, 4), kReduction);
}

TEST_F(MeterTest, GainReductionBarsRunFromZeroDbToTheReduction) {
    auto vu = meter(true, 0);
    // Hold lines share the colour of the reduction bars and would disturb the probes, so they are
    // switched off.
    vu->holdMode = 2;
    vu->gainReduction[0] = 0.25f;
    auto p = drawn(*vu);
    const int unity = row(1.0);
    const int bottom = row(0.25);
    // These are the first and last of the bar's 8 columns; column 31 is checked below to be
    // outside it.
    for (int x : {23, 30}) {
        // The probe is one row below 0 dB because the 0 dB row itself is painted even without any
        // reduction, as channel 2 shows.
        EXPECT_EQ(rgb(*p, x, unity + 1), kReduction);
        EXPECT_EQ(rgb(*p, x, bottom), kReduction);
        EXPECT_NE(rgb(*p, x, bottom + 1), kReduction);
    }
    EXPECT_NE(rgb(*p, 31, unity + 1), kReduction);
    // No reduction on channel 2: its bar is one row at 0 dB.
    EXPECT_NE(rgb(*p, kW - 40, unity + 1), kReduction);
}

TEST_F(MeterTest, ANewSizeWaitsForTheNextDraw) {
    auto vu = meter();
    // The view's rectangle changes at once, but the image and the scale keep their old size until
    // a draw rebuilds them.
    vu->setViewSize(CRect(0, 0, 60, 100));
    EXPECT_EQ(vu->getViewSize(), CRect(0, 0, 60, 100));
    EXPECT_EQ(vu->getOutputImage()->getHeight(), kH);
    EXPECT_EQ(vu->scaleHeight, 162);
    // While a size change is waiting, any rectangle counts as needing an update, even one far
    // outside the view. After the draw only rectangles that overlap the view do.
    EXPECT_TRUE(vu->checkUpdate(CRect(500, 500, 510, 510)));
    drawn(*vu);
    EXPECT_EQ(vu->getOutputImage()->getWidth(), 60);
    EXPECT_EQ(vu->getOutputImage()->getHeight(), 100);
    // 100 rows less the fixed 38 leave a scale of 62.
    EXPECT_EQ(vu->scaleHeight, 62);
    EXPECT_FALSE(vu->sizeChanged);
    EXPECT_FALSE(vu->checkUpdate(CRect(500, 500, 510, 510)));
    EXPECT_TRUE(vu->checkUpdate(CRect(50, 50, 510, 510)));
}

TEST_F(MeterTest, AViewWithoutRoomForAScaleDrawsNothing) {
    // With 38 rows taken off, these heights leave 0, -18 and -38 rows for the scale, so both the
    // exact limit and negative results are covered.
    for (int height : {38, 20, 0}) {
        SCOPED_TRACE(height);
        CVU vu(CRect(0, 0, kW, height), nullptr, 1, strip.get(), 0, true);
        vu.level[0] = 1.0f;
        auto p = drawn(vu);
        // Forty rows cover the tallest of these views. Every pixel must still be the black of the
        // empty picture, so not even the background may be painted.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < kW; ++x) ASSERT_EQ(rgb(*p, x, y), 0u) << x << "," << y;
    }
}

TEST_F(MeterTest, TheZoomedScaleMovesTheBarsAndACopyOwnsItsImages) {
    auto vu = meter(false, 9);
    vu->setZoom(true);
    EXPECT_EQ(vu->isZoomed(), 1);
    EXPECT_EQ(vu->getZoomAmount(), 1.5f);
    vu->holdMode = 2;
    vu->level[0] = 0.9f;
    const int y = 18 + int(meterGainToPosition(0.9, 162, 5.6, true));
    auto p = drawn(*vu);
    // Levels may fall on a gap row. If y is 41, its distance from 18 is 23, so the probe moves
    // down to 42; the segment above, at 40, is then over the level and unlit.
    const int segment = y + (y - 18) % 2;  // the first segment row at or below the level
    EXPECT_EQ(rgb(*p, 5, segment), kLit);
    EXPECT_EQ(rgb(*p, 5, segment - 2), kUnlit);

    std::unique_ptr<CView> copyView(vu->newCopy());
    auto* copy = dynamic_cast<CVU*>(copyView.get());
    ASSERT_NE(copy, nullptr);
    // Each meter needs an image and a font of its own, since either one may be deleted first.
    EXPECT_NE(copy->getOutputImage(), vu->getOutputImage());
    EXPECT_NE(copy->getFont(), vu->getFont());
    EXPECT_EQ(copy->isZoomed(), 1);
    EXPECT_EQ(copy->level[0], 0.9f);
    EXPECT_EQ(rgb(*drawn(*copy), 5, segment), kLit);
    // With the original gone, a copy that still shared its image or font would draw from freed
    // memory here.
    vu.reset();
    EXPECT_EQ(rgb(*drawn(*copy), 5, segment - 2), kUnlit);
}

TEST(MeterInFrame, AMonoMeterInTheEditorsFrame) {
    widgettest::WidgetRig rig;
    CVU* vu = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        // No strip font is given: the bars must draw without one. The frame owns the view once it
        // is added, so the test does not delete it.
        vu = new CVU(CRect(40, 30, 120, 230), nullptr, 1, nullptr, 0, false);
        vu->channelCount = 1;
        vu->holdMode = 2;
        vu->level[0] = 1.0f;
        frame.addView(vu);
    }));
    // Frame coordinates add the view's corner (40, 30) to the meter's own columns and rows.
    const int y = 30 + 18 + int(meterGainToPosition(1.0, 162, 5.6, false));
    auto p = rig.picture();
    EXPECT_EQ(p->getPixel(45, y) & 0xFFFFFFu, kLit);
    EXPECT_EQ(p->getPixel(40 + 80 - 20, y) & 0xFFFFFFu, kLit);
    EXPECT_EQ(p->getPixel(45, y - 2) & 0xFFFFFFu, kUnlit);
}

}  // namespace

namespace {

TEST(ScaledMeter, ReadoutTexts) {
    struct Case {
        double gain;
        double offset;
        const char* text;
    };
    // Unlike the plain meter's table, this one includes very small gains: 1e-5 is -100 dB and 1e-6
    // is -120 dB, and both are written without a decimal.
    const Case cases[] = {
        {0.0, 0, "-inf"},  {1.0, 6, "6.0"},   {0.5, 0, "-6.0"},
        {1e-5, 0, "-100"}, {1e-6, 0, "-120"}, {-1.0, 0, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVUScaled::scaledReadoutText(c.gain, c.offset), c.text) << c.gain;
}

TEST(ScaledMeter, DrawsBarsFromStripsAndTextInTheFrame) {
    widgettest::WidgetRig rig;
    CVUScaled* vu = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        vu = new CVUScaled(CRect(40, 30, 120, 230), nullptr, 1, nullptr, 0, true);
        vu->channelCount = 1;
        // Mode 1 keeps the peak at 2.0 above the level of 1.0 and still draws its line, which is
        // checked further down.
        vu->holdMode = 1;
        vu->level[0] = 1.0f;
        vu->peakHold[0] = 2.0f;
        vu->gainReduction[0] = 0.25f;
        frame.addView(vu);
    }));
    auto p = rig.picture();
    auto at = [&](int x, int y) { return p->getPixel(x, y) & 0xFFFFFFu; };
    const int top = 30 + 18;
    const int lit = top + int(meterGainToPosition(1.0, 162, 5.6, false));
    // Guards the probes below: only even distances from the scale's top are segment rows.
    ASSERT_EQ((lit - top) % 2, 0);
    EXPECT_EQ(at(45, lit), kLit);
    EXPECT_EQ(at(45, lit - 2), kUnlit);
    EXPECT_EQ(at(40 + 80 - 25, lit), kLit) << "mono: the right bar shows channel 1";
    ASSERT_NE(vu->getLitStrip(), nullptr);
    // The strip is one bar wide and as high as the scale, 200 - 38 = 162 rows.
    EXPECT_EQ(vu->getLitStrip()->getWidth(), 19);
    EXPECT_EQ(vu->getLitStrip()->getHeight(), 162);
    // Gain reduction from 0 dB down to 0.25, 8 columns from x 23.
    const int reductionRow = top + int(meterGainToPosition(0.25, 162, 5.6, false)) - 1;
    EXPECT_EQ(at(40 + 23, reductionRow), kReduction);
    EXPECT_EQ(at(40 + 30, reductionRow), kReduction);
    EXPECT_NE(at(40 + 31, reductionRow), kReduction);
    // The hold line of the peak at 2.0.
    EXPECT_EQ(at(45, top + int(meterGainToPosition(2.0, 162, 5.6, false))), kReduction);
    // Readouts and labels in TrueType text: grey ink in the readout rows and beside the 0 dB
    // label's row, where the meter without a strip font has no text of its own.
    auto inkIn = [&](int l, int t, int r, int b) {
        // Counts grey pixels in a half-open box. Background (3, 3, 3) is too dark and the lit and
        // reduction colours differ too much between channels, but unlit segments (58, 58, 58) do
        // count, so a box must keep clear of the level bars.
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) {
                const std::uint32_t c = at(x, y);
                const int red = int(c >> 16), green = int((c >> 8) & 0xFF), blue = int(c & 0xFF);
                n += red > 40 && std::abs(red - green) < 12 && std::abs(green - blue) < 12;
            }
        return n;
    };
    // Rows 218 to 229 lie below the scale, which ends at 30 + 18 + 162 = 210. Only some ink is
    // asked for, as the exact pixels depend on how the font is rendered.
    EXPECT_GT(inkIn(40, 30 + 162 + 26, 40 + 25, 230), 0);
    const int zeroDb = top + int(meterGainToPosition(1.0, 162, 5.6, false));
    EXPECT_GT(inkIn(40 + 30, zeroDb - 4, 40 + 45, zeroDb + 10), 0);
}

}  // namespace
