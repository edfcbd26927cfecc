// The on/off text buttons: what a click, a toggle-off click and a wheel step do to the value and
// which reports and edit gestures they make; the state colours, the page button's face and the
// link glyph by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DrawingServices.h"
#include "widgets/TextFit.h"
#include "widgets/ToggleLabel.h"
#include "widgets/nStrokedTextValueButton.h"

using widgettest::Changes;
using widgettest::changesOf;
using widgettest::pixelsNear;
using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// Each call in these tests comes after the rig has opened or from inside its open callback. The
// pointer goes into many buttons and no test deletes it.
const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

using Gestures = std::vector<std::string>;

// Pixels in r tinted by exactly one of the three channels (mask 0xFF0000, 0x00FF00 or
// 0x0000FF): antialiased edges of a pure colour on black count too.
int tintedPixels(const CDIB& p, const CRect& r, std::uint32_t channel) {
    // A pixel counts when its own channel is above a quarter of full strength and the other two
    // channels are exactly zero. For red the limit is 0x400000, so 0x800000 counts, while 0x400000
    // and 0x800100 do not. Anything mixed with another colour therefore drops out, and only shades
    // of the pure colour on black remain.
    int n = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            // The mask drops the top byte, so the comparison sees the three colour channels alone.
            const std::uint32_t v = p.getPixel(x, y) & 0xFFFFFFu;
            n += (v & channel) > (channel & 0x404040u) && (v & ~channel & 0xFFFFFFu) == 0;
        }
    return n;
}

// The leftmost and rightmost columns in r holding a pixel near rgb (-1 when none).
std::pair<int, int> columnsOf(const CDIB& p, const CRect& r, std::uint32_t rgb) {
    // Scans one-pixel-wide strips from left to right. Both ends are inclusive, so the ink width is
    // second - first + 1. With no ink the pair is (-1, -1), which that formula would turn into a
    // width of 1, so a caller needs another check that ink is there.
    int left = -1, right = -1;
    for (int x = int(r.left); x < int(r.right); ++x)
        if (pixelsNear(p, CRect(float(x), r.top, float(x + 1), r.bottom), rgb, 2) > 0) {
            // The first hit fixes the left end and each later hit moves the right end, so blank
            // columns between letters do not cut the range short.
            if (left < 0) left = x;
            right = x;
        }
    return {left, right};
}

// For the common view (10, 10, 110, 34) this gives (60, 22), well inside the button, so small
// changes to a view's size do not make the clicks miss.
CPoint centreOf(const CControl* c) {
    const CRect& r = c->getViewSize();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A rig with one button in it, the editor's listener replaced by a recording one.
template <typename Button>
struct Fixture {
    WidgetRig rig;
    RecordingListener listener;
    // Set by open() and then handed to the frame. The tests use it while the rig is open and never
    // delete it.
    Button* b = nullptr;

    // Make receives the address of the recording listener and returns the new button. It may
    // ignore the listener, as the test without a listener does. The button pointer stays null
    // until the callback has run, so callers assert the result before touching it.
    template <typename Make>
    bool open(Make make) {
        const bool ok = rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            b = make(&listener);
            f.addView(b);
        });
        // Forgets what the host recorded during opening, so that the gesture lists in the tests
        // begin with the first click or wheel step.
        rig.clearHost();
        return ok;
    }
    // One left click (with extra modifier bits) in the middle of the button.
    CMouseEventResult click(std::int32_t modifiers = 0) {
        // The modifiers are combined with the left button bit, so click(kAlt) is an Alt click and
        // click() a plain one.
        CPoint where = centreOf(b);
        return b->onMouseDown(where, kLButton | modifiers);
    }
};

// White while on and blue while off, with one text for both states. The text colours are words
// with red above green above blue, so 0xFF0000FF is drawn as 0x0000FF. The fill, stroke and
// background words of the other buttons have red in the lowest byte instead.
CTextValueButton* plainButton(CControlListener* l, bool toggleOff = false,
                              const CRect& r = CRect(10, 10, 110, 34)) {
    return new CTextValueButton(r, l, qoredtest::kSwitch, "HHH", nullptr, montserrat(), false, 0,
                                kTextLeft, 0xFFFFFFFFu, true, toggleOff, 0xFF0000FFu);
}

// ---- element rows ------------------------------------------------------------------------------

