// The menus of the element layout (page 10): each element's class, tag, entries and what each
// of its attributes visibly does, and the preset menus' name texts under their fixed tag.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ElementLayout.h"
#include "core/FrameworkTags.h"
#include "kit/gui/CFrame.h"
#include "widgets/CEQText.h"
#include "widgets/CPresetMenu.h"
#include "widgets/CPresetSubMenu.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/DynamicMenu.h"
#include "widgets/MidiPortSelectControl.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nPage.h"
#include "widgets/tiledMenu.h"

namespace {

using elementtest::as;
using elementtest::ElementLayout;
using namespace qoredtest;

// Checks, through the ElementLayout fixture, that menu elements built from a layout come out with
// the expected classes, tags, entries and colours. Elements are fetched by page number and
// rectangle, cast to the expected class and read through their getters, so a rectangle here has to
// agree with the layout's. Plain menus run through one table of cases that pairs shared checks
// with a function per element; the MIDI port row and the preset menus have tests of their own. The
// last test sets texts and a value first and then draws the page, since the picture shows the
// state at that moment.
constexpr int kMenuPage = 10;

using ElementsMenus = ElementLayout;

// The entries' titles, a separator as "-".
std::vector<std::string> titles(const COptionMenu& menu) {
    // An empty menu gives an empty list, while a menu holding one untitled entry gives a list with
    // one empty string; the cases below rely on that difference. An entry really titled "-" would
    // read the same as a separator.
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < menu.getNbEntries(); ++i)
        out.push_back(menu.getEntry(i)->isSeparator() ? "-" : menu.getEntry(i)->getTitle());
    return out;
}

using Titles = std::vector<std::string>;

