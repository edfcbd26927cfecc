// The button strip, the accidental selector and the stepping selector: which button or cell a
// press picks, the edit gesture around the change, the deferred resize, the face colours and
// the texts they draw, and the constructor rows their creators use.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "editor/VGEditor.h"
#include "widgets/AccidentalSelector.h"
#include "widgets/DrawingServices.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nSelector.h"

using widgettest::pixelsNear;
using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// Each call in this file is made inside or after WidgetRig::open, which also brings in the rack
// fonts; keep that order when adding a test, because the lookup goes by name.
const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

// Builds an unattached strip that the calling test then hands to a frame. The labels come as one
// string whose separator is the two characters backslash and n, not a line break, hence the
// doubled backslash in the literals. The default tag is kSwitch, which the rig logs as "beginEdit
// 3" and "endEdit 3". Lit and unlit faces share one colour unless a test asks for two.
QorSelectorButtonStrip* makeStrip(const CRect& r, CControlListener* listener, int count,
                                  const char* labels, std::int32_t highlight = 1,
                                  std::uint32_t offFace = 0xFF0B1720u,
                                  std::uint32_t onFace = 0xFF0B1720u,
                                  int tag = qoredtest::kSwitch) {
    return new QorSelectorButtonStrip(r, listener, tag, count, labels, montserrat(), 0xFFCCCCCCu,
                                      0xFF8BAFC6u, offFace, highlight, 14, 0.0f, onFace);
}

// Text pixels of this colour (0xRRGGBB) in r: fully covered glyph pixels, each channel within 2
// (blending over the black background rounds full coverage down by one).
int textPixelsOf(const CDIB& p, const CRect& r, std::uint32_t rgb) {
    // Compares red, green and blue separately and ignores the alpha byte. With a target of 0xFF a
    // channel of 0xFD still matches (difference 2), while 0xFC does not.
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d > 2 || d < -2) return false;
        }
        return true;
    };
    int n = 0;
    // The right and bottom edges are excluded, so two cells that share an edge never count the
    // same pixel twice. Fractional edges are cut to whole pixels.
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) n += near(p.getPixel(x, y), rgb);
    return n;
}

// Pixels in r that are not black.
int inkIn(const CDIB& p, const CRect& r) {
    // The mask drops alpha, so an opaque black pixel, 0xFF000000, counts as empty. This works as
    // an ink test just where the background and the faces are black.
    int n = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) n += (p.getPixel(x, y) & 0xFFFFFFu) != 0;
    return n;
}

// Counts the label bitmaps now held by the process-wide cache. The cache object itself is the
// lock, and the guard lives until the size has been read. Other users of the cache may have
// entries too, so tests compare two counts instead of expecting a fixed one.
std::size_t cacheEntries() {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    std::lock_guard guard(cache);
    return cache.entries().size();
}

// ---- constructor rows --------------------------------------------------------------------

