// The control blocks: which children each setup makes, where, in which sizes and colours; the
// fader's widened drag range; the filter blocks' layout over three tags; children of a block
// that was never attached; and the element rows' constructor calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/COptionMenu.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/ControlBlock.h"
#include "widgets/LineFader.h"
#include "widgets/TextFit.h"
#include "widgets/nDragButton.h"
#include "widgets/nOptionMenu.h"

using widgettest::pixelsNear;
using widgettest::WidgetRig;

namespace {

// Test product tags: 0 Semitone, 1 Coarse, 2 Octave, 3 Switch, 4 Level.
constexpr std::int32_t kLevel = 4;
// The filter blocks are built on this tag and give their children this one and the two after it,
// 1, 2 and 3, so the product needs two more tags following it.
constexpr std::int32_t kCoarse = 1;

// The const is cast away because the block constructors in these tests are handed a mutable font
// pointer. The font is looked up by name on each call and nothing here frees it.
TrueTypeFont* montserrat() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

// Walks the container by index until getView gives null, so the result is in the container's own
// order and a comparison with it checks both the set of children and their sequence. The pointers
// stay the container's.
std::vector<CView*> childrenOf(CViewContainer& c) {
    std::vector<CView*> out;
    for (int i = 0; c.getView(i); ++i) out.push_back(c.getView(i));
    return out;
}

// The handle range a fader of this size has by default.
float defaultRange(const CRect& r) {
    // A throwaway fader with no listener, built only to read its range. The rectangle is the one
    // thing that differs between calls, so the block's fader can be compared with a plain one of
    // equal size without writing the pixel count into the test.
    SLineFader plain(r, nullptr, 0, nullptr, 0, 9, false, 0x4E9ACC);
    return plain.getHandleRange();
}

// Each row of the table is one setup. The block is built in a freshly opened editor, its children
// are checked one by one through the accessors, and the pointers found are collected so that the
// whole child list can be compared at the end.
TEST(ControlBlock, EachSetupMakesItsChildrenWhereAndHowItSays) {
    struct Case {
        int setup;
        // Expected caption (empty: none), value text rectangle (empty: none), fader or not.
        const char* caption;
        // One size serves for both the caption and the value text, and both are checked against
        // it.
        std::int32_t textSize;
        std::uint32_t captionColour, mainColour;
        // 2 is right-aligned and 0 left-aligned; the pixel test after this one shows it for setup
        // 0, where the caption has 0 and the value 2 on the same row.
        std::int32_t valueAlignment;
        CRect valueRect;
        bool fader;
        float rowHeight;
    } cases[] = {
        {0, "LEVEL", 14, 0x848484, 0x4E9ACC, 2, CRect(0, 0, 120, 20), true, 20},
        {1, "Level", 10, 0x5785A6, 0x5785A6, 0, CRect(60, 0, 120, 20), true, 20},
        {2, "", 0, 0, 0, 0, CRect(), false, 22},
        {3, "", 0, 0, 0, 0, CRect(), false, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("setup " + std::to_string(c.setup));
        WidgetRig rig;
        ControlBlock* block = nullptr;
        // The block is created inside the callback, so a failed open could leave the pointer null.
        // The assertion ends the test before anything dereferences it.
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& f) {
            // As the layout element makes it: flags = setup x 4, range scale 3.
            block = new ControlBlock(CRect(10, 10, 130, 50), &ed, kLevel, &f, &ed, montserrat(),
                                     nullptr, c.setup * 4, "", 3.0f, 0, 0, 0.0f, 0);
            f.addView(block);
        }));
        // Filled in the order the children should have been added. Comparing pointers at the end
        // catches a missing child, an extra one and a changed order alike, which the separate
        // accessor checks would not.
        std::vector<CView*> expected;
        // Caption and value text come together in these setups: a row with an empty caption
        // expects neither of them.
        if (*c.caption) {
            CStaticTextLabel* caption = block->getCaptionLabel();
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->getText(), c.caption);
            EXPECT_EQ(caption->getViewSize(), CRect(0, 0, 120, c.rowHeight));
            EXPECT_EQ(caption->getAlignment(), 0);
            EXPECT_EQ(caption->getFontSize(), c.textSize);
            EXPECT_EQ(caption->getColour(), c.captionColour);
            // The caption stands for no parameter, so it has no product tag; the value text and
            // the fader below both carry kLevel.
            EXPECT_EQ(caption->getTag(), -1);
            expected.push_back(caption);

