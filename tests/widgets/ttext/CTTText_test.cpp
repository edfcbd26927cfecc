// The parameter text control: how it splits and colours its text, the order of its mouse-down
// cases, drag, wheel and default-click arithmetic, typed entry through the editor, the pointer
// kept in the frame, and the disabled state.

#include "widgets/CTTText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CFrame.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"
#include "support/ScriptedFrame.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// The answer to a press that is finished at once, so no moved or up events are wanted. A disabled
// control gives the same answer to moves and releases.
constexpr std::int32_t kFrameRes = kMouseDownEventHandledButDontNeedMovedOrUpEvents;

// A control with the layout's drag scales (1.0 and 0.1), without editor or font.
std::unique_ptr<CTTText> bareText(CControlListener* listener, float stepSize = 0.0f,
                                  std::int32_t stepCount = 0, bool toggleWithLast = false) {
    // Argument order matters, as several neighbours share a type: after the rectangle and listener
    // come tag, editor, font, alignment, text size, number colour, toggle flag, coarse and fine
    // scale, unit colour, step size, step count and the two-part flag.
    return std::make_unique<CTTText>(CRect(0, 0, 60, 20), listener, 4, nullptr, nullptr, 1, 15,
                                     0xFF8BAFC6u, toggleWithLast, 1.0, 0.1, 0xFF4CA0DFu, stepSize,
                                     stepCount, true);
}

// ---- split and colours --------------------------------------------------------------------------

TEST(CTTTextSplit, NumberAndUnitAsDrawn) {
    struct Case {
        const char* text;
        bool split;
        bool hideUnit;
        const char* number;
        const char* unit;
    };
    // The unit keeps its leading space, so number and unit joined give the text back. Where the
    // text cannot be split, it is the number that carries everything and the unit stays empty,
    // which lets the drawing code treat both kinds alike.
    const Case cases[] = {
        {"12.5 dB", true, false, "12.5", " dB"},
        {"-3,5%", true, false, "-3,5", "%"},
        {"+7", true, false, "+7", ""},
        {"Off", true, false, "Off", ""},  // no numeric prefix: all of it is the number
        {"1:Init Patch", true, false, "1:Init Patch", ""},  // "1:" keeps the text whole
        {"1:2", true, false, "1:2", ""},
        {"12.5 dB", true, true, "12.5", ""},       // hidden unit
        {"Off", true, true, "Off", ""},            // the hidden "unit" was the whole text: kept
        {"12.5 dB", false, false, "12.5 dB", ""},  // no split
        {"", true, false, "", ""},
    };
    RecordingListener listener;
    for (const Case& c : cases) {
        auto text = bareText(&listener);
        text->setNumberSplit(c.split);
        text->setHideUnit(c.hideUnit);
        text->setText(c.text);
        // Splitting works on the string and the two flags alone, so a control without a font is
        // enough here.
        const CTTText::TextParts parts = text->splitText();
        EXPECT_EQ(parts.number, c.number)
            << c.text << " split " << c.split << " hide " << c.hideUnit;
        EXPECT_EQ(parts.unit, c.unit) << c.text << " split " << c.split << " hide " << c.hideUnit;
    }
}

TEST(CTTTextColours, DisabledOverMidiLearnOverLinked) {
    struct Case {
        bool linked;
        bool learn;
        bool disabled;
        std::uint32_t expected;  // both parts; 0 means the own two colours
    };
    // The order of precedence is disabled, then MIDI learn, then linked, then the control's own
    // colours. A state replaces both colours at once; with linked and learn both set, for example,
    // number and unit both get kMidiLearnColour.
    const Case cases[] = {
        {false, false, false, 0},
        {true, false, false, CTTText::kLinkedColour},
        {false, true, false, CTTText::kMidiLearnColour},
        {true, true, false, CTTText::kMidiLearnColour},
        {false, false, true, 0x123456u},
        {true, true, true, 0x123456u},
        {true, false, true, 0x123456u},
    };
    for (const Case& c : cases) {
        auto text = bareText(nullptr);
        // A value unlike the other colours in play, so a match shows that the disabled colour was
        // used and not one of the state constants.
        text->setDisabledColour(0x123456u);
        text->setLinked(c.linked);
        text->setMIDILearn(c.learn);
        text->setDisabled(c.disabled);
        std::uint32_t number = 0;
        std::uint32_t unit = 0;
        text->stateColours(number, unit);
        const std::string what =
            std::to_string(c.linked) + std::to_string(c.learn) + std::to_string(c.disabled);
        // Zero stands for "no state colour" in the table, which works because none of the expected
        // colours is 0. The two fallbacks are the number and unit colours that bareText passes in.
        EXPECT_EQ(number, c.expected ? c.expected : 0xFF8BAFC6u) << what;
        EXPECT_EQ(unit, c.expected ? c.expected : 0xFF4CA0DFu) << what;
    }
}

// Ink columns of one hue in a picture: red-dominant, green-dominant or blue-dominant pixels.
struct Ink {
    // The starting values are an empty range: the first matching pixel replaces both, and a maxX
    // still at -1 means that no pixel matched. Check any() before using the columns, or minX is a
    // huge number.
    int minX = 1 << 30;
    int maxX = -1;
    bool any() const { return maxX >= 0; }
};
// The first three values index the red, green and blue channels in inkOf, so their order must stay
// and a further special hue belongs after them.
enum Hue { kRed, kGreen, kBlue, kLearnGreen };
Ink inkOf(const CDIB& picture, Hue hue, const CRect& area) {
    Ink ink;
    // Right and bottom are exclusive, so controls placed one below the other are measured without
    // touching each other's pixels.
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x) {
            const std::uint32_t p = picture.getPixel(x, y);
            const int r = int((p >> 16) & 0xFF);
            const int g = int((p >> 8) & 0xFF);
            const int b = int(p & 0xFF);
            const int c[3] = {r, g, b};
            bool match = false;
            if (hue == kLearnGreen) {
                // 0x489660 and its antialiased shades: green well above red and blue.
                match = g > 60 && g > r + 30 && g > b + 20;
            } else {
                const int own = c[hue];
                // The channel must exceed 80 and be more than three times each of the others. The
                // MIDI learn colour 0x489660 (72, 150, 96) fails this, since 96 x 3 = 288 is above
                // 150, which is why it has the looser branch of its own.
                match = own > 80 && c[(hue + 1) % 3] * 3 < own && c[(hue + 2) % 3] * 3 < own;
            }
            if (match) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
            }
        }
    return ink;
}

