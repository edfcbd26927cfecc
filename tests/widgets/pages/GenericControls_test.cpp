// The generic page's controls: the parameter name and the value text in a strip's pixel font,
// and the dial drawn with points.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/PixelProbe.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "widgets/CLineDial.h"
#include "widgets/CParamName.h"
#include "widgets/CText.h"

using namespace pixelprobe;

namespace {

// A strip of the 70 glyphs, each 4 pixels of white ink in a 7-pixel cell, 9 rows: every
// character is 5 pixels wide with its spacing.
std::unique_ptr<CDIB> makeStrip() {
    auto strip = std::make_unique<CDIB>(7 * 70, 9, true);
    for (int i = 0; i < 70; ++i)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 9; ++y) strip->setPixel(i * 7 + x, y, 0xFFFFFFFFu);
    return strip;
}

// Columns of the picture in the row that have any red ink.
int inkedColumns(const CDIB& picture, int y, int from, int to) {
    int count = 0;
    for (int x = from; x < to; ++x) count += red(picture.getPixel(x, y)) > 0x80 ? 1 : 0;
    return count;
}

TEST(CParamName, ANameTooWideForTheCellIsCutAtItsEndAndLosesATrailingPoint) {
    auto strip = makeStrip();
    StripFont font(strip.get());
    struct Case {
        const char* name;
        int width;
        const char* shown;
    };
    const Case cases[] = {
        {"Level", 40, "Level"},        // 25 pixels: fits
        {"ABCDEFGH", 40, "ABCDEFGH"},  // exactly 40
        {"ABCDEFGHI", 40, "ABCDEFGH"},
        {"ABCDEFG.XYZ", 40, "ABCDEFG"},  // the cut ends in a point: it goes too
        {"Vol.", 40, "Vol"},
        {"A B", 10, "A "},  // "A " is 9 wide: a space is kept like any character
        {"ABC", 3, ""},
        {"", 40, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitStripText(font, c.name, c.width), c.shown);
    }
}

TEST(CParamName, TakesTheEditorsNameAndDrawsItCentredInWhite) {
    widgettest::WidgetRig rig;
    auto strip = makeStrip();
    CParamName* name = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& editor, CFrame& frame) {
        name = new CParamName(CRect(10, 10, 50, 20), nullptr, qoredtest::kLevel, strip.get(), 0,
                              &editor);
        frame.addView(name);
    }));
    EXPECT_EQ(name->getName(), "Level");
    EXPECT_TRUE(name->isTypeOf("CParamName"));
    EXPECT_FALSE(name->isTypeOf("nControl"));

    auto picture = rig.picture(0xFF000000u);
    // 25 pixels of glyphs (20 of ink) centred in 40: from x 10 + 7; rows from y 10 + 0.
    EXPECT_EQ(inkedColumns(*picture, 14, 10, 50), 20);
    EXPECT_GT(red(picture->getPixel(17, 14)), 0xF0);
    EXPECT_EQ(red(picture->getPixel(16, 14)), 0);
    EXPECT_EQ(red(picture->getPixel(41, 14)), 0);  // the spacing after the last glyph

    // A copy has a font and images of its own and keeps the name.
    std::unique_ptr<CView> copy(name->newCopy());
    auto* copied = dynamic_cast<CParamName*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getName(), "Level");
    EXPECT_NE(&copied->getFont(), &name->getFont());
    EXPECT_NE(copied->getCanvas(), name->getCanvas());
    rig.frame().removeAll();
}

class CTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        strip = makeStrip();
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& editor, CFrame& frame) {
            text = new CText(CRect(10, 70, 50, 80), qoredtest::kLevel, strip.get(), 0, &editor);
            frame.addView(text);
        }));
        rig.clearHost();
    }
    void TearDown() override { rig.frame().removeAll(); }

    CMouseEventResult click(std::int32_t buttons) {
        CPoint where(20, 75);
        return rig.frame().onMouseDown(where, buttons);
    }
    void key(unsigned char virt, const std::string& typed = {}) {
        VstKeyCode code{};
        code.virt = virt;
        rig.frame().deliverKeyDown(code, typed);
    }
    std::string editorText() {
        char buffer[256] = {};
        rig.editor().getParameterDisplayText(qoredtest::kLevel, buffer, sizeof buffer, 0, -1);
        return buffer;
    }

    widgettest::WidgetRig rig;
    std::unique_ptr<CDIB> strip;
    CText* text = nullptr;
};