TEST(ValueButtonRows, EachElementsConstructorCallGivesItsStatedDefaults) {
    WidgetRig rig;  // the framework's text sizes
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const CRect r(0, 0, 80, 20);
    const TrueTypeFont* f = montserrat();
    // Read after the rig has opened, because opening it sets the framework's text sizes. The page
    // button row takes the size as an integer and the dash-separated row as a float, hence the
    // conversion further down.
    const std::int32_t large = std::int32_t(largeTextSize.load());
    const std::int32_t standard = std::int32_t(standardTextSize.load());

    // One constructor call with the getter results expected from it. The row owns its button,
    // which is never added to a frame, so the checks see the state straight after construction.
    struct Row {
        const char* element;
        std::unique_ptr<CTextValueButton> button;
        const char* text;
        const char* onText;
        std::int32_t alignment;
        std::uint32_t onColour, offColour;
        bool toggleOff;
    };
    // The first rows show how the off colour is chosen. With the flag after the on colour false,
    // the off colour equals the on colour. With it true, the bright flag gives 0x848484 and
    // otherwise the last argument is kept. The checks after the loop pick rows 0, 4, 5, 6 and 8 by
    // position and cast them to their classes, so a row inserted or moved here needs those indices
    // changed too.
    Row rows[] = {
        {"CTextValueButton (col absent, bright 0, align 3, aligntype 0)",
         std::make_unique<CTextValueButton>(r, nullptr, 7, "OFF", "ON", f, false, 3, 1, 0xFF8BAFC6u,
                                            true, false, 0xFF808080u),
         "OFF", "ON", 1, 0xFF8BAFC6u, 0xFF808080u, false},
        {"CTextValueButton (bright 1)",
         std::make_unique<CTextValueButton>(r, nullptr, 7, "A", nullptr, f, true, 0, 1, 0xFF123456u,
                                            true, false, 0xFF808080u),
         "A", nullptr, 1, 0xFF123456u, 0x848484u, false},
        {"CTextValueButton2",
         std::make_unique<CTextValueButton>(r, nullptr, 7, "A", "B", f, true, 0, 0, 0xFF8BAFC6u,
                                            false, false, 0xFF808080u),
         "A", "B", 0, 0xFF8BAFC6u, 0xFF8BAFC6u, false},
        {"CTextValueButtonD",
         std::make_unique<CTextValueButton>(r, nullptr, 7, " ", " ", f, false, 0, 1, 0xFF8BAFC6u,
                                            false, true, 0x4A4A4Au),
         " ", " ", 1, 0xFF8BAFC6u, 0xFF8BAFC6u, true},
        {"nStrokedTextValueButtonFS1 (page button)",
         std::make_unique<nStrokedTextValueButton>(r, nullptr, 7, "SOUND", nullptr, f, 0, 1,
                                                   0xFF8BAFC6u, true, false, 3, 0, 0xFF20170Bu,
                                                   0xFF20170Bu, 0xFFCCCCCCu, 1, large),
         "SOUND", nullptr, 1, 0xFF8BAFC6u, 0xFFCCCCCCu, false},
        {"nLinkButton",
         std::make_unique<nLinkIconButton>(r, nullptr, 7, f, 0xFF8BAFC6u, 0xFF808080u), "\xC4\x83",
         nullptr, 1, 0xFF8BAFC6u, 0xFF8BAFC6u, false},
        {"nBypassButton",
         std::make_unique<nBypassButton>(r, nullptr, 7, f, 18, 0xC7C7C7u, 0xC7C7C7u, 0xFF134816u,
                                         0xFF131348u),
         "\xC4\x84", nullptr, 1, 0xC7C7C7u, 0xC7C7C7u, false},
        {"CTextValueKickButton (aligntype 1)",
         std::make_unique<CTextValueKickButton>(r, nullptr, 7, "GO", "GO!", f, 2), "GO", "GO!", 2,
         0x5785A6u, 0x848484u, false},
        {"DashSeparatedValues (align 2)",
         std::make_unique<CDashSeparatedTextValueButton>(r, nullptr, 7, f, "MODE", "POLY", "MONO",
                                                         float(standard), 2),
         "MODE", "POLY", 0, 0x5785A6u, 0x5785A6u, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        const CTextValueButton& b = *row.button;
        EXPECT_EQ(b.getTag(), 7);
        EXPECT_EQ(b.getValue(), 0.0f);
        // A std::string must not be built from a null pointer, so a missing text is replaced by
        // the same marker on both sides of the comparison.
        EXPECT_EQ(std::string(b.getText() ? b.getText() : "(none)"), row.text);
        EXPECT_EQ(std::string(b.getOnText() ? b.getOnText() : "(none)"),
                  row.onText ? row.onText : "(none)");
        EXPECT_EQ(b.getAlignment(), row.alignment);
        EXPECT_EQ(b.getOnColour(), row.onColour);
        EXPECT_EQ(b.getOffColour(), row.offColour);
        EXPECT_EQ(b.getToggleOff(), row.toggleOff);
        // The remembered value starts at 1, which is why the first click on a toggle-off button
        // that is at 0 goes to 1.
        EXPECT_EQ(b.getRememberedValue(), 1.0f);
        EXPECT_FALSE(b.getDisabled() || b.getMIDILearn() || b.getLinked());
        EXPECT_FALSE(b.isHighlightOn() || b.isStrongOn());
        // This goes through a base class reference, so the dash-separated row answers with the
        // base's black as well. The getter called on the derived class further down gives that
        // button's own highlight colour, 0xff8bafc6.
        EXPECT_EQ(b.getHighlightColour().toUint32(), 0xff000000u);
        EXPECT_TRUE(b.isTypeOf("CTextValueButton") && b.isTypeOf("CControl") &&
                    b.isTypeOf("CView"));
        // The text kick button is in the table too, and it must count as a text value button but
        // not as a CKickButton.
        EXPECT_FALSE(b.isTypeOf("CKickButton"));
    }
    EXPECT_EQ(rows[0].button->getXOffset(), 3);

    // static_cast does no check at run time, so the row index has to match the class named here.
    const auto& page = static_cast<const nStrokedTextValueButton&>(*rows[4].button);
    EXPECT_EQ(page.getCornerFlags(), 3);
    EXPECT_EQ(page.getHighlightBar(), 1);
    EXPECT_EQ(page.getFontSize(), large);
    EXPECT_EQ(page.getStrokeColour(), 0xFF20170Bu);
    EXPECT_EQ(page.getFillColour(), 0xFF20170Bu);
    EXPECT_EQ(page.getTextOffset(), 0);
    EXPECT_TRUE(page.getViewSize() == r);
    EXPECT_EQ(page.getFace(), nullptr);  // built at the first draw

    EXPECT_EQ(static_cast<const nLinkIconButton&>(*rows[5].button).getUnlinkedColour(),
              0xFF808080u);
    const auto& bypass = static_cast<const nBypassButton&>(*rows[6].button);
    EXPECT_EQ(bypass.getFontSize(), 18);
    EXPECT_EQ(bypass.getOffBackground(), 0xFF134816u);
    EXPECT_EQ(bypass.getOnBackground(), 0xFF131348u);
    const auto& dash = static_cast<const CDashSeparatedTextValueButton&>(*rows[8].button);
    EXPECT_EQ(std::string(dash.getSecondText()), "MONO");
    EXPECT_EQ(dash.getFontSize(), float(standard));
    // The layout is kept apart from the text alignment: this row was built with 2, yet
    // getAlignment() gave 0 in the loop.
    EXPECT_EQ(dash.getLayout(), 2);
    EXPECT_EQ(dash.getHighlightColour(), 0xff8bafc6u);
    EXPECT_EQ(dash.getDimColour(), 0xff808080u);

    // The texts are copies, and a missing text stays missing.
    std::string text = "abc";
    CTextValueButton copied(r, nullptr, 1, text.c_str(), nullptr, f, false, 0, 0, 0, false, false,
                            0);
    text[0] = 'x';
    EXPECT_STREQ(copied.getText(), "abc");
    EXPECT_EQ(copied.getOnText(), nullptr);
}

// ---- clicks and the wheel ----------------------------------------------------------------------

TEST(TextValueButton, EachClickTogglesInsideOneGestureWithOneReport) {
    Fixture<CTextValueButton> fx;
    ASSERT_TRUE(fx.open([](CControlListener* l) { return plainButton(l); }));
    // The button starts at 0, so three clicks give 1, 0, 1 and leave it on for the right-button
    // check after the loop.
    const float expected[] = {1.0f, 0.0f, 1.0f};
    for (float v : expected) {
        SCOPED_TRACE(v);
        // Both records are emptied on each pass, so the lists compared below hold the effect of a
        // single click. A second report or a gesture left open would show up at once.
        fx.listener.changes.clear();
        fx.rig.clearHost();
        // This result tells the frame that no move or release is needed, so the value change, the
        // report and the end of the gesture must all have happened by the time the press returns.
        EXPECT_EQ(fx.click(), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(fx.b->getValue(), v);
        EXPECT_EQ(changesOf(fx.listener), (Changes{{qoredtest::kSwitch, v}}));
        EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 3", "endEdit 3"}));
    }
    // Not the left button: not taken, nothing changes.
    fx.listener.changes.clear();
    fx.rig.clearHost();
    CPoint where = centreOf(fx.b);
    EXPECT_EQ(fx.b->onMouseDown(where, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(fx.b->getValue(), 1.0f);
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_TRUE(fx.rig.gestures().empty());
}

// A plain click at a value other than 0 remembers it and goes to 0, and at 0 it brings the
// remembered value back. An Alt click below 1 remembers the value and goes to 1, and at 1 it
// restores what was remembered.
TEST(TextValueButton, ToggleOffSwitchesOffAndTheNextClickBringsTheOldValueBack) {
    struct Case {
        const char* name;
        float start;
        std::vector<std::int32_t> modifiers;  // one click each
        std::vector<float> values;            // the value after each click
    };
    // In the second case Alt takes 0.6 to 1, the plain click then remembers 1 in place of 0.6 and
    // goes to 0, and the last click returns to 1 rather than 0.6. In the third case no plain click
    // comes between, so the second Alt click still finds 0.6.
    const Case cases[] = {
        {"plain clicks from 0.6", 0.6f, {0, 0, 0}, {0.0f, 0.6f, 0.0f}},
        {"Alt first from 0.6", 0.6f, {kAlt, 0, 0}, {1.0f, 0.0f, 1.0f}},
        {"Alt at 1 restores the remembered value", 0.6f, {kAlt, kAlt}, {1.0f, 0.6f}},
        {"plain click from 0 restores the initial 1", 0.0f, {0, 0}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture<CTextValueButton> fx;
        ASSERT_TRUE(fx.open([](CControlListener* l) { return plainButton(l, true); }));
        // Setting the value from code makes no report: the records are not cleared after this
        // call, and the list expected below holds only the clicks.
        fx.b->setValue(c.start);
        Changes expected;
        for (std::size_t i = 0; i < c.modifiers.size(); ++i) {
            fx.click(c.modifiers[i]);
            EXPECT_FLOAT_EQ(fx.b->getValue(), c.values[i]) << "click " << i;
            expected.emplace_back(qoredtest::kSwitch, c.values[i]);
        }
        EXPECT_EQ(changesOf(fx.listener), expected);
        // Alt clicks are held to the same rule as plain ones, so the expected list is one begin
        // and end pair for each click, whatever the modifier.
        Gestures gestures;
        for (std::size_t i = 0; i < c.modifiers.size(); ++i) {
            gestures.push_back("beginEdit 3");
            gestures.push_back("endEdit 3");
        }
        EXPECT_EQ(fx.rig.gestures(), gestures);
    }
}

TEST(TextValueButton, OneWheelStepOfAnySizeOrDirectionTogglesOnceInsideTheWheelGesture) {
    Fixture<CTextValueButton> fx;
    ASSERT_TRUE(fx.open([](CControlListener* l) { return plainButton(l); }));
    // Fractions, whole steps and both signs. The toggle must ignore the distance, so -3 or 7.5
    // flips the value once and not several times.
    const float distances[] = {1.0f, -1.0f, 0.25f, -3.0f, 7.5f};
    float expected = 0.0f;
    Changes reports;
    for (float d : distances) {
        SCOPED_TRACE(d);
        // Five steps from 0 give 1, 0, 1, 0, 1, each with its own report, although the gesture
        // around them is opened once.
        expected = 1.0f - expected;
        EXPECT_TRUE(fx.b->onWheel(centreOf(fx.b), d, 0));
        EXPECT_EQ(fx.b->getValue(), expected);
        reports.emplace_back(qoredtest::kSwitch, expected);
    }
    EXPECT_EQ(changesOf(fx.listener), reports);
    // The burst is one gesture, closed once the wheel is quiet.
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 3"}));
    // Passing true closes the gesture here, so the test does not have to wait for the wheel to
    // fall quiet.
    CControl::checkWheelGestureEnd(true);
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 3", "endEdit 3"}));
}

TEST(TextValueButton, DisabledIgnoresClicksAndTheWheel) {
    Fixture<CTextValueButton> fx;
    ASSERT_TRUE(fx.open([](CControlListener* l) { return plainButton(l); }));
    fx.b->setDisabled(true);
    // A disabled button still takes the press, with the same result as an enabled one, but it
    // refuses the wheel step on the next line by returning false.
    EXPECT_EQ(fx.click(), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(fx.b->onWheel(centreOf(fx.b), 1.0f, 0));
    EXPECT_EQ(fx.b->getValue(), 0.0f);
    EXPECT_TRUE(fx.listener.changes.empty());
    // If the refused step had opened a wheel gesture, this call would end it and the host would
    // have a record of it.
    CControl::checkWheelGestureEnd(true);
    EXPECT_TRUE(fx.rig.gestures().empty());
}

TEST(TextValueButton, WithoutAListenerClicksAndWheelChangeTheValueAndReportNothing) {
    Fixture<CTextValueButton> fx;
    // The fixture's listener is left out on purpose. The value must still toggle, but neither the
    // click nor the wheel step may open an edit gesture on the host.
    ASSERT_TRUE(fx.open([](CControlListener*) { return plainButton(nullptr); }));
    fx.click();
    EXPECT_EQ(fx.b->getValue(), 1.0f);
    EXPECT_TRUE(fx.b->onWheel(centreOf(fx.b), 1.0f, 0));
    EXPECT_EQ(fx.b->getValue(), 0.0f);
    CControl::checkWheelGestureEnd(true);
    EXPECT_TRUE(fx.rig.gestures().empty());
}

// ---- drawing -----------------------------------------------------------------------------------

TEST(TextValueButton, TextAndColourFollowTheStateWithDisabledBeforeLearnBeforeLinked) {
    struct Case {
        const char* name;
        float value;
        bool disabled, learn, linked;
        std::uint32_t colour;  // 0xRRGGBB expected
        std::uint32_t absent;  // a colour that must not appear
    };
    // Disabled wins over learn, learn over linked, and linked over the plain on and off colours.
    // Learn has two shades, 0x489660 while on and 0x2F613E while off. The absent colour is the one
    // that would show if the order or the state were wrong: the last row sets all three flags and
    // rules out the learn shade.
    const Case cases[] = {
        {"off", 0, false, false, false, 0x0000FF, 0xFFFFFF},
        {"on", 1, false, false, false, 0xFFFFFF, 0x0000FF},
        {"learn on", 1, false, true, false, 0x489660, 0xFFFFFF},
        {"learn off", 0, false, true, false, 0x2F613E, 0x489660},
        {"linked", 1, false, false, true, 0x858132, 0xFFFFFF},
        {"linked in learn", 0, false, true, true, 0x2F613E, 0x858132},
        {"disabled, learning and linked", 1, true, true, true, 0x8B3A0F, 0x489660},
    };
    const CRect r(10, 10, 110, 34);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetRig rig;
        CTextValueButton* b = nullptr;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            b = new CTextValueButton(r, nullptr, 1, "HHH", "II", montserrat(), false, 0, kTextLeft,
                                     0xFFFFFFFFu, true, false, 0xFF0000FFu);
            f.addView(b);
        }));
        // The state is set after the rig has opened and before the picture is taken, so one draw
        // shows all the flags together.
        b->setValue(c.value);
        b->setDisabled(c.disabled);
        b->setMIDILearn(c.learn);
        b->setLinked(c.linked);
        auto p = rig.picture();
        // Edge pixels are blended with the background, so only the inside of the strokes comes
        // near the full colour. A handful of those is enough, while the absent colour must not
        // occur at all.
        EXPECT_GT(pixelsNear(*p, r, c.colour, 2), 4);
        EXPECT_EQ(pixelsNear(*p, r, c.absent, 2), 0);
        // The on text "II" is narrower than the off text "HHH".
        const auto ink = columnsOf(*p, r, c.colour);
        // The measured text width includes the small gaps beside the letters, which hold no ink.
        // The tolerance of 3 pixels covers these and the blended edges.
        const float expectedWidth =
            textWidth(montserrat(), standardTextSize.load(), c.value != 0 ? "II" : "HHH");
        EXPECT_NEAR(float(ink.second - ink.first + 1), expectedWidth, 3.0f);
    }
}

// Two buttons differ only in their offset, 0 and 12. Comparing their first ink columns cancels the
// gap before the H, so the shift can be checked exactly.
TEST(TextValueButton, XOffsetMovesTheTextRight) {
    const CRect r(10, 10, 110, 34);
    int firstColumn[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        WidgetRig rig;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            f.addView(new CTextValueButton(r, nullptr, 1, "H", nullptr, montserrat(), false, i * 12,
                                           kTextLeft, 0xFFFFFFFFu, false, false, 0));
        }));
        firstColumn[i] = columnsOf(*rig.picture(), CRect(0, 0, 200, 60), 0xFFFFFF).first;
    }
    // Rules out the -1 of an empty picture and ink to the left of the view.
    ASSERT_GE(firstColumn[0], 10);
    EXPECT_EQ(firstColumn[1], firstColumn[0] + 12);
}