TEST(SelectorRows, EachCreatorsConstructorCallGivesItsStatedDefaults) {
    WidgetRig rig;  // the framework's text sizes and the rack fonts
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const CRect r(0, 0, 300, 24);
    // One constructor call and what its getters must return. The creator field is just the trace
    // label for a failing row, text is the raw separated string, and labels is the list it must
    // split into.
    struct Row {
        const char* creator;
        int count;
        const char* text;
        int fontSize;
        std::uint32_t onText, offText, offFace, onFace;
        int highlight;
        float labelOffset;
        std::vector<std::string> labels;
    };
    // Read after the rig is open and kept in locals, so the rows and the checks below work from
    // the same three numbers.
    const int large = int(largeTextSize.load()), standard = int(standardTextSize.load()),
              small = int(smallTextSize.load());
    // The rows compare against these same variables and would pass at whatever size was loaded, so
    // the absolute sizes are pinned here.
    ASSERT_EQ(large, 15);
    ASSERT_EQ(standard, 14);
    ASSERT_EQ(small, 13);
    const Row rows[] = {
        {"QorSelectorButtonStripFS1 highlightTop",
         3,
         "PART MIXER\\nPART EDIT\\nPERF EDIT KIT",
         large,
         0xFFCCCCCCu,
         0xFF8BAFC6u,
         0xFF0B1720u,
         0xFF0B1720u,
         1,
         0.0f,
         {"PART MIXER", "PART EDIT", "PERF EDIT KIT"}},
        {"QorSelectorButtonStripFS2",
         3,
         "INSERT\\nCHORUS\\nREVERB",
         standard,
         0xFFCCCCCCu,
         0xFF8BAFC6u,
         0xFF0B1720u,
         0xFF0B1720u,
         0,
         0.0f,
         {"INSERT", "CHORUS", "REVERB"}},
        // Fewer pieces than buttons: the rest are empty.
        {"compound kind 12",
         4,
         "A\\nB",
         12,
         0xFF4CA0DFu,
         0xFF698193u,
         0xFF141414u,
         0xFF162E40u,
         -1,
         0.0f,
         {"A", "B", "", ""}},
        // More pieces than buttons: the rest are dropped.
        {"rack parameter section",
         2,
         "X\\nY\\nZ",
         small,
         0xFFCCCCCCu,
         0xFF8BAFC6u,
         0xFF0B1720u,
         0xFF0B1720u,
         0,
         -1.0f,
         {"X", "Y"}},
        {"no text",
         2,
         nullptr,
         small,
         0xFFCCCCCCu,
         0xFF8BAFC6u,
         0xFF0B1720u,
         0xFF0B1720u,
         0,
         -1.0f,
         {"", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.creator);
        // The argument order differs from the order of the fields in Row: the off face comes
        // before the highlight mode and the on face comes last. Both faces are plain 32-bit
        // colours, so exchanging them would compile without complaint.
        QorSelectorButtonStrip s(r, nullptr, 5, row.count, row.text, montserrat(), row.onText,
                                 row.offText, row.offFace, row.highlight, row.fontSize,
                                 row.labelOffset, row.onFace);
        EXPECT_EQ(s.getTag(), 5);
        EXPECT_EQ(s.getBackground(), nullptr);
        EXPECT_EQ(s.getButtonCount(), row.count);
        // The list is as long as the button count, whatever the text holds. A null text with two
        // buttons gives two empty labels, not an empty list.
        EXPECT_EQ(s.getLabels(), row.labels);
        EXPECT_EQ(s.getFontSize(), row.fontSize);
        EXPECT_EQ(s.getOnTextColour(), row.onText);
        EXPECT_EQ(s.getOffTextColour(), row.offText);
        EXPECT_EQ(s.getOffFaceColour(), row.offFace);
        EXPECT_EQ(s.getOnFaceColour(), row.onFace);
        EXPECT_EQ(s.getHighlightMode(), row.highlight);
        EXPECT_EQ(s.getLabelOffset(), row.labelOffset);
        EXPECT_TRUE(s.getViewSize() == r);
        // A view answers to its own class name and to the names of its bases.
        EXPECT_TRUE(s.isTypeOf("QorSelectorButtonStrip"));
        EXPECT_TRUE(s.isTypeOf("CControl"));
        EXPECT_TRUE(s.isTypeOf("CView"));
    }
    AccidentalSelector acc(r, nullptr, 6, montserrat());
    EXPECT_EQ(acc.getBackground(), nullptr);
    EXPECT_EQ(acc.getValue(), 0.0f);
    EXPECT_TRUE(acc.isTypeOf("AccidentalSelector") && acc.isTypeOf("CControl"));
    // The two selectors are siblings under CControl, so neither may answer to the other's name.
    EXPECT_FALSE(acc.isTypeOf("nSelector"));

    // Built without an editor: the text is then an empty string and not null, while the count is
    // still 2, the same range the stepping tests below wrap in.
    nSelector sel(r, nullptr, qoredtest::kSwitch, nullptr, nullptr, montserrat(), 0, kTextRight,
                  0xFF112233u);
    EXPECT_EQ(sel.getCount(), 2);
    EXPECT_EQ(sel.getFontSize(), small);
    EXPECT_EQ(sel.getAlignment(), kTextRight);
    EXPECT_EQ(sel.getColour(), 0xFF112233u);
    EXPECT_STREQ(sel.getText(), "");
    EXPECT_FALSE(sel.getDisabled());
    EXPECT_TRUE(sel.isTypeOf("nSelector") && sel.isTypeOf("CView"));
}

// ---- the strip -----------------------------------------------------------------------------

TEST(ButtonStrip, ALeftPressPicksTheButtonUnderThePointerInsideAnEditGesture) {
    // The index is a float because it is compared with the control's value.
    struct Case {
        float x;  // from the strip's left edge; buttons are 304 / 3 = 101.33 wide
        float index;
    };
    // The index is the offset divided by the button width, cut to a whole number and held within
    // 0..2. 101 / 101.33 is just under 1 and gives 0, and 102 / 101.33 gives 1. The right edge,
    // 304, would give 3 and is held at 2, as is 400, while -5 is held at 0.
    const Case cases[] = {{0, 0}, {101, 0}, {102, 1}, {250, 2}, {304, 2}, {-5, 0}, {400, 2}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.x);
        // A new rig and listener for each case, so the count of exactly one change below is not
        // mixed with earlier presses.
        WidgetRig rig;
        RecordingListener listener;
        QorSelectorButtonStrip* strip = nullptr;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
            strip = makeStrip(CRect(10, 10, 314, 40), &listener, 3, "A\\nB\\nC");
            frame.addView(strip);
        }));
        // Starts on a button other than the expected one. Pressing the button that is already lit
        // reports no change, and the case would then fail for the wrong reason.
        strip->setValue(c.index == 0 ? 1.0f : 0.0f);
        rig.picture();  // the value counts as drawn
        // Empties the gesture log after the set-up, so that it holds just what the press produces.
        rig.clearHost();
        std::vector<std::string> atChange;
        // Takes a copy of the gesture log at the moment the listener is called. Finding beginEdit
        // alone in it proves that the change arrives before endEdit, which the final log could not
        // show.
        listener.onChange = [&](CControl*) { atChange = rig.gestures(); };
        CPoint where(10 + c.x, 20);
        EXPECT_EQ(strip->onMouseDown(where, kLButton),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(strip->getValue(), c.index);
        ASSERT_EQ(listener.changes.size(), 1u);
        EXPECT_EQ(listener.changes[0].value, c.index);
        EXPECT_EQ(atChange, std::vector<std::string>{"beginEdit 3"});
        EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit 3", "endEdit 3"}));
    }
}

