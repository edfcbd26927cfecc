// The strip-font value text: how a value and its unit shrink to fit, the preset-name look, the
// default click, drag and wheel, and the typed entry that starts without the leading number.

#include "widgets/CEQText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CFrame.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// A strip of 7-pixel cells, 9 rows, every glyph a white block 5 pixels wide and 7 high: each
// character advances 6 pixels, a space 4 (3 + spacing 1).
std::unique_ptr<CDIB> blockStrip() {
    auto strip = std::make_unique<CDIB>(StripFont::kGlyphSetSize * 7, 9, true);
    // The block starts at the left edge of its 7-pixel cell. Columns 5 and 6 and rows 7 and 8 are
    // left unset, so the widths expected below can be worked out by counting characters.
    for (int g = 0; g < StripFont::kGlyphSetSize; ++g)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x) strip->setPixel(g * 7 + x, y, 0xFFFFFFFFu);
    return strip;
}

// Widths follow from the strip: "12.5" is 4 x 6 = 24 pixels and " kHz" is 4 + 18 = 22. The
// expected x centres whatever is left after shrinking. In 44 pixels, 24 + 18 = 42 gives (44 - 42)
// / 2 = 1; "12 dB" in 20 falls back to the number, giving (20 - 12) / 2 = 4.
TEST(CEQTextLayout, UnitShrinksToFit) {
    const std::unique_ptr<CDIB> strip = blockStrip();
    struct Case {
        const char* text;
        int width;
        const char* number;
        const char* unit;
        int x;
    };
    const Case cases[] = {
        {"12.5 kHz", 50, "12.5", " kHz", 2},  // 24 + 22 = 46 fits
        {"12.5 kHz", 44, "12.5", "kHz", 1},   // the space goes: 24 + 18
        {"12.5 kHz", 32, "12.5", "k", 1},     // then the unit is "k": 24 + 6
        {"12.5 kHz", 28, "12.5", "", 2},      // then the number alone
        {"12 dB", 20, "12", "", 4},           // no "k": straight to the number
        {"-3 dB", 40, "-3", " dB", 6},
        {"Off", 40, "", "Off", 11},                // no number: the whole text as the unit
        {"12.5 Longunitname", 40, "12.5", "", 8},  // a long unit that cannot fit goes
    };
    for (const Case& c : cases) {
        CEQText text(CRect(0, 0, float(c.width), 15), nullptr, strip.get(), 0, 0, 0.0f);
        text.setText(c.text);
        const CEQText::Layout l = text.layout();
        const std::string what = std::string(c.text) + " in " + std::to_string(c.width);
        EXPECT_EQ(l.number, c.number) << what;
        EXPECT_EQ(l.unit, c.unit) << what;
        EXPECT_EQ(l.x, c.x) << what;
        // Glyphs 7 pixels high in a view of 15 leave (15 - 7) / 2 = 4 rows above the text,
        // whatever was cut from its width.
        EXPECT_EQ(l.y, 4) << what;
        EXPECT_EQ(l.numberColour, CEQText::kNumberColour) << what;
    }
}

TEST(CEQTextDraw, PiecesInTheirColoursWithCoverageAsAlpha) {
    const std::unique_ptr<CDIB> strip = blockStrip();
    CEQText text(CRect(0, 0, 50, 15), nullptr, strip.get(), 0, 0, 0.0f);
    text.setText("12.5 kHz");
    // No context is passed: the control renders into its own image, and the checks read the pixels
    // from there.
    text.draw(nullptr);
    const CDIB& image = *text.getImage();
    // Number from x 2, unit glyphs from 26 + 4 (after the space), rows 4..10.
    EXPECT_EQ(image.getPixel(2, 4), 0xFFFFFFFFu);
    // The number takes columns 2 to 25 and the space 26 to 29, so 30 is the first column of the
    // "k". Row 10 is its last row, which also pins the glyph height.
    EXPECT_EQ(image.getPixel(30, 10), 0xFF5785A6u) << "red 0x57, green 0x85, blue 0xA6";
    EXPECT_EQ(image.getPixel(1, 4), 0u);
    EXPECT_EQ(image.getPixel(2, 11), 0u);
    EXPECT_EQ(image.getPixel(27, 6), 0u) << "the space";

    // Drawn again with a shorter text: nothing of the old one stays.
    text.setText("7");
    // The second draw has to start from an empty picture: column 30 held the "k" before and lies
    // outside the "7", which covers columns 22 to 26.
    text.draw(nullptr);
    EXPECT_EQ(text.getImage()->getPixel(30, 10), 0u);
    EXPECT_EQ(text.getImage()->getPixel(22, 4), 0xFFFFFFFFu);  // (50 - 6) / 2
}