// Pure red and pure green let tintedPixels count the soft edges too, so the result does not depend
// on a glyph having many fully covered pixels.
TEST(LinkIconButton, GlyphIsInTheLinkedColourWhileOnAndTheUnlinkedColourWhileOff) {
    WidgetRig rig;
    RecordingListener listener;
    nLinkIconButton* b = nullptr;
    const CRect r(10, 10, 40, 40);
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        b = new nLinkIconButton(r, &listener, qoredtest::kSwitch, montserrat(), 0xFF00FF00u,
                                0xFFFF0000u);
        f.addView(b);
    }));
    auto off = rig.picture();
    EXPECT_GT(tintedPixels(*off, r, 0xFF0000), 10);
    EXPECT_EQ(tintedPixels(*off, r, 0x00FF00), 0);
    // Linked, learning or disabled do not change the glyph's colour.
    b->setLinked(true);
    b->setMIDILearn(true);
    // The click raises the value to 1, and that alone turns the glyph green. Linked and learn are
    // already set by then and would have changed the colour of a plain text button.
    CPoint where = centreOf(b);
    EXPECT_EQ(b->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(changesOf(listener), (Changes{{qoredtest::kSwitch, 1.0f}}));
    auto on = rig.picture();
    EXPECT_GT(tintedPixels(*on, r, 0x00FF00), 10);
    EXPECT_EQ(tintedPixels(*on, r, 0xFF0000), 0);
}

