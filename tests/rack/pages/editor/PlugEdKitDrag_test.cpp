// The rack editor's Perf Edit Kit table taking a drag of its own keys through the frame, as the
// pointer brings it: the upper half of a row marks its top edge, the lower half its bottom edge,
// and the drop puts the dragged key where the mark was.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "rack/RackParamIds.h"
#include "tables/DrumKitTable.h"
#include "tables/nTableRow.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;

constexpr std::int32_t kKeys = 64;

class KitDragTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(open());
        CTagUpdate page(kGUIPerfPage, 2.0f);  // the Perf Edit Kit page
        editor->valueChanged(&page);
        for (int i = 0; i < 4; ++i) idleCycle();
        table = Access::drumKitTableRef(*editor);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->getRowCount(), kKeys);
        frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
    }

    // The frame point `down` of row r's height (0 its top, 1 its bottom), 200 units from its left.
    CPoint pointIn(std::int32_t r, float down) {
        nTableRow* row = table->getRowObject(r);
        const CRect& size = row->CView::getViewSize();
        CPoint p(size.left + 200.0f, size.top + size.getHeight() * down);
        row->localToFrame(p);
        return p;
    }
    // Rows showing a drop mark, as row x 10 + mark.
    std::vector<std::int32_t> marks() {
        std::vector<std::int32_t> out;
        for (std::int32_t r = 0; r < kKeys; ++r)
            if (nTableRow* row = table->getRowObject(r); row && row->getDropIndicator() != 0)
                out.push_back(r * 10 + row->getDropIndicator());
        return out;
    }
    // Distinct values for every key where the parameters' ranges allow it, as read back.
    void fillKeys() {
        for (std::int32_t k = 0; k < kKeys; ++k)
            for (std::int32_t i = 0; i < 6; ++i)
                plug->setParameter(kDrumKey1Bank + 6 * k + i, float((k * 7 + i * 3) % 64) / 63.0f);
        original = values();
    }
    std::vector<std::vector<float>> values() {
        std::vector<std::vector<float>> out(kKeys);
        for (std::int32_t k = 0; k < kKeys; ++k)
            for (std::int32_t i = 0; i < 6; ++i)
                out[std::size_t(k)].push_back(plug->getParameter(kDrumKey1Bank + 6 * k + i));
        return out;
    }

    // D2 (key 3) dragged onto B2 (key 12), as the frame hands the pointer's steps on: the mark
    // the pointer at `down` of B2's height leaves (row x 10 + mark) and the row that holds D2's
    // values after the drop.
    void dragD2OntoB2(float down, std::int32_t mark, std::int32_t landsOn) {
        fillKeys();
        for (int i = 0; i < 2; ++i) idleCycle();
        ASSERT_NE(original[3], original[11]);
        ASSERT_NE(original[3], original[12]);
        table->selectRow(3);
        CDropSource source;
        table->writeSelectionToDropSource(&source);
        CDragContainer drag(source);
        // The pointer leaves D2 and crosses the rows to B2.
        frame->onDragEnter(&drag, pointIn(3, 0.5f));
        for (std::int32_t r = 3; r <= 12; ++r) frame->onDragMove(&drag, pointIn(r, 0.5f));
        const CPoint at = pointIn(12, down);
        frame->onDragMove(&drag, at);
        EXPECT_EQ(marks(), std::vector<std::int32_t>{mark});
        idleCycle();  // shown as the mark
        EXPECT_TRUE(frame->onDrop(&drag, at));
        frame->onDragLeave(&drag, at);
        EXPECT_TRUE(marks().empty());
        EXPECT_EQ(values()[std::size_t(landsOn)], original[3]);
        EXPECT_TRUE(table->isRowSelected(landsOn));
    }

    std::vector<std::vector<float>> original;
    DrumKitTable* table = nullptr;
    CFrame* frame = nullptr;
};

// D2 (key 3) dragged onto B2 (key 12), as the frame hands the pointer's steps on.
TEST_F(KitDragTest, TheHalfOfTheRowUnderThePointerMarksAndTakesTheDrop) {
    struct Case {
        float down;  // where in B2's height the pointer rests
        std::int32_t mark;
        std::int32_t landsOn;  // the row that holds D2's values after the drop
    };
    const Case cases[] = {
        {0.1f, 121, 11},  {0.3f, 121, 11}, {0.45f, 121, 11},
        {0.55f, 122, 12}, {0.7f, 122, 12}, {0.9f, 122, 12},
    };
    // At the top, and scrolled by a part of a row (the rows and their mouse areas moved).
    for (const float scroll : {0.0f, 0.05f}) {
        table->setScrollPositionY(scroll);
        table->invalid();
        for (int i = 0; i < 3; ++i) idleCycle();
        ASSERT_FLOAT_EQ(table->getScrollY(), scroll);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scroll " << scroll << ", down " << c.down);
            dragD2OntoB2(c.down, c.mark, c.landsOn);
        }
    }
}

}  // namespace
}  // namespace pagestest
