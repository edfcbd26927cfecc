// The colour conversions, the picker's layout, picks and swatch, and the colour text's entry.

#include "widgets/nColourPicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CFrame.h"
#include "widgets/nColourText.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

constexpr std::int32_t kRed = 0x0000FF;  // packed: red in the low byte
constexpr std::int32_t kBlue = 0xFF0000;

// The cast to unsigned comes before the shift, so a negative packed value brings in zeros and not
// copies of its sign bit. Shift 0 gives red, 8 green and 16 blue: channel(0x123456, 8) is 0x34.
int channel(std::int32_t packed, int shift) {
    return int((std::uint32_t(packed) >> shift) & 0xFF);
}

// ---- conversions --------------------------------------------------------------------------------

TEST(ColourConversions, HsvToPackedColour) {
    // Worked through for the hue 30 row: the sector fraction is 30 / 60 = 0.5, so t = 1 - 0.5 * (1
    // - 0.5) = 0.75, and 0.75 * 255 = 191.25 is cut to 0xBF, the green byte. Rounding to nearest
    // would break the rows at brightness 0.5, where 127.5 has to become 0x7F.
    struct Case {
        float h, s, v;
        std::int32_t packed;
    } cases[] = {
        {0, 1, 1, 0x0000FF},       // full red in the low byte
        {120, 1, 1, 0x00FF00},     // green
        {240, 1, 1, 0xFF0000},     // blue
        {60, 1, 1, 0x00FFFF},      // yellow: sector 1 at its start
        {300, 1, 1, 0xFF00FF},     // magenta
        {360, 1, 1, 0xFF00FF},     // a hue of exactly 360 falls in the last case: (v, p, v)
        {30, 0.5f, 1, 0x7FBFFF},   // t = 0.75 -> 191, p = 0.5 -> 127 (whole steps truncated)
        {200, 0, 0.5f, 0x7F7F7F},  // no saturation: grey at the brightness, hue ignored
        {0, 0, 0, 0x000000},      {180, 1, 0.5f, 0x7F7F00},  // cyan at half brightness
    };
    for (const Case& c : cases)
        EXPECT_EQ(hsvToRgb(c.h, c.s, c.v), c.packed) << c.h << " " << c.s << " " << c.v;
}

TEST(ColourConversions, PackedColourToHsv) {
    // For magenta, red is a maximum, so the hue starts as 60 * (0 - 1) = -60 and becomes 300.
    // Greys have no spread between their channels and black has a maximum of 0, so both need
    // results that avoid a division by zero.
    struct Case {
        std::int32_t packed;
        float h, s, v;
    } cases[] = {
        {kBlue, 240, 1, 1},
        {kRed, 0, 1, 1},
        {0x00FF00, 120, 1, 1},
        {0xFF00FF, 300, 1, 1},              // a negative hue gets 360 added
        {0x808080, 0, 0, 128.0f / 255.0f},  // grey keeps hue 0
        {0, 0, 0, 0},
        {0x00FFFF, 60, 1, 1},
    };
    for (const Case& c : cases) {
        // No row expects -1, so an output that rgbToHsv leaves unwritten, for instance the hue of
        // a grey, fails here instead of passing by chance.
        float h = -1, s = -1, v = -1;
        rgbToHsv(c.packed, h, s, v);
        // Hue runs to 360 while saturation and brightness stop at 1, so its float error is larger
        // in absolute terms and gets the wider tolerance.
        EXPECT_NEAR(h, c.h, 1e-3) << std::hex << c.packed;
        EXPECT_NEAR(s, c.s, 1e-6) << std::hex << c.packed;
        EXPECT_NEAR(v, c.v, 1e-6) << std::hex << c.packed;
    }
}

// Packing truncates, so a channel whose float form lands just under a whole step comes back one
// lower.
TEST(ColourConversions, RoundTripLosesAtMostOneStepPerChannel) {
    for (std::int32_t packed : {0x123456, 0xABCDEF, 0x0080FF, 0x7F7F00, 0x010203, 0xFEFDFC}) {
        float h, s, v;
        rgbToHsv(packed, h, s, v);
        const std::int32_t back = hsvToRgb(h, s, v);
        for (int shift : {0, 8, 16}) {
            // The sign matters: d is original minus result, so 0 or 1 allows a loss of one step
            // but not a gain. Rounding up in hsvToRgb would show as -1.
            const int d = channel(packed, shift) - channel(back, shift);
            EXPECT_TRUE(d == 0 || d == 1) << std::hex << packed << " -> " << back;
        }
    }
}

