// The parameter compounds of the element layout (pages 1 and 2): each element's class, tag and
// what each of its attributes visibly does to the row, block or filter block it builds.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ElementLayout.h"
#include "core/FrameworkTags.h"
#include "kit/gui/CControl.h"
#include "widgets/CNameTTText.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/ControlBlock.h"
#include "widgets/DynamicMenu.h"
#include "widgets/LineFader.h"
#include "widgets/nLinkButton.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nPage.h"
#include "widgets/nQorControlText.h"
#include "widgets/nQorDualControlText.h"
#include "widgets/nSnappedTTText.h"

namespace {

using elementtest::as;
using elementtest::ElementLayout;
using namespace qoredtest;

// The step data of the test product's parameters as its plug-in object maps them: Semitone
// 0..24 in ones (25 values, one step 1/25 of the range), Coarse -24..24 in sixes (9 values, one
// step 6/49), Level without steps.
constexpr float kSemitoneStep = 1.0f / 25.0f;
// From 0 to 24 in ones, both ends included, makes 25 values.
constexpr std::int32_t kSemitoneSteps = 25;
// From -24 to 24, both ends included, there are 49 whole numbers, so a stride of 6 is 6/49 of the
// range.
constexpr float kCoarseStep = 6.0f / 49.0f;
// The stops are counted with both ends: 48 / 6 + 1 = 9.
constexpr std::int32_t kCoarseSteps = 9;

using ElementsCompound = ElementLayout;

// The value control of a row as T (fails when it is another class).
template <typename T>
T* valueOf(CView* row) {
    // Two class checks in a row: the row must be an nQorControlText, and its value control must be
    // a T. Either failure gives null, so callers test the result before using it.
    auto* text = as<nQorControlText>(row);
    return text ? as<T>(text->getValueControl()) : nullptr;
}

std::string captionOf(CView* row) {
    auto* text = as<nQorControlText>(row);
    // A row of another class or one without a caption label gives an empty string, which then
    // fails the caller's comparison instead of crashing.
    return text && text->getCaptionLabel() ? text->getCaptionLabel()->getText() : "";
}

void expectStep(CTTText* text, float step, std::int32_t steps) {
    // A null text ends only this helper; the calling test goes on.
    ASSERT_NE(text, nullptr);
    // The step is the result of a division, so it is compared with float tolerance. The count is a
    // whole number and must match exactly.
    EXPECT_FLOAT_EQ(text->getStepSize(), step);
    EXPECT_EQ(text->getStepCount(), steps);
}

// Each row is found by its rectangle on page 1. The loop checks what all rows share, a value
// control with the right tag, and then hands the row to its effect.
TEST_F(ElementsCompound, EachRowTakesItsKindCaptionStepAndTexts) {
    struct Case {
        const char* what;
        CRect rect;
        std::int32_t tag;  // of the value control
        std::function<void(CView*)> effect;
    };
    const Case cases[] = {
        {"ControlText: a value text, unit in the number colour, the tag's step",
         CRect(20, 20, 360, 40), kSemitone,
         [](CView* row) {
             auto* text = valueOf<CTTText>(row);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->getNumberColour(), 0xFF8BAFC6u);
             // With no unit attribute the unit shares the number's colour; the next row, with unit
             // 1, gives it the accent colour.
             EXPECT_EQ(text->getUnitColour(), 0xFF8BAFC6u);
             EXPECT_EQ(text->getTextSize(), 14);
             EXPECT_FALSE(text->getToggleWithLast());
             expectStep(text, kSemitoneStep, kSemitoneSteps);
             // The row adds two spaces and a colon to the caption written in the layout.
             EXPECT_EQ(captionOf(row), "Semitone  :");
         }},
        {"ControlText unit 1: the unit in the accent colour", CRect(20, 50, 360, 70), kSemitone,
         [](CView* row) {
             auto* text = valueOf<CTTText>(row);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->getUnitColour(), 0xFF4CA0DFu);
         }},
        {"ControlText unit 2: the kind as given, an on/off button", CRect(20, 80, 360, 100),
         kSwitch,
         [](CView* row) {
             auto* button = valueOf<CTextValueButton>(row);
             ASSERT_NE(button, nullptr);
             EXPECT_STREQ(button->getText(), "OFF");
             EXPECT_STREQ(button->getOnText(), "ON");
         }},
        {"ControlText over a stepless tag: step 0.0, no steps; the name as caption; toggle-off",
         CRect(20, 110, 360, 130), kLevel,
         [](CView* row) {
             auto* text = valueOf<CTTText>(row);
             expectStep(text, 0.0f, 0);
             EXPECT_TRUE(text->getToggleWithLast());
             // With no caption in the layout the parameter's name is used, and it gets the same
             // two spaces and colon.
             EXPECT_EQ(captionOf(row), "LEVEL  :");
         }},
        {"controltext (lower case): built, colon at colonXPos", CRect(20, 140, 360, 160), kOctave,
         [](CView* row) {
             auto* text = as<nQorControlText>(row);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->getColonX(), 100.0f);
             // Child rectangles are relative to the row, so they start at 0 although the row lies
             // at x 20 on the page. The caption fills the space up to the colon at 100, and the
             // value starts 6 further on, at 106.
             EXPECT_EQ(text->getCaptionLabel()->getViewSize(), CRect(0, 0, 100, 20));
             EXPECT_EQ(text->getValueControl()->getViewSize().left, 106);
         }},
        {"ControlNameText: a name text with the tag's step", CRect(20, 170, 360, 190), kCoarse,
         [](CView* row) { expectStep(valueOf<CNameTTText>(row), kCoarseStep, kCoarseSteps); }},
        {"MultiLineControlNameText: lines as the step count, no step", CRect(20, 200, 360, 260),
         kCoarse,
         [](CView* row) {
             auto* text = valueOf<CMultiLineNameTTText>(row);
             ASSERT_NE(text, nullptr);
             // The step count carries the number of lines in this kind. The tag is kCoarse, which
             // elsewhere gives 6/49 and 9, yet the step here must be 0 and the count 3.
             EXPECT_EQ(text->getLineCount(), 3);
             EXPECT_EQ(text->getStepSize(), 0.0f);
         }},
        {"ControlButton: off and on texts from text", CRect(420, 20, 760, 40), kSwitch,
         [](CView* row) {
             auto* button = valueOf<CTextValueButton>(row);
             ASSERT_NE(button, nullptr);
             EXPECT_STREQ(button->getText(), "MUTE");
             EXPECT_STREQ(button->getOnText(), "LIVE");
         }},
        {"ControlMenu showTriangle style 5 fontsize 12: kind 0x0005000E", CRect(420, 50, 760, 70),
         kSemitone,
         [](CView* row) {
             auto* menu = valueOf<nOptionMenu>(row);
             ASSERT_NE(menu, nullptr);
             // The style travels in the upper half of the row's kind: 0x0005000E shifted right by
             // 16 is 5.
             EXPECT_EQ(menu->getStyle(), 5);
             EXPECT_TRUE(menu->getShowGlyph());
             EXPECT_EQ(menu->getTextSize(), 12);
             // An assertion, because entry 2 is read next and exists only if there are at least
             // three; entries count from 0.
             ASSERT_EQ(menu->getNbEntries(), 3);
             EXPECT_EQ(menu->getEntry(2)->getTitle(), "High");
         }},
        {"ControlMenu without fontsize or style: the standard size, the default style",
         CRect(420, 80, 760, 100), kCoarse,
         [](CView* row) {
             auto* menu = valueOf<nOptionMenu>(row);
             ASSERT_NE(menu, nullptr);
             // A menu without a style attribute has 0x8000, not 0.
             EXPECT_EQ(menu->getStyle(), 0x8000);
             EXPECT_FALSE(menu->getShowGlyph());
             EXPECT_EQ(menu->getTextSize(), 14);
             ASSERT_EQ(menu->getNbEntries(), 3);
             // The separator takes an index of its own, so the second choice of this menu is entry
             // 2. The picture test below relies on that when it picks a value.
             EXPECT_TRUE(menu->getEntry(1)->isSeparator());
         }},
        {"CONTROLMENU (upper case), showTriangle written bare", CRect(420, 110, 760, 130), kOctave,
         [](CView* row) {
             auto* menu = valueOf<nOptionMenu>(row);
             ASSERT_NE(menu, nullptr);
             EXPECT_TRUE(menu->getShowGlyph());
             EXPECT_EQ(menu->getStyle(), 0x8000);
         }},
        {"DynamicControlMenu: the menu tag buildMenuTag names", CRect(420, 140, 760, 160), kOctave,
         [](CView* row) {
             auto* menu = valueOf<DynamicMenu>(row);
             ASSERT_NE(menu, nullptr);
             // The attribute holds an identifier's name, which is turned into the tag number. The
             // next row writes a name that matches no identifier and gets -1.
             EXPECT_EQ(menu->getMenuTag(), kGUIPresetMenu);
         }},
        {"DynamicControlMenu naming no identifier: menu tag -1", CRect(420, 170, 760, 190), kOctave,
         [](CView* row) {
             auto* menu = valueOf<DynamicMenu>(row);
             ASSERT_NE(menu, nullptr);
             EXPECT_EQ(menu->getMenuTag(), -1);
         }},
        {"ControlFader: a line fader", CRect(420, 200, 760, 220), kLevel,
         [](CView* row) {
             auto* fader = valueOf<SLineFader>(row);
             ASSERT_NE(fader, nullptr);
             EXPECT_FALSE(fader->isBipolar());
         }},
        {"ControlFader bipolar", CRect(420, 230, 760, 250), kCoarse,
         [](CView* row) {
             auto* fader = valueOf<SLineFader>(row);
             ASSERT_NE(fader, nullptr);
             EXPECT_TRUE(fader->isBipolar());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CView* row = element(1, c.rect);
        ASSERT_NE(row, nullptr);
        auto* text = as<nQorControlText>(row);
        ASSERT_NE(text, nullptr);
        // A missing value control is caught here, apart from the check below for one that is not a
        // CControl, so the message tells which it was.
        ASSERT_NE(text->getValueControl(), nullptr);
        auto* control = dynamic_cast<CControl*>(text->getValueControl());
        ASSERT_NE(control, nullptr);
        // The tag belongs to the value control inside the row, not to the row itself.
        EXPECT_EQ(control->getTag(), c.tag);
        c.effect(row);
    }
}