TEST(CTTTextDraw, PartsPlacedByAlignmentInTheirColours) {
    WidgetRig rig;
    std::vector<CTTText*> texts;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
        ASSERT_NE(font, nullptr);
        // Eight rows 35 pixels apart and 30 high, so 5 empty pixels separate the bands. Rows 0 to
        // 2 take the three alignments, the rest are centred, and row 7 is built as a one-part
        // text. Pure red for the number and pure green for the unit let inkOf tell the parts
        // apart.
        for (int i = 0; i < 8; ++i) {
            const float top = 5.0f + 35.0f * float(i);
            const int align = i < 3 ? i : 1;
            auto* t = new CTTText(CRect(10, top, 210, top + 30), nullptr, 0, nullptr, font, align,
                                  20, 0xFFFF0000u, false, 1.0, 0.1, 0xFF00FF00u, 0.0f, 0, i != 7);
            t->setText("88 dB");
            texts.push_back(t);
            frame.addView(t);
        }
        texts[3]->setHideUnit(true);
        texts[4]->setText("Off");
        // Row 5 gets blue as its disabled colour and MIDI learn on top, so any red or green ink
        // there would show the wrong state winning.
        texts[5]->setDisabledColour(0x000000FFu);
        texts[5]->setDisabled(true);
        texts[5]->setMIDILearn(true);
        texts[6]->setMIDILearn(true);
    }));
    const std::unique_ptr<CDIB> picture = rig.picture();
    // The frame holds the controls; the vector merely borrows them to look up their rectangles.
    auto band = [&](int i) { return texts[size_t(i)]->getViewSize(); };

    for (int align = 0; align < 3; ++align) {
        const Ink number = inkOf(*picture, kRed, band(align));
        const Ink unit = inkOf(*picture, kGreen, band(align));
        ASSERT_TRUE(number.any() && unit.any()) << align;
        EXPECT_LT(number.maxX, unit.minX) << align;
        // Being in order is not enough: a gap of more than 3 columns shows that the space at the
        // front of the unit takes up room though it leaves no ink.
        EXPECT_GT(unit.minX - number.maxX, 3) << "the space stays between the parts " << align;
        if (align == 0) {
            // Alignments 0, 1 and 2 are left, centre and right. The margins of a few pixels allow
            // for the blank a glyph has at its sides and for faint edge pixels that inkOf does not
            // count.
            EXPECT_LE(number.minX, 10 + 3);
        }
        if (align == 2) {
            EXPECT_GE(unit.maxX, 210 - 4);
        }
        if (align == 1) {
            // The view runs from 10 to 210, so its middle is 110. It is the two parts together
            // that are centred, not the number by itself.
            EXPECT_NEAR((number.minX + unit.maxX) * 0.5, 110.0, 3.0);
        }
    }
    // Hidden unit: the number alone, centred.
    const Ink alone = inkOf(*picture, kRed, band(3));
    EXPECT_FALSE(inkOf(*picture, kGreen, band(3)).any());
    // If the hidden unit still took up room, the number would sit left of 110.
    EXPECT_NEAR((alone.minX + alone.maxX) * 0.5, 110.0, 3.0);
    // "Off": all in the number colour.
    EXPECT_TRUE(inkOf(*picture, kRed, band(4)).any());
    EXPECT_FALSE(inkOf(*picture, kGreen, band(4)).any());
    // Disabled over MIDI learn: only the disabled colour.
    EXPECT_TRUE(inkOf(*picture, kBlue, band(5)).any());
    EXPECT_FALSE(inkOf(*picture, kRed, band(5)).any());
    EXPECT_FALSE(inkOf(*picture, kGreen, band(5)).any());
    // MIDI learn: both parts in 0x489660 (green-dominant), none in the own red.
    EXPECT_FALSE(inkOf(*picture, kRed, band(6)).any());
    const Ink learn = inkOf(*picture, kLearnGreen, band(6));
    EXPECT_TRUE(learn.any());
    // The number alone is not enough ink for this span, so it guards against a unit that is
    // missing or drawn in another colour.
    EXPECT_GT(learn.maxX - learn.minX, 40) << "both parts";
    // One part: the whole text in the number colour, as wide as both parts together.
    const Ink whole = inkOf(*picture, kRed, band(7));
    EXPECT_FALSE(inkOf(*picture, kGreen, band(7)).any());
    const Ink centredNumber = inkOf(*picture, kRed, band(1));
    const Ink centredUnit = inkOf(*picture, kGreen, band(1));
    // Row 7 has "dB" in red as well, so its red ink is compared with row 1 from the first column
    // of the number to the last of the unit. Splitting a text must not change its overall width
    // beyond rounding.
    EXPECT_NEAR(whole.maxX - whole.minX, centredUnit.maxX - centredNumber.minX, 3);
}

TEST(CTTTextDraw, CachedPartsAreGivenBackWhenTheControlGoes) {
    WidgetRig rig;
    CTTText* text = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        text = new CTTText(CRect(10, 10, 210, 40), nullptr, 0, nullptr,
                           getTrueTypeFont("Montserrat-Bold"), 1, 20, 0xFFFF0000u, false, 1.0, 0.1,
                           0xFF00FF00u, 0.0f, 0, true);
        text->setText("4321 Qz");
        frame.addView(text);
    }));
    // Counts the cache entries for the two parts, " Qz" with its leading space. The cache is
    // shared and serves as its own lock, so it is held while the entries are walked. Another label
    // with either text would be counted too.
    auto held = [] {
        StaticTextLabelCache& cache = StaticTextLabelCache::instance();
        std::lock_guard guard(cache);
        int n = 0;
        for (const auto& e : cache.entries()) n += (e.text == "4321" || e.text == " Qz") ? 1 : 0;
        return n;
    };
    rig.picture();
    EXPECT_EQ(held(), 2);
    // Drawing again must find the two existing entries; a control that asked for new ones at each
    // draw would raise the count.
    rig.picture();
    EXPECT_EQ(held(), 2) << "an unchanged text keeps its bitmaps";
    // With true the control is destroyed along with its removal, and its bitmaps are given back
    // then. The pointer must not be used afterwards.
    rig.frame().removeView(text, true);
    EXPECT_EQ(held(), 0);
}