TEST(ColourConversions, FloatFormsAgreeWithThePackedOnes) {
    for (float hue : {0.0f, 45.0f, 100.0f, 190.0f, 250.0f, 330.0f}) {
        float r, g, b;
        // The float form is compared after the same scaling and truncation that the packed form
        // uses, so the two must agree to the exact step and not just closely.
        hsvToRgbFloats(hue, 0.75, 0.9, r, g, b);
        const std::int32_t packed = hsvToRgb(hue, 0.75f, 0.9f);
        EXPECT_EQ(int(r * 255.0f), channel(packed, 0)) << hue;
        EXPECT_EQ(int(g * 255.0f), channel(packed, 8)) << hue;
        EXPECT_EQ(int(b * 255.0f), channel(packed, 16)) << hue;
        float h, s, v;
        // The unpacked floats go straight back in, without the cut to 255 steps. That is why hue
        // can be held to 1e-3 here, while a pick read back from a packed colour needs a far wider
        // margin.
        rgbFloatsToHsv(r, g, b, h, s, v);
        EXPECT_NEAR(h, hue, 1e-3);
        EXPECT_NEAR(s, 0.75f, 1e-5);
        EXPECT_NEAR(v, 0.9f, 1e-5);
    }
}

// ---- the picker's mouse -------------------------------------------------------------------------

// A 200 x 150 picker at (10, 20): field columns 1 .. 138, strip columns 140 .. 198 rows
// 1 .. 106, swatch columns 140 .. 198 rows 129 .. 148.
class PickerMouse : public ::testing::Test {
protected:
    static constexpr float L = 10, T = 20;
    // Test points are given relative to the picker's corner and moved by (L, T) here, because the
    // handlers take coordinates in the space that holds the picker. A handler that forgot to
    // subtract its own origin would miss the areas.
    CMouseEventResult press(float x, float y, std::int32_t buttons = kLButton) {
        CPoint at(L + x, T + y);
        return picker.onMouseDown(at, buttons);
    }
    // Declared before the picker so that it is destroyed after it; the picker holds a pointer to
    // it for its whole life.
    RecordingListener listener;
    // Orange at full brightness: hue 30, saturation 1.
    nColourPicker picker{CRect(L, T, L + 200, T + 150), &listener, 7, 0x0080FF};
};

TEST_F(PickerMouse, FieldAndStripPicksAreReportedWithValueZero) {
    // Field hue is (x - 1) * 360 / 138: column 1 gives 0 and column 138 gives 137 * 360 / 138, so
    // 360 itself is not reached. Saturation falls from 1 in row 1 to 0 in row 148, where the hue
    // no longer affects the colour.
    struct Case {
        const char* name;
        float x, y;
        float hue, saturation, brightness;
    } cases[] = {
        {"field top-left", 1, 1, 0, 1, 1},
        {"field last column", 138, 1, 137.0f * 360.0f / 138.0f, 1, 1},
        {"field bottom row: no saturation", 60, 148, 0, 0, 1},
        {"strip bottom row: black", 150, 106, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A pick can build on the current colour, as the strip does, so each case starts again
        // from the same orange. The list is cleared after setColour, which leaves the pick as the
        // one thing counted.
        picker.setColour(0x0080FF);
        listener.changes.clear();
        EXPECT_EQ(press(c.x, c.y), kMouseEventHandled) << c.name;
        const std::int32_t expected =
            c.brightness == 0 ? 0 : hsvToRgb(c.hue, c.saturation, c.brightness);
        EXPECT_EQ(picker.getPickedColour(), expected) << c.name;
        ASSERT_EQ(listener.changes.size(), 1u) << c.name;
        // The reported value tells what kind of event it was: 0 for a pick, -1 for a press on the
        // swatch. The colour itself is read from getPickedColour.
        EXPECT_EQ(listener.changes[0].value, 0.0f) << c.name;
        EXPECT_EQ(listener.changes[0].tag, 7) << c.name;
    }
    // The last column's hue is about 357.4 degrees.
    picker.setColour(0x0080FF);
    // The packed colour keeps blue in whole steps: 0.0435 * 255 = 11.09 becomes 11, and one step
    // of blue is 60 / 255, about 0.24 degrees. The margin of 0.5 covers that loss.
    press(138, 1);
    float h, s, v;
    rgbToHsv(picker.getPickedColour(), h, s, v);
    EXPECT_NEAR(h, 357.4f, 0.5f);
}

TEST_F(PickerMouse, ADragThroughTheStripKeepsHueAndSaturation) {
    // Strip rows 1 to 106 span 105 steps, from brightness 1 down to 0, so an offset of 52.5 from
    // row 1 means 0.5. It packs as 127, which reads back as 0.498, within the one step allowed
    // below.
    CPoint at(L + 150, T + 1 + 105 * 0.5f);  // half way down the strip
    // No press comes first: a move with the left button held picks by itself, from the position it
    // is given.
    picker.onMouseMoved(at, kLButton);
    float h, s, v;
    rgbToHsv(picker.getPickedColour(), h, s, v);
    EXPECT_NEAR(h, 30.0f, 1.0f);
    EXPECT_NEAR(s, 1.0f, 1e-6);
    EXPECT_NEAR(v, 0.5f, 1.0f / 255.0f);
    // Without the left button a move does nothing.
    const std::int32_t before = picker.getPickedColour();
    CPoint corner(L + 1, T + 1);
    // The move is still answered as handled, so the return value does not tell whether a pick took
    // place; the unchanged colour and the single report do.
    EXPECT_EQ(picker.onMouseMoved(corner, 0), kMouseEventHandled);
    EXPECT_EQ(picker.getPickedColour(), before);
    EXPECT_EQ(listener.changes.size(), 1u);
}

TEST_F(PickerMouse, BetweenTheAreasTheColourIsRebuiltAndReported) {
    picker.setColour(0x123456);
    // Column 139 lies between the field's last column, 138, and the strip's first, 140. The press
    // changes neither hue, saturation nor brightness, yet the colour is packed again from them and
    // may lose a step per channel.
    EXPECT_EQ(press(139, 50), kMouseEventHandled);
    const std::int32_t back = picker.getPickedColour();
    for (int shift : {0, 8, 16}) {
        const int d = channel(0x123456, shift) - channel(back, shift);
        EXPECT_TRUE(d == 0 || d == 1) << std::hex << back;
    }
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].value, 0.0f);
}