TEST(ButtonStrip, PressesThatChangeNothingOrCannotPickAButtonSendNoChange) {
    WidgetRig rig;
    RecordingListener listener;
    QorSelectorButtonStrip *strip = nullptr, *empty = nullptr, *none = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        // Three strips for three situations: a normal one, one whose left and right edges are both
        // 10, and one of full width with a button count of 0.
        strip = makeStrip(CRect(10, 10, 314, 40), &listener, 3, "A\\nB\\nC");
        empty = makeStrip(CRect(10, 50, 10, 80), &listener, 3, "A\\nB\\nC");
        none = makeStrip(CRect(10, 90, 314, 120), &listener, 0, "A");
        frame.addView(strip);
        frame.addView(empty);
        frame.addView(none);
    }));
    // The press at x 260 is 250 into the strip, and 250 / 101.33 picks button 2, so button 2 is
    // the lit one here.
    strip->setValue(2);
    rig.picture();
    rig.clearHost();
    CPoint where(260, 20);
    // A right press (or the middle button) does nothing.
    for (std::int32_t buttons :
         {std::int32_t(kRButton), std::int32_t(kMButton), kRButton | kShift}) {
        // The press is refused before a gesture opens, unlike the press on the lit button further
        // down, which opens and closes one.
        EXPECT_EQ(strip->onMouseDown(where, buttons), kMouseEventNotHandled);
    }
    EXPECT_EQ(strip->getValue(), 2.0f);
    EXPECT_TRUE(rig.gestures().empty());
    // Pressing the lit button again opens and closes the gesture but reports no change.
    EXPECT_EQ(strip->onMouseDown(where, kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit 3", "endEdit 3"}));
    // No width, no buttons: nothing to pick (no division by zero, no index -1).
    rig.clearHost();
    // The first point lies on the zero-width strip's only x position, the second well inside the
    // strip without buttons, so neither refusal comes from pressing beside the view.
    CPoint inEmpty(10, 60), inNone(100, 100);
    EXPECT_EQ(empty->onMouseDown(inEmpty, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(none->onMouseDown(inNone, kLButton), kMouseEventNotHandled);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_TRUE(rig.gestures().empty());
    rig.picture();  // and they draw nothing, without faults
}

TEST(ButtonStrip, ANewSizeIsReportedAtOnceAndAppliedAtTheNextDraw) {
    WidgetRig rig;
    QorSelectorButtonStrip* strip = nullptr;
    // Both rectangles have the same top left corner; the width drops from 300 to 150, so a button
    // goes from 100 to 50.
    const CRect first(10, 10, 310, 40), second(10, 10, 160, 40);
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        strip = makeStrip(first, nullptr, 3, "A\\nB\\nC", 1, 0xFF0000FFu, 0xFF00FF00u);
        frame.addView(strip);
    }));
    auto picture = rig.picture();
    // The face bitmaps exist once a draw has happened, so the picture has to be taken before the
    // width is read.
    ASSERT_NE(strip->getOffFace(), nullptr);
    const int faceWidth = int(strip->getOffFace()->getWidth());  // for 300 / 3 - 2 points
    // The unlit right button is blue before.
    EXPECT_GT(pixelsNear(*picture, CRect(220, 15, 300, 35), 0x0000FF), 1000);

    strip->setViewSize(second);
    EXPECT_TRUE(strip->getViewSize() == second);
    EXPECT_TRUE(strip->isSizePending());
    // Called through CView, this reaches the base class's own getViewSize and gives the size still
    // in force, while the strip's version above gives the requested one. The two differ just while
    // a resize is pending.
    EXPECT_TRUE(static_cast<const CView*>(strip)->getViewSize() == first);
    // While pending, any update rectangle asks for a draw.
    EXPECT_TRUE(strip->checkUpdate(CRect(500, 500, 510, 510)));

    picture = rig.picture();
    EXPECT_FALSE(strip->isSizePending());
    EXPECT_TRUE(static_cast<const CView*>(strip)->getViewSize() == second);
    ASSERT_NE(strip->getOffFace(), nullptr);
    // The faces were remade for 150 / 3 - 2 points.
    EXPECT_EQ(int(strip->getOffFace()->getWidth()), faceWidth - 50);
    // This area lies to the right of the new edge at x 160, so blue found here would be left over
    // from the wider strip.
    EXPECT_EQ(pixelsNear(*picture, CRect(220, 15, 300, 35), 0x0000FF), 0);
    // The third button now spans x 110..160. The area holds 40 x 20 = 800 pixels, again less the
    // label.
    EXPECT_GT(pixelsNear(*picture, CRect(115, 15, 155, 35), 0x0000FF), 500);
    // Afterwards only update rectangles that meet the view, edges included.
    EXPECT_FALSE(strip->checkUpdate(CRect(500, 500, 510, 510)));
    // Touches the view at its corner (160, 40) alone and still counts; one pixel further right, in
    // the next check, it does not.
    EXPECT_TRUE(strip->checkUpdate(CRect(160, 40, 170, 50)));
    EXPECT_FALSE(strip->checkUpdate(CRect(161, 40, 170, 50)));
}