// ---- drag ---------------------------------------------------------------------------------------

TEST(CTTTextDrag, ValueArithmetic) {
    const std::int32_t fine = fineModifier.load();
    const float step = 1.0f / 127.0f;
    struct Case {
        const char* name;
        float stepSize;
        std::int32_t stepCount;
        float start;
        std::int32_t buttons;
        std::vector<float> ys;  // pointer positions after the press at y = 10
        float expected;
        bool reported;
    };
    // In the fine step cases 10 pixels weigh 1 and 20 pixels weigh 2 against the threshold of
    // 3.15; the first moves nothing, the second already a whole step. The distance adds up from
    // the press over several moves: y 12 and then 14 end one step lower, not two.
    const Case cases[] = {
        {"coarse 100 px down", 0, 0, 0.5f, kLButton, {110}, 0.25f, true},
        {"coarse 400 px down is the whole range", 0, 0, 1.0f, kLButton, {410}, 0.0f, true},
        {"coarse up clamps at the maximum", 0, 0, 0.5f, kLButton, {-390}, 1.0f, true},
        {"fine modifier", 0, 0, 0.5f, kLButton | fine, {110}, 0.475f, true},
        {"right button is fine", 0, 0, 0.5f, kRButton, {110}, 0.475f, true},
        {"step size without a count moves continuously",
         0.1f,
         0,
         0.5f,
         kLButton,
         {110},
         0.25f,
         true},
        {"127 steps: 10 px down is 3 steps", step, 127, 64 * step, kLButton, {20}, 61 * step, true},
        {"127 steps: 10 px up is 3 steps", step, 127, 64 * step, kLButton, {0}, 67 * step, true},
        {"127 steps fine: 10 px is no step",
         step,
         127,
         64 * step,
         kLButton | fine,
         {20},
         64 * step,
         false},
        {"127 steps fine: 20 px is one step",
         step,
         127,
         64 * step,
         kLButton | fine,
         {20, 30},
         63 * step,
         true},
        {"2 px then 2 px adds up to one step",
         step,
         127,
         64 * step,
         kLButton,
         {12, 14},
         63 * step,
         true},
        {"off-grid value keeps its offset",
         step,
         127,
         64.5f * step,
         kLButton,
         {20},
         61.5f * step,
         true},
        {"steps clamp at the bottom", step, 127, 1 * step, kLButton, {20}, 0.0f, true},
        {"steps clamp at the top", step, 127, 126 * step, kLButton, {0}, 1.0f, true},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        auto text = bareText(&listener);
        text->setStepMode(c.stepSize, c.stepCount, 1.0f);
        text->setValue(c.start);
        // Otherwise the value set above could still count as a change, and the case that expects
        // no report would fail.
        text->setDirty(false);  // as drawn
        CPoint press(30, 10);
        text->onMouseDown(press, c.buttons);
        for (float y : c.ys) {
            CPoint where(30, y);
            EXPECT_EQ(text->onMouseMoved(where, c.buttons), kMouseEventHandled) << c.name;
        }
        // The buttons of the running drag are checked before the release, while the drag still
        // holds them.
        EXPECT_EQ(text->getLastButtons(), c.buttons) << c.name;
        CPoint up(30, c.ys.back());
        EXPECT_EQ(text->onMouseUp(up, 0), kMouseEventHandled) << c.name;
        EXPECT_NEAR(text->getValue(), c.expected, 1e-5) << c.name;
        // A drag that ends where it began must not reach the listener; when there are reports, the
        // last one has to carry the final value.
        EXPECT_EQ(!listener.changes.empty(), c.reported) << c.name;
        if (!listener.changes.empty()) {
            EXPECT_NEAR(listener.changes.back().value, c.expected, 1e-5) << c.name;
        }
    }
}

TEST(CTTTextDrag, ClickWithoutMovingChangesNothingButOpensAndClosesAGesture) {
    WidgetRig rig;
    RecordingListener listener;
    CTTText* text = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        text = new CTTText(CRect(10, 10, 70, 30), &listener, qoredtest::kLevel, &ed, nullptr, 1, 15,
                           0xFF8BAFC6u, false, 1.0, 0.1, 0xFF4CA0DFu, 0.0f, 0, true);
        frame.addView(text);
    }));
    text->setValue(0.5f);
    // Opening the editor and setting the value may have reached the host already, so the record is
    // emptied to leave just the click.
    rig.clearHost();
    CPoint at(40, 20);
    EXPECT_EQ(rig.frame().onMouseDown(at, kLButton), kMouseEventHandled);
    EXPECT_EQ(rig.frame().onMouseUp(at, kLButton), kMouseEventHandled);
    EXPECT_FLOAT_EQ(text->getValue(), 0.5f);
    EXPECT_TRUE(listener.changes.empty());
    // The press begins the edit and the release ends it even though no value was sent, so the host
    // sees a balanced pair for tag 4.
    EXPECT_EQ(rig.gestures(true), (std::vector<std::string>{"beginEdit 4", "endEdit 4"}));
}

// ---- mouse-down order ---------------------------------------------------------------------------

