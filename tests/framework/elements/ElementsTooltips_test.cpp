// The two tooltip boxes of the element layout: built hidden, without a tag, in the tooltip font,
// and recorded in the editor for its idle cycle.

#include <gtest/gtest.h>

#include "ElementLayout.h"
#include "editor/TrueTypeFont.h"
#include "widgets/MouseoverTooltip.h"
#include "widgets/SliderTooltip.h"
#include "widgets/nPage.h"

namespace {

using elementtest::ElementLayout;

struct RecordedBoxes : QorEd {
    static MouseoverTooltip* mouseover(QorEd& editor) {
        return editor.*(&RecordedBoxes::mouseoverTooltip);
    }
    static SliderTooltip* slider(QorEd& editor) { return editor.*(&RecordedBoxes::sliderTooltip); }
};

// What both boxes share: hidden, no mouse or focus, white text in the tooltip font at the
// standard size, no step.
void expectBox(const CTTText& box) {
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(box.isDisabled());
    EXPECT_EQ(box.getTextFont(), getTrueTypeFont("OpenSans-Regular"));
    EXPECT_EQ(box.getTextSize(), 14);
    EXPECT_EQ(box.getNumberColour(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(box.getStepSize(), 0.0f);
    EXPECT_EQ(box.getStepCount(), 0);
}

TEST_F(ElementLayout, TooltipBoxesAreBuiltHiddenAndRecorded) {
    QorEd& editor = *product.editor;
    MouseoverTooltip* mouseover = RecordedBoxes::mouseover(editor);
    SliderTooltip* slider = RecordedBoxes::slider(editor);
    ASSERT_NE(mouseover, nullptr);
    ASSERT_NE(slider, nullptr);
    // Both are children of the top page, where the layout puts them.
    EXPECT_EQ(mouseover->getParentView(), static_cast<CView*>(topPage()));
    EXPECT_EQ(slider->getParentView(), static_cast<CView*>(topPage()));

    {
        SCOPED_TRACE("mouseover box");
        expectBox(*mouseover);
        EXPECT_EQ(mouseover->getEditor(), &editor);
        EXPECT_EQ(mouseover->getTag(), -1);
        EXPECT_EQ(mouseover->getShownTag(), -1);
        EXPECT_EQ(mouseover->getLineCount(), 2);
        EXPECT_EQ(mouseover->getAlignment(), 0);
        EXPECT_FALSE(mouseover->hasMouseoverTooltip());
        EXPECT_EQ(mouseover->getTooltipTag(), -1);
    }
    {
        SCOPED_TRACE("slider box");
        expectBox(*slider);
        EXPECT_EQ(slider->getEditor(), &editor);
        EXPECT_EQ(slider->getTag(), -1);
        EXPECT_EQ(slider->getAlignment(), 1);
        EXPECT_EQ(slider->getUnitColour(), 0x2E6288u);
        EXPECT_TRUE(slider->isTwoPart());
        EXPECT_FALSE(slider->isResizePending());
        EXPECT_EQ(slider->getViewSize(), CRect(0, 0, 0, 0));
    }
}

}  // namespace