// Face colours are 0xAARRGGBB: the strip exchanges the red and blue bytes into the kit's order
// the rounded faces read, so each face shows its own channels. The one-pixel gaps between
// buttons stay background.
TEST(ButtonStrip, FacesShowTheirColoursChannelForChannel) {
    WidgetRig rig;
    QorSelectorButtonStrip* strip = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        // Null labels leave the faces free of text, which is what allows exact pixel counts below.
        strip = makeStrip(CRect(0, 0, 300, 30), nullptr, 3, nullptr, 1, 0xFF0B1720u, 0x40162E40u);
        strip->setValue(1);
        frame.addView(strip);
    }));
    EXPECT_EQ(QorSelectorButtonStrip::faceFill(0xFF0B1720u), 0xFF20170Bu);
    EXPECT_EQ(QorSelectorButtonStrip::faceFill(0x40162E40u), 0xFF402E16u);  // alpha made opaque
    const auto picture = rig.picture(0xFF000000u);
    EXPECT_EQ(picture->getPixel(50, 15) & 0xFFFFFFu, 0x0B1720u);
    EXPECT_EQ(picture->getPixel(250, 15) & 0xFFFFFFu, 0x0B1720u);
    EXPECT_EQ(picture->getPixel(150, 15) & 0xFFFFFFu, 0x162E40u);
    // Stays one column inside the 98-wide face, x 101..199, and starts under the two rows of the
    // bar, so each of the 96 x 28 = 2688 pixels has to be face colour.
    EXPECT_EQ(pixelsNear(*picture, CRect(102, 2, 198, 30), 0x162E40u), 96 * 28);
    // Each button leaves one column free on both sides, so two neighbours together leave two: 99
    // and 100, then 199 and 200.
    for (int x : {0, 99, 100, 199, 200, 299}) {
        EXPECT_EQ(picture->getPixel(x, 15) & 0xFFFFFFu, 0u) << x;
    }
    // The software drawing has the bar too: 2 pixels along the top of the lit button (mode 1).
    EXPECT_EQ(pixelsNear(*picture, CRect(0, 0, 300, 30), 0x164813u), 98 * 2);
    // The same 196 pixels as in the whole strip, now counted in the lit button's top rows alone;
    // equal counts mean that no bar pixel lies elsewhere.
    EXPECT_EQ(pixelsNear(*picture, CRect(101, 0, 199, 2), 0x164813u), 98 * 2);
}