// ---- page buttons ------------------------------------------------------------------------------

nStrokedTextValueButton* pageButton(CControlListener* l, const CRect& r) {
    // The products' page button: fill and stroke 0x0b1720, sides 3, bar at the bottom.
    return new nStrokedTextValueButton(r, l, qoredtest::kSwitch, "HHH", nullptr, montserrat(), 0,
                                       kTextCentre, 0xFF8BAFC6u, true, false, 3, 0, 0xFF20170Bu,
                                       0xFF20170Bu, 0xFFCCCCCCu, 1, 15);
}

// The two colours work the other way round from the plain button. The constructor's on colour,
// 0xFF8BAFC6, is drawn while the button is off, and its off colour, 0xFFCCCCCC, while it is on.
TEST(PageButton, TextIsTheBlueGreyWhileOffAndLightGreyWhileOnWithTheBarWhileOn) {
    WidgetRig rig;
    RecordingListener listener;
    nStrokedTextValueButton* b = nullptr;
    const CRect r(10, 10, 110, 36);
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        b = pageButton(&listener, r);
        f.addView(b);
    }));
    struct Case {
        float value;
        bool disabled;
        std::uint32_t text, absent;
    };
    // The state colours of the base are not used: disabled draws as usual.
    for (const Case c : {Case{0, false, 0x8BAFC6, 0xCCCCCC}, Case{1, false, 0xCCCCCC, 0x8BAFC6},
                         Case{1, true, 0xCCCCCC, 0x8B3A0F}}) {
        SCOPED_TRACE(c.value);
        b->setValue(c.value);
        b->setDisabled(c.disabled);
        auto p = rig.picture();
        EXPECT_GT(pixelsNear(*p, r, c.text, 2), 4);
        EXPECT_EQ(pixelsNear(*p, r, c.absent, 2), 0);
        // The face: its fill (0x0b1720) inside, its outline on the edge; the green bar, 2 pixels
        // across the button, while on (on the software path too).
        EXPECT_EQ(p->getPixel(14, 20) & 0xFFFFFFu, 0x0B1720u);
        // The button spans columns 10 to 109, so a bar 2 pixels high across it is 100 * 2 = 200
        // pixels. The search covers more than the button, so a bar spilling over its edge would
        // raise the count and fail.
        EXPECT_EQ(pixelsNear(*p, CRect(0, 0, 200, 60), 0x164813, 2), c.value != 0 ? 200 : 0);
    }
}