TEST_F(CTextTest, ASingleClickDoesNothingAndADoubleClickOpensTheField) {
    EXPECT_EQ(std::string(text->getText()), editorText());
    EXPECT_EQ(click(kLButton), kMouseEventNotHandled);
    EXPECT_FALSE(text->isEntryFieldOpen());
    EXPECT_TRUE(rig.gestures().empty());

    EXPECT_EQ(click(kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(text->isEntryFieldOpen());
    EXPECT_EQ(rig.frame().getFocusView(), text);
    // A second double click while it is open is not taken again.
    CPoint where(20, 75);
    EXPECT_EQ(text->onMouseDown(where, kLButton | kDoubleClick), kMouseEventNotHandled);
    key(VKEY_ESCAPE);
    EXPECT_FALSE(text->isEntryFieldOpen());
}

TEST_F(CTextTest, ReturnSetsTheParameterFromTheTypedTextThroughTheEditor) {
    click(kLButton | kDoubleClick);
    key(0, "0");
    key(0, ".");
    key(0, "2");
    key(0, "5");
    key(VKEY_RETURN);
    EXPECT_FALSE(text->isEntryFieldOpen());
    EXPECT_EQ(rig.frame().getFocusView(), nullptr);
    EXPECT_FLOAT_EQ(rig.product.plug->getParameter(qoredtest::kLevel), 0.25f);
    const auto gestures = rig.gestures();
    ASSERT_FALSE(gestures.empty());
    EXPECT_EQ(gestures.front(), "beginEdit " + std::to_string(qoredtest::kLevel));
    EXPECT_EQ(gestures.back(), "endEdit " + std::to_string(qoredtest::kLevel));
}

// Text that is no number changes nothing and sends nothing; the field shows the editor's text of
// the value again, not what was typed.
TEST_F(CTextTest, ReturnWithTextThatIsNoNumberKeepsTheValueAndShowsItsText) {
    rig.product.plug->setParameter(qoredtest::kLevel, 0.5f);
    text->setValue(0.5f);
    rig.clearHost();
    click(kLButton | kDoubleClick);
    key(0, "a");
    key(0, "b");
    key(0, "c");
    key(VKEY_RETURN);
    EXPECT_FALSE(text->isEntryFieldOpen());
    EXPECT_FLOAT_EQ(rig.product.plug->getParameter(qoredtest::kLevel), 0.5f);
    EXPECT_EQ(std::string(text->getText()), editorText());
    for (const std::string& call : rig.gestures(true))
        EXPECT_NE(call.rfind("automate", 0), 0u) << call;
}

TEST_F(CTextTest, LeavingWithoutReturnShowsTheEditorsTextAgain) {
    const float before = rig.product.plug->getParameter(qoredtest::kLevel);
    click(kLButton | kDoubleClick);
    key(0, "9");
    key(VKEY_ESCAPE);
    EXPECT_FALSE(text->isEntryFieldOpen());
    EXPECT_EQ(rig.product.plug->getParameter(qoredtest::kLevel), before);
    EXPECT_EQ(std::string(text->getText()), editorText());
    EXPECT_TRUE(text->isDirty());

    // A later loss of focus with no field open does not replay the earlier entry.
    click(kLButton | kDoubleClick);
    key(0, "0");
    key(VKEY_RETURN);
    rig.product.plug->setParameter(qoredtest::kLevel, 0.75f);
    text->looseFocus();
    EXPECT_EQ(rig.product.plug->getParameter(qoredtest::kLevel), 0.75f);
}

TEST_F(CTextTest, SetValueShowsTheEditorsDisplayTextInThePixelFont) {
    rig.product.plug->setParameter(qoredtest::kLevel, 1.0f);
    text->setValue(1.0f);
    EXPECT_EQ(std::string(text->getText()), editorText());
    auto picture = rig.picture(0xFF000000u);
    EXPECT_GT(inkedColumns(*picture, 74, 10, 50), 0);
}

TEST(CLineDial, ThePointerRunsFromTheLowerLeftOverTheTopToTheLowerRight) {
    struct Case {
        float value;
        float dx, dy;  // the pointer's direction in pixels (y down)
    };
    const float d = std::sqrt(0.5f);
    for (const Case& c : {Case{0.0f, -d, d}, Case{0.5f, 0.0f, -1.0f}, Case{1.0f, d, d},
                          Case{0.25f, -0.92388f, -0.38268f}}) {  // 112.5 degrees
        SCOPED_TRACE(c.value);
        CDIB target(60, 60, false);
        target.fill(0xFF000000u);
        COffscreenContext context(&target);
        CLineDial dial(CRect(10, 10, 50, 50), nullptr, 1);  // centre (30, 30), radius 18
        dial.setValue(c.value);
        dial.draw(&context);
        EXPECT_FALSE(dial.isDirty());
        auto at = [&](float distance) {
            return target.getPixel(int(std::lround(30 + c.dx * distance)),
                                   int(std::lround(30 + c.dy * distance)));
        };
        EXPECT_GT(red(at(8)), 0xC0);
        EXPECT_GT(red(at(14)), 0xC0);
        EXPECT_LT(red(at(-8)), 0x40);  // nothing on the other side of the centre
    }
    // The track: grey on the circle at the top, nothing in the gap at the bottom.
    CDIB target(60, 60, false);
    target.fill(0xFF000000u);
    COffscreenContext context(&target);
    CLineDial dial(CRect(10, 10, 50, 50), nullptr, 1);
    dial.setValue(0.0f);
    dial.draw(&context);
    EXPECT_GT(red(target.getPixel(30, 12)), 0x30);
    EXPECT_EQ(red(target.getPixel(30, 48)), 0);
}

}  // namespace