TEST(ButtonStrip, TheLitLabelTakesTheOnColourAndTheLabelBitmapsGoBackToTheCache) {
    WidgetRig rig;
    QorSelectorButtonStrip* strip = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        // Both faces are black, so glyph pixels blend over black as textPixelsOf expects, and pure
        // red and pure green keep the lit and unlit labels apart.
        strip = new QorSelectorButtonStrip(CRect(0, 0, 300, 30), nullptr, 1, 3, "MMM\\nMMM\\nMMM",
                                           montserrat(), 0xFFFF0000u, 0xFF00FF00u, 0xFF000000u, -1,
                                           20, 0.0f, 0xFF000000u);
        strip->setValue(2);
        frame.addView(strip);
    }));
    // Taken before the first picture, because drawing is what adds the label bitmaps to the cache.
    const std::size_t before = cacheEntries();
    const auto picture = rig.picture();
    EXPECT_GT(textPixelsOf(*picture, CRect(200, 0, 300, 30), 0xFF0000u), 20);
    EXPECT_EQ(textPixelsOf(*picture, CRect(200, 0, 300, 30), 0x00FF00u), 0);
    EXPECT_GT(textPixelsOf(*picture, CRect(0, 0, 100, 30), 0x00FF00u), 20);
    EXPECT_EQ(textPixelsOf(*picture, CRect(0, 0, 200, 30), 0xFF0000u), 0);
    EXPECT_GT(cacheEntries(), before);
    // Passing true also deletes the strip, so the pointer must not be used after this. Its
    // destruction has to hand back the labels it took, which brings the count down to the earlier
    // figure.
    rig.frame().removeView(strip, true);
    EXPECT_EQ(cacheEntries(), before);
}