TEST(PageButton, SetColoursAndResizeRebuildTheFaceAtTheNextDraw) {
    WidgetRig rig;
    nStrokedTextValueButton* b = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        b = pageButton(nullptr, CRect(10, 10, 110, 36));
        f.addView(b);
    }));
    // The face is built by the first draw, so this picture is needed before a rebuild can be
    // tested.
    rig.picture();
    ASSERT_NE(b->getFace(), nullptr);

    b->setColours(0x102030, 0x405060);  // 0xRRGGBB in, opaque kit words kept
    // The bytes change places on the way in: 0x102030 has red 0x10, which ends up in the lowest
    // byte of 0xFF302010.
    EXPECT_EQ(b->getStrokeColour(), 0xFF302010u);
    EXPECT_EQ(b->getFillColour(), 0xFF605040u);
    // A colour change uses the same pending mark as a resize, and the next draw clears it after
    // rebuilding the face.
    EXPECT_TRUE(b->isSizePending());
    auto p = rig.picture();
    EXPECT_FALSE(b->isSizePending());
    EXPECT_EQ(p->getPixel(14, 14) & 0xFFFFFFu, 0x405060u);
    EXPECT_EQ(p->getPixel(10, 20) & 0xFFFFFFu, 0x102030u);  // the left edge's outline

    // A new size is reported at once and taken at the next draw.
    const CRect wider(10, 10, 170, 36);
    b->setViewSize(wider);
    EXPECT_TRUE(b->getViewSize() == wider);
    // The rectangle lies far from the button, so a true result cannot come from an overlap. It
    // comes from the change still waiting to be drawn.
    EXPECT_TRUE(b->checkUpdate(CRect(500, 500, 501, 501)));
    rig.picture();  // drawn still clipped to the old size; the button stays dirty for the next
    EXPECT_FALSE(b->isSizePending());
    EXPECT_TRUE(b->isDirty());
    p = rig.picture();
    // Column 150 lies beyond the old right edge at 110, so fill there proves that the face has
    // grown. Column 169 is the last one inside the new view, whose right edge 170 is not included,
    // and holds the outline.
    EXPECT_EQ(p->getPixel(150, 20) & 0xFFFFFFu, 0x405060u);
    EXPECT_EQ(p->getPixel(169, 20) & 0xFFFFFFu, 0x102030u);
    ASSERT_NE(b->getFace(), nullptr);
    EXPECT_GE(b->getFace()->getWidth(), 160);

    // An empty size draws nothing and does not fail.
    b->setViewSize(CRect(10, 10, 10, 36));
    p = rig.picture();
    EXPECT_EQ(p->getPixel(14, 14) & 0xFFFFFFu, 0u);
}

TEST(PageButton, TogglesLikeTheBaseButton) {
    Fixture<nStrokedTextValueButton> fx;
    ASSERT_TRUE(fx.open([](CControlListener* l) { return pageButton(l, CRect(10, 10, 110, 36)); }));
    fx.click();
    fx.click();
    EXPECT_EQ(changesOf(fx.listener),
              (Changes{{qoredtest::kSwitch, 1.0f}, {qoredtest::kSwitch, 0.0f}}));
    EXPECT_EQ(fx.rig.gestures(),
              (Gestures{"beginEdit 3", "endEdit 3", "beginEdit 3", "endEdit 3"}));
}

// ---- copies ------------------------------------------------------------------------------------

