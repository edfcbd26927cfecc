// The release dot, the pixel-font readout's hold and text, the loudness label's colours, sizes
// and placeholder, and what each readout's constructor sets.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "ReadoutFixture.h"
#include "WidgetRig.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/StripFont.h"
#include "widgets/CMeterText.h"
#include "widgets/DrawingServices.h"
#include "widgets/GainReductionMeter.h"
#include "widgets/ReleaseLED.h"
#include "widgets/loudnessMeterView.h"

namespace {

using readouttest::countColour;
using readouttest::differing;
using readouttest::inkIn;
using readouttest::ReadoutFixture;
using readouttest::rgb;

using Readouts = ReadoutFixture;

// The colour of the most strongly inked pixel of the box (the glyph's full-coverage colour).
std::uint32_t strongest(const CDIB& p, int left, int top, int right, int bottom) {
    // Starting bestSum at -1 lets even a black pixel win the first comparison, and the strict >
    // keeps the earliest pixel in row order on a tie. An empty box returns 0, the same as an
    // all-black one.
    std::uint32_t best = 0;
    int bestSum = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t c = rgb(p, x, y);
            const int sum = int(c >> 16) + int(c >> 8 & 0xFF) + int(c & 0xFF);
            if (sum > bestSum) {
                bestSum = sum;
                best = c;
            }
        }
    return best;
}

// Whether two colours (0xRRGGBB) are equal within one step per channel (the text bitmaps' full
// coverage rounds down by one).
bool near(std::uint32_t a, std::uint32_t b) {
    // Compares the red, green and blue bytes one at a time, so a carry between channels can't hide
    // a difference. The loop stops at bit 24, so an alpha byte in either colour has no effect.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 1) return false;
    return true;
}

// Finds the bitmap by address alone and never dereferences it, so tests may pass a pointer whose
// label has already been destroyed. The cache itself is the lock and is held while its entries are
// walked. An entry with a count of 0 and no entry at all give the same answer, 0.
int holdersOf(CDIB* bitmap) {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    std::lock_guard guard(cache);
    for (const auto& e : cache.entries())
        if (e.bitmap == bitmap) return e.refCount;
    return 0;
}