TEST(ButtonStrip, ACopySharesNoBitmapWithItsSource) {
    WidgetRig rig;
    QorSelectorButtonStrip* strip = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        strip = makeStrip(CRect(0, 0, 300, 30), nullptr, 3, "A\\nB\\nC");
        strip->setValue(2);
        frame.addView(strip);
    }));
    // The source has to be drawn first; without a face bitmap of its own, the null check on the
    // copy would prove nothing.
    rig.picture();
    ASSERT_NE(strip->getOnFace(), nullptr);
    std::unique_ptr<CView> copy(strip->newCopy());
    // The cast to a reference throws if newCopy returned a plain base view, so a missing override
    // ends the test here.
    auto& c = dynamic_cast<QorSelectorButtonStrip&>(*copy);
    // Settings and value come across, but the bitmap pointer starts as null. A shared pointer
    // would be released by both strips.
    EXPECT_EQ(c.getOnFace(), nullptr);
    EXPECT_EQ(c.getLabels(), strip->getLabels());
    EXPECT_EQ(c.getValue(), 2.0f);
    EXPECT_EQ(c.getHighlightMode(), 1);
    EXPECT_EQ(c.getOnFaceColour(), strip->getOnFaceColour());
    copy.reset();  // deleting the copy leaves the source's bitmaps alone
    rig.picture();
    EXPECT_NE(strip->getOnFace(), nullptr);
}

// ---- the accidental selector -----------------------------------------------------------------

TEST(AccidentalSelector, EachCellShowsItsSharpOrFlatByItsBit) {
    const char* sharps[] = {"C#", "D#", "F#", "G#", "A#"};
    const char* flats[] = {"Db", "Eb", "Gb", "Ab", "Bb"};
    // Bit i set means a flat in cell i. 21 is 10101 in binary, so the cells read Db, D#, Gb, G#,
    // Bb; 2 changes the second cell alone, to Eb.
    for (int mask : {0, 2, 31, 21}) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_STREQ(AccidentalSelector::cellName(i, mask),
                         (mask >> i) & 1 ? flats[i] : sharps[i])
                << mask << " " << i;
        }
    }
}