TEST_F(PickerMouse, TheSwatchConfirmsWithoutChangingTheColour) {
    // Row 149 lies below the painted swatch, whose last row is 148, but still counts as a press on
    // it.
    for (float y : {129.0f, 149.0f}) {
        listener.changes.clear();
        // This result ends the mouse tracking, unlike a pick's kMouseEventHandled, which lets a
        // drag go on.
        EXPECT_EQ(press(170, y), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << y;
        EXPECT_EQ(picker.getPickedColour(), 0x0080FF);
        ASSERT_EQ(listener.changes.size(), 1u);
        EXPECT_EQ(listener.changes[0].value, -1.0f);
    }
}

TEST_F(PickerMouse, OtherButtonsDoNothing) {
    // Both a field point and a swatch point are tried, since the two areas answer a left press
    // differently and must both ignore these buttons.
    for (std::int32_t buttons : {0, std::int32_t(kRButton), std::int32_t(kMButton)}) {
        EXPECT_EQ(press(1, 1, buttons), kMouseEventHandled);
        EXPECT_EQ(press(170, 140, buttons), kMouseEventHandled);
    }
    EXPECT_EQ(picker.getPickedColour(), 0x0080FF);
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(PickerMouse, SetColourForcesARedrawWithTheOldValueDifferent) {
    picker.setDirty(false);
    picker.setColour(kBlue);
    // Packed colours use 24 bits, so -1 equals none of them and the next draw has to rebuild the
    // picture.
    EXPECT_EQ(picker.getDrawnColour(), -1);
    EXPECT_TRUE(picker.isDirty());
    EXPECT_NE(picker.getOldValue(), picker.getValue());
    // Starting again from -1 checks that setColour makes the old and current values differ
    // whatever the value was before. If they were equal, a redraw test that compares the two would
    // see no change.
    picker.setValue(-1.0f);
    picker.setColour(kRed);
    EXPECT_NE(picker.getOldValue(), picker.getValue());
}

TEST(PickerTooSmall, IgnoresPicksBelowTheSmallestLayout) {
    // The first two sizes fail in one direction each: 62 is too narrow and 45 too low, while 100
    // is enough in the other, as the 100 x 100 picker in the picture test shows. The others are an
    // empty and an inside-out rectangle.
    for (const CRect& r :
         {CRect(0, 0, 62, 100), CRect(0, 0, 100, 45), CRect(0, 0, 0, 0), CRect(0, 0, -5, -5)}) {
        RecordingListener listener;
        nColourPicker picker(r, &listener, 1, 0x123456);
        CPoint at(1, 1);
        EXPECT_EQ(picker.onMouseDown(at, kLButton), kMouseEventHandled);
        EXPECT_EQ(picker.onMouseMoved(at, kLButton), kMouseEventHandled);
        // Measured from the far corner, where the swatch sits in a full layout. For the empty
        // rectangle this is (-10, -5), outside the view.
        CPoint swatch(r.right - 10, r.bottom - 5);
        picker.onMouseDown(swatch, kLButton);
        EXPECT_EQ(picker.getPickedColour(), 0x123456);
        EXPECT_TRUE(listener.changes.empty());
    }
}

// ---- the picker's picture -----------------------------------------------------------------------

constexpr std::uint32_t kGrey = 0xFF414141u;

TEST(PickerPicture, LayoutAndAPureRedPick) {
    WidgetRig rig;
    nColourPicker* picker = nullptr;
    nColourPicker* small = nullptr;
    RecordingListener listener;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        picker = new nColourPicker(CRect(10, 20, 210, 170), &listener, 3, 0x0080FF);
        small = new nColourPicker(CRect(300, 20, 360, 60), &listener, 4, 0x0080FF);
        frame.addView(picker);
        frame.addView(small);
    }));
    std::unique_ptr<CDIB> p = rig.picture(0xFF000000u);
    float h, s, v;
    rgbToHsv(0x0080FF, h, s, v);
    // Pictures hold 0xAARRGGBB while packed colours have red in the low byte, so red and blue are
    // swapped and full alpha is added: 0x0080FF becomes 0xFFFF8000. The strip's top goes through
    // HSV and may differ by a step from the swatch, which shows the stored colour.
    const std::uint32_t stripTop = 0xFF000000u | swapRedBlue(std::uint32_t(hsvToRgb(h, s, 1)));
    const CDIB* own = picker->getPicture();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getWidth(), 200);
    EXPECT_EQ(own->getHeight(), 150);
    EXPECT_EQ(picker->getDrawnColour(), 0x0080FF);
    // Coordinates are relative to the picker. Each spot is checked in the picker's own picture and
    // again at (10, 20) further on in the frame, which catches a picture that is right but copied
    // to the wrong place.
    struct Spot {
        const char* name;
        int x, y;
        std::uint32_t pixel;
    } spots[] = {
        {"corner background", 0, 0, kGrey},
        {"field top-left: hue 0, saturation 1", 1, 1, 0xFFFF0000u},
        {"field bottom: grey at brightness 1", 1, 148, 0xFFFFFFFFu},
        {"gap column", 139, 50, kGrey},
        {"field ends at column 138", 138, 1,
         0xFF000000u | swapRedBlue(std::uint32_t(hsvToRgb(137.0f * 360.0f / 138.0f, 1, 1)))},
        {"strip top: the picked colour's hue and saturation", 150, 1, stripTop},
        {"strip bottom: black", 150, 106, 0xFF000000u},
        {"between strip and swatch", 150, 115, kGrey},
        {"swatch", 170, 140, 0xFFFF8000u},
        {"last row background", 170, 149, kGrey},
        {"last column background", 199, 140, kGrey},
    };
    for (const Spot& s : spots) {
        EXPECT_EQ(own->getPixel(s.x, s.y), s.pixel) << s.name;
        EXPECT_EQ(p->getPixel(10 + s.x, 20 + s.y), s.pixel) << s.name << " on the frame";
    }
    // Too small for the layout: background only.
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 60; x += 7) EXPECT_EQ(p->getPixel(300 + x, 20 + y), kGrey);

    // A pick of pure red shows in the swatch as 0xFFFF0000.
    CPoint at(11, 21);
    // Frame point (11, 21) is picker point (1, 1), the field's hue 0 and saturation 1.
    picker->onMouseDown(at, kLButton);
    EXPECT_EQ(picker->getPickedColour(), kRed);
    p = rig.picture();
    EXPECT_EQ(picker->getDrawnColour(), kRed);
    EXPECT_EQ(p->getPixel(10 + 170, 20 + 140), 0xFFFF0000u);
    EXPECT_EQ(p->getPixel(10 + 150, 20 + 1), 0xFFFF0000u);

    // A new size gives a new picture at that size.
    picker->setViewSize(CRect(10, 20, 110, 120));
    // The picture follows the new size at the next draw, so one has to happen before getPicture is
    // asked for its width and height.
    p = rig.picture();
    ASSERT_NE(picker->getPicture(), nullptr);
    EXPECT_EQ(picker->getPicture()->getWidth(), 100);
    EXPECT_EQ(picker->getPicture()->getHeight(), 100);
    EXPECT_EQ(p->getPixel(10 + 60, 20 + 90), 0xFFFF0000u) << "swatch of the smaller picker";
}