            // getValueControl can also return a button or a menu, depending on the flags, so the
            // cast doubles as the check that these flags made a text.
            auto* text = dynamic_cast<CTTText*>(block->getValueControl());
            ASSERT_NE(text, nullptr);
            // Rectangles are relative to the block, which is 120 wide. In setup 0 the text spans
            // the whole row along with the caption, and only the alignments keep them apart; in
            // setup 1 it has the right 60 pixels, 120 - 60 = 60 to 120.
            EXPECT_EQ(text->getViewSize(), c.valueRect);
            EXPECT_EQ(text->getTag(), kLevel);
            EXPECT_EQ(text->getAlignment(), c.valueAlignment);
            EXPECT_EQ(text->getTextSize(), c.textSize);
            EXPECT_EQ(text->getNumberColour(), c.mainColour);
            EXPECT_EQ(text->getUnitColour(), 0x2E6288u);
            EXPECT_EQ(text->getCoarseScale(), 1.0);
            EXPECT_EQ(text->getFineScale(), 0.1);
            EXPECT_TRUE(text->getNumberSplit());
            EXPECT_FALSE(text->getToggleWithLast());
            expected.push_back(text);
        } else {
            EXPECT_EQ(block->getCaptionLabel(), nullptr);
            EXPECT_EQ(block->getValueControl(), nullptr);
        }
        if (c.fader) {
            SLineFader* fader = block->getFader();
            ASSERT_NE(fader, nullptr);
            // The block is 40 high (50 - 10), so the fader ends at its bottom edge and starts 5
            // pixels under the 20-pixel text row.
            EXPECT_EQ(fader->getViewSize(), CRect(0, 25, 120, 40));
            EXPECT_EQ(fader->getTag(), kLevel);
            EXPECT_EQ(fader->getLineColour(), 0x4E9ACCu);
            EXPECT_EQ(fader->getBackColour(), 0u);
            EXPECT_FALSE(fader->isBipolar());
            // The factor is the range scale of 3 passed to the constructor; the base is what a
            // fader of exactly this size has by itself.
            const float range = 3.0f * defaultRange(CRect(0, 25, 120, 40));
            EXPECT_FLOAT_EQ(fader->getHandleRange(), range);
            rig.picture();  // draws keep the widened range
            // The range is read again after two draws, because a fader that worked out its range
            // anew while drawing would fall back to the unscaled one.
            rig.picture();
            EXPECT_FLOAT_EQ(fader->getHandleRange(), range);
            // 36 pixels of drag move the value by 36 / 360.
            const float before = fader->getValue();
            // Less the block's origin (10, 10), the press is at (60, 32), in the middle of the
            // fader's (0, 25)-(120, 40), and the move ends at (96, 32), still inside. Were the
            // range 120 instead of 360, the same 36 pixels would give 0.3, far beyond the
            // tolerance.
            CPoint press(70, 42), moved(106, 42);  // frame coordinates
            rig.frame().onMouseDown(press, kLButton);
            rig.frame().onMouseMoved(moved, kLButton);
            rig.frame().onMouseUp(moved, kLButton);
            EXPECT_NEAR(fader->getValue() - before, 0.1f, 0.01f);
            expected.push_back(fader);
        } else {
            EXPECT_EQ(block->getFader(), nullptr);
        }
        EXPECT_EQ(childrenOf(*block), expected);  // caption, value control, fader
    }
}