TEST(CTTTextMouseDown, CasesInTheirOrder) {
    WidgetRig rig;
    // The frame opens empty; each case adds its own control and removes it again.
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const std::int32_t dflt = defaultValueModifier.load();
    enum Setup { kPlain, kDisabled, kEntryOff, kTextOnly };
    enum Effect { kNothing, kModeToggled, kDefaultSet, kEntryOpen, kDragging };
    struct Case {
        const char* name;
        Setup setup;
        std::int32_t buttons;
        CPoint where;
        std::int32_t result;
        Effect effect;
    };
    // Rows that combine several conditions fix the order of the checks. The apple row also carries
    // the default modifier and yet sets no default, so apple is tested earlier; a double-click
    // with the default modifier sets the default and opens no entry. Disabled comes before
    // everything else.
    const Case cases[] = {
        {"disabled", kDisabled, kLButton, {40, 20}, kFrameRes, kNothing},
        {"disabled double-click",
         kDisabled,
         kLButton | kDoubleClick,
         {40, 20},
         kFrameRes,
         kNothing},
        {"outside the text", kTextOnly, kLButton, {12, 12}, kMouseEventNotHandled, kNothing},
        {"apple", kPlain, kLButton | kApple | dflt, {40, 20}, kMouseEventNotImplemented, kNothing},
        {"left+shift+control toggles the mode",
         kPlain,
         kLButton | kShift | kControl,
         {40, 20},
         kFrameRes,
         kModeToggled},
        {"default click", kPlain, kLButton | dflt, {40, 20}, kFrameRes, kDefaultSet},
        {"default click wins over double-click",
         kPlain,
         kLButton | dflt | kDoubleClick,
         {40, 20},
         kFrameRes,
         kDefaultSet},
        {"double-click opens the entry",
         kPlain,
         kLButton | kDoubleClick,
         {40, 20},
         kFrameRes,
         kEntryOpen},
        {"double-click with entry off drags",
         kEntryOff,
         kLButton | kDoubleClick,
         {40, 20},
         kMouseEventHandled,
         kDragging},
        {"middle button", kPlain, kMButton, {40, 20}, kMouseEventNotHandled, kNothing},
        {"left drags", kPlain, kLButton, {40, 20}, kMouseEventHandled, kDragging},
        {"right drags", kPlain, kRButton, {40, 20}, kMouseEventHandled, kDragging},
        {"inside the text drags", kTextOnly, kLButton, {40, 20}, kMouseEventHandled, kDragging},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        // The control gets no editor, yet its gestures are expected at the host below: they travel
        // through the frame it sits in. That is why each case needs addView.
        auto* text = new CTTText(CRect(10, 10, 70, 30), &listener, qoredtest::kLevel, nullptr,
                                 getTrueTypeFont("Montserrat-Bold"), 1, 15, 0xFF8BAFC6u, false, 1.0,
                                 0.1, 0xFF4CA0DFu, 0.0f, 0, true);
        rig.frame().addView(text);
        // A short centred text leaves the corner at (12, 12) free of it, while (40, 20) is the
        // middle of the view and lies on it. The text-only cases depend on this.
        text->setText("0.30");
        text->setValue(0.3f);
        text->setDirty(false);
        if (c.setup == kDisabled) text->setDisabled(true);
        if (c.setup == kEntryOff) text->setTextEntryDisabled(true);
        if (c.setup == kTextOnly) text->setMouseOnTextOnly(true);
        rig.clearHost();

        CPoint where = c.where;
        EXPECT_EQ(text->onMouseDown(where, c.buttons), c.result) << c.name;
        EXPECT_EQ(text->getDisplayMode(), c.effect == kModeToggled ? 1 : 0) << c.name;
        EXPECT_FLOAT_EQ(text->getValue(), c.effect == kDefaultSet ? 0.5f : 0.3f) << c.name;
        EXPECT_EQ(text->isEntryFieldOpen(), c.effect == kEntryOpen) << c.name;
        // The buttons are remembered for a drag alone; the presses that finish at once and the
        // refused ones leave 0.
        EXPECT_EQ(text->getLastButtons(), c.effect == kDragging ? c.buttons : 0) << c.name;
        std::vector<std::string> gestures;
        if (c.effect == kDefaultSet) gestures = {"beginEdit 4", "endEdit 4"};
        // Entry and drag are still running at this point, so their gesture has begun but not
        // ended. A default click has closed its own already.
        if (c.effect == kEntryOpen || c.effect == kDragging) gestures = {"beginEdit 4"};
        EXPECT_EQ(rig.gestures(), gestures) << c.name;
        EXPECT_EQ(listener.changes.size(), c.effect == kDefaultSet ? 1u : 0u) << c.name;

        // What the press started is ended before the control goes: the release finishes a drag,
        // and taking the focus away closes the entry field. The control is then destroyed while
        // the listener of this round still exists.
        if (c.effect == kDragging) text->onMouseUp(where, 0);
        if (c.effect == kEntryOpen) rig.frame().setFocusView(nullptr);
        rig.frame().removeView(text, true);
    }
}

// ---- wheel --------------------------------------------------------------------------------------