TEST(ValueButtonCopies, ACopyIsOfTheSameClassWithItsOwnTextsAndState) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const CRect r(0, 0, 80, 20);
    // The off colour is passed as 0 with the bright flag set, so the button stores 0x848484, and
    // the copy must carry that stored value.
    auto base = std::make_unique<CTextValueButton>(r, nullptr, 5, "OFF", "ON", montserrat(), true,
                                                   4, 2, 0xFF112233u, true, true, 0);
    base->setValue(0.6f);
    CPoint where(5, 5);
    // The button has toggle-off set, so this click takes it from 0.6 to 0 and keeps 0.6 as the
    // remembered value. It works without a frame or a listener.
    base->onMouseDown(where, kLButton);  // remembers 0.6
    base->setLinked(true);
    // The caller owns the result of newCopy(). One holder of the base type serves all three
    // classes, and each reset deletes the copy before it, so the typed pointer to the old copy
    // must not be used after that.
    std::unique_ptr<CView> view(base->newCopy());
    auto* copy = dynamic_cast<CTextValueButton*>(view.get());
    ASSERT_NE(copy, nullptr);
    // Different addresses with equal contents show that the copy has its own text and does not
    // share the original's.
    EXPECT_NE(copy->getText(), base->getText());
    EXPECT_STREQ(copy->getText(), "OFF");
    EXPECT_STREQ(copy->getOnText(), "ON");
    EXPECT_EQ(copy->getOffColour(), 0x848484u);
    EXPECT_EQ(copy->getOnColour(), 0xFF112233u);
    EXPECT_EQ(copy->getXOffset(), 4);
    EXPECT_EQ(copy->getAlignment(), 2);
    EXPECT_TRUE(copy->getToggleOff());
    EXPECT_TRUE(copy->getLinked());
    EXPECT_EQ(copy->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(copy->getRememberedValue(), 0.6f);
    EXPECT_EQ(copy->getOffLabelSlot(), nullptr);

    // The stroke, fill and off colours all differ, so a copy that mixed them up would fail.
    auto stroked = std::make_unique<nStrokedTextValueButton>(
        r, nullptr, 5, "A", nullptr, montserrat(), 0, 1, 0xFF8BAFC6u, true, false, 1, 2,
        0xFF010203u, 0xFF040506u, 0xFFCCCCCCu, 2, 13);
    view.reset(stroked->newCopy());
    auto* strokedCopy = dynamic_cast<nStrokedTextValueButton*>(view.get());
    ASSERT_NE(strokedCopy, nullptr);
    EXPECT_EQ(strokedCopy->getCornerFlags(), 1);
    EXPECT_EQ(strokedCopy->getTextOffset(), 2);
    EXPECT_EQ(strokedCopy->getStrokeColour(), 0xFF010203u);
    EXPECT_EQ(strokedCopy->getFillColour(), 0xFF040506u);
    EXPECT_EQ(strokedCopy->getOffColour(), 0xFFCCCCCCu);
    EXPECT_EQ(strokedCopy->getHighlightBar(), 2);
    EXPECT_EQ(strokedCopy->getFontSize(), 13);

    nLinkIconButton link(r, nullptr, 5, montserrat(), 0xFF8BAFC6u, 0xFF808080u);
    view.reset(link.newCopy());
    auto* linkCopy = dynamic_cast<nLinkIconButton*>(view.get());
    ASSERT_NE(linkCopy, nullptr);
    EXPECT_EQ(linkCopy->getUnlinkedColour(), 0xFF808080u);
    EXPECT_EQ(linkCopy->getOnColour(), 0xFF8BAFC6u);
}

// ---- kick button -------------------------------------------------------------------------------