TEST(CEQTextLayout, WholeTextWhenUnsplitOrInModeOne) {
    const std::unique_ptr<CDIB> strip = blockStrip();
    CEQText text(CRect(0, 0, 40, 15), nullptr, strip.get(), 0, 0, 0.0f);
    EXPECT_EQ(text.getTag(), 3519);
    EXPECT_EQ(text.getColour(), 0xFFFFFFu);
    EXPECT_TRUE(text.getNumberSplit());
    EXPECT_TRUE(text.getHideMouse());
    EXPECT_TRUE(text.wantsFocus());
    EXPECT_FALSE(text.getShortenToFit() || text.getNotifyAfterEntry() ||
                 text.getStripNumberOnEntry());

    // Mode 1 (left + shift + control): the whole text, not cut without shortening.
    text.setText("12.5 kHz");
    CPoint at(5, 5);
    // This press is complete in itself: the mode changes at once and no drag follows, which is
    // what the returned code tells the caller.
    EXPECT_EQ(text.onMouseDown(at, kLButton | kShift | kControl),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(text.getDisplayMode(), 1);
    CEQText::Layout l = text.layout();
    EXPECT_EQ(l.number, "12.5 kHz");
    // 46 pixels of text in 40 give x = -3, so the text hangs over both edges equally instead of
    // starting at the left one.
    EXPECT_EQ(l.x, (40 - 46) / 2);

    // The style is applied while mode 1 is still set. It turns the split off, changes the colour
    // and brings in the shortening; the space width of 3 matters for the next count.
    text.setPresetNameStyle();
    EXPECT_EQ(text.getColour(), 0xC0C0C0u);
    EXPECT_FALSE(text.getNumberSplit());
    EXPECT_EQ(text.getStripFont().getSpaceWidth(), 3);
    text.setText("Init Patch One");
    l = text.layout();
    // "Init" is 24, the space 3 + 1 = 4 and "Pa" 12, together exactly 40, so a text as wide as the
    // view still fits. One more letter would need 46.
    EXPECT_EQ(l.number, "Init Pa") << "cut from the end until it fits 40 pixels";
    EXPECT_EQ(l.numberColour, 0xC0C0C0u);
    EXPECT_EQ(l.unit, "");
}

TEST(CEQTextMouse, DefaultClickDragAndWheel) {
    const std::unique_ptr<CDIB> strip = blockStrip();
    // The modifiers are loaded from the editor globals at run time, so the test follows their
    // current values instead of assuming fixed keys.
    const std::int32_t fine = fineModifier.load();
    RecordingListener listener;
    CEQText text(CRect(0, 0, 40, 15), &listener, strip.get(), 0, 0, 0.0f);

    // A default click at the default sends nothing; away from it, once.
    text.setValue(0.5f);
    // Drawing first settles the value just set, so it is not still pending as an undrawn change
    // when the click is judged.
    text.draw(nullptr);
    CPoint at(5, 5);
    EXPECT_EQ(text.onMouseDown(at, kLButton | defaultValueModifier.load()),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(listener.changes.empty());
    text.setValue(0.3f);
    text.draw(nullptr);
    // The link modifier works as a default click here as well. The 0.5 it returns to is the
    // control's own default, since the test sets none.
    text.onMouseDown(at, kLButton | linkModifier.load());
    EXPECT_FLOAT_EQ(text.getValue(), 0.5f);
    EXPECT_EQ(listener.changes.size(), 1u);
    text.setValue(0.2f);
    text.resetToDefault();
    EXPECT_FLOAT_EQ(text.getValue(), 0.5f);
    EXPECT_EQ(listener.changes.size(), 2u);

    struct Drag {
        std::int32_t buttons;
        float start;
        float toY;
        float expected;
    };
    // 400 pixels cover the whole range, so the press at y 5 and the move to 405 take 1.0 down to
    // 0. The fine modifier and the right button each scale that by a tenth: 0.5 - 0.1 = 0.4.
    const Drag drags[] = {
        {kLButton, 1.0f, 405.0f, 0.0f},
        {kLButton | fine, 0.5f, 405.0f, 0.4f},
        {kRButton, 0.5f, 405.0f, 0.4f},
        {kLButton, 0.5f, -395.0f, 1.0f},  // clamped
    };
    for (const Drag& d : drags) {
        text.setValue(d.start);
        CPoint press(5, 5);
        EXPECT_EQ(text.onMouseDown(press, d.buttons), kMouseEventHandled);
        CPoint to(5, d.toY);
        text.onMouseMoved(to, d.buttons);
        text.onMouseUp(to, 0);
        EXPECT_NEAR(text.getValue(), d.expected, 1e-6) << d.buttons << " " << d.toY;
    }

    // An increment of 10 means 10 percent per unit of distance: 0.5 + 0.1 = 0.6. With the fine
    // modifier a tenth of that counts: 0.6 - 0.01 = 0.59.
    text.setWheelInc(10.0f);
    text.setValue(0.5f);
    EXPECT_TRUE(text.onWheel(CPoint(20, 7), 1.0f, 0));
    EXPECT_NEAR(text.getValue(), 0.6f, 1e-6);
    EXPECT_TRUE(text.onWheel(CPoint(20, 7), -1.0f, fine));
    EXPECT_NEAR(text.getValue(), 0.59f, 1e-6);
    // One pixel beyond the 40-pixel width. A refused wheel event returns false and leaves the
    // value alone, as does one sent while the mouse is disabled.
    EXPECT_FALSE(text.onWheel(CPoint(41, 7), 1.0f, 0));
    text.setMouseEnabled(false);
    EXPECT_FALSE(text.onWheel(CPoint(20, 7), 1.0f, 0));
    EXPECT_NEAR(text.getValue(), 0.59f, 1e-6);
    // Wheel moves leave their gesture open for further ones. It is closed by force here, while the
    // control still exists.
    CControl::checkWheelGestureEnd(true);
}

TEST(CEQTextEntry, PresetNameEntryStartsWithTheNameAndReportsTheCommit) {
    // Declared before the rig and therefore destroyed after it, so the control in the frame has
    // its strip for as long as it lives.
    const std::unique_ptr<CDIB> strip = blockStrip();
    WidgetRig rig;
    RecordingListener listener;
    CEQText* text = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        text = new CEQText(CRect(10, 10, 110, 25), &listener, strip.get(), 0, 0, 0.0f);
        text->setPresetNameStyle();
        text->setText("12 - Init Patch");
        frame.addView(text);
    }));
    CPoint at(50, 17);
    rig.frame().onMouseDown(at, kLButton | kDoubleClick);
    ASSERT_TRUE(text->isEntryFieldOpen());
    EntryField* field = rig.frame().getEntryField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), "Init Patch");

    // Escape: nothing reported.
    VstKeyCode escape{0, VKEY_ESCAPE, 0};
    rig.frame().deliverKeyDown(escape, "");
    EXPECT_FALSE(text->isEntryFieldOpen());
    EXPECT_TRUE(listener.changes.empty());

    rig.frame().onMouseDown(at, kLButton | kDoubleClick);
    ASSERT_TRUE(text->isEntryFieldOpen());
    field = rig.frame().getEntryField();
    // Without the selection the insert would add to the old name instead of replacing it.
    field->selectAll();
    field->insert("Bright Pad");
    VstKeyCode ret{0, VKEY_RETURN, 0};
    rig.frame().deliverKeyDown(ret, "");
    EXPECT_FALSE(text->isEntryFieldOpen());
    EXPECT_STREQ(text->getText(), "Bright Pad");
    // The escaped entry reported nothing, so this single change belongs to the commit. The
    // constructor is given no tag, hence the control's own 3519.
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, 3519);
}

}  // namespace
