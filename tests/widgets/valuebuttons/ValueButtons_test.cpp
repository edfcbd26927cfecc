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
#include "widgets/nStrokedTextValueButton.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

using Changes = std::vector<std::pair<std::int32_t, float>>;
using Gestures = std::vector<std::string>;

Changes changesOf(const RecordingListener& l) {
    Changes out;
    for (const auto& c : l.changes) out.emplace_back(c.tag, c.value);
    return out;
}

// Pixels in r whose red, green and blue are within 2 of rgb (0xRRGGBB) in every channel.
int pixelsNear(const CDIB& p, const CRect& r, std::uint32_t rgb) {
    int n = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const std::uint32_t v = p.getPixel(x, y);
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = int((v >> shift) & 0xFF) - int((rgb >> shift) & 0xFF);
                near = near && d <= 2 && d >= -2;
            }
            n += near;
        }
    return n;
}

// Pixels in r tinted by exactly one of the three channels (mask 0xFF0000, 0x00FF00 or
// 0x0000FF): antialiased edges of a pure colour on black count too.
int tintedPixels(const CDIB& p, const CRect& r, std::uint32_t channel) {
    int n = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const std::uint32_t v = p.getPixel(x, y) & 0xFFFFFFu;
            n += (v & channel) > (channel & 0x404040u) && (v & ~channel & 0xFFFFFFu) == 0;
        }
    return n;
}

// The leftmost and rightmost columns in r holding a pixel near rgb (-1 when none).
std::pair<int, int> columnsOf(const CDIB& p, const CRect& r, std::uint32_t rgb) {
    int left = -1, right = -1;
    for (int x = int(r.left); x < int(r.right); ++x)
        if (pixelsNear(p, CRect(float(x), r.top, float(x + 1), r.bottom), rgb) > 0) {
            if (left < 0) left = x;
            right = x;
        }
    return {left, right};
}

CPoint centreOf(const CControl* c) {
    const CRect& r = c->getViewSize();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A rig with one button in it, the editor's listener replaced by a recording one.
template <typename Button>
struct Fixture {
    WidgetRig rig;
    RecordingListener listener;
    Button* b = nullptr;

    template <typename Make>
    bool open(Make make) {
        const bool ok = rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            b = make(&listener);
            f.addView(b);
        });
        rig.clearHost();
        return ok;
    }
    // One left click (with extra modifier bits) in the middle of the button.
    CMouseEventResult click(std::int32_t modifiers = 0) {
        CPoint where = centreOf(b);
        return b->onMouseDown(where, kLButton | modifiers);
    }
};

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
    const std::int32_t large = std::int32_t(largeTextSize.load());
    const std::int32_t standard = std::int32_t(standardTextSize.load());

    struct Row {
        const char* element;
        std::unique_ptr<CTextValueButton> button;
        const char* text;
        const char* onText;
        std::int32_t alignment;
        std::uint32_t onColour, offColour;
        bool toggleOff;
    };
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
        EXPECT_EQ(std::string(b.getText() ? b.getText() : "(none)"), row.text);
        EXPECT_EQ(std::string(b.getOnText() ? b.getOnText() : "(none)"),
                  row.onText ? row.onText : "(none)");
        EXPECT_EQ(b.getAlignment(), row.alignment);
        EXPECT_EQ(b.getOnColour(), row.onColour);
        EXPECT_EQ(b.getOffColour(), row.offColour);
        EXPECT_EQ(b.getToggleOff(), row.toggleOff);
        EXPECT_EQ(b.getRememberedValue(), 1.0f);
        EXPECT_FALSE(b.getDisabled() || b.getMIDILearn() || b.getLinked());
        EXPECT_FALSE(b.isHighlightOn() || b.isStrongOn());
        EXPECT_EQ(b.getHighlightColour().toUint32(), 0xff000000u);
        EXPECT_TRUE(b.isTypeOf("CTextValueButton") && b.isTypeOf("CControl") &&
                    b.isTypeOf("CView"));
        EXPECT_FALSE(b.isTypeOf("CKickButton"));
    }
    EXPECT_EQ(rows[0].button->getXOffset(), 3);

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
    const float expected[] = {1.0f, 0.0f, 1.0f};
    for (float v : expected) {
        SCOPED_TRACE(v);
        fx.listener.changes.clear();
        fx.rig.clearHost();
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

TEST(TextValueButton, ToggleOffSwitchesOffAndTheNextClickBringsTheOldValueBack) {
    struct Case {
        const char* name;
        float start;
        std::vector<std::int32_t> modifiers;  // one click each
        std::vector<float> values;            // the value after each click
    };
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
        fx.b->setValue(c.start);
        Changes expected;
        for (std::size_t i = 0; i < c.modifiers.size(); ++i) {
            fx.click(c.modifiers[i]);
            EXPECT_FLOAT_EQ(fx.b->getValue(), c.values[i]) << "click " << i;
            expected.emplace_back(qoredtest::kSwitch, c.values[i]);
        }
        EXPECT_EQ(changesOf(fx.listener), expected);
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
    const float distances[] = {1.0f, -1.0f, 0.25f, -3.0f, 7.5f};
    float expected = 0.0f;
    Changes reports;
    for (float d : distances) {
        SCOPED_TRACE(d);
        expected = 1.0f - expected;
        EXPECT_TRUE(fx.b->onWheel(centreOf(fx.b), d, 0));
        EXPECT_EQ(fx.b->getValue(), expected);
        reports.emplace_back(qoredtest::kSwitch, expected);
    }
    EXPECT_EQ(changesOf(fx.listener), reports);
    // The burst is one gesture, closed once the wheel is quiet.
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 3"}));
    CControl::checkWheelGestureEnd(true);
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 3", "endEdit 3"}));
}

TEST(TextValueButton, DisabledIgnoresClicksAndTheWheel) {
    Fixture<CTextValueButton> fx;
    ASSERT_TRUE(fx.open([](CControlListener* l) { return plainButton(l); }));
    fx.b->setDisabled(true);
    EXPECT_EQ(fx.click(), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(fx.b->onWheel(centreOf(fx.b), 1.0f, 0));
    EXPECT_EQ(fx.b->getValue(), 0.0f);
    EXPECT_TRUE(fx.listener.changes.empty());
    CControl::checkWheelGestureEnd(true);
    EXPECT_TRUE(fx.rig.gestures().empty());
}

TEST(TextValueButton, WithoutAListenerClicksAndWheelChangeTheValueAndReportNothing) {
    Fixture<CTextValueButton> fx;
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
        b->setValue(c.value);
        b->setDisabled(c.disabled);
        b->setMIDILearn(c.learn);
        b->setLinked(c.linked);
        auto p = rig.picture();
        EXPECT_GT(pixelsNear(*p, r, c.colour), 4);
        EXPECT_EQ(pixelsNear(*p, r, c.absent), 0);
        // The on text "II" is narrower than the off text "HHH".
        const auto ink = columnsOf(*p, r, c.colour);
        const float expectedWidth =
            textWidth(montserrat(), standardTextSize.load(), c.value != 0 ? "II" : "HHH");
        EXPECT_NEAR(float(ink.second - ink.first + 1), expectedWidth, 3.0f);
    }
}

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
    ASSERT_GE(firstColumn[0], 10);
    EXPECT_EQ(firstColumn[1], firstColumn[0] + 12);
}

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