// Setup 0 gives caption and value the same rectangle, so their separation can only be seen in the
// picture. Each half must contain its own colour and none of the other's, which also fails if the
// two colours are exchanged.
TEST(ControlBlock, TheCaptionSitsLeftAndTheValueRightOnTheSameRow) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& f) {
        f.addView(new ControlBlock(CRect(0, 0, 120, 40), &ed, kLevel, &f, &ed, montserrat(),
                                   nullptr, 0, "", 3.0f, 0, 0, 0.0f, 0));
    }));
    auto p = rig.picture();
    // The block is at the frame's origin, so these are block coordinates too. The columns from 50
    // to 70 belong to neither half and are not checked.
    const CRect left(0, 0, 50, 20), right(70, 0, 120, 20);
    EXPECT_GT(pixelsNear(*p, left, 0x848484, 3), 5);  // "LEVEL"
    EXPECT_EQ(pixelsNear(*p, right, 0x848484, 3), 0);
    EXPECT_GT(pixelsNear(*p, right, 0x4E9ACC, 3), 5);  // the value, right-aligned
    EXPECT_EQ(pixelsNear(*p, left, 0x4E9ACC, 3), 0);
}

TEST(ControlBlock, ButtonAndMenuKindsTakeTheirTextsSizesAndRows) {
    WidgetRig rig;
    // The rig is opened with an empty frame just to supply an editor and a frame. The blocks below
    // live on the stack and are never added to it, so each one goes away, with its children, at
    // the end of its scope.
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    qoredtest::TestEditor& ed = rig.editor();
    CFrame& f = rig.frame();
    const CRect r(0, 0, 160, 40);

    // On/off button: it starts where the caption's text ends; compact, over the right 60.
    {
        // The low bits of the flags choose the kind of value control, 2 for the button, and the
        // setup is added as a multiple of 4, so 2 | 4 further down is the same button in setup 1.
        // The text "Gain" takes the place of the product's name for the tag.
        ControlBlock block(r, &ed, 3, &f, &ed, montserrat(), "Gain", 2, "", 3.0f, 0, 0, 0, 0);
        auto* button = dynamic_cast<CTextValueButton*>(block.getValueControl());
        ASSERT_NE(button, nullptr);
        EXPECT_STREQ(block.getCaptionLabel()->getText().c_str(), "GAIN");
        // Measured in capitals and at 14, which is how setup 0 shows the caption; the width of
        // "Gain" would not match the button's left edge.
        const float x = textWidth(montserrat(), 14.0f, "GAIN");
        // Guards the next check: with a width of 0 the button would fill the whole row and the
        // comparison would still hold.
        EXPECT_GT(x, 10.0f);
        EXPECT_EQ(button->getViewSize(), CRect(x, 0, 160, 20));
        EXPECT_STREQ(button->getText(), "OFF");
        EXPECT_STREQ(button->getOnText(), "ON");
        EXPECT_EQ(button->getAlignment(), 2);
        EXPECT_EQ(button->getOnColour(), 0x4E9ACCu);
        EXPECT_EQ(button->getOffColour(), 0x4E9ACCu);  // both states in the main colour
        EXPECT_EQ(block.getFader(), nullptr);
    }
    {
        ControlBlock block(r, &ed, 3, &f, &ed, montserrat(), "Gain", 2 | 4, "", 3.0f, 0, 0, 0, 0);
        auto* button = dynamic_cast<CTextValueButton*>(block.getValueControl());
        ASSERT_NE(button, nullptr);
        EXPECT_STREQ(block.getCaptionLabel()->getText().c_str(), "Gain");
        EXPECT_EQ(button->getViewSize(), CRect(100, 0, 160, 20));
        EXPECT_STREQ(button->getText(), "Off");
        EXPECT_STREQ(button->getOnText(), "On");
        EXPECT_EQ(button->getAlignment(), 0);
        EXPECT_EQ(button->getOnColour(), 0x5785A6u);
        EXPECT_EQ(button->getOffColour(), 0x5785A6u);
    }

    // Menus: entries from the text; kind 11 a 22-pixel row, size 12, no caption.
    struct MenuCase {
        // Setup x 4 plus kind 3: 3 is setup 0, 3 | 4 = 7 is setup 1, and 11 = 2 x 4 + 3 is setup
        // 2, which explains its 22-pixel row and missing caption.
        std::int32_t flags;
        std::int32_t textSize;
        CRect row;
        bool caption;
        std::int32_t alignment;
        std::uint32_t colour;
    } menus[] = {
        {3, 11, CRect(0, 0, 160, 20), true, 2, 0x4E9ACC},
        {3 | 4, 11, CRect(100, 0, 160, 20), true, 0, 0x5785A6},
        {11, 12, CRect(0, 0, 160, 22), false, 2, 0x4E9ACC},
    };
    for (const MenuCase& m : menus) {
        SCOPED_TRACE(m.flags);
        // The doubled backslash puts a backslash and an n in the string, not a line break, and the
        // block splits the text at that pair. The "-" counts as an entry of its own, so there are
        // three and "Down" has index 2.
        ControlBlock block(r, &ed, 2, &f, &ed, montserrat(), nullptr, m.flags, "Up\\n-\\nDown",
                           3.0f, 0, 0, 0, 0);
        auto* menu = dynamic_cast<nOptionMenu*>(block.getValueControl());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getViewSize(), m.row);
        EXPECT_EQ(menu->getTextSize(), m.textSize);
        EXPECT_EQ(menu->getAlignment(), m.alignment);
        EXPECT_EQ(menu->getColour(), m.colour);
        EXPECT_EQ(menu->getStyle(), 0x8000);
        EXPECT_EQ(menu->getEditor(), nullptr);
        EXPECT_EQ(menu->getDisabledColour(), 0x8B3A0Fu);
        EXPECT_EQ(menu->getGlyphColour(), 0x5785A6u);
        EXPECT_FALSE(menu->getShowGlyph());
        // Must hold before the entries are read, since getEntry's result is dereferenced at once.
        ASSERT_EQ(menu->getNbEntries(), 3);
        EXPECT_EQ(menu->getEntry(0)->getTitle(), "Up");
        EXPECT_EQ(menu->getEntry(2)->getTitle(), "Down");
        EXPECT_EQ(block.getCaptionLabel() != nullptr, m.caption);
        if (m.caption) {
            // No caption text was passed, so the name comes from tag 2, in capitals for setup 0
            // and as written for setup 1.
            EXPECT_EQ(block.getCaptionLabel()->getText(), m.flags & 4 ? "Octave" : "OCTAVE");
        }
        EXPECT_EQ(block.getFader(), nullptr);
        block.setValueStep(0.25f, 4);  // not a value text: nothing
        block.setMarkers("0.5");       // no fader: nothing
    }
}