TEST(TextValueKickButton, ReleaseInsideReportsOneThenZeroAndOutsideOnlyZeroInsideOneGesture) {
    // The press sets the value to 1 and opens the gesture without a report. A release inside then
    // reports 1 and 0, and one outside reports only 0, since the move out had already taken the
    // value back.
    struct Case {
        const char* name;
        float releaseDx;  // the pointer moved this far right of the centre before the release
        float heldValue;  // the value after the move
        Changes expected;
    };
    // The centre is at x = 40 and the right edge at 70, so moving 200 to the right puts the
    // pointer at 240, well outside.
    const Case cases[] = {
        {"inside", 0, 1.0f, {{3, 1.0f}, {3, 0.0f}}},
        {"moved out", 200, 0.0f, {{3, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture<CTextValueKickButton> fx;
        ASSERT_TRUE(fx.open([](CControlListener* l) {
            return new CTextValueKickButton(CRect(10, 10, 70, 30), l, qoredtest::kSwitch, "GO",
                                            nullptr, montserrat(), kTextCentre);
        }));
        CPoint where = centreOf(fx.b);
        // Unlike the toggling buttons, this one answers that it wants the move and the release,
        // because the report and the end of the gesture wait for them.
        EXPECT_EQ(fx.b->onMouseDown(where, kLButton), kMouseEventHandled);
        EXPECT_EQ(fx.b->getValue(), 1.0f);
        EXPECT_TRUE(fx.listener.changes.empty());  // nothing until the release
        EXPECT_EQ(fx.rig.gestures(), Gestures{"beginEdit 3"});
        where.x += c.releaseDx;
        // The inside case sends a move as well, with no distance, to show that moving within the
        // button keeps it held.
        EXPECT_EQ(fx.b->onMouseMoved(where, kLButton), kMouseEventHandled);
        EXPECT_EQ(fx.b->getValue(), c.heldValue);
        EXPECT_EQ(fx.b->onMouseUp(where, 0), kMouseEventHandled);
        EXPECT_EQ(changesOf(fx.listener), c.expected);
        EXPECT_EQ(fx.b->getValue(), 0.0f);
        EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 3", "endEdit 3"}));
    }
}

TEST(TextValueKickButton, OnlyAnEnabledLeftPressOpensAGesture) {
    Fixture<CTextValueKickButton> fx;
    ASSERT_TRUE(fx.open([](CControlListener* l) {
        return new CTextValueKickButton(CRect(10, 10, 70, 30), l, qoredtest::kSwitch, "GO", nullptr,
                                        montserrat(), kTextCentre);
    }));
    CPoint where = centreOf(fx.b);
    EXPECT_EQ(fx.b->onMouseDown(where, kRButton), kMouseEventNotHandled);
    fx.b->setDisabled(true);
    // The press is taken but asks for no release, so a gesture opened here would never be closed.
    // That is why the lists below must be empty.
    EXPECT_EQ(fx.b->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(fx.b->getValue(), 0.0f);
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_TRUE(fx.rig.gestures().empty());
}

// This constructor takes no colours, so the picture shows the built-in pair: 0x848484 while
// released and 0x5785A6 while held.
TEST(TextValueKickButton, ShowsTheOnTextInItsOnColourOnlyWhileHeld) {
    Fixture<CTextValueKickButton> fx;
    const CRect r(10, 10, 110, 34);
    ASSERT_TRUE(fx.open([&](CControlListener* l) {
        return new CTextValueKickButton(r, l, qoredtest::kSwitch, "HHH", "II", montserrat(),
                                        kTextLeft);
    }));
    auto released = fx.rig.picture();
    EXPECT_GT(pixelsNear(*released, r, 0x848484, 2), 4);
    EXPECT_EQ(pixelsNear(*released, r, 0x5785A6, 2), 0);
    CPoint where = centreOf(fx.b);
    fx.b->onMouseDown(where, kLButton);
    auto held = fx.rig.picture();
    EXPECT_GT(pixelsNear(*held, r, 0x5785A6, 2), 4);
    const auto ink = columnsOf(*held, r, 0x5785A6);
    EXPECT_NEAR(float(ink.second - ink.first + 1),
                textWidth(montserrat(), standardTextSize.load(), "II"), 3.0f);
    // Ends the press, and with it the gesture, before the rig goes away.
    fx.b->onMouseUp(where, 0);
}

// ---- dash-separated button ---------------------------------------------------------------------

TEST(DashSeparatedButton, LayoutsPlaceThePiecesAndHighlightTheChosenSide) {
    // The marker for no colour has its top byte set, so it cannot equal any 0xRRGGBB value in the
    // table.
    constexpr std::uint32_t H = 0x8BAFC6, D = 0x808080, kNone = 0xFFFFFFFF;
    struct Case {
        const char* name;
        std::int32_t layout;
        float value;
        bool disabled, linked;
        std::uint32_t colours[4];  // prefix, first choice, separator, second choice
    };
    // The prefix and the chosen side take the state colour, while the separator and the other side
    // stay dim. Value 0 chooses the first side and 1 the second. Disabled again wins over linked,
    // and with layout 1 nothing is drawn.
    const Case cases[] = {
        {"left, first chosen", 0, 0, false, false, {H, H, D, D}},
        {"left, second chosen", 0, 1, false, false, {H, D, D, H}},
        {"right, first chosen", 2, 0, false, false, {H, H, D, D}},
        {"right, second chosen", 2, 1, false, false, {H, D, D, H}},
        {"left, disabled", 0, 1, true, true, {0x8B3A0F, D, D, 0x8B3A0F}},
        {"right, linked", 2, 0, false, true, {0x858132, 0x858132, D, D}},
        {"other layout", 1, 0, false, false, {kNone, kNone, kNone, kNone}},
    };
    // In drawing order. The separator is not passed to the constructor: the button adds it itself,
    // so its text here must match what the button draws or the spans will be off.
    const char* texts[4] = {"MODE", "POLY", " : ", "MONO"};
    const CRect r(10, 10, 390, 34);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetRig rig;
        CDashSeparatedTextValueButton* b = nullptr;
        float size = 0;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            // Read inside the callback because the text size is set while the rig opens. The same
            // size is used later to measure the pieces.
            size = standardTextSize.load();
            b = new CDashSeparatedTextValueButton(r, nullptr, 1, montserrat(), texts[0], texts[1],
                                                  texts[3], size, c.layout);
            f.addView(b);
        }));
        b->setValue(c.value);
        b->setDisabled(c.disabled);
        b->setLinked(c.linked);
        auto p = rig.picture();
        // Each piece's span: from the left edge forwards, or from the right edge backwards.
        float widths[4];
        for (int i = 0; i < 4; ++i) widths[i] = textWidth(montserrat(), size, texts[i]);
        float left[4];
        // Works backwards from the right edge, taking off each width before storing the position.
        // With a right edge of 390, a last piece 40 wide would start at 350, and a separator 10
        // wide before it at 340.
        if (c.layout == 2) {
            float x = r.right;
            for (int i = 3; i >= 0; --i) left[i] = x -= widths[i];
        } else {
            // Layout 1 also comes through here. It draws nothing, so these spans only serve as
            // places to look for unwanted ink.
            float x = r.left;
            for (int i = 0; i < 4; ++i) {
                left[i] = x;
                x += widths[i];
            }
        }
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(texts[i]);
            // Inside by two pixels, so a neighbour's antialiased edge does not count.
            const CRect span(left[i] + 2, r.top, left[i] + widths[i] - 2, r.bottom);
            if (c.colours[i] == kNone) {
                EXPECT_EQ(pixelsNear(*p, span, H, 2) + pixelsNear(*p, span, D, 2), 0);
                continue;
            }
            // One pixel is enough here, since the separator is only a colon and has little solid
            // ink.
            EXPECT_GT(pixelsNear(*p, span, c.colours[i], 2), 0);
            // A dim piece must show no highlight, and a piece in any other colour must show no dim
            // pixels, so each span proves which side was chosen.
            const std::uint32_t other = c.colours[i] == D ? H : D;
            EXPECT_EQ(pixelsNear(*p, span, other, 2), 0);
        }
    }
}

TEST(DashSeparatedButton, ClicksAndTheWheelToggle) {
    Fixture<CDashSeparatedTextValueButton> fx;
    ASSERT_TRUE(fx.open([](CControlListener* l) {
        // A null prefix is accepted, and the button still toggles by click and by wheel.
        return new CDashSeparatedTextValueButton(CRect(10, 10, 200, 30), l, qoredtest::kSwitch,
                                                 montserrat(), nullptr, "A", "B", 14, 0);
    }));
    fx.click();
    EXPECT_TRUE(fx.b->onWheel(centreOf(fx.b), -1.0f, 0));
    // Closes the gesture opened by the wheel step, so that it is not left open when the test ends.
    CControl::checkWheelGestureEnd(true);
    EXPECT_EQ(changesOf(fx.listener),
              (Changes{{qoredtest::kSwitch, 1.0f}, {qoredtest::kSwitch, 0.0f}}));
}