TEST_F(ElementsMenus, EachMenuTakesItsClassTagEntriesAndLook) {
    // The rectangle identifies the element, not the tag: kOctave, for example, is expected of
    // three different elements. What applies to one class only goes into effect, which gets the
    // plain view and does its own cast.
    struct Case {
        const char* what;
        CRect rect;
        std::int32_t tag;
        std::function<void(CView*)> effect;
    };
    const Case cases[] = {
        {"nOptionMenu: entries from text, a dash a separator", CRect(20, 20, 180, 40), kSemitone,
         [](CView* view) {
             auto* menu = as<nOptionMenu>(view);
             ASSERT_NE(menu, nullptr);
             // The separator takes up an index of its own, so "Three" is entry 3, not 2.
             EXPECT_EQ(titles(*menu), (Titles{"One", "Two", "-", "Three"}));
             EXPECT_EQ(menu->getAlignment(), 1);
             EXPECT_EQ(menu->getColour(), 0xFF8BAFC6u);
             EXPECT_EQ(menu->getTextSize(), 14);
             EXPECT_EQ(menu->getStyle(), 0x8000);
             EXPECT_EQ(menu->getEditor(), nullptr);
             // Colours are compared as whole numbers. This one and the glyph colour have a zero
             // top byte, unlike the 0xFF of the text colour above, so a getter that filled in the
             // top byte would fail here.
             EXPECT_EQ(menu->getDisabledColour(), 0x8B3A0Fu);
             EXPECT_EQ(menu->getGlyphColour(), 0x5785A6u);
             EXPECT_FALSE(menu->getShowGlyph());
         }},
        {"nOptionMenu without text: one empty entry", CRect(200, 20, 360, 40), kCoarse,
         [](CView* view) {
             auto* menu = as<nOptionMenu>(view);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(titles(*menu), (Titles{""}));
             EXPECT_EQ(menu->getAlignment(), 0);
         }},
        {"DynamicMenu showTriangle: the menu tag, the triangle in 0xFFBE8F57",
         CRect(20, 60, 180, 80), kOctave,
         [](CView* view) {
             auto* menu = as<DynamicMenu>(view);
             ASSERT_NE(menu, nullptr);
             // The menu tag is separate from the control's own tag: the loop below checks kOctave
             // on this same element.
             EXPECT_EQ(menu->getMenuTag(), kGUIPresetMenu);
             EXPECT_TRUE(menu->getShowTriangle());
             EXPECT_EQ(menu->getTriangleColour(), 0xFFBE8F57u);
             EXPECT_EQ(menu->getNumberColour(), 0xFF8BAFC6u);
             EXPECT_EQ(menu->getTextSize(), 14);
             EXPECT_EQ(menu->getAlignment(), 0);
         }},
        {"DynamicMenu naming no identifier: menu tag -1, no triangle", CRect(200, 60, 360, 80),
         kOctave,
         [](CView* view) {
             auto* menu = as<DynamicMenu>(view);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(menu->getMenuTag(), -1);
             EXPECT_FALSE(menu->getShowTriangle());
             EXPECT_EQ(menu->getAlignment(), 2);
         }},
        {"DynamicHeaderMenu: large size, colours swapped", CRect(380, 60, 540, 80), kSemitone,
         [](CView* view) {
             auto* menu = as<DynamicMenu>(view);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(menu->getMenuTag(), kGUIABMenu);
             // One above the 14 of the plain DynamicMenu. The number and triangle colours that
             // follow are the same two values as in that case, exchanged.
             EXPECT_EQ(menu->getTextSize(), 15);
             EXPECT_EQ(menu->getNumberColour(), 0xFFBE8F57u);
             EXPECT_TRUE(menu->getShowTriangle());
             EXPECT_EQ(menu->getTriangleColour(), 0xFF8BAFC6u);
         }},
        {"tiledMenu: entries and labels from text, inverted", CRect(20, 100, 100, 120), kCoarse,
         [](CView* view) {
             auto* menu = as<tiledMenu>(view);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(titles(*menu), (Titles{"Lo", "Hi"}));
             // Labels are held apart from the entry titles and differ from them only in case, so
             // mixing up the two lists would show.
             EXPECT_EQ(menu->getLabels(), (Titles{"LO", "HI"}));
             EXPECT_TRUE(menu->isInverted());
         }},
        {"tiledSCMenu: with MIDI", CRect(120, 100, 200, 120), kSwitch,
         [](CView* view) {
             // Both this case and the next expect class tiledSCMenu; what tells them apart is the
             // third entry, "MIDI".
             auto* menu = as<tiledSCMenu>(view);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(titles(*menu), (Titles{"Int", "Ext", "MIDI"}));
         }},
        {"tiledSCMenuNM: without MIDI", CRect(220, 100, 300, 120), kSwitch,
         [](CView* view) {
             auto* menu = as<tiledSCMenu>(view);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(titles(*menu), (Titles{"Int", "Ext"}));
         }},
        {"SOptionMenu: entries from txt, not text; the alternative tag", CRect(320, 100, 400, 120),
         kOctave,
         [](CView* view) {
             auto* menu = as<tiledSOptionMenu>(view);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(titles(*menu), (Titles{"A", "B", "C"}));
             EXPECT_EQ(menu->getAltTag(), kGUIABMenuAlt);
         }},
        {"CopyToMenu: entries from txt, not text", CRect(420, 100, 500, 120), kGUICopyTo,
         [](CView* view) {
             auto* menu = as<tiledCopyToMenu>(view);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(titles(*menu), (Titles{"Part 1", "Part 2"}));
         }},
        {"CPresetSubMenu: an empty menu of style 0 with no folder", CRect(380, 180, 540, 200),
         kGUIPresetMenu,
         [](CView* view) {
             auto* menu = as<nQorPresetSubMenu>(view);
             ASSERT_NE(menu, nullptr);
             // No entries at all, unlike the nOptionMenu without text, which has one empty entry.
             EXPECT_EQ(menu->getNbEntries(), 0);
             EXPECT_EQ(menu->getStyle(), 0);
             EXPECT_TRUE(menu->getFolderPath().empty());
         }},
    };
    // A failed ASSERT inside effect leaves only that function, so the remaining cases still run. A
    // failed ASSERT in the loop body ends the whole test and leaves the later cases unchecked. The
    // trace adds the case's description to failures from either place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CView* view = element(kMenuPage, c.rect);
        ASSERT_NE(view, nullptr);
        auto* control = as<CControl>(view);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getTag(), c.tag);
        c.effect(view);
    }
}

