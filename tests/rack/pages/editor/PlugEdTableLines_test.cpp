// The rack editor's layer table drawn by the kit's software path, where the frame redraws only
// what changed: after a value changes in a cell, a text is typed into a cell, or the sound's
// layer count grows, the table the frame shows is the table a fresh drawing shows, separators
// included. When they differ, both pictures go to the log folder
// (tobrace-tablelines-<step>-{shown,fresh}.png).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "core/FrameworkTags.h"
#include "editor/CDIB.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/EntryField.h"
#include "rack/RackParamIds.h"
#include "support/GlTestContext.h"
#include "tables/TobraceTable.h"
#include "tables/nTableRow.h"
#include "widgets/CNameTTText.h"
#include "widgets/CTTText.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;

class TableLinesTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        if (HasFatalFailure()) return;
        setPlainValue(kSoundNumLayers, 1.0f);
        ASSERT_TRUE(open());
        CTagUpdate sound(kGUIMode, 1.0f);  // the Sound page, with the layer table
        editor->valueChanged(&sound);
        settle();
        table = Access::layerTableRef(*editor);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->getRowCount(), 1);
    }
    void settle() {
        for (int i = 0; i < 4; ++i) idleCycle();
    }

    // The table's rectangle in frame coordinates.
    CRect tableBox() const {
        const CRect& size = table->CView::getViewSize();
        CPoint topLeft(size.left, size.top);
        table->localToFrame(topLeft);
        return CRect(topLeft.x, topLeft.y, topLeft.x + size.getWidth(),
                     topLeft.y + size.getHeight());
    }

    // The pixel lines of the table (frame y) on which the picture the frame has built up by its
    // redraws differs from a fresh drawing of the frame, as "y1 y2 ..." ("" when none). Both
    // pictures are written to the log folder when any differs.
    std::string staleLines(const std::string& step) {
        CFrame* frame = editor->getFrame();
        const CBitmap* shown = frame ? frame->getBackBuffer() : nullptr;
        if (!shown) return "no picture";
        std::unique_ptr<CDIB> fresh = picture("tobrace-tablelines-" + step + "-fresh.png");
        if (!fresh || fresh->getWidth() != shown->getWidth() ||
            fresh->getHeight() != shown->getHeight())
            return "another size";
        const CRect box = tableBox();
        std::ostringstream out;
        for (int y = int(box.top); y < int(box.bottom) && y < shown->getHeight(); ++y) {
            const std::uint8_t* a = shown->getPixels() + std::size_t(y) * shown->getStride();
            const std::uint8_t* b = fresh->getPixels() + std::size_t(y) * fresh->getStride();
            for (int x = std::max(0, int(box.left)); x < int(box.right) && x < shown->getWidth();
                 ++x)
                if (std::memcmp(a + 4 * x, b + 4 * x, 3) != 0) {
                    out << (out.tellp() > 0 ? " " : "") << y;
                    break;
                }
        }
        if (out.tellp() > 0) {
            CDIB copy(shown->getWidth(), shown->getHeight(), false);
            std::memcpy(copy.getPixels(), shown->getPixels(),
                        std::size_t(shown->getStride()) * std::size_t(shown->getHeight()));
            writeGlTestPicture(copy, "tobrace-tablelines-" + step + "-shown.png");
        }
        return out.str();
    }

    // The pixels of the separator's colour on the pixel line under row r.
    int separatorPixelsUnder(const CDIB& picture, std::int32_t r) {
        const nTableRow* row = table->getRowObject(r);
        const CRect& size = row->CView::getViewSize();
        CPoint left(size.left, size.bottom);
        row->localToFrame(left);
        const std::uint32_t colour = table->getSeparatorColour() & 0xFFFFFFu;
        int count = 0;
        for (int x = int(left.x); x < int(left.x + size.getWidth()); ++x)
            count += (picture.getPixel(x, int(left.y)) & 0xFFFFFFu) == colour;
        return count;
    }

    // The frame's picture of a view's rectangle, row by row.
    std::vector<std::uint8_t> shownPixels(const CView& view) {
        const CBitmap* shown = editor->getFrame()->getBackBuffer();
        std::vector<std::uint8_t> out;
        if (!shown) return out;
        const CRect& size = view.getViewSize();
        CPoint topLeft(size.left, size.top);
        view.localToFrame(topLeft);
        for (int y = int(topLeft.y); y < int(topLeft.y + size.getHeight()); ++y) {
            const std::uint8_t* line = shown->getPixels() + std::size_t(y) * shown->getStride();
            out.insert(out.end(), line + 4 * int(topLeft.x),
                       line + 4 * int(topLeft.x + size.getWidth()));
        }
        return out;
    }

    TobraceTable* table = nullptr;
};