// Runs the same check on a new view and on its copy, so a member that a copy constructor forgets
// fails here just like one the constructor leaves unset. The cases must not change the view, since
// the copy is taken after the first check.
TEST_F(Readouts, EachConstructorSetsEveryMember) {
    // 70 x 7 = 490 pixels across; the check below expects the font to report a cell width of 7 for
    // it. The strip and the listener are declared before the rows because the views keep pointers
    // to them.
    CDIB strip(70 * 7, 9, false);
    widgettest::RecordingListener listener;
    struct Row {
        const char* type;
        std::function<CView*()> make;
        std::function<void(CView&)> check;
    };
    // The type strings are the names isTypeOf must accept, which need not be the C++ class name:
    // loudnessMeterView answers to CStaticTextLabel. The lambdas capture by reference and so are
    // only usable inside this test.
    const Row rows[] = {
        {"CMeterText", [&] { return new CMeterText(CRect(0, 0, 60, 16), 12, &strip); },
         [&](CView& v) {
             // A cast to a reference throws std::bad_cast if the copy comes back as another class,
             // so a sliced newCopy fails here too.
             auto& m = dynamic_cast<CMeterText&>(v);
             EXPECT_EQ(m.getTag(), 12);
             EXPECT_EQ(m.getListener(), nullptr);
             EXPECT_EQ(m.getBackground(), nullptr);
             EXPECT_FALSE(m.isHeld());
             EXPECT_EQ(m.getValue(), 0.0f);
             EXPECT_EQ(m.getText(), "");
             EXPECT_EQ(m.getFont().getCellWidth(), 7);
         }},
        {"ReleaseLED", [&] { return new ReleaseLED(CRect(0, 0, 20, 20), &listener, 4, font_); },
         [&](CView& v) {
             auto& led = dynamic_cast<ReleaseLED&>(v);
             EXPECT_EQ(led.getTag(), 4);
             EXPECT_EQ(led.getListener(), &listener);
             EXPECT_EQ(led.getFont(), font_);
             // Still null because nothing has been drawn: the slot is taken by the first draw, as
             // the release dot tests show.
             EXPECT_EQ(led.getCacheSlot(), nullptr);
             EXPECT_EQ(led.getValue(), 0.0f);
         }},
        {"CStaticTextLabel",
         [&] {
             return new loudnessMeterView(CRect(0, 0, 120, 24), &listener, 5, "-23.0 LUFS", font_,
                                          true, "--", 1.5f);
         },
         [&](CView& v) {
             auto& l = dynamic_cast<loudnessMeterView&>(v);
             EXPECT_EQ(l.getTag(), 5);
             EXPECT_EQ(l.getListener(), &listener);
             EXPECT_EQ(l.getText(), "-23.0 LUFS");
             EXPECT_EQ(l.getFont(), font_);
             EXPECT_TRUE(l.getRightAligned());
             EXPECT_TRUE(l.hasPlaceholder());
             EXPECT_EQ(l.getPlaceholderText(), "--");
             EXPECT_EQ(l.getSizeScale(), 1.5f);
             EXPECT_EQ(l.getUnitSlot(), nullptr);
             EXPECT_EQ(l.getCacheSlot(), nullptr);
             EXPECT_EQ(l.getValue(), 0.0f);
         }},
        {"GainReductionMeter",
         [&] {
             return new GainReductionMeter(CRect(0, 0, 40, 200), &listener, 6, font_, 2.0f, 1.5f);
         },
         [&](CView& v) {
             auto& g = dynamic_cast<GainReductionMeter&>(v);
             EXPECT_EQ(g.getTag(), 6);
             EXPECT_EQ(g.getGain(), 1.0f);
             EXPECT_EQ(g.getHeldGain(), 1.0f);
             // No hold has begun. The fixture's clock starts at 100000, so an end time of 0
             // already lies in the past.
             EXPECT_EQ(g.getHoldUntilMs(), 0u);
             EXPECT_EQ(g.getFont(), font_);
             EXPECT_EQ(g.getBarScale(), 2.0f);
             EXPECT_EQ(g.getLabelScale(), 1.5f);
         }},
        {"GainReductionStrip",
         [&] { return new GainReductionStrip(CRect(0, 0, 146, 20), &listener, 7, font_); },
         [&](CView& v) {
             auto& g = dynamic_cast<GainReductionStrip&>(v);
             EXPECT_EQ(g.getTag(), 7);
             EXPECT_EQ(g.getGain(), 1.0f);
             EXPECT_EQ(g.getHeldGain(), 1.0f);
             EXPECT_EQ(g.getHoldUntilMs(), 0u);
             EXPECT_EQ(g.getFont(), font_);
             // The strip's constructor takes no scales, so both must come out as 1.
             EXPECT_EQ(g.getBarScale(), 1.0f);
             EXPECT_EQ(g.getLabelScale(), 1.0f);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // make returns a raw pointer that this test owns, as it does the one from newCopy below.
        std::unique_ptr<CView> view(row.make());
        EXPECT_TRUE(view->isTypeOf(row.type));
        EXPECT_TRUE(view->isTypeOf("CControl"));
        EXPECT_TRUE(view->isTypeOf("CView"));
        row.check(*view);
        // A copy has the same members (and empty cache slots).
        std::unique_ptr<CView> copy(view->newCopy());
        // Has to be an ASSERT, since the next line dereferences the copy.
        ASSERT_NE(copy, nullptr);
        row.check(*copy);
    }
}

TEST_F(Readouts, TheReleaseDotIsRedWhileTheValueIsNonZero) {
    struct Case {
        float value;
        std::uint32_t colour;
    };
    // The -0.5 case separates "not zero" from "greater than zero": a negative value must light the
    // dot as well.
    for (const Case c : {Case{0.0f, 0x848484}, Case{1.0f, 0x8B3A0F}, Case{-0.5f, 0x8B3A0F}}) {
        SCOPED_TRACE(c.value);
        // The rectangle's own centre is y 120; raised by 22 it becomes 98, just above the view's
        // top at 100. That is why the probes below start at row 60 and not at 100.
        ReleaseLED led(CRect(100, 100, 140, 140), nullptr, 1, font_);
        led.setValue(c.value);
        const auto p = drawn(led);
        // The dot is centred in the rectangle raised by 22: it lands inside the view's columns.
        EXPECT_GT(inkIn(*p, 100, 60, 140, 140), 4);
        // Both counts are zero or more, so a sum of 0 means that neither side has ink.
        EXPECT_EQ(inkIn(*p, 0, 0, 100, kHeight) + inkIn(*p, 140, 0, kWidth, kHeight), 0);
        const std::uint32_t dot = strongest(*p, 100, 60, 140, 140);
        EXPECT_TRUE(near(dot, c.colour)) << std::hex << dot;
        // Drawing must clear the dirty flag, and it must also have filled the cache slot checked
        // next.
        EXPECT_FALSE(led.isDirty());
        ASSERT_NE(led.getCacheSlot(), nullptr);
    }
}

TEST_F(Readouts, TheReleaseDotGivesItsCacheSlotBack) {
    // Held by pointer so that the test decides when the destructor runs.
    auto led = std::make_unique<ReleaseLED>(CRect(0, 0, 40, 40), nullptr, 1, font_);
    // The picture is thrown away; the draw is needed only because it takes the cache slot.
    drawn(*led);
    CDIB* slot = led->getCacheSlot();
    ASSERT_NE(slot, nullptr);
    // Exactly one holder before the reset, so the 0 afterwards shows a release and not a slot that
    // was never counted.
    EXPECT_EQ(holdersOf(slot), 1);
    led.reset();
    EXPECT_EQ(holdersOf(slot), 0);
}

TEST_F(Readouts, TheMeterTextIsFrozenWhileTheLeftButtonIsHeld) {
    CDIB strip(70 * 7, 9, false);
    CMeterText text(CRect(0, 0, 60, 16), 1, &strip);
    CPoint where(5, 5);
    text.setValue(0.25f);
    EXPECT_EQ(text.getValue(), 0.25f);

    // A right press is consumed but must not freeze the readout.
    EXPECT_EQ(text.onMouseDown(where, kRButton), kMouseEventHandled);
    EXPECT_FALSE(text.isHeld());
    // The added shift bit means the left button has to be tested as a bit; comparing the whole
    // button word with kLButton would miss this press.
    EXPECT_EQ(text.onMouseDown(where, kLButton | kShift), kMouseEventHandled);
    EXPECT_TRUE(text.isHeld());
    text.setValue(0.75f);  // dropped
    EXPECT_EQ(text.getValue(), 0.25f);
    EXPECT_EQ(text.onMouseMoved(where, kLButton), kMouseEventHandled);
    // The release arrives with no button bits set, so letting go can't depend on seeing kLButton
    // here.
    EXPECT_EQ(text.onMouseUp(where, 0), kMouseEventHandled);
    EXPECT_FALSE(text.isHeld());
    text.setValue(7.5f);  // no clamping
    EXPECT_EQ(text.getValue(), 7.5f);
}

TEST_F(Readouts, TheMeterTextKeepsFifteenBytesOfWholeCharacters) {
    CDIB strip(70 * 7, 9, false);
    CMeterText text(CRect(0, 0, 60, 16), 1, &strip);
    struct Case {
        const char* in;
        std::string out;
    };
    // The limit counts bytes, not characters. 18 plain bytes are cut to 15. 14 bytes plus a
    // two-byte character make 16, and cutting at 15 would split it, so the whole character goes
    // and 14 remain. 13 plus 2 is exactly 15 and stays. The same object is reused, so the null
    // case also shows that the previous text is cleared.
    for (const Case& c :
         {Case{"-12.5 dB", "-12.5 dB"}, Case{"0123456789abcdefgh", "0123456789abcde"},
          Case{"0123456789abcd\xC3\xA9", "0123456789abcd"},
          Case{"0123456789abc\xC3\xA9", "0123456789abc\xC3\xA9"}, Case{nullptr, ""}}) {
        SCOPED_TRACE(c.out);
        text.setText(c.in);
        EXPECT_EQ(text.getText(), c.out);
    }
}

TEST_F(Readouts, TheMeterTextDrawsNothingOnTheSoftwareContext) {
    // A strip with ink in every cell, so a font that drew would show.
    CDIB strip(70 * 7, 9, false);
    strip.fill(0xFFFFFFFFu);
    CMeterText text(CRect(10, 10, 110, 40), 1, &strip);
    text.setText("-12.5");
    // Rules out the trivial reason for an empty picture: the font does give this text a width.
    ASSERT_GT(text.getFont().getStringWidth("-12.5"), 0);
    const auto p = drawn(text);
    EXPECT_EQ(inkIn(*p, 0, 0, kWidth, kHeight), 0);
}

// The loudness label: -23.0 LUFS in the hue colour of h = 0.2875 (hue 169.2, saturation
// 0.85625, brightness 0.6425) at size 16; -23.0 dB at size 12 in grey with a darker unit; a bare
// number at size 16 in dark blue. Each is compared with its parts drawn alone.
TEST_F(Readouts, TheLoudnessLabelColoursAndSizesByUnit) {
    // hsv (169.2, 0.85625, 0.6425): i = 2, f = 0.82, p = 0.0924, t = 0.5426 -> (23, 163, 138).
    const std::uint32_t teal = 0xFF17A38Au;
    // The h above is 23 / 80, the level's distance from 0 on a scale that ends at -80. The
    // channels are cut, not rounded: 0.6425 x 255 = 163.8 becomes 163, or 0xA3.
    EXPECT_EQ(loudnessMeterView::loudnessColour(-23.0), teal);
    struct Case {
        const char* text;
        const char* number;
        const char* unit;  // null: none
        float size;
        std::uint32_t numberColour, unitColour;
    };
    // Only teal carries an alpha byte. The pictures are compared through rgb, which drops it.
    const Case cases[] = {
        {"-23.0 LUFS", "-23.0", "LUFS", 16.0f, teal, 0x848484},
        {"-23.0 LKFS", "-23.0", "LKFS", 16.0f, teal, 0x848484},
        {"-23.0 dB", "-23.0", "dB", 12.0f, 0x848484, 0x414141},
        {"-23.0", "-23.0", nullptr, 16.0f, 0x294D65, 0},
    };
    const CRect box(10, 20, 230, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        loudnessMeterView view(box, nullptr, 1, c.text, font_);
        const auto p = drawn(view);
        EXPECT_EQ(view.getFontSize(), int(c.size));
        auto expected = std::make_unique<CDIB>(kWidth, kHeight, false);
        expected->fill(0xFF000000u);
        {
            COffscreenContext context(expected.get());
            drawText(&context, box, font_, c.number, c.size, kTextLeft, true, c.numberColour,
                     nullptr);
            float wn = 0.0f;
            // The number has to be measured at the size it is drawn in, because the unit's
            // position is built on this width.
            measureText(font_, c.size, c.number, &wn, nullptr);
            if (c.unit) {
                CRect unitBox = box;
                unitBox.left += wn + 4.0f;
                drawText(&context, unitBox, font_, c.unit, c.size, kTextLeft, true, c.unitColour,
                         nullptr);
            }
        }
        // Two blank pictures would also be equal, so the label must first be shown to have drawn
        // something.
        EXPECT_GT(inkIn(*p, 0, 0, kWidth, kHeight), 50);
        EXPECT_EQ(differing(*p, *expected, 0, 0, kWidth, kHeight), 0);
        // The number's strongest pixel is its colour.
        const std::uint32_t ink = strongest(*p, 10, 20, 40, 60);
        EXPECT_TRUE(near(ink, c.numberColour & 0xFFFFFFu)) << std::hex << ink;
    }
}

TEST_F(Readouts, TheLoudnessColourStaysOnTheScaleBeyondItsEnds) {
    // Beyond 0 or -80 (or a text that is not a number) the end's colour, never a channel
    // pushed out of its byte.
    EXPECT_EQ(loudnessMeterView::loudnessColour(6.0), loudnessMeterView::loudnessColour(0.0));
    EXPECT_EQ(loudnessMeterView::loudnessColour(-200.0), loudnessMeterView::loudnessColour(-80.0));
    // NaN fails every ordered comparison, so a clamp made of plain < and > tests can let it
    // through. The expected result is the colour of 0.
    EXPECT_EQ(loudnessMeterView::loudnessColour(std::nan("")),
              loudnessMeterView::loudnessColour(0.0));
    // 0 LUFS: hue 252, saturation 1, brightness 0.7 -> (int(0.14 x 255), 0, int(0.7 x 255)).
    EXPECT_EQ(loudnessMeterView::loudnessColour(0.0), 0xFF2300B2u);
}

TEST_F(Readouts, AUnitlessLoudnessLabelShowsItsPlaceholderWhileTheValueIsZero) {
    const CRect box(10, 20, 230, 60);
    // Draws the reference picture with the size and colour of a label without a unit, which the
    // placeholder shares.
    auto alone = [&](const char* text) {
        auto picture = std::make_unique<CDIB>(kWidth, kHeight, false);
        picture->fill(0xFF000000u);
        COffscreenContext context(picture.get());
        drawText(&context, box, font_, text, 16.0f, kTextLeft, true, 0x294D65, nullptr);
        return picture;
    };
    struct Case {
        const char* text;
        float value;
        const char* shown;
    };
    // The value only chooses between text and placeholder: at 0.5 the label still reads -70.0. A
    // null shown marks the case that is tested by difference from the placeholder.
    for (const Case& c : {Case{"-70.0", 0.0f, "---"}, Case{"-70.0", 0.5f, "-70.0"},
                          Case{"-70.0 LUFS", 0.0f, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.value);
        loudnessMeterView view(box, nullptr, 1, c.text, font_, false, "---");
        view.setValue(c.value);
        const auto p = drawn(view);
        if (c.shown) {
            EXPECT_EQ(differing(*p, *alone(c.shown), 0, 0, kWidth, kHeight), 0);
        } else {
            // With a unit the placeholder is not used: the number is drawn.
            EXPECT_GT(differing(*p, *alone("---"), 0, 0, kWidth, kHeight), 0);
        }
    }
    // Without a placeholder, value 0 shows the number; without a text nothing is drawn.
    loudnessMeterView plain(box, nullptr, 1, "-70.0", font_);
    EXPECT_EQ(differing(*drawn(plain), *alone("-70.0"), 0, 0, kWidth, kHeight), 0);
    // Value 0 and a placeholder are both present here, yet an empty text takes precedence and
    // leaves the picture black.
    loudnessMeterView empty(box, nullptr, 1, "", font_, false, "---");
    EXPECT_EQ(inkIn(*drawn(empty), 0, 0, kWidth, kHeight), 0);
}

TEST_F(Readouts, ARightAlignedLoudnessLabelEndsFourPixelsPastItsTextsAtTheRightEdge) {
    const CRect box(10, 20, 230, 60);
    loudnessMeterView view(box, nullptr, 1, "-23.0 dB", font_, true);
    const auto p = drawn(view);
    float wn = 0, wu = 0;
    measureText(font_, 12.0f, "-23.0", &wn, nullptr);
    measureText(font_, 12.0f, "dB", &wu, nullptr);
    // The block is number, 4 pixel gap and unit, measured at size 12 because the unit is dB. The
    // conversion cuts the fraction, and the check below leaves one more column free for a soft
    // glyph edge.
    const int left = int(230 - (wn + wu + 4));
    EXPECT_EQ(inkIn(*p, 0, 0, left - 1, kHeight), 0);
    // Ink is required within 12 columns of the computed start, so a label pushed too far right
    // fails as well as one too far left.
    EXPECT_GT(inkIn(*p, left, 20, left + 12, 60), 0);
}

TEST_F(Readouts, AScaledLoudnessLabelPlacesItsUnitAfterTheScaledNumber) {
    // Size 16 x 1.5 = 24: the unit starts 4 pixels after the number's width at 24, and the
    // right-aligned block ends at the right edge.
    const CRect box(10, 20, 230, 70);
    loudnessMeterView view(box, nullptr, 1, "-23.0 LUFS", font_, true, nullptr, 1.5f);
    const auto p = drawn(view);
    float wn = 0, wu = 0;
    // Measured at the scaled size 24. Widths taken at 16 would put the unit too close to the
    // number.
    measureText(font_, 24.0f, "-23.0", &wn, nullptr);
    measureText(font_, 24.0f, "LUFS", &wu, nullptr);
    auto expected = std::make_unique<CDIB>(kWidth, kHeight, false);
    expected->fill(0xFF000000u);
    {
        COffscreenContext context(expected.get());
        CRect rect = box;
        // The expected picture places the block by hand and draws both parts left-aligned. After
        // the step below, the unit starts at right - wu, so its measured width ends at the right
        // edge, x 230.
        rect.left = rect.right - (wn + wu + 4.0f);
        drawText(&context, rect, font_, "-23.0", 24.0f, kTextLeft, true,
                 loudnessMeterView::loudnessColour(-23.0), nullptr);
        rect.left += wn + 4.0f;
        drawText(&context, rect, font_, "LUFS", 24.0f, kTextLeft, true, 0x848484, nullptr);
    }
    EXPECT_GT(inkIn(*p, 0, 0, kWidth, kHeight), 100);
    EXPECT_EQ(differing(*p, *expected, 0, 0, kWidth, kHeight), 0);
}

TEST_F(Readouts, TheLoudnessLabelReportsAnyPressAndRedrawsOnlyOnAChange) {
    widgettest::RecordingListener listener;
    loudnessMeterView view(CRect(0, 0, 100, 20), &listener, 9, "-23.0 LUFS", font_);
    CPoint where(5, 5);
    // With no button down the event is still consumed, but the listener must hear nothing.
    EXPECT_EQ(view.onMouseDown(where, 0), kMouseEventHandled);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(view.onMouseDown(where, kRButton), kMouseEventHandled);
    // Stops the test if there is no report, since the next line indexes the first one.
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, 9);
    loudnessMeterView unheard(CRect(0, 0, 100, 20), nullptr, 9, "-23.0 LUFS", font_);
    EXPECT_EQ(unheard.onMouseDown(where, kLButton), kMouseEventHandled);

    // Starts from a clean flag. Setting 0 again must leave it clean, which also relies on the
    // presses above not having changed the value from its initial 0.
    view.setDirty(false);
    view.setValue(0.0f);
    EXPECT_FALSE(view.isDirty());
    view.setValue(0.5f);
    EXPECT_TRUE(view.isDirty());
    EXPECT_EQ(view.getValue(), 0.5f);
}

TEST_F(Readouts, TheLoudnessLabelGivesBothSlotsBack) {
    auto view =
        std::make_unique<loudnessMeterView>(CRect(0, 0, 200, 30), nullptr, 1, "-23.0 LUFS", font_);
    drawn(*view);
    // Both pointers are copied before the label goes away and afterwards serve only as addresses
    // to look up.
    CDIB* number = view->getCacheSlot();
    CDIB* unit = view->getUnitSlot();
    // Without these two checks, a label that never took a slot could pass, because looking up a
    // null bitmap may also give 0.
    ASSERT_NE(number, nullptr);
    ASSERT_NE(unit, nullptr);
    view.reset();
    EXPECT_EQ(holdersOf(number), 0);
    EXPECT_EQ(holdersOf(unit), 0);
}

}  // namespace