// Each dual row is built from one tag: the first text takes it and the second text the tag after
// it. Link button and snapping come from tags of their own, named in the layout.
TEST_F(ElementsCompound, DualTextsLinkAndSnapByTheirSymbolicTags) {
    struct Case {
        const char* what;
        CRect rect;
        bool second;
        std::int32_t linkTag;  // -1: no link button
        std::int32_t snapTag;  // -1: plain texts
    };
    const Case cases[] = {
        {"DualControlText", CRect(20, 20, 360, 40), true, -1, -1},
        {"LinkedControlText", CRect(20, 50, 360, 70), true, kSwitch, -1},
        {"LinkedControlText single, without linktag", CRect(20, 80, 360, 100), false, -1, -1},
        {"SnappedLinkedControlText", CRect(20, 110, 360, 130), true, kSwitch, kOctave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* dual = elementAs<nQorDualControlText>(2, c.rect);
        ASSERT_NE(dual, nullptr);
        ASSERT_NE(dual->getFirstText(), nullptr);
        EXPECT_EQ(dual->getFirstText()->getTag(), kSemitone);
        expectStep(dual->getFirstText(), kSemitoneStep, kSemitoneSteps);
        EXPECT_EQ(dual->getSecondText() != nullptr, c.second);
        if (c.second) {
            // Only the first tag is written; the second follows from it, so the two parameters
            // must have neighbouring tags.
            EXPECT_EQ(dual->getSecondText()->getTag(), kSemitone + 1);
        }
        // Presence is compared as a bool, so a link button that should not exist fails as surely
        // as a missing one.
        EXPECT_EQ(dual->getLinkButton() != nullptr, c.linkTag >= 0);
        if (c.linkTag >= 0) {
            EXPECT_EQ(dual->getLinkButton()->getTag(), c.linkTag);
        }
        // A plain dynamic_cast, since null is the right answer for the rows with ordinary texts.
        auto* snapped = dynamic_cast<nSnappedTTText*>(dual->getFirstText());
        EXPECT_EQ(snapped != nullptr, c.snapTag >= 0);
        if (snapped) {
            EXPECT_EQ(snapped->getSecondTag(), c.snapTag);
        }
    }
    // "toggleoff" 1 turns the texts' toggle-off on; absent leaves it off.
    EXPECT_TRUE(elementAs<nQorDualControlText>(2, CRect(20, 80, 360, 100))
                    ->getFirstText()
                    ->getToggleWithLast());
    EXPECT_FALSE(elementAs<nQorDualControlText>(2, CRect(20, 20, 360, 40))
                     ->getFirstText()
                     ->getToggleWithLast());
}

// The setup number picks one of three looks; the fourth row repeats the standard look with a
// stepped parameter. All four blocks are 120 x 40, and their children are placed in block
// coordinates.
TEST_F(ElementsCompound, ControlBlocksBySetupWithMarkersOnTheirFaders) {
    struct Case {
        const char* what;
        CRect rect;
        const char* caption;  // null: no caption
        std::uint32_t captionColour;
        std::int32_t textSize;
        CRect valueRect;  // empty: no value control
        bool fader;
        std::vector<float> markers;
        float step;
        std::int32_t steps;
    };
    // In setup 0 the value text spans the full width, 0 to 120. In setup 1 it has only the right
    // half, 60 to 120, and the caption is smaller, 10 instead of 14, and in another colour.
    const Case cases[] = {
        {"setup 0: the standard look, the parameter's name, markers",
         CRect(20, 160, 140, 200),
         "LEVEL",
         0x848484,
         14,
         CRect(0, 0, 120, 20),
         true,
         {0.25f, 0.75f},
         0.0f,
         0},
        {"setup 1: the setup look, the label as written",
         CRect(160, 160, 280, 200),
         "Setup look",
         0x5785A6,
         10,
         CRect(60, 0, 120, 20),
         true,
         {},
         0.0f,
         0},
        {"setup 2: an empty block",
         CRect(300, 160, 420, 200),
         nullptr,
         0,
         0,
         CRect(),
         false,
         {},
         0.0f,
         0},
        {"a stepped tag passes its step to the value text",
         CRect(440, 160, 560, 200),
         "SEMI",
         0x848484,
         14,
         CRect(0, 0, 120, 20),
         true,
         {0.5f},
         kSemitoneStep,
         kSemitoneSteps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* block = elementAs<ControlBlock>(2, c.rect);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->getTransparency());
        // A null caption marks the empty block. It must have no children at all and null for each
        // part, and the row ends here because the checks below read those parts.
        if (!c.caption) {
            EXPECT_EQ(block->getNbViews(), 0);
            EXPECT_EQ(block->getCaptionLabel(), nullptr);
            EXPECT_EQ(block->getValueControl(), nullptr);
            EXPECT_EQ(block->getFader(), nullptr);
            continue;
        }
        ASSERT_NE(block->getCaptionLabel(), nullptr);
        EXPECT_EQ(block->getCaptionLabel()->getText(), c.caption);
        EXPECT_EQ(block->getCaptionLabel()->getColour(), c.captionColour);
        EXPECT_EQ(block->getCaptionLabel()->getFontSize(), c.textSize);
        auto* text = as<CTTText>(block->getValueControl());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getViewSize(), c.valueRect);
        expectStep(text, c.step, c.steps);
        // An assertion, since the lines after it use the fader.
        ASSERT_EQ(block->getFader() != nullptr, c.fader);
        // Exact comparison works because 0.25, 0.5 and 0.75 have exact float values. An empty list
        // demands that no markers are drawn.
        EXPECT_EQ(block->getFader()->getDrawnMarkers(), c.markers);
        // The fader's travel is three times its default range.
        SLineFader plain(block->getFader()->getViewSize(), nullptr, 0, nullptr, 0, 9, false,
                         0x4E9ACC);
        // The default range is taken from a fresh fader of the same size, so the factor 3 is
        // tested without writing a pixel length here.
        EXPECT_FLOAT_EQ(block->getFader()->getHandleRange(), 3.0f * plain.getHandleRange());
    }
}