TEST(AccidentalSelector, APressWithAnyButtonFlipsTheBitOfItsFifth) {
    WidgetRig rig;
    RecordingListener listener;
    AccidentalSelector* acc = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        // 250 wide, so each of the five cells takes 50 pixels, measured from the left edge at x
        // 10.
        acc = new AccidentalSelector(CRect(10, 10, 260, 40), &listener, qoredtest::kSwitch,
                                     montserrat());
        frame.addView(acc);
    }));
    rig.clearHost();
    struct Step {
        float x;
        std::int32_t buttons;
        float value;  // after the press
    };
    // The presses build on one another, so the order matters: the value runs 2, 18, 19, 23, and
    // the last press takes bit 1 out again, leaving 21.
    const Step steps[] = {
        {10 + 60, kLButton, 2},                // the second fifth (50..100)
        {10 + 250, kRButton, 2 + 16},          // exactly the right edge: bit 4
        {10 + 0, kLButton, 2 + 16 + 1},        // the left edge: bit 0
        {10 + 100, kMButton, 2 + 16 + 1 + 4},  // a cell edge belongs to the cell right of it
        {10 + 70, kLButton, 16 + 1 + 4},       // again in the second fifth: back
    };
    for (const Step s : steps) {
        SCOPED_TRACE(s.x);
        CPoint where(s.x, 20);
        EXPECT_EQ(acc->onMouseDown(where, s.buttons),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(acc->getValue(), s.value);
        // Stops before back() is called on an empty list, which would be undefined.
        ASSERT_FALSE(listener.changes.empty());
        EXPECT_EQ(listener.changes.back().value, s.value);
    }
    EXPECT_EQ(listener.changes.size(), std::size(steps));
    EXPECT_TRUE(rig.gestures().empty());  // no edit gesture

    // Without a width there is no cell to flip; without a listener the flip still happens.
    AccidentalSelector flat(CRect(0, 0, 0, 30), &listener, 1, montserrat());
    CPoint at(0, 10);
    EXPECT_EQ(flat.onMouseDown(at, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(flat.getValue(), 0.0f);
    AccidentalSelector alone(CRect(0, 0, 100, 30), nullptr, 1, montserrat());
    EXPECT_EQ(alone.onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(alone.getValue(), 1.0f);
    // A value beyond five bits reads as all five set.
    alone.setValue(40);
    EXPECT_EQ(alone.onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // 40 is first held at 31, and flipping bit 0 then gives 30. Keeping just its low five bits
    // would have started from 8 and given 9.
    EXPECT_EQ(alone.getValue(), 30.0f);
}

TEST(AccidentalSelector, DrawsEachNameInItsFifth) {
    WidgetRig rig;
    AccidentalSelector* acc = nullptr;
    const CRect box(0, 0, 250, 30);
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        acc = new AccidentalSelector(box, nullptr, 1, montserrat());
        acc->setValue(2);
        frame.addView(acc);
    }));
    const auto picture = rig.picture();
    // The test measures at the standard text size, so its widths match the ink just as long as the
    // selector draws at that size.
    const float size = standardTextSize.load();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The name's ink sits centred in its own 50-pixel cell.
        float width = 0;
        measureText(montserrat(), size, AccidentalSelector::cellName(i, 2), &width, nullptr);
        const CRect cell(float(i) * 50, 0, float(i + 1) * 50, 30);
        EXPECT_GT(textPixelsOf(*picture, cell, 0x8BAFC6u), 5);
        const float centre = cell.left + 25;
        // Checks that the cell is empty up to 2 pixels before the text, a margin for soft glyph
        // edges. For a name 20 wide in the first cell, centred at 25, the columns 0..12 must be
        // black, and the next check covers 37..49.
        EXPECT_EQ(inkIn(*picture, CRect(cell.left, 0, centre - width / 2 - 2, 30)), 0);
        EXPECT_EQ(inkIn(*picture, CRect(centre + width / 2 + 2, 0, cell.right, 30)), 0);
    }
}

// ---- nSelector -------------------------------------------------------------------------------