// The constructor's last two arguments and setValueStep reach the same pair of fields in the value
// text. The text argument, which gives a menu its entries, holds the fader's snap positions when
// the block has a fader.
TEST(ControlBlock, StepsGoToAValueTextAndMarkersToTheFader) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    qoredtest::TestEditor& ed = rig.editor();
    ControlBlock block(CRect(0, 0, 120, 40), &ed, kLevel, &rig.frame(), &ed, montserrat(), nullptr,
                       0, "0.25", 3.0f, 0, 0, 0.125f, 8);
    auto* text = dynamic_cast<CTTText*>(block.getValueControl());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getStepSize(), 0.125f);
    EXPECT_EQ(text->getStepCount(), 8);
    // The later call replaces both values given at construction, 0.125 and 8.
    block.setValueStep(0.5f, 2);
    EXPECT_EQ(text->getStepSize(), 0.5f);
    EXPECT_EQ(text->getStepCount(), 2);
    EXPECT_EQ(text->getStepSensitivity(), 1.0f);
    EXPECT_FLOAT_EQ(text->getStepThreshold(), 200.0f);

    // The text gives the fader's snap positions; the markers drawn come from setMarkers.
    EXPECT_EQ(block.getFader()->getSnapMarkers(), (std::vector<float>{0.25f}));
    // Snapping and drawing use separate lists: the 0.25 given at construction must not appear
    // among the drawn markers.
    EXPECT_TRUE(block.getFader()->getDrawnMarkers().empty());
    block.setMarkers("0.5,0.75");
    EXPECT_EQ(block.getFader()->getDrawnMarkers(), (std::vector<float>{0.5f, 0.75f}));
}