TEST(CTTTextWheel, StepsScalesAndRefusals) {
    const std::int32_t fine = fineModifier.load();
    const float step = 1.0f / 127.0f;
    struct Case {
        const char* name;
        float stepSize;
        std::int32_t stepCount;
        float wheelInc;
        std::int32_t buttons;
        std::vector<float> distances;
        float expected;  // from 0.5 (64 steps of 127 in step mode)
    };
    // Without steps the increment is a percentage: 10 at distance -2 is -0.2, from 0.5 to 0.3.
    // With steps it is the number of steps per unit of distance: 2 at distance -1 goes from 64 to
    // 62. The fine modifier takes a tenth, so 5 and 5 come to 0.5 + 0.5 = one step.
    const Case cases[] = {
        {"continuous", 0, 0, 10.0f, 0, {1.0f}, 0.6f},
        {"continuous down", 0, 0, 10.0f, 0, {-2.0f}, 0.3f},
        {"continuous fine", 0, 0, 10.0f, fine, {1.0f}, 0.51f},
        {"right button is not fine for the wheel", 0, 0, 10.0f, kRButton, {1.0f}, 0.6f},
        {"clamped", 0, 0, 100.0f, 0, {1.0f}, 1.0f},
        {"one step", step, 127, 1.0f, 0, {1.0f}, 65 * step},
        {"half steps add up", step, 127, 1.0f, 0, {0.5f, 0.5f}, 65 * step},
        {"half a step is nothing yet", step, 127, 1.0f, 0, {0.5f}, 64 * step},
        {"two steps down at once", step, 127, 2.0f, 0, {-1.0f}, 62 * step},
        {"fine needs ten times the distance", step, 127, 1.0f, fine, {5.0f, 5.0f}, 65 * step},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        auto text = bareText(&listener);
        text->setStepMode(c.stepSize, c.stepCount, 1.0f);
        text->setWheelInc(c.wheelInc);
        text->setValue(c.stepCount ? 64 * step : 0.5f);
        text->setDirty(false);
        // Events that do not yet make up a whole step are still taken and return true; their
        // distance is kept for the next one.
        for (float d : c.distances) EXPECT_TRUE(text->onWheel(CPoint(30, 10), d, c.buttons));
        EXPECT_NEAR(text->getValue(), c.expected, 1e-5) << c.name;
        // Whether a report is due is derived from the expected value, with a small tolerance so
        // that float rounding in 64 * step does not count as movement.
        const bool moved = std::fabs(c.expected - (c.stepCount ? 64 * step : 0.5f)) > 1e-6f;
        EXPECT_EQ(!listener.changes.empty(), moved) << c.name;
        // A wheel gesture stays open across events. It is closed before this round's control is
        // destroyed, so that it cannot run on into the next case.
        CControl::checkWheelGestureEnd(true);
    }

    RecordingListener listener;
    auto text = bareText(&listener);
    text->setWheelInc(10.0f);
    text->setValue(0.5f);
    EXPECT_FALSE(text->onWheel(CPoint(61, 10), 1.0f, 0)) << "outside";
    EXPECT_TRUE(text->onWheel(CPoint(60, 20), 1.0f, 0)) << "the edge counts as inside";
    text->setDisabled(true);
    EXPECT_FALSE(text->onWheel(CPoint(30, 10), 1.0f, 0));
    // One step of 0.1 from 0.5: the event on the corner counted, while those outside and in the
    // disabled state left no trace.
    EXPECT_NEAR(text->getValue(), 0.6f, 1e-6);
    CControl::checkWheelGestureEnd(true);
}

TEST(CTTTextWheel, OneGestureAroundTheSteps) {
    WidgetRig rig;
    RecordingListener listener;
    CTTText* text = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        text = new CTTText(CRect(10, 10, 70, 30), &listener, qoredtest::kLevel, &ed, nullptr, 1, 15,
                           0xFF8BAFC6u, false, 1.0, 0.1, 0xFF4CA0DFu, 0.0f, 0, true);
        frame.addView(text);
    }));
    text->setWheelInc(10.0f);
    rig.clearHost();
    // Three events give three reports to the listener but a single begin for the host. The end
    // waits until the wheel is taken to be at rest, which the call with true forces.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(text->onWheel(CPoint(40, 20), 1.0f, 0));
    EXPECT_EQ(listener.changes.size(), 3u);
    EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit 4"}));
    CControl::checkWheelGestureEnd(true);
    EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit 4", "endEdit 4"}));
}

// ---- default click ------------------------------------------------------------------------------

TEST(CTTTextDefaultClick, ToggleWithLastAndNoClamp) {
    struct Case {
        const char* name;
        bool toggle;
        float start;
        float defaultValue;
        std::vector<float> afterClicks;
        std::size_t reports;  // the control drawn before every click
    };
    // With toggling, the click from 0.3 to 0.5 remembers 0.3 and the next one returns to it, so
    // all four clicks change the value and report. Without it the second click finds the value at
    // the default already and sends nothing, hence one report. A default of 1.5 is set as it
    // stands.
    const Case cases[] = {
        {"plain", false, 0.3f, 0.5f, {0.5f, 0.5f}, 1},
        {"toggles between default and last", true, 0.3f, 0.5f, {0.5f, 0.3f, 0.5f, 0.3f}, 4},
        {"at the default with nothing remembered", true, 0.5f, 0.5f, {0.5f, 0.5f}, 0},
        {"default outside the range is not clamped", false, 0.3f, 1.5f, {1.5f}, 1},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        auto text = bareText(&listener, 0.0f, 0, c.toggle);
        text->setDefaultValue(c.defaultValue);
        text->setValue(c.start);
        CPoint where(30, 10);
        for (float expected : c.afterClicks) {
            text->setDirty(false);
            // The handler is called directly, past the button checks in onMouseDown, so this test
            // covers the arithmetic alone.
            EXPECT_TRUE(text->onDefaultClick(where, kLButton | kControl)) << c.name;
            EXPECT_FLOAT_EQ(text->getValue(), expected) << c.name;
        }
        EXPECT_EQ(listener.changes.size(), c.reports) << c.name;
        if (c.toggle && c.start == c.defaultValue) {
            // A click made at the default remembers the default itself, replacing the -1 that
            // stands for nothing remembered. Further clicks then stay at 0.5.
            EXPECT_FLOAT_EQ(text->getLastValue(), 0.5f);
        }
    }
}

// ---- typed entry --------------------------------------------------------------------------------

class CTTTextEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.open([this](qoredtest::TestEditor& ed, CFrame& frame) {
            TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
            first = new CTTText(CRect(10, 10, 70, 30), &listener, qoredtest::kSemitone, &ed, font,
                                1, 15, 0xFF8BAFC6u, false, 1.0, 0.1, 0xFF4CA0DFu, 0.0f, 0, true);
            second = new CTTText(CRect(10, 40, 70, 60), &listener, qoredtest::kCoarse, &ed, font, 1,
                                 15, 0xFF8BAFC6u, false, 1.0, 0.1, 0xFF4CA0DFu, 0.0f, 0, true);
            loose = new CTTText(CRect(10, 70, 70, 90), &listener, 30, nullptr, font, 1, 15,
                                0xFF8BAFC6u, false, 1.0, 0.1, 0xFF4CA0DFu, 0.0f, 0, true);
            // The order in which they are added is the order Tab follows: from the first, the
            // focus goes to the second.
            frame.addView(first);
            frame.addView(second);
            frame.addView(loose);
        }));
        first->setValue(0.5f);  // the text of the plug-in object's value: "12 "
        // Read after the value has been set, so that the tests compare with the state just before
        // the entry.
        semitoneBefore = plugValue(qoredtest::kSemitone);
        rig.clearHost();
    }
    // A double-click through the frame, as the window delivers it.
    void doubleClick(CTTText* text) {
        const CRect& r = text->getViewSize();
        CPoint at((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f);
        rig.frame().onMouseDown(at, kLButton | kDoubleClick);
        // The release arrives when the field is already open and must not close it again.
        rig.frame().onMouseUp(at, 0);
    }
    void type(const char* typed) {
        EntryField* field = rig.frame().getEntryField();
        // A failed assertion leaves this helper but not the calling test, which goes on with its
        // own checks.
        ASSERT_NE(field, nullptr);
        // Selecting everything makes the insert replace the old text; inserting an empty string
        // then leaves the field empty.
        field->selectAll();
        field->insert(typed);
    }
    std::int32_t key(unsigned char virt) {
        VstKeyCode code{0, virt, 0};
        // The key goes through the frame, as one from the window does, so the open field sees it
        // and not just the control.
        return rig.frame().deliverKeyDown(code, "");
    }
    // Asks the plug-in object rather than the control, which shows whether an entry got past the
    // editor.
    float plugValue(std::int32_t tag) { return rig.product.plug->getParameter(tag); }

    WidgetRig rig;
    RecordingListener listener;
    CTTText* first = nullptr;
    CTTText* second = nullptr;
    CTTText* loose = nullptr;
    float semitoneBefore = 0.0f;
};

TEST_F(CTTTextEntry, OpensWithTheNumberAndEscapeChangesNothing) {
    EXPECT_STREQ(first->getText(), "12 ");
    doubleClick(first);
    ASSERT_TRUE(first->isEntryFieldOpen());
    // The control shows "12 " with the space of an empty unit; the field opens with the bare
    // number.
    EXPECT_EQ(rig.frame().getEntryField()->getText(), "12");
    type("3");
    key(VKEY_ESCAPE);
    EXPECT_FALSE(first->isEntryFieldOpen());
    EXPECT_STREQ(first->getText(), "12 ");
    EXPECT_FLOAT_EQ(plugValue(qoredtest::kSemitone), semitoneBefore);
    // Opening the field begins an edit and closing it ends one, even when the entry is cancelled.
    // Tag 0 is the semitone parameter.
    EXPECT_EQ(rig.gestures(true), (std::vector<std::string>{"beginEdit 0", "endEdit 0"}));
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(CTTTextEntry, ReturnWithTheTextUnchangedSendsNothing) {
    doubleClick(first);
    key(VKEY_RETURN);
    EXPECT_FALSE(first->isEntryFieldOpen());
    EXPECT_STREQ(first->getText(), "12 ");
    // An unchanged text is not sent again: the host sees the pair of the field itself and no
    // automation between.
    EXPECT_EQ(rig.gestures(true), (std::vector<std::string>{"beginEdit 0", "endEdit 0"}));
    EXPECT_FALSE(first->getEntryCommitted());
}

TEST_F(CTTTextEntry, ChangedReturnGoesThroughTheEditor) {
    doubleClick(first);
    type("7");
    key(VKEY_RETURN);
    EXPECT_FALSE(first->isEntryFieldOpen());
    const float seven = rig.product.plug->plainToNormalized(qoredtest::kSemitone, 7.0f);
    // If 7 happened to be the value already, the checks after this one would prove nothing.
    ASSERT_NE(seven, semitoneBefore);
    EXPECT_NEAR(plugValue(qoredtest::kSemitone), seven, 1e-6);
    EXPECT_NEAR(first->getValue(), seven, 1e-6);
    const std::vector<std::string> host = rig.gestures(true);
    // The field's own gesture is closed first; the commit then opens a second one around the new
    // value. Anyone changing the order of closing and committing will meet this check, since the
    // two pairs must not overlap.
    ASSERT_EQ(host.size(), 5u);
    EXPECT_EQ(host[0], "beginEdit 0");
    EXPECT_EQ(host[1], "endEdit 0");
    EXPECT_EQ(host[2], "beginEdit 0");
    // Tests for the beginning of the string alone; the value that follows the tag is left to the
    // comparison with the plug-in object above.
    EXPECT_EQ(host[3].rfind("automate 0 ", 0), 0u) << host[3];
    EXPECT_EQ(host[4], "endEdit 0");
    EXPECT_TRUE(listener.changes.empty()) << "the editor, not the listener, takes the text";
}

// A typed text that is no number changes nothing and sends nothing; the field shows the value
// it has again, not the typed text.
TEST_F(CTTTextEntry, ReturnWithTextThatIsNoNumberKeepsTheValueAndShowsIt) {
    // Both texts run on the same control, so the first round must leave it closed and unchanged
    // for the second double-click to open it again.
    for (const char* typed : {"abc", ""}) {
        SCOPED_TRACE(typed);
        doubleClick(first);
        ASSERT_TRUE(first->isEntryFieldOpen());
        type(typed);
        key(VKEY_RETURN);
        EXPECT_FALSE(first->isEntryFieldOpen());
        EXPECT_FLOAT_EQ(plugValue(qoredtest::kSemitone), semitoneBefore);
        EXPECT_FLOAT_EQ(first->getValue(), semitoneBefore);
        // The typed text was in the field, so an unchanged value is not enough: the display has to
        // be built again from that value.
        EXPECT_STREQ(first->getText(), "12 ");
        for (const std::string& call : rig.gestures(true))
            EXPECT_NE(call.rfind("automate", 0), 0u) << call;
    }
}

TEST_F(CTTTextEntry, WithoutAnEditorTheListenerHearsOfTheChange) {
    loose->setText("1:23 Init");
    doubleClick(loose);
    ASSERT_TRUE(loose->isEntryFieldOpen());
    EXPECT_EQ(rig.frame().getEntryField()->getText(), "23") << "\"1:\" and the name dropped";
    type("9");
    key(VKEY_RETURN);
    // With no editor to turn the entry into a value text, the typed text is shown as it is and the
    // unit is gone.
    EXPECT_STREQ(loose->getText(), "9");
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, 30);
    // The entry's gesture, then the commit's; nothing goes to the plug-in object.
    EXPECT_EQ(rig.gestures(true), (std::vector<std::string>{"beginEdit 30", "endEdit 30",
                                                            "beginEdit 30", "endEdit 30"}));
}