// ---- the colour text ----------------------------------------------------------------------------

class ColourText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.open([this](qoredtest::TestEditor&, CFrame& frame) {
            text = new nColourText(CRect(10, 10, 90, 30), &listener, 12, nullptr,
                                   getTrueTypeFont("Montserrat-Bold"), 1, 12, 0x808080u, false, 1.0,
                                   0.1, 0x808080u, 0.0f, 0, false);
            frame.addView(text);
        }));
        // A packed colour has at most 24 bits, which a float holds exactly, so the casts to float
        // here and back to integer in the tests lose nothing.
        text->setValue(float(0x563412));  // red 0x12, green 0x34, blue 0x56
        rig.clearHost();
    }
    void click(std::int32_t buttons = kLButton) {
        CPoint at(50, 20);
        rig.frame().onMouseDown(at, buttons);
        rig.frame().onMouseUp(at, 0);
    }
    // Selecting everything first makes the insert replace the text the field opened with. A failed
    // assertion leaves this helper but not the test that called it.
    void type(const char* typed) {
        EntryField* field = rig.frame().getEntryField();
        ASSERT_NE(field, nullptr);
        field->selectAll();
        field->insert(typed);
    }
    // The key goes to the frame, which passes it on to the open entry field; the field then
    // commits or drops its text.
    void key(unsigned char virt) {
        VstKeyCode code{0, virt, 0};
        rig.frame().deliverKeyDown(code, "");
    }
    WidgetRig rig;
    RecordingListener listener;
    nColourText* text = nullptr;
};