TEST(PageButton, TextIsTheBlueGreyWhileOffAndLightGreyWhileOnWithNoBarOffTheGlPath) {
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
        EXPECT_GT(pixelsNear(*p, r, c.text), 4);
        EXPECT_EQ(pixelsNear(*p, r, c.absent), 0);
        // The face: its fill (0x0b1720) inside, its outline on the edge; no green bar anywhere.
        EXPECT_EQ(p->getPixel(14, 14) & 0xFFFFFFu, 0x0B1720u);
        EXPECT_EQ(pixelsNear(*p, CRect(0, 0, 200, 60), 0x164813), 0);
    }
}

TEST(PageButton, SetColoursAndResizeRebuildTheFaceAtTheNextDraw) {
    WidgetRig rig;
    nStrokedTextValueButton* b = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        b = pageButton(nullptr, CRect(10, 10, 110, 36));
        f.addView(b);
    }));
    rig.picture();
    ASSERT_NE(b->getFace(), nullptr);

    b->setColours(0x102030, 0x405060);  // 0xRRGGBB in, opaque kit words kept
    EXPECT_EQ(b->getStrokeColour(), 0xFF302010u);
    EXPECT_EQ(b->getFillColour(), 0xFF605040u);
    EXPECT_TRUE(b->isSizePending());
    auto p = rig.picture();
    EXPECT_FALSE(b->isSizePending());
    EXPECT_EQ(p->getPixel(14, 14) & 0xFFFFFFu, 0x405060u);
    EXPECT_EQ(p->getPixel(10, 20) & 0xFFFFFFu, 0x102030u);  // the left edge's outline

    // A new size is reported at once and taken at the next draw.
    const CRect wider(10, 10, 170, 36);
    b->setViewSize(wider);
    EXPECT_TRUE(b->getViewSize() == wider);
    EXPECT_TRUE(b->checkUpdate(CRect(500, 500, 501, 501)));
    rig.picture();  // drawn still clipped to the old size; the button stays dirty for the next
    EXPECT_FALSE(b->isSizePending());
    EXPECT_TRUE(b->isDirty());
    p = rig.picture();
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
    auto base = std::make_unique<CTextValueButton>(r, nullptr, 5, "OFF", "ON", montserrat(), true,
                                                   4, 2, 0xFF112233u, true, true, 0);
    base->setValue(0.6f);
    CPoint where(5, 5);
    base->onMouseDown(where, kLButton);  // remembers 0.6
    base->setLinked(true);
    std::unique_ptr<CView> view(base->newCopy());
    auto* copy = dynamic_cast<CTextValueButton*>(view.get());
    ASSERT_NE(copy, nullptr);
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

}  // namespace