// ---- bypass button -----------------------------------------------------------------------------

TEST(BypassButton, BackgroundAndGlyphColourFollowTheState) {
    struct Case {
        const char* name;
        float value;
        bool learn, linked, disabled;
        std::uint32_t offBackground;
        std::uint32_t background;  // 0xRRGGBB read back in the corner
        std::uint32_t glyph;
    };
    // Kit colour words: 0xFF134816 is (0x16, 0x48, 0x13), 0xFF131348 is (0x48, 0x13, 0x13).
    const Case cases[] = {
        {"off", 0, false, false, false, 0xFF134816u, 0x164813, 0x00FF00},
        {"on", 1, false, false, false, 0xFF134816u, 0x481313, 0xFF0000},
        {"linked", 1, false, true, false, 0xFF134816u, 0x4C4A1D, 0xFF0000},
        {"learning", 0, true, false, false, 0xFF134816u, 0x164813, 0x489660},
        {"disabled draws as enabled", 1, false, false, true, 0xFF134816u, 0x481313, 0xFF0000},
        {"off background without alpha", 0, false, false, false, 0x00134816u, 0x000000, 0x00FF00},
    };
    const CRect r(10, 10, 40, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetRig rig;
        nBypassButton* b = nullptr;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            // The first glyph colour is for on and the second for off, both with red in the high
            // byte, but the two background words that follow come in the order off, on.
            b = new nBypassButton(r, nullptr, 1, montserrat(), 18, 0xFFFF0000u, 0xFF00FF00u,
                                  c.offBackground, 0xFF131348u);
            f.addView(b);
        }));
        b->setValue(c.value);
        b->setMIDILearn(c.learn);
        b->setLinked(c.linked);
        b->setDisabled(c.disabled);
        auto p = rig.picture();
        // The view covers pixels 10 to 39 in both directions, so these two points lie near
        // opposite corners, away from the glyph, and (40, 40) is the first one outside.
        EXPECT_EQ(p->getPixel(11, 11) & 0xFFFFFFu, c.background);
        EXPECT_EQ(p->getPixel(39, 39) & 0xFFFFFFu, c.background);
        EXPECT_EQ(p->getPixel(40, 40) & 0xFFFFFFu, 0u);  // not past the view
        EXPECT_GT(pixelsNear(*p, r, c.glyph, 2), 4);
    }
}

// ---- toggle label ------------------------------------------------------------------------------

TEST(ToggleLabel, ClickTogglesInsideOneGestureAndDisabledIgnoresIt) {
    WidgetRig rig;
    RecordingListener listener;
    ToggleLabel* label = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        label = new ToggleLabel(CRect(10, 10, 110, 30), &listener, qoredtest::kSwitch, "LFO",
                                montserrat(), 0xFF000000u);
        f.addView(label);
    }));
    rig.clearHost();
    CPoint where(20, 20);
    EXPECT_EQ(label->onMouseDown(where, kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(label->onMouseDown(where, kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(label->onMouseDown(where, kRButton), kMouseEventNotHandled);
    label->setDisabled(true);
    EXPECT_EQ(label->onMouseDown(where, kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // One list covers all four presses. The two left clicks give 1 and 0, and the right click and
    // the press while disabled must add nothing.
    EXPECT_EQ(changesOf(listener),
              (Changes{{qoredtest::kSwitch, 1.0f}, {qoredtest::kSwitch, 0.0f}}));
    EXPECT_EQ(rig.gestures(), (Gestures{"beginEdit 3", "endEdit 3", "beginEdit 3", "endEdit 3"}));
    EXPECT_EQ(label->getValue(), 0.0f);
}

TEST(ToggleLabel, DrawsItsBackgroundAndTheStateColourMovedInAtTheLeftEdge) {
    struct Case {
        const char* name;
        float value;
        bool disabled, learn, linked;
        std::uint32_t text;
    };
    // The order of the states is the same as for the text button, but off and on have their own
    // fixed colours, since the only colour passed in is the background.
    const Case cases[] = {
        {"off", 0, false, false, false, 0x2E6288},   {"on", 1, false, false, false, 0x87A7BF},
        {"linked", 1, false, false, true, 0x858132}, {"learning", 1, false, true, true, 0x489660},
        {"disabled", 1, true, true, true, 0x8B3A0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetRig rig;
        ToggleLabel* atEdge = nullptr;
        ToggleLabel* inside = nullptr;
        // The two labels differ only in position. One touches the left edge of the frame at 0 and
        // the other starts at 120, so it shows where the text lies without the shift.
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            atEdge =
                new ToggleLabel(CRect(0, 10, 100, 30), nullptr, 1, "H", montserrat(), 0xFF302010u);
            inside = new ToggleLabel(CRect(120, 10, 220, 30), nullptr, 1, "H", montserrat(),
                                     0xFF302010u);
            f.addView(atEdge);
            f.addView(inside);
        }));
        for (ToggleLabel* l : {atEdge, inside}) {
            l->setValue(c.value);
            l->setDisabled(c.disabled);
            l->setMIDILearn(c.learn);
            l->setLinked(c.linked);
        }
        auto p = rig.picture();
        EXPECT_EQ(p->getPixel(1, 11) & 0xFFFFFFu, 0x102030u);  // the background, kit order
        const auto edge = columnsOf(*p, CRect(0, 10, 100, 30), c.text);
        const auto in = columnsOf(*p, CRect(120, 10, 220, 30), c.text);
        // Stops here if no ink was found, since the comparison below would make no sense with -1.
        ASSERT_GE(in.first, 120);
        // Only the label at the edge moves its text, by 8 pixels. If the inner label's ink starts
        // at 121, one pixel into its view, the ink at the edge must start at 1 + 8 = 9.
        EXPECT_EQ(edge.first, in.first - 120 + 8);
    }
}

}  // namespace