TEST_F(ElementsMenus, MidiPortSelectIsACaptionedRowWithoutAPortMenuYet) {
    auto* row = elementAs<MidiPortSelectControl>(kMenuPage, CRect(20, 140, 360, 160));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getTag(), kSwitch);
    EXPECT_EQ(row->getMenu(), nullptr);
    EXPECT_EQ(row->getColonX(), 120.0f);
    ASSERT_NE(row->getCaption(), nullptr);
    EXPECT_EQ(row->getCaption()->getText(), "Port  :");
    // The caption's rectangle starts at 0, 0 although the row starts at 20, 140, so it is relative
    // to the row. It fills the row's height, 160 - 140 = 20, and ends at x 120, where the colon
    // stands.
    EXPECT_EQ(row->getCaption()->getViewSize(), CRect(0, 0, 120, 20));
}

// Both preset menus show the preset's name under kGUIPresetName, whatever the element's tag.
TEST_F(ElementsMenus, PresetMenusShowTheNameUnderTheFixedTag) {
    auto* strip = elementAs<CPresetMenu>(kMenuPage, CRect(20, 180, 100, 200));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getTag(), kLevel);
    EXPECT_EQ(strip->getStyle(), 0x400);
    EXPECT_NE(strip->getBackground(), nullptr);
    EXPECT_FALSE(strip->isHighlightOn());
    EXPECT_EQ(strip->getHighlightColour(), CColor(0, 0, 0, 255));
    CEQText* name = strip->getNameText();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getTag(), kGUIPresetName);
    // Whole rectangles are compared, so the name text must match the menu in position as well as
    // size.
    EXPECT_EQ(name->getViewSize(), strip->getViewSize());
    EXPECT_EQ(name->getColour(), 0xC0C0C0u);
    EXPECT_FALSE(name->getNumberSplit());
    EXPECT_GT(name->getStripFont().getGlyphCount(), 0);  // cut from the "font" bitmap

    auto* tt = elementAs<CTTPresetMenu>(kMenuPage, CRect(200, 180, 360, 200));
    ASSERT_NE(tt, nullptr);
    EXPECT_EQ(tt->getTag(), kSemitone);
    EXPECT_EQ(tt->getStyle(), 0x400);
    EXPECT_EQ(tt->getBackground(), nullptr);
    EXPECT_FALSE(tt->isHighlightOn());
    CTTText* ttName = tt->getNameText();
    ASSERT_NE(ttName, nullptr);
    EXPECT_EQ(ttName->getTag(), kGUIPresetName);
    EXPECT_EQ(ttName->getViewSize(), tt->getViewSize());
    EXPECT_EQ(ttName->getEditor(), nullptr);
    EXPECT_EQ(ttName->getAlignment(), 1);
    EXPECT_EQ(ttName->getTextSize(), 9);
    EXPECT_EQ(ttName->getNumberColour(), 0x87A7BFu);
    EXPECT_EQ(ttName->getUnitColour(), 0x2E6288u);
    EXPECT_EQ(ttName->getCoarseScale(), 1.0);
    // An exact comparison with the double 0.1; a float 0.1f widened to double would not be equal.
    EXPECT_EQ(ttName->getFineScale(), 0.1);
    EXPECT_EQ(ttName->getStepSize(), 0.0f);
    EXPECT_FALSE(ttName->getNumberSplit());

    // A name set on either menu is what its name text shows.
    strip->setText("Warm Pad");
    tt->setText("Warm Pad");
    // name and ttName were fetched before setText, so the new name must arrive in those same text
    // objects. STREQ compares the characters, where EXPECT_EQ would compare pointers.
    EXPECT_STREQ(name->getText(), "Warm Pad");
    EXPECT_STREQ(ttName->getText(), "Warm Pad");
}

TEST_F(ElementsMenus, PictureOfThePage) {
    // An element that is missing or of another class is skipped here without a failure; the tests
    // above are the ones that check for it.
    if (auto* strip = dynamic_cast<CPresetMenu*>(element(kMenuPage, CRect(20, 180, 100, 200))))
        strip->setText("Warm Pad");
    if (auto* tt = dynamic_cast<CTTPresetMenu*>(element(kMenuPage, CRect(200, 180, 360, 200))))
        tt->setText("Warm Pad");
    // The editor has sent no values yet: choose an entry so the menu shows a title.
    if (auto* menu = dynamic_cast<nOptionMenu*>(element(kMenuPage, CRect(20, 20, 180, 40))))
        menu->setValue(3.0f);
    const auto image = picture(kMenuPage, "elements-menus.png");
    // Only the existence of an image is checked; its content is not compared with anything.
    ASSERT_NE(image, nullptr);
}

}  // namespace