// Both classes go through the same checks by way of the base pointer. They differ only in the
// slope control, a stepped text or a menu, and in where that control comes in the child order.
TEST(FilterControlBlock, A200By70BlockLaysOutItsThreeTags) {
    for (const bool withMenu : {false, true}) {
        SCOPED_TRACE(withMenu ? "FilterControlBlock2" : "FilterControlBlock");
        WidgetRig rig;
        FilterControlBlock* block = nullptr;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& f) {
            // The block is away from the origin on purpose of the coordinates: children are placed
            // relative to it, so the button at (0, 3)-(75, 20) appears in the picture at (20,
            // 33)-(95, 50).
            const CRect r(20, 30, 220, 100);
            block = withMenu ? new FilterControlBlock2(r, &ed, kCoarse, &f, &ed, montserrat(), 0.5f)
                             : new FilterControlBlock(r, &ed, kCoarse, &f, &ed, montserrat(), 0.5f);
            f.addView(block);
        }));
        CTextValueButton* button = block->getOnButton();
        EXPECT_EQ(button->getViewSize(), CRect(0, 3, 75, 20));
        EXPECT_EQ(button->getTag(), kCoarse);
        EXPECT_STREQ(button->getText(), "COARSE");
        // With no separate text for the on state the button shows the filter's name in both
        // states, and only the colour tells them apart, as the pictures at the end confirm.
        EXPECT_EQ(button->getOnText(), nullptr);
        EXPECT_EQ(button->getAlignment(), 0);
        EXPECT_EQ(button->getOnColour(), 0x5785A6u);
        EXPECT_EQ(button->getOffColour(), 0x4A4A4Au);
        EXPECT_FALSE(button->getToggleOff());

        CTTText* value = block->getValueText();
        EXPECT_EQ(value->getViewSize(), CRect(75, 3, 200, 20));
        EXPECT_EQ(value->getTag(), kCoarse + 1);
        EXPECT_EQ(value->getAlignment(), 2);
        EXPECT_EQ(value->getTextSize(), 12);
        EXPECT_EQ(value->getNumberColour(), 0x5785A6u);
        // The 0.5 passed to the constructor is the slope's step alone; this text is left without
        // one.
        EXPECT_EQ(value->getStepSize(), 0.0f);

        SLineFader* fader = block->getFader();
        EXPECT_EQ(fader->getViewSize(), CRect(0, 23, 200, 40));
        // Same tag as the value text, so the two are views of one parameter; the button has the
        // tag before it and the slope control the one after.
        EXPECT_EQ(fader->getTag(), kCoarse + 1);
        EXPECT_TRUE(fader->getDrawnMarkers().empty());

        CStaticTextLabel* slope = block->getSlopeLabel();
        EXPECT_EQ(slope->getViewSize(), CRect(0, 45, 75, 65));
        EXPECT_EQ(slope->getText(), "SLOPE");
        EXPECT_EQ(slope->getFontSize(), 12);
        EXPECT_EQ(slope->getColour(), 0x848484u);

        // The common start of both orders. After it the plain block has its slope text and then
        // the fader, while the menu variant has the fader first and the menu last.
        std::vector<CView*> order{button, slope, value};
        if (withMenu) {
            // The menu variant reports no slope text through the base accessor, so code holding a
            // FilterControlBlock pointer has to expect null here. The static_cast below is valid
            // because withMenu chose the class that was built.
            EXPECT_EQ(block->getSlopeText(), nullptr);
            auto* menu = static_cast<FilterControlBlock2*>(block)->getSlopeMenu();
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->getViewSize(), CRect(70, 45, 200, 65));
            EXPECT_EQ(menu->getTag(), kCoarse + 2);
            EXPECT_EQ(menu->getTextSize(), 11);
            order.push_back(fader);
            order.push_back(menu);
        } else {
            CTTText* slopeText = block->getSlopeText();
            ASSERT_NE(slopeText, nullptr);
            EXPECT_EQ(slopeText->getViewSize(), CRect(75, 45, 200, 65));
            EXPECT_EQ(slopeText->getTag(), kCoarse + 2);
            EXPECT_EQ(slopeText->getStepSize(), 0.5f);
            order.push_back(slopeText);
            order.push_back(fader);
        }
        EXPECT_EQ(childrenOf(*block), order);

        // The filter's name in the colour of its state.
        const CRect name(20, 33, 95, 50);  // the button in frame coordinates
        // The state is set directly and the frame drawn afresh each time. Looking for the other
        // state's colour as well shows that the name is repainted entirely, not drawn over the old
        // one.
        button->setValue(1.0f);
        auto on = rig.picture();
        EXPECT_GT(pixelsNear(*on, name, 0x5785A6, 3), 5);
        EXPECT_EQ(pixelsNear(*on, name, 0x4A4A4A, 3), 0);
        button->setValue(0.0f);
        auto off = rig.picture();
        EXPECT_GT(pixelsNear(*off, name, 0x4A4A4A, 3), 5);
        EXPECT_EQ(pixelsNear(*off, name, 0x5785A6, 3), 0);
    }
}