TEST_F(ColourText, ShowsRedGreenBlue) {
    EXPECT_STREQ(text->getText(), "#123456");
    text->setValue(float(0xEFCDAB));
    EXPECT_STREQ(text->getText(), "#ABCDEF");
    text->setValue(0.0f);
    EXPECT_STREQ(text->getText(), "#000000");
}

TEST_F(ColourText, TypedColoursAreStoredAsPackedColours) {
    // The digits are read as one hexadecimal number in red, green, blue order and then swapped. So
    // "#ff" is 0x0000FF, pure blue, packed as 0xFF0000 and shown padded to six digits.
    struct Case {
        const char* typed;
        std::int32_t packed;
        const char* shown;
    } cases[] = {
        {"#ABCDEF", 0xEFCDAB, "#ABCDEF"},
        {"##abcdef", 0xEFCDAB, "#ABCDEF"},
        {"123456", 0x563412, "#123456"},
        {"#ff", 0xFF0000, "#0000FF"},
    };
    for (const Case& c : cases) {
        // Zero is no case's result, so each commit has to change the value.
        text->setValue(0.0f);
        listener.changes.clear();
        rig.clearHost();
        click();
        ASSERT_TRUE(text->isEntryFieldOpen()) << c.typed << ": a single click opens the field";
        type(c.typed);
        key(VKEY_RETURN);
        EXPECT_FALSE(text->isEntryFieldOpen()) << c.typed;
        EXPECT_EQ(std::int32_t(text->getValue()), c.packed) << c.typed;
        EXPECT_STREQ(text->getText(), c.shown) << c.typed;
        ASSERT_EQ(listener.changes.size(), 1u) << c.typed;
        EXPECT_EQ(std::int32_t(listener.changes[0].value), c.packed) << c.typed;
    }
}

TEST_F(ColourText, EscapeKeepsTheColour) {
    click();
    ASSERT_TRUE(text->isEntryFieldOpen());
    type("#FFFFFF");
    key(VKEY_ESCAPE);
    EXPECT_FALSE(text->isEntryFieldOpen());
    EXPECT_EQ(std::int32_t(text->getValue()), 0x563412);
    EXPECT_STREQ(text->getText(), "#123456");
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(ColourText, SuperClickIsNotTaken) {
    CPoint at(50, 20);
    // The result is "not implemented" and not "handled", which leaves the click free for whoever
    // passed it to the text.
    EXPECT_EQ(text->onMouseDown(at, kLButton | kApple), kMouseEventNotImplemented);
    EXPECT_FALSE(text->isEntryFieldOpen());
}

TEST_F(ColourText, DrawsGreyTextOnBlack) {
    std::unique_ptr<CDIB> p = rig.picture(0xFFFFFFFFu);
    EXPECT_EQ(p->getPixel(11, 11), 0xFF000000u);
    bool ink = false;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 90; ++x) {
            const std::uint32_t px = p->getPixel(x, y);
            const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            // Equal channels mean untinted grey. The limit of 0x40, half of the text's 0x80, lets
            // partly covered glyph edges count but shuts out the black ground, whose channels are
            // equal too.
            if (r > 0x40 && r == g && g == b) ink = true;
        }
    EXPECT_TRUE(ink);
}

}  // namespace