TEST_F(CTTTextEntry, TabCommitsAndMovesTheFocusOn) {
    doubleClick(first);
    type("7");
    // Tab commits as Return does and then passes the focus on. The next control opens its field on
    // gaining the focus, so one key leads from entry to entry.
    key(VKEY_TAB);
    EXPECT_FALSE(first->isEntryFieldOpen());
    EXPECT_NEAR(plugValue(qoredtest::kSemitone),
                rig.product.plug->plainToNormalized(qoredtest::kSemitone, 7.0f), 1e-6);
    EXPECT_EQ(rig.frame().getFocusView(), second);
    EXPECT_TRUE(second->isEntryFieldOpen());
    // Closes the field that Tab opened, so the test does not end in the middle of an entry.
    key(VKEY_ESCAPE);
    EXPECT_FALSE(second->isEntryFieldOpen());
}

TEST_F(CTTTextEntry, KeysReachingTheControl) {
    // Without an open field: Return and Tab only set the commit flag and are not taken.
    VstKeyCode ret{0, VKEY_RETURN, 0};
    // -1 means the key was not taken and may be used elsewhere. Return still raises the commit
    // flag here, since no entry is there to consume it, whereas Escape below is answered with 1.
    EXPECT_EQ(first->onKeyDown(ret), -1);
    EXPECT_TRUE(first->getEntryCommitted());
    VstKeyCode a{'a', 0, 0};
    EXPECT_EQ(first->onKeyDown(a), -1);
    VstKeyCode esc{0, VKEY_ESCAPE, 0};
    EXPECT_EQ(first->onKeyDown(esc), 1);
    // Text entry disabled: the double-click drags instead.
    first->setTextEntryDisabled(true);
    // The helper also sends the release, so the drag that starts in place of an entry is finished
    // again.
    doubleClick(first);
    EXPECT_FALSE(first->isEntryFieldOpen());
}

// ---- the pointer kept in the frame --------------------------------------------------------------

class CTTTextPointer : public testsupport::ScriptedFrameTest {
protected:
    void SetUp() override {
        // The base class has to run first: it sets up the frame to which the control is added.
        ScriptedFrameTest::SetUp();
        text = new CTTText(CRect(10, 10, 70, 30), &listener, 4, nullptr, nullptr, 1, 15,
                           0xFF8BAFC6u, false, 1.0, 0.1, 0xFF4CA0DFu, 0.0f, 0, true);
        frame->addView(text);
    }

    RecordingListener listener;
    CTTText* text = nullptr;
};

TEST_F(CTTTextPointer, LeavingTheFrameWarpsBackAndTheDragGoesOnFromItsStart) {
    ASSERT_TRUE(text->getHideMouse()) << "hiding is on from construction";
    text->setValue(0.5f);
    // The pointer's place on the screen, chosen unlike the press at (30, 20) in the frame, so a
    // warp shows which of the two coordinates it went back to.
    connection->setPointer(300, 200, kLButton);
    CPoint press(30, 20);
    text->onMouseDown(press, kLButton);
    EXPECT_EQ(window().pointerShape, platform::PointerShape::Hidden);

    CPoint inside(30, 60);
    text->onMouseMoved(inside, kLButton);
    // From y 20 to 60 is 40 pixels: 0.5 - 40 / 400 = 0.4.
    EXPECT_NEAR(text->getValue(), 0.4f, 1e-6);
    EXPECT_TRUE(window().warps.empty());

    CPoint below(30, 101);  // the frame's edge (100) still counts as inside
    EXPECT_EQ(text->onMouseMoved(below, kLButton), kMouseEventHandled);
    ASSERT_EQ(window().warps.size(), 1u);
    EXPECT_EQ(window().warps.back(), std::make_pair(300, 200));
    EXPECT_NEAR(text->getValue(), 0.4f, 1e-6) << "the move outside is ignored";

    CPoint next(30, 40);  // 20 px below the drag's start, where the pointer went back to
    text->onMouseMoved(next, kLButton);
    // The value reached so far is kept while the position restarts at the press: 0.4 - 20 / 400 =
    // 0.35. Measured from the old start value it would be 0.45, and measured from the last
    // accepted position at y 60 the value would rise.
    EXPECT_NEAR(text->getValue(), 0.35f, 1e-6);

    text->onMouseUp(next, 0);
    EXPECT_NE(window().pointerShape, platform::PointerShape::Hidden);
    // One warp from leaving the frame and one from the release, which puts the pointer back before
    // it is seen again.
    EXPECT_EQ(window().warps.size(), 2u) << "shown again where the drag started";
}

TEST_F(CTTTextPointer, WithHidingOffThePointerIsLeftAlone) {
    text->setHideMouse(false);
    text->setValue(0.5f);
    CPoint press(30, 20);
    text->onMouseDown(press, kLButton);
    CPoint below(30, 140);
    text->onMouseMoved(below, kLButton);
    // The move to y 140 lies outside the frame but counts in full when the pointer is visible: 120
    // / 400 = 0.3, from 0.5 to 0.2.
    EXPECT_NEAR(text->getValue(), 0.2f, 1e-6);
    EXPECT_TRUE(window().warps.empty());
    text->onMouseUp(below, 0);
}