// The slope menu spans x = 70 to the block's width, smaller edge first.
TEST(FilterControlBlock, TheSlopeMenuOfANarrowBlockKeepsAPositiveWidth) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    qoredtest::TestEditor& ed = rig.editor();
    const struct {
        float width;
        // The row is 20 high and ends 5 above the block's bottom: 60 - 5 = 55, so 35 to 55. At
        // width 50 the edges 70 and 50 are exchanged to give 50 to 70; left as they come, the
        // width would be -20.
        CRect menu;
    } cases[] = {{200, CRect(70, 35, 200, 55)}, {50, CRect(50, 35, 70, 55)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        FilterControlBlock2 block(CRect(0, 0, c.width, 60), &ed, kCoarse, &rig.frame(), &ed,
                                  montserrat(), 0.0f);
        EXPECT_EQ(block.getSlopeMenu()->getViewSize(), c.menu);
    }
}

// A block destroyed before it was attached deletes its children itself (the leak checker and the
// address checker watch this); attached, the container deletes them once.
TEST(ControlBlocks, BlocksNeverAttachedDeleteTheirOwnChildren) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    qoredtest::TestEditor& ed = rig.editor();
    // One value for each make-up: 0 has caption, text and fader, 2 a button, 3 a menu, 11 a menu
    // without a caption, and 8, which is setup 2 with kind 0, has no children at all, so the
    // destructor also meets an empty block.
    for (const std::int32_t flags : {0, 2, 3, 8, 11}) {
        ControlBlock block(CRect(0, 0, 120, 40), &ed, kLevel, &rig.frame(), &ed, montserrat(),
                           nullptr, flags, "A\\nB", 3.0f, 0, 0, 0, 0);
    }
    { FilterControlBlock block(CRect(0, 0, 200, 70), &ed, 1, &rig.frame(), &ed, montserrat(), 0); }
    { FilterControlBlock2 block(CRect(0, 0, 200, 70), &ed, 1, &rig.frame(), &ed, montserrat(), 0); }

    // Removed and added again, a block keeps one set of children.
    auto* block = new ControlBlock(CRect(0, 0, 120, 40), &ed, kLevel, &rig.frame(), &ed,
                                   montserrat(), nullptr, 0, "", 3.0f, 0, 0, 0, 0);
    rig.frame().addView(block);
    // The false keeps the block alive after removal, which the next line depends on. After the
    // second add the frame owns it again and the test must not delete it.
    rig.frame().removeView(block, false);
    rig.frame().addView(block);
    // Caption, value text and fader. If attaching added the children each time, the second add
    // would give six.
    EXPECT_EQ(childrenOf(*block).size(), 3u);
}

