// The name texts, tooltips and menus as the layout's elements (and their compound owners) make
// them: each construction gives its row's defaults.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "WidgetRig.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CNameTTText.h"
#include "widgets/DynamicMenu.h"
#include "widgets/MouseoverTooltip.h"
#include "widgets/SliderTooltip.h"
#include "widgets/nSnappedTTText.h"

namespace {

// Builds each kind of name text, tooltip and menu the way the layout does and compares its
// starting state with a table. Each table row pairs a function that makes the control with the
// values expected from it, and one loop makes the control, reads it back through the getters of
// the common text class and deletes it. Settings that only some classes have are checked after the
// loop on separately made controls. The editor has to be opened before anything else, because the
// text sizes that the controls take over are set there.
constexpr std::uint32_t kValueColour = 0xFF8BAFC6u;
constexpr std::uint32_t kGold = 0xFFBE8F57u;

// One row's expected state, with its fields in the order in which the table's braces fill them. A
// new field must therefore be added to every row at the same place.
struct Expected {
    std::string font;
    std::int32_t alignment;
    std::int32_t size;
    std::uint32_t colour;
    std::uint32_t unitColour;
    bool twoPart;
    bool numberSplit;
    bool disabled;
    bool visible;
    // The tooltips expect -1 here, since their constructors are given no tag.
    std::int32_t tag;
    // The name passed to isTypeOf. Both menu makers expect the same one, because they build the
    // same class with different settings.
    const char* className;
};

TEST(NameElements, ConstructorsGiveTheRowDefaults) {
    widgettest::WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));  // sets the text sizes
    VGEditor* ed = &rig.editor();
    const CRect r(0, 0, 100, 20);
    const std::int32_t standard = std::int32_t(standardTextSize.load());
    const std::int32_t large = std::int32_t(largeTextSize.load());
    // The rows below spell out 14 and 15, so a changed text size stops the test here instead of
    // failing row after row.
    ASSERT_EQ(standard, 14);
    ASSERT_EQ(large, 15);

    const struct {
        const char* row;
        // Returns the common base class so that makers of different types fit into one table. Each
        // call builds a new control, which the caller must delete.
        std::function<CTTText*()> make;
        Expected expected;
    } rows[] = {
        {"TextParam align 2",
         [&] { return makeTextParamElement(r, nullptr, 4, ed, 2); },
         {"Montserrat-Bold", 2, 14, kValueColour, 0x2E6288u, true, false, false, true, 4,
          "CNameTTText"}},
        {"DynamicMenu",
         [&] { return makeDynamicMenuElement(r, nullptr, 4, 77, ed, 1, false); },
         {"Montserrat-Bold", 1, 14, kValueColour, 0x2E6288u, true, false, false, true, 4,
          "DynamicMenu"}},
        {"DynamicHeaderMenu",
         [&] { return makeDynamicHeaderMenuElement(r, nullptr, 4, 77, ed, 0, true); },
         {"Montserrat-Bold", 0, 15, kGold, 0x2E6288u, true, false, false, true, 4, "DynamicMenu"}},
        {"MouseoverTooltip",
         [&] { return new MouseoverTooltip(r, nullptr, ed, getTrueTypeFont("OpenSans-Regular")); },
         {"OpenSans-Regular", 0, 14, 0xFFFFFFFFu, 0x2E6288u, true, false, true, false, -1,
          "MouseoverTooltip"}},
        {"SliderTooltip",
         [&] { return new SliderTooltip(r, nullptr, ed, getTrueTypeFont("OpenSans-Regular")); },
         {"OpenSans-Regular", 1, 14, 0xFFFFFFFFu, 0x2E6288u, true, false, true, false, -1,
          "SliderTooltip"}},
        {"multi-line name (compound)",
         [&] {
             // The multi-line text gets its size from the caller, unlike the tooltips, which are
             // given none and still come out at 14.
             return new CMultiLineNameTTText(r, nullptr, 4, ed, getTrueTypeFont("Montserrat-Bold"),
                                             nullptr, standard, 3);
         },
         {"Montserrat-Bold", 0, 14, kValueColour, 0x2E6288u, true, false, false, true, 4,
          "CMultiLineNameTTText"}},
        {"snapped text (dual compound)",
         [&] {
             // The only row with a number split and without the two-part form. Its second tag,
             // toggle flag and steps are read back at the end of the test.
             return new nSnappedTTText(r, nullptr, 4, 9, ed, getTrueTypeFont("Montserrat-Bold"),
                                       true, 0.25f, 4);
         },
         {"Montserrat-Bold", 1, 14, kValueColour, 0xFF4CA0DFu, false, true, false, true, 4,
          "nSnappedTTText"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        std::unique_ptr<CTTText> control(row.make());
        const Expected& e = row.expected;
        // Must stop the test on failure, because the next line follows the pointer.
        ASSERT_NE(control->getTextFont(), nullptr);
        EXPECT_EQ(control->getTextFont()->name, e.font);
        EXPECT_EQ(control->getAlignment(), e.alignment);
        EXPECT_EQ(control->getTextSize(), e.size);
        EXPECT_EQ(control->getNumberColour(), e.colour);
        EXPECT_EQ(control->getUnitColour(), e.unitColour);
        EXPECT_EQ(control->isTwoPart(), e.twoPart);
        EXPECT_EQ(control->getNumberSplit(), e.numberSplit);
        EXPECT_EQ(control->isDisabled(), e.disabled);
        // Keyboard focus is the exact opposite of disabled, so the two tooltips are the rows that
        // refuse it.
        EXPECT_EQ(control->wantsFocus(), !e.disabled);
        EXPECT_EQ(control->isVisible(), e.visible);
        EXPECT_EQ(control->getTag(), e.tag);
        // The drag scales are the same for every row, which is why they are not in the table.
        EXPECT_DOUBLE_EQ(control->getCoarseScale(), 1.0);
        EXPECT_DOUBLE_EQ(control->getFineScale(), 0.1);
        EXPECT_TRUE(control->isTypeOf(e.className));
        EXPECT_TRUE(control->isTypeOf("CControl"));
        EXPECT_TRUE(control->isTypeOf("CView"));
        // A class outside the chain must be refused. Without this, an isTypeOf that accepts any
        // name would pass.
        EXPECT_FALSE(control->isTypeOf("CTagUpdate"));
    }

    // What only some rows set.
    std::unique_ptr<DynamicMenu> menu(makeDynamicMenuElement(r, nullptr, 4, 77, ed, 1, true));
    // The menu tag is separate from the control's own tag, which is 4 in these rows.
    EXPECT_EQ(menu->getMenuTag(), 77);
    EXPECT_TRUE(menu->getShowTriangle());
    // The triangle takes the colour that the text does not have: gold beside value-coloured text
    // here, and the value colour beside the gold header below.
    EXPECT_EQ(menu->getTriangleColour(), kGold);
    // The maker leaves the wheel off, so an owner that wants wheel steps has to turn it on.
    EXPECT_TRUE(menu->getWheelOff());
    std::unique_ptr<DynamicMenu> plain(makeDynamicMenuElement(r, nullptr, 4, 77, ed, 1, false));
    EXPECT_FALSE(plain->getShowTriangle());
    std::unique_ptr<DynamicMenu> header(
        makeDynamicHeaderMenuElement(r, nullptr, 4, 77, ed, 0, true));
    EXPECT_EQ(header->getTriangleColour(), kValueColour);

    std::unique_ptr<MouseoverTooltip> tip(
        new MouseoverTooltip(r, nullptr, ed, getTrueTypeFont("OpenSans-Regular")));
    EXPECT_EQ(tip->getLineCount(), 2);
    EXPECT_EQ(tip->getShownTag(), -1);

    std::unique_ptr<nSnappedTTText> snapped(new nSnappedTTText(
        r, nullptr, 4, 9, ed, getTrueTypeFont("Montserrat-Bold"), true, 0.25f, 4));
    // These read back the constructor arguments: second tag 9, toggling on, and four steps of
    // 0.25, which together span 1.0.
    EXPECT_EQ(snapped->getSecondTag(), 9);
    EXPECT_TRUE(snapped->getToggleWithLast());
    EXPECT_FLOAT_EQ(snapped->getStepSize(), 0.25f);
    EXPECT_EQ(snapped->getStepCount(), 4);
    EXPECT_FLOAT_EQ(snapped->getFreeValue(), -1.0f);
}

}  // namespace