// A filter block serves three neighbouring tags from the one it is given: its button the first,
// the value text the second and the slope control the third. The two block classes differ in that
// last part, a text in one and a menu in the other.
TEST_F(ElementsCompound, FilterBlocksOverThreeTagsAndTheSlopeMenuInBlockCoordinates) {
    auto* plain = elementAs<FilterControlBlock>(2, CRect(20, 240, 220, 310));
    ASSERT_NE(plain, nullptr);
    // The element must not have built the second class, which has a menu in place of the slope
    // text.
    EXPECT_EQ(dynamic_cast<FilterControlBlock2*>(plain), nullptr);
    EXPECT_STREQ(plain->getOnButton()->getText(), "SEMITONE");
    EXPECT_EQ(plain->getValueText()->getTag(), kSemitone + 1);
    ASSERT_NE(plain->getSlopeText(), nullptr);
    EXPECT_EQ(plain->getSlopeText()->getTag(), kSemitone + 2);
    EXPECT_EQ(plain->getSlopeText()->getStepSize(), 0.0f);

    struct Case {
        CRect rect;
        CRect menu;  // in block coordinates
    };
    const Case cases[] = {
        {CRect(260, 240, 460, 300), CRect(70, 35, 200, 55)},  // 200 x 60
        {CRect(500, 240, 550, 300), CRect(50, 35, 70, 55)},   // 50 wide: edges ordered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.getWidth());
        auto* block = elementAs<FilterControlBlock2>(2, c.rect);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->getSlopeText(), nullptr);
        nOptionMenuFilterSlope* menu = block->getSlopeMenu();
        ASSERT_NE(menu, nullptr);
        // The menu runs from x 70 to the block's width. At 200 wide that is 70 to 200; at 50 wide
        // the right edge would fall left of the left one, so the two are swapped and the menu
        // covers 50 to 70, outside the block.
        EXPECT_EQ(menu->getViewSize(), c.menu);
        EXPECT_EQ(menu->getTag(), kSemitone + 2);
        EXPECT_EQ(menu->getTextSize(), 11);
        // The menu is a child of the block, which is why its rectangle is in block coordinates and
        // not in those of the page.
        EXPECT_EQ(menu->getParentView(), block);
    }
}

TEST_F(ElementsCompound, PicturesOfBothPages) {
    for (const int pageNumber : {1, 2}) {
        // The menu at top 80 gets value 2 because its entry 1 is the separator, which has no title
        // to show; the other two get 1. This has to happen before the picture is drawn.
        if (pageNumber == 1) {
            // The editor has sent no values yet: choose entries so the menus show titles.
            for (const CRect& r :
                 {CRect(420, 50, 760, 70), CRect(420, 80, 760, 100), CRect(420, 110, 760, 130)})
                if (auto* menu = dynamic_cast<nOptionMenu*>(
                        as<nQorControlText>(element(1, r))->getValueControl()))
                    menu->setValue(r.top == 80 ? 2.0f : 1.0f);
        }
        const auto image =
            picture(pageNumber, "elements-compounds-" + std::to_string(pageNumber) + ".png");
        // A page that gives no picture ends the test at once, so page 2 is drawn only after page 1
        // has succeeded.
        ASSERT_NE(image, nullptr);
    }
}

}  // namespace