// The constructor call each layout element makes, with the defaults the element gives.
TEST(DragBlockElements, EachElementsConstructorCallGivesItsStatedDefaults) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    qoredtest::TestEditor& ed = rig.editor();
    CFrame& f = rig.frame();
    // Declared before the rows because the drag button keeps a pointer to it: locals are destroyed
    // in reverse order, so the button goes first.
    struct NoData : DragDataProvider {
        void provideDropData(CDropSource*) override {}
    } provider;

    struct Row {
        const char* element;
        // The views are never added to a frame, so the row owns them and deletes them through
        // CView.
        std::unique_ptr<CView> view;
        // Receives the view as its base class and casts the reference back; a wrong type throws
        // std::bad_cast, which fails the test.
        std::function<void(CView&)> check;
    };
    Row rows[3];
    // DragButton: fontsize 0 or absent is 15; fill and stroke 0xRRGGBB as opaque kit colours.
    rows[0] = {"DragButton",
               std::make_unique<nDragButton>(CRect(0, 0, 80, 20), &ed, 2, montserrat(), "Drag",
                                             0xFFC6AF8Bu, 0xFF302010u, 0, 15.0f, &provider),
               [&](CView& v) {
                   auto& b = dynamic_cast<nDragButton&>(v);
                   // The stroke colour 0xFFC6AF8B with its red and blue bytes exchanged: C6 and 8B
                   // swap places while AF and the opaque FF stay. The stroke and fill getters
                   // below return their values as passed.
                   EXPECT_EQ(b.getColour(), 0xFF8BAFC6u);
                   EXPECT_EQ(b.getRightClickTag(), -1);
                   EXPECT_FALSE(b.getSendValueOnClick());
                   EXPECT_EQ(b.getFontSize(), 15.0f);
                   EXPECT_EQ(b.getTextOffset(), 0);
                   EXPECT_EQ(b.getStrokeColour(), 0xFFC6AF8Bu);
                   EXPECT_EQ(b.getFillColour(), 0xFF302010u);
                   EXPECT_EQ(b.getProvider(), &provider);
                   EXPECT_EQ(b.getValue(), 0.0f);
                   EXPECT_EQ(b.getDragScale(), 1.0f);
                   // No press has happened yet, so the point is still the default (0, 0).
                   EXPECT_EQ(b.getPressPoint(), CPoint());
               }};
    // ControlBlock setup="1": flags 4, range scale 3, the label as the caption.
    rows[1] = {
        "ControlBlock",
        std::make_unique<ControlBlock>(CRect(0, 0, 120, 40), &ed, kLevel, &f, &ed, montserrat(),
                                       "Amount", 1 * 4, "", 3.0f, 0, 0, 0.0f, 0),
        [](CView& v) {
            auto& b = dynamic_cast<ControlBlock&>(v);
            EXPECT_TRUE(b.getTransparency());
            // Setup 1 keeps the label's case; setup 0 would show "AMOUNT".
            EXPECT_EQ(b.getCaptionLabel()->getText(), "Amount");
            EXPECT_NE(dynamic_cast<CTTText*>(b.getValueControl()), nullptr);
            EXPECT_NE(b.getFader(), nullptr);
        }};
    // FilterControlBlock(2): slope step 0.
    rows[2] = {"FilterControlBlock",
               std::make_unique<FilterControlBlock>(CRect(0, 0, 200, 70), &ed, kCoarse, &f, &ed,
                                                    montserrat(), 0.0f),
               [](CView& v) {
                   auto& b = dynamic_cast<FilterControlBlock&>(v);
                   EXPECT_TRUE(b.getTransparency());
                   EXPECT_EQ(b.getSlopeText()->getStepSize(), 0.0f);
               }};
    for (Row& row : rows) {
        SCOPED_TRACE(row.element);
        row.check(*row.view);
    }
    // Takes the same arguments as the plain block in the table, so the element's call carries
    // over, and only the kind of slope control is left to tell them apart.
    FilterControlBlock2 second(CRect(0, 0, 200, 70), &ed, kCoarse, &f, &ed, montserrat(), 0.0f);
    EXPECT_TRUE(second.getTransparency());
    EXPECT_EQ(second.getSlopeText(), nullptr);
    EXPECT_NE(second.getSlopeMenu(), nullptr);
}

}  // namespace