TEST(nSelectorSteps, LeftStepsUpRightStepsDownBothEndsWrapInsideAGesture) {
    WidgetRig rig;
    RecordingListener listener;
    nSelector* sel = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& editor, CFrame& frame) {
        sel = new nSelector(CRect(10, 10, 110, 30), &listener, qoredtest::kSwitch, &editor, nullptr,
                            montserrat(), 0, kTextLeft, 0xFFFFFFFFu);
        frame.addView(sel);
    }));
    rig.clearHost();
    struct Step {
        std::int32_t buttons;
        float value;
    };
    // The value carries over from step to step, so the rows cannot be reordered on their own.
    const Step steps[] = {
        {kLButton, 1},
        {kLButton, 0},           // 0, 1, 0
        {kRButton, 1},           // down from 0 wraps to the last value
        {kRButton, 0},           // and down from 1 to 0
        {kApple, 1},             // the Super key alone steps down too
        {kLButton | kApple, 0},  // with the left button it steps up
    };
    for (const Step s : steps) {
        SCOPED_TRACE(s.buttons);
        std::vector<std::string> atChange;
        // The callback writes to a vector that lives for one pass of the loop, so it is set anew
        // in each pass.
        listener.onChange = [&](CControl*) { atChange = rig.gestures(); };
        rig.clearHost();
        CPoint where(20, 20);
        EXPECT_EQ(sel->onMouseDown(where, s.buttons),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(sel->getValue(), s.value);
        EXPECT_EQ(listener.changes.back().value, s.value);
        EXPECT_EQ(atChange, std::vector<std::string>{"beginEdit 3"});
        EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit 3", "endEdit 3"}));
    }
    // Must come before the next press: the last callback still refers to a vector that went out of
    // scope with the loop.
    listener.onChange = nullptr;
    // A value out of range steps from the nearer end and lands in range.
    struct OutOfRange {
        float from;
        std::int32_t buttons;
        float value;
    };
    // 7 is taken as 1 and -3 as 0 before the step. From 1, up wraps to 0 and down gives 0; from 0,
    // both directions give 1. With two values the direction therefore makes no difference to the
    // result.
    for (const OutOfRange o : {OutOfRange{7, kLButton, 0}, OutOfRange{7, kRButton, 0},
                               OutOfRange{-3, kRButton, 1}, OutOfRange{-3, kLButton, 1}}) {
        SCOPED_TRACE(o.from);
        sel->setValue(o.from);
        CPoint where(20, 20);
        sel->onMouseDown(where, o.buttons);
        EXPECT_EQ(sel->getValue(), o.value);
    }
    // Only the middle button: not handled, no change.
    const std::size_t changes = listener.changes.size();
    rig.clearHost();
    CPoint where(20, 20);
    // The result differs from that of a stepping press, and neither a gesture nor a change goes
    // with it.
    EXPECT_EQ(sel->onMouseDown(where, kMButton), kMouseEventHandled);
    EXPECT_EQ(listener.changes.size(), changes);
    EXPECT_TRUE(rig.gestures().empty());
}

TEST(nSelectorSteps, ShowsTheEditorsTextAndADisabledOneIsInvisibleAndInert) {
    WidgetRig rig;
    RecordingListener listener;
    nSelector* sel = nullptr;
    std::string shown;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& editor, CFrame& frame) {
        // Asks the editor for the parameter's text directly, to compare it with what the selector
        // shows. The buffer ends with this callback, so the text is copied into a string outside
        // it.
        char buffer[256] = {};
        editor.getParameterDisplayText(qoredtest::kSwitch, buffer, sizeof buffer, 0, -1);
        shown = buffer;
        sel = new nSelector(CRect(10, 10, 190, 40), &listener, qoredtest::kSwitch, &editor, nullptr,
                            montserrat(), 0, kTextCentre, 0xFFFF00FFu);
        frame.addView(sel);
    }));
    // An empty text would leave no glyphs to count in the pixel check below.
    ASSERT_FALSE(shown.empty());
    // Wrapping the result in a string compares the characters and not the two addresses.
    EXPECT_EQ(std::string(sel->getText()), shown);
    EXPECT_GT(textPixelsOf(*rig.picture(), CRect(10, 10, 190, 40), 0xFF00FFu), 10);

    sel->setDisabled(true);
    // Looks 10 pixels beyond the selector on each side as well, so text drawn outside its
    // rectangle would also be found.
    EXPECT_EQ(textPixelsOf(*rig.picture(), CRect(0, 0, 200, 50), 0xFF00FFu), 0);
    rig.clearHost();
    for (std::int32_t buttons :
         {std::int32_t(kLButton), std::int32_t(kRButton), std::int32_t(kMButton)}) {
        CPoint where(20, 20);
        // While disabled, the selector gives the full press result for all three buttons, the
        // middle one included, so it takes the press yet changes nothing.
        EXPECT_EQ(sel->onMouseDown(where, buttons),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    }
    EXPECT_EQ(sel->getValue(), 0.0f);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_TRUE(rig.gestures().empty());
}

}  // namespace