TEST_F(TableLinesTest, GrowingLayerCountsKeepEveryRowsSeparator) {
    EXPECT_EQ(staleLines("1-layer"), "");
    for (int layers : {3, 4}) {
        setPlainValue(kSoundNumLayers, float(layers));
        settle();
        ASSERT_EQ(table->getRowCount(), layers);
        const std::string step = std::to_string(layers) + "-layers";
        EXPECT_EQ(staleLines(step), "") << layers;
        // Every row but the last has its line under it, the last none.
        std::unique_ptr<CDIB> fresh = picture("tobrace-tablelines-" + step + "-fresh.png");
        ASSERT_NE(fresh, nullptr);
        for (int r = 0; r < layers; ++r)
            EXPECT_EQ(separatorPixelsUnder(*fresh, r) > 300, r != layers - 1) << layers << " " << r;
    }
}

TEST_F(TableLinesTest, ChangedAndTypedCellsLeaveTheSeparatorAboveThemWhole) {
    setPlainValue(kSoundNumLayers, 3.0f);
    // The focus column shows each layer's volume as a value text.
    constexpr std::int32_t kVolume = kLayer1Vol;
    editor->focusLayerParam = kVolume;
    editor->focusLayerChanged.testAndSet();
    settle();
    ASSERT_EQ(staleLines("3-layers"), "");

    // A value that changes in row 2 (layer 3): only its cell is redrawn.
    constexpr std::int32_t kLayer3Volume = kVolume + 2 * 112;
    CControl* cell = nullptr;
    for (CView* c : table->getRowObject(2)->getCells())
        if (auto* control = dynamic_cast<CControl*>(c);
            control && control->getTag() == kLayer3Volume)
            cell = control;
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->getViewSize().top, 0.0f);  // it reaches the line above the row
    const std::vector<std::uint8_t> before = shownPixels(*cell);
    plug->setParameter(kLayer3Volume, plug->getParameter(kLayer3Volume) < 0.5f ? 0.8f : 0.2f);
    settle();
    EXPECT_NE(shownPixels(*cell), before);  // the frame drew the new value
    EXPECT_EQ(staleLines("value"), "");

    // The same value dragged up with the mouse on the cell.
    const std::vector<std::uint8_t> shown = shownPixels(*cell);
    CPoint press(cell->getViewSize().left + 30.0f, cell->getViewSize().top + 10.0f);
    cell->localToFrame(press);
    CFrame* frame = editor->getFrame();
    frame->onMouseDown(press, kLButton);
    for (float up = 4.0f; up <= 40.0f; up += 4.0f) {
        CPoint to(press.x, press.y - up);
        frame->onMouseMoved(to, kLButton);
    }
    CPoint release(press.x, press.y - 40.0f);
    frame->onMouseUp(release, 0);
    settle();
    EXPECT_NE(shownPixels(*cell), shown);
    EXPECT_EQ(staleLines("dragged"), "");

    // A name typed into row 2's name cell.
    CTTText* name = nullptr;
    for (CView* c : table->getRowObject(2)->getCells())
        if (auto* text = dynamic_cast<CNameTTText*>(c)) name = text;
    ASSERT_NE(name, nullptr);
    name->setWantsFocus(true);
    frame->setFocusView(name);
    ASSERT_TRUE(name->isEntryFieldOpen());
    settle();
    name->getEntryField()->selectAll();
    name->getEntryField()->insert("KICK");
    name->entryFieldAction(EntryFieldAction::Commit);
    EXPECT_FALSE(name->isEntryFieldOpen());
    settle();
    EXPECT_EQ(staleLines("typed"), "");
}

}  // namespace
}  // namespace pagestest