TEST_F(CTTTextPointer, DisabledAnswersThreeAndTakesNoFocus) {
    text->setValue(0.5f);
    text->setDisabled(true);
    CPoint at(30, 20);
    // A disabled control answers presses, moves and releases alike, so none of them falls through
    // as unhandled, while the wheel below is refused with false.
    EXPECT_EQ(text->onMouseDown(at, kLButton), kFrameRes);
    EXPECT_EQ(text->onMouseMoved(at, kLButton), kFrameRes);
    EXPECT_EQ(text->onMouseUp(at, kLButton), kFrameRes);
    EXPECT_FALSE(text->onWheel(at, 1.0f, 0));
    frame->setFocusView(text);
    // The focus is refused and nobody else gets it. This matters because gaining the focus is what
    // opens the entry field.
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_FALSE(text->isEntryFieldOpen());
    EXPECT_NE(window().pointerShape, platform::PointerShape::Hidden);
    EXPECT_FLOAT_EQ(text->getValue(), 0.5f);
    EXPECT_TRUE(listener.changes.empty());

    // Enabling again restores the focus, so the refusal depends on the state and leaves nothing
    // behind. The focus is then given up before the fixture is torn down.
    text->setDisabled(false);
    frame->setFocusView(text);
    EXPECT_EQ(frame->getFocusView(), text);
    frame->setFocusView(nullptr);
}

// ---- layout elements ----------------------------------------------------------------------------

TEST(CTTTextElements, ConstructorsGiveTheElementDefaults) {
    WidgetRig rig;  // the rack's fonts
    struct Case {
        const char* name;
        bool mini;
        std::int32_t aligntype;
        std::int32_t isText;
        float stepSize;
        std::int32_t stepCount;
        std::int32_t alignment;
        std::int32_t size;
        std::uint32_t number;
        std::uint32_t unit;
        bool hideUnit;
    };
    const float seventh = 1.0f / 7.0f;
    // The align type is one less than the alignment: -1, 0 and 1 become 0, 1 and 2. Text elements
    // use the number colour for the unit too, so a split does not show. The mini element hides its
    // unit and has its own size and colours.
    const Case cases[] = {
        {"CTTText without aligntype", false, 0, 0, 0, 0, 1, 15, 0xFF8BAFC6u, 0xFF4CA0DFu, false},
        {"CTTText aligntype -1", false, -1, 0, 0, 0, 0, 15, 0xFF8BAFC6u, 0xFF4CA0DFu, false},
        {"CTTText aligntype 1", false, 1, 0, 0, 0, 2, 15, 0xFF8BAFC6u, 0xFF4CA0DFu, false},
        {"CTTText isText", false, 0, 1, 0, 0, 1, 15, 0xFF8BAFC6u, 0xFF8BAFC6u, false},
        {"CTTText stepped", false, 0, 0, seventh, 7, 1, 15, 0xFF8BAFC6u, 0xFF4CA0DFu, false},
        {"CTTText step size without count", false, 0, 0, seventh, 0, 1, 15, 0xFF8BAFC6u,
         0xFF4CA0DFu, false},
        {"CTTTextMini", true, 0, 0, 0, 0, 1, 10, 0x4E9ACCu, 0x2E6288u, true},
    };
    for (const Case& c : cases) {
        // These controls are not added to a frame, so the test owns them. Being declared after the
        // rig, they are destroyed while its fonts are still there.
        std::unique_ptr<CTTText> text(
            c.mini ? makeTTTextMiniElement(CRect(0, 0, 50, 20), nullptr, 3, nullptr)
                   : makeTTTextElement(CRect(0, 0, 50, 20), nullptr, 3, nullptr, c.aligntype,
                                       c.isText, c.stepSize, c.stepCount));
        EXPECT_EQ(text->getAlignment(), c.alignment) << c.name;
        EXPECT_EQ(text->getTextSize(), c.size) << c.name;
        EXPECT_EQ(text->getNumberColour(), c.number) << c.name;
        EXPECT_EQ(text->getUnitColour(), c.unit) << c.name;
        EXPECT_EQ(text->getHideUnit(), c.hideUnit) << c.name;
        EXPECT_NE(text->getTextFont(), nullptr) << c.name;
        EXPECT_EQ(text->getTextFont(), getTrueTypeFont("Montserrat-Bold")) << c.name;
        EXPECT_FALSE(text->getToggleWithLast()) << c.name;
        EXPECT_DOUBLE_EQ(text->getCoarseScale(), 1.0) << c.name;
        EXPECT_DOUBLE_EQ(text->getFineScale(), 0.1) << c.name;
        EXPECT_TRUE(text->isTwoPart()) << c.name;
        EXPECT_EQ(text->getStepCount(), c.stepCount) << c.name;
        // A step size without a count is dropped to 0, which leaves the control continuous as in
        // the drag test.
        EXPECT_FLOAT_EQ(text->getStepSize(), c.stepCount ? c.stepSize : 0.0f) << c.name;
        // The full drag of 400 pixels is shared among the steps: 7 steps need about 57.1 pixels
        // each.
        EXPECT_FLOAT_EQ(text->getStepThreshold(), c.stepCount ? 400.0f / float(c.stepCount) : 0)
            << c.name;
        // The shared defaults of every CTTText.
        EXPECT_EQ(text->getDisabledColour(), 0x8B3A0Fu) << c.name;
        EXPECT_TRUE(text->getNumberSplit()) << c.name;
        // -1 lies outside the range 0 to 1 and marks that no value has been remembered for the
        // toggling default click.
        EXPECT_FLOAT_EQ(text->getLastValue(), -1.0f) << c.name;
        EXPECT_FLOAT_EQ(text->getStepSensitivity(), 1.0f) << c.name;
        EXPECT_FALSE(text->isTextEntryDisabled()) << c.name;
        EXPECT_TRUE(text->getHideMouse()) << c.name;
        EXPECT_TRUE(text->wantsFocus()) << c.name;
        EXPECT_FALSE(text->isHighlightOn() || text->isStrongOn()) << c.name;
        EXPECT_EQ(text->getListener(), nullptr) << c.name;
        EXPECT_NE(text->getMinimumTextSize().x, 10.0f) << c.name << ": \"88\" measured";
    }
}

}  // namespace
