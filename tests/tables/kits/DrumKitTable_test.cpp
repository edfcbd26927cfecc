// The drum kit table on the rack's plug-in object: the row menu on the first column only, the
// drag text and image of the selected keys, which drags it takes, and drops that move the keys'
// parameter values as one undoable edit and keep the moved block selected.

#include "tables/DrumKitTable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "core/JsonText.h"
#include "core/PlugBase.h"
#include "editor/CDIB.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/FrameDrag.h"
#include "rack/PlugTestModel.h"
#include "rack/PlugTestSupport.h"
#include "support/ScriptedFrame.h"
#include "tables/TableDragText.h"
#include "tables/TableProduct.h"
#include "widgets/CTTText.h"

namespace {

using kittest::Changes;
using kittest::Rows;

constexpr std::int32_t kKeys = 64;
constexpr std::int32_t kFirstKeyParam = 825;
constexpr std::int32_t kKitMenu = 3825;
using KeyValues = std::vector<std::vector<float>>;  // [key][0..5]

class DrumKitTableTest : public plugtest::PlugTest {
protected:
    void SetUp() override {
        PlugTest::SetUp();
        if (HasFatalFailure()) return;
        plug = plugtest::makeTestPlug();
        other = plugtest::makeTestPlug();
        rig.emplace();
        ASSERT_TRUE(rig->open([&](qoredtest::TestEditor&, CFrame& f) {
            table = new DrumKitTable(kittest::kTableRect, &f, 7, &listener, &rig->state(),
                                     kittest::tableFont(), 0, 0, plug.get());
            f.addView(table);
        }));
        table->addLabelColumn(0, 0, 40, 0xff808080u, 1, "", true);
        table->addValueTextColumn(1, 48, 60, kFirstKeyParam, false, 0xff8bafc6u, 0xff4ca0dfu, 1,
                                  true);
        table->setRowCount(kKeys);
        table->invalidateRows(false, true);
        // Distinct values per key where the parameters' ranges allow it.
        for (std::int32_t k = 0; k < kKeys; ++k)
            for (std::int32_t i = 0; i < 6; ++i)
                plug->setParameter(kFirstKeyParam + 6 * k + i, float((k * 7 + i * 3) % 64) / 63.0f);
        plug->clearUndoHistory();
        listener.changes.clear();
    }
    void TearDown() override {
        rig.reset();
        other.reset();
        plug.reset();
        PlugTest::TearDown();
    }

    KeyValues keyValues() {
        KeyValues out(kKeys);
        for (std::int32_t k = 0; k < kKeys; ++k)
            for (std::int32_t i = 0; i < 6; ++i)
                out[std::size_t(k)].push_back(plug->getParameter(kFirstKeyParam + 6 * k + i));
        return out;
    }
    void select(const Rows& keys) {
        table->selectRow(keys.front());
        for (std::size_t i = 1; i < keys.size(); ++i) table->setRowSelected(keys[i], true);
        listener.changes.clear();
    }
    CPoint rowPoint(std::int32_t i, float x = 200.0f) const {
        const CRect& r = table->CView::getViewSize();
        return CPoint(r.left + x, r.top + 2.0f + 24.0f * float(i) + 12.0f);
    }
    // Upper / lower half of row i (unscrolled).
    CPoint upperHalf(std::int32_t i) const { return rowPoint(i) - CPoint(0, 6); }
    CPoint lowerHalf(std::int32_t i) const { return rowPoint(i) + CPoint(0, 6); }
    Rows selectedBits() {
        Rows out;
        for (std::int32_t i = 0; i < table->getRowCount(); ++i)
            if (table->isRowSelected(i)) out.push_back(i);
        return out;
    }
    Rows indicators() {
        Rows out;
        for (std::int32_t i = 0; i < table->getRowCount(); ++i)
            if (nTableRow* row = table->getRowObject(i); row && row->getDropIndicator() != 0)
                out.push_back(i * 10 + row->getDropIndicator());
        return out;
    }

    std::unique_ptr<tobrace::Plug> plug;
    std::unique_ptr<tobrace::Plug> other;
    std::optional<tabletest::TableRig> rig;
    widgettest::RecordingListener listener;
    DrumKitTable* table = nullptr;
};

TEST_F(DrumKitTableTest, RowMenuOpensOnlyOnTheFirstColumnAndPasteFollowsTheCopiedKey) {
    kittest::ScriptedPopups popups;
    CPoint onValue = rowPoint(3, 60.0f);  // past the first column's width 40
    table->onMouseDown(onValue, kRButton);
    EXPECT_TRUE(popups.host.shown().empty());

    popups.host.cancelNext();
    CPoint onKey = rowPoint(3, 20.0f);
    table->onMouseDown(onKey, kRButton);
    ASSERT_EQ(popups.host.shown().size(), 1u);
    const std::vector<PopupEntry>& before = popups.host.shown()[0].entries;
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0].title, "Copy key");
    EXPECT_EQ(before[1].title, "Paste key");
    EXPECT_EQ(before[2].title, "Request sound dump");
    EXPECT_TRUE(before[0].enabled);
    EXPECT_FALSE(before[1].enabled);  // nothing copied yet

    // After "Copy key" the editor holds key 3: "Paste key" is offered, and a choice reaches the
    // listener under the menu's tag.
    rig->state().copiedKey = 3.0f;
    popups.host.answer({1});
    CPoint onOther = rowPoint(5, 20.0f);
    table->onMouseDown(onOther, kRButton);
    ASSERT_EQ(popups.host.shown().size(), 2u);
    EXPECT_TRUE(popups.host.shown()[1].entries[1].enabled);
    const Changes changes = widgettest::changesOf(listener);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (std::pair<std::int32_t, float>{kKitMenu, 1.0f}));
    // The menu stayed the table's after the withheld press.
    EXPECT_NE(table->getRowMenu(), nullptr);
}

TEST_F(DrumKitTableTest, SelectionsAreReportedUnderMinusOne) {
    table->selectRow(4);
    table->setRowSelected(6, true);
    table->setRowSelected(6, false);
    table->selectRow(-1);
    EXPECT_EQ(widgettest::changesOf(listener), (Changes{{-1, 4.0f}, {-1, 6.0f}, {-1, -1.0f}}));
}

TEST_F(DrumKitTableTest, DragImageTextNamesUpToThreeKeys) {
    struct Case {
        Rows keys;
        std::string text;
    };
    const Case cases[] = {
        {{0, 1, 2}, "B1 ,C2 ,C#2"},
        {{0, 1, 2, 3, 4}, "B1 ,C2 ,C#2 ... + 2 more"},
        {{63}, "D7"},
    };
    for (const Case& c : cases) {
        select(c.keys);
        EXPECT_EQ(table->dragImageText(), c.text);
    }
    std::unique_ptr<CBitmap> image(table->getRowObject(0)->getDragImage());
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->getWidth(), 0);
}

TEST_F(DrumKitTableTest, DragTextCarriesTheSelectedKeysAndOnlyThisInstanceTakesIt) {
    select({9, 3, 4});
    CDropSource source;
    table->writeSelectionToDropSource(&source);
    ASSERT_EQ(source.getCount(), 1);
    std::int32_t size = 0;
    std::int32_t kind = -1;
    const void* data = source.getEntry(0, size, kind);
    EXPECT_EQ(kind, kDropBinary);
    // In row order, whatever order they were selected in.
    EXPECT_EQ(readTableDragItem(*plug, data, size, kind, "drumKitTable", kKeys), (Rows{3, 4, 9}));

    CDragContainer own(source);
    table->onDragEnter(&own, rowPoint(1));
    EXPECT_EQ(table->getDragResult(), 1);
    EXPECT_EQ(table->getDragKind(), kDropBinary);

    // Another instance's drag, a patch table's and no container at all are refused.
    CDropSource foreign;
    writeTableDragItem(foreign, *other, "drumKitTable", {1});
    CDropSource patch;
    writeTableDragItem(patch, *plug, "soundtable", {1});
    for (CDropSource* refused : {&foreign, &patch}) {
        CDragContainer drag(*refused);
        table->onDragEnter(&drag, rowPoint(1));
        EXPECT_EQ(table->getDragResult(), 0);
        EXPECT_EQ(table->getDragKind(), -1);
        table->onDragMove(&drag, rowPoint(1));
        EXPECT_EQ(table->getDragResult(), 0);
    }
    table->onDragEnter(nullptr, rowPoint(1));
    EXPECT_EQ(table->getDragResult(), -1);

    // Nothing selected, nothing written.
    table->selectRow(-1);
    CDropSource empty;
    table->writeSelectionToDropSource(&empty);
    EXPECT_EQ(empty.getCount(), 0);
}

TEST_F(DrumKitTableTest, HostileKeyListsAreRefusedAtEnterAndIgnoredAtDrop) {
    // This instance's header with `keys` (raw JSON) as the drum kit member.
    auto itemWith = [&](const std::string& keys) {
        JsonPtr header = plug->makeHeaderJson();
        std::string text = printJson(header.get(), false);
        text.pop_back();  // the closing brace
        return text + ",\"drumKitTable\":" + keys + "}";
    };
    const char* hostile[] = {"[3,3]", "[3,64]", "[-1]", "[1.5]", "\"3\"", "[]"};
    for (const char* keys : hostile) {
        SCOPED_TRACE(keys);
        const std::string text = itemWith(keys);
        CDropSource source;
        source.add(text.data(), std::int32_t(text.size()), kDropBinary);
        CDragContainer drag(source);
        table->onDragEnter(&drag, rowPoint(1));
        EXPECT_EQ(table->getDragResult(), 0);
        table->onDragLeave(&drag, rowPoint(1));
    }

    // Beside an acceptable item a hostile one is ignored: only key 20 moves.
    const KeyValues before = keyValues();
    const std::string bad = itemWith("[3,3,5]");
    CDropSource mixed;
    mixed.add(bad.data(), std::int32_t(bad.size()), kDropBinary);
    writeTableDragItem(mixed, *plug, "drumKitTable", {20});
    CDragContainer drag(mixed);
    table->onDragEnter(&drag, rowPoint(1));
    EXPECT_EQ(table->getDragResult(), 1);
    table->getRowObject(0)->setDropIndicator(1);
    EXPECT_TRUE(table->onDrop(&drag, rowPoint(1)));
    const KeyValues after = keyValues();
    EXPECT_EQ(after[0], before[20]);
    EXPECT_EQ(after[3], before[2]);  // keys 0..19 one further down, key 3 not moved twice
    EXPECT_EQ(after[4], before[3]);
    EXPECT_EQ(after[6], before[5]);
    EXPECT_EQ(after[21], before[21]);
    EXPECT_EQ(selectedBits(), (Rows{0}));
}

TEST_F(DrumKitTableTest, DropIndicatorsFollowThePointerAndSkipTheDraggedBlock) {
    select({3, 4});
    CDropSource source;
    table->writeSelectionToDropSource(&source);
    CDragContainer drag(source);
    table->onDragEnter(&drag, rowPoint(1));
    struct Case {
        const char* name;
        CPoint where;
        Rows want;  // row x 10 + indicator
    };
    const Case cases[] = {
        {"upper half of row 7", upperHalf(7), {71}},
        {"lower half of row 7", lowerHalf(7), {72}},
        {"lower half of row 3, inside the block", lowerHalf(3), {}},
        {"upper half of row 4, inside the block", upperHalf(4), {}},
        {"upper half of row 3, the block's top", upperHalf(3), {31}},
        {"lower half of row 4, the block's bottom", lowerHalf(4), {42}},
    };
    for (const Case& c : cases) {
        table->onDragMove(&drag, c.where);
        EXPECT_EQ(table->getDragResult(), 1) << c.name;
        EXPECT_EQ(indicators(), c.want) << c.name;
    }
    table->onDragLeave(&drag, rowPoint(1));
    EXPECT_TRUE(indicators().empty());
    EXPECT_EQ(table->getDragKind(), -1);
}

TEST_F(DrumKitTableTest, SpaceBelowTheLastRowDropsAfterIt) {
    table->setRowCount(4);
    table->invalidateRows(false, true);
    select({1});
    CDropSource source;
    table->writeSelectionToDropSource(&source);
    CDragContainer drag(source);
    table->onDragEnter(&drag, rowPoint(1));
    table->onDragMove(&drag, rowPoint(6));
    EXPECT_EQ(indicators(), (Rows{32}));
    // Over the right margin nothing is marked.
    const CRect& r = table->CView::getViewSize();
    table->onDragMove(&drag, CPoint(r.right - 4.0f, rowPoint(6).y));
    EXPECT_TRUE(indicators().empty());
}

TEST_F(DrumKitTableTest, PointerNearAnEdgeScrollsTheRowsByAStepThatGrowsTowardsTheEdge) {
    select({3});
    CDropSource source;
    table->writeSelectionToDropSource(&source);
    CDragContainer drag(source);
    table->onDragEnter(&drag, rowPoint(1));
    rig->picture();  // the first draw shows the vertical bar
    ASSERT_TRUE(table->hasVerticalBar());
    ASSERT_FLOAT_EQ(table->getScrollY(), 0.0f);
    const CRect& r = table->CView::getViewSize();

    // At the top with nothing above: no step.
    table->onDragMove(&drag, CPoint(r.left + 100.0f, r.top + 2.0f));
    rig->picture();
    EXPECT_FLOAT_EQ(table->getScrollY(), 0.0f);

    // 2 pixels above the bottom: half a row x 0.01 / 2 = 0.06 of the range further down.
    table->onDragMove(&drag, CPoint(r.left + 100.0f, r.bottom - 2.0f));
    EXPECT_EQ(table->getDragResult(), 1);
    rig->picture();
    const float down = table->getScrollY();
    EXPECT_NEAR(down, 0.06f, 0.005f);

    // 6 pixels below the top: 0.02 back up; and the middle of the table does not scroll.
    table->onDragMove(&drag, CPoint(r.left + 100.0f, r.top + 6.0f));
    rig->picture();
    EXPECT_NEAR(table->getScrollY(), down - 0.02f, 0.005f);
    const float up = table->getScrollY();
    table->onDragMove(&drag, CPoint(r.left + 100.0f, r.top + 100.0f));
    rig->picture();
    EXPECT_FLOAT_EQ(table->getScrollY(), up);
    table->onDragLeave(&drag, rowPoint(1));
}

TEST_F(DrumKitTableTest, DropMovesTheKeysValuesAsOneUndoableEdit) {
    const KeyValues before = keyValues();
    ASSERT_NE(before[3], before[5]);
    ASSERT_NE(before[4], before[3]);
    select({3, 4});
    CDropSource source;
    table->writeSelectionToDropSource(&source);
    CDragContainer drag(source);
    table->onDragEnter(&drag, rowPoint(1));
    table->onDragMove(&drag, lowerHalf(9));  // indicator 2 on row 9: before key 10
    EXPECT_TRUE(table->onDrop(&drag, lowerHalf(9)));
    table->onDragLeave(&drag, lowerHalf(9));

    // Order 0, 1, 2, 5, 6, 7, 8, 9, 3, 4, 10 ...
    const Rows order = {0, 1, 2, 5, 6, 7, 8, 9, 3, 4};
    const KeyValues after = keyValues();
    for (std::int32_t k = 0; k < kKeys; ++k)
        EXPECT_EQ(after[std::size_t(k)], before[std::size_t(k < 10 ? order[std::size_t(k)] : k)])
            << "key " << k;
    EXPECT_EQ(selectedBits(), (Rows{8, 9}));
    EXPECT_EQ(widgettest::changesOf(listener), (Changes{{-1, 8.0f}, {-1, 9.0f}}));

    // One group: a single undo brings every key back.
    plug->undo();
    EXPECT_EQ(keyValues(), before);
    EXPECT_FALSE(plug->canUndo());
}

TEST_F(DrumKitTableTest, DropsToTheStartAndTheEnd) {
    const KeyValues before = keyValues();
    struct Case {
        const char* name;
        std::int32_t row;
        std::int32_t indicator;
        Rows selected;
        std::int32_t firstKeyFrom;  // the old key whose values key `selected[0]` holds
    };
    const Case cases[] = {
        {"indicator 1 on row 0", 0, 1, {0, 1}, 20},
        {"indicator 2 on row 63", 63, 2, {62, 63}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select({20, 21});
        CDropSource source;
        table->writeSelectionToDropSource(&source);
        CDragContainer drag(source);
        table->onDragEnter(&drag, rowPoint(1));
        table->getRowObject(c.row)->setDropIndicator(c.indicator);
        EXPECT_TRUE(table->onDrop(&drag, rowPoint(1)));
        table->onDragLeave(&drag, rowPoint(1));
        EXPECT_EQ(selectedBits(), c.selected);
        const KeyValues after = keyValues();
        EXPECT_EQ(after[std::size_t(c.selected[0])], before[20]);
        EXPECT_EQ(after[std::size_t(c.selected[1])], before[21]);
        plug->undo();
        EXPECT_EQ(keyValues(), before);
    }
}

TEST_F(DrumKitTableTest, DropsThatMoveNothing) {
    const KeyValues before = keyValues();
    select({3, 4});
    CDropSource source;
    table->writeSelectionToDropSource(&source);
    CDragContainer drag(source);

    // Without any drop indicator: refused.
    table->onDragEnter(&drag, rowPoint(1));
    EXPECT_FALSE(table->onDrop(&drag, rowPoint(1)));
    EXPECT_FALSE(table->onDrop(nullptr, rowPoint(1)));

    // Back onto its own place: taken, no value written, no undo group left.
    table->onDragMove(&drag, upperHalf(3));
    EXPECT_EQ(indicators(), (Rows{31}));
    EXPECT_TRUE(table->onDrop(&drag, upperHalf(3)));
    table->onDragLeave(&drag, upperHalf(3));
    EXPECT_EQ(keyValues(), before);
    EXPECT_TRUE(plug->undoEntries().empty());

    // A drag the table did not accept: taken, nothing changes.
    CDropSource foreign;
    writeTableDragItem(foreign, *other, "drumKitTable", {3, 4});
    CDragContainer refused(foreign);
    table->onDragEnter(&refused, rowPoint(1));
    table->getRowObject(9)->setDropIndicator(2);
    EXPECT_TRUE(table->onDrop(&refused, rowPoint(1)));
    EXPECT_EQ(keyValues(), before);
    EXPECT_TRUE(plug->undoEntries().empty());
}

TEST_F(DrumKitTableTest, ValueCellsEditTheirOwnKeysParameters) {
    // Row r's cell of the first key's parameter edits key r's: six ids further per key.
    for (std::int32_t r : {0, 1, 2, 63}) {
        nTableRow* row = table->getRowObject(r);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->getCells().size(), 2u);
        auto* cell = dynamic_cast<CControl*>(row->getCells()[1]);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getTag(), kFirstKeyParam + 6 * r) << "row " << r;
    }
    // Still so after the rows were laid out again for other data rows.
    table->invalidateRows(true, true);
    EXPECT_EQ(dynamic_cast<CControl*>(table->getRowObject(5)->getCells()[1])->getTag(),
              kFirstKeyParam + 30);
}

TEST_F(DrumKitTableTest, CellsShowTheirKeysValuesFromThePlug) {
    // The rest of a key's parameters (program, volume, pan, tuning shift, effect bus) beside the
    // fixture's bank column, added after the values were set so that the layout builds their
    // cells from the plug. The effect bus is a menu: it shows the plain value (its entry).
    float left = 110.0f;
    for (std::int32_t tag = kFirstKeyParam + 1; tag < kFirstKeyParam + 6; ++tag) {
        table->addValueTextColumn(table->getColumnCount(), left, 36, tag, false, 0xff8bafc6u,
                                  0xff4ca0dfu, 1, true);
        left += 36.0f;
    }
    table->invalidateRows(false, true);
    table->refreshFromModel();

    // The fixture gives neighbouring keys different values: a cell showing another key's value
    // fails here.
    for (std::int32_t k : {0, 7, 63}) {
        nTableRow* row = table->getRowObject(k);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->getCells().size(), 7u);
        for (std::int32_t i = 0; i < 6; ++i) {
            const std::int32_t param = kFirstKeyParam + 6 * k + i;
            SCOPED_TRACE("key " + std::to_string(k) + " parameter " + std::to_string(param));
            auto* cell = dynamic_cast<CControl*>(row->getCells()[std::size_t(i) + 1]);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->getTag(), param);
            const float want = i == 5 ? plug->getParameterPlain(param) : plug->getParameter(param);
            EXPECT_FLOAT_EQ(cell->getValue(), want);
        }
    }
}

TEST_F(DrumKitTableTest, SelectingAKeyRecoloursEveryCellNotOnlyTheLabels) {
    const std::uint32_t selectedColour = table->getSelectedTextColour();
    ASSERT_NE(selectedColour, 0xff8bafc6u);
    auto valueCell = [&](std::int32_t r) {
        return dynamic_cast<CTTText*>(table->getRowObject(r)->getCells()[1]);
    };
    ASSERT_NE(valueCell(4), nullptr);
    table->selectRow(4);
    EXPECT_EQ(valueCell(4)->getNumberColour(), selectedColour);
    EXPECT_EQ(valueCell(5)->getNumberColour(), 0xff8bafc6u);
    table->selectRow(5);
    EXPECT_EQ(valueCell(4)->getNumberColour(), 0xff8bafc6u);  // the column's colour again
}

// Dragging rows with the pointer: the kit's in-process drag plays a script over the frame.
class DrumKitRowDragTest : public DrumKitTableTest {
protected:
    void SetUp() override {
        DrumKitTableTest::SetUp();
        if (HasFatalFailure()) return;
        script = std::make_shared<ScriptedDrag>();
        setDragTrackerFactory([s = script] { return std::make_unique<ScriptedDragTracker>(s); });
        // The rig's frame is offscreen, out of the drag's reach: the drop goes to another
        // table of the same plug-in object in a window of its own.
        other = testsupport::openScriptedFrame(CRect(0, 0, 400, 300), connection);
        other->setPosition(400.0f, 100.0f);
        other->setDropActive(true);
        target = new DrumKitTable(kittest::kTableRect, other.get(), 8, &targetListener,
                                  &rig->state(), kittest::tableFont(), 0, 0, plug.get());
        other->addView(target);
        target->addLabelColumn(0, 0, 40, 0xff808080u, 1, "", true);
        target->setRowCount(kKeys);
        target->invalidateRows(false, true);
    }
    void TearDown() override {
        other.reset();
        platform::setConnectionFactory(nullptr);
        setDragTrackerFactory(nullptr);
        DrumKitTableTest::TearDown();
    }
    std::shared_ptr<ScriptedDrag> script;
    platform::ScriptedConnection* connection = nullptr;
    std::unique_ptr<CFrame> other;
    DrumKitTable* target = nullptr;
    widgettest::RecordingListener targetListener;
};

TEST_F(DrumKitRowDragTest, MovingPastThreePixelsDragsTheSelectionToTheDropPlace) {
    const KeyValues before = keyValues();
    select({3, 4});
    script->steps = {ScriptedDrag::moveOver(*other, lowerHalf(5)),  // enters the table
                     ScriptedDrag::moveOver(*other, lowerHalf(6)),  // marks below row 6
                     ScriptedDrag::dropOver(*other, lowerHalf(6))};

    CPoint press = rowPoint(3, 20.0f);  // on the key's name
    table->onMouseDown(press, kLButton);
    CPoint small = press + CPoint(3, 3);  // within the square: no drag yet
    table->onMouseMoved(small, kLButton);
    EXPECT_EQ(script->begins, 0);
    EXPECT_EQ(keyValues(), before);

    CPoint far = press + CPoint(4, 0);
    table->onMouseMoved(far, kLButton);
    EXPECT_EQ(script->begins, 1);
    EXPECT_EQ(script->played, 3u);
    EXPECT_EQ(script->source, &rig->frame());
    EXPECT_NE(script->image, nullptr);  // the names of the dragged keys (deleted since)
    const KeyValues after = keyValues();
    // Before key 7: order 0, 1, 2, 5, 6, 3, 4, 7 ...
    EXPECT_EQ(after[3], before[5]);
    EXPECT_EQ(after[4], before[6]);
    EXPECT_EQ(after[5], before[3]);
    EXPECT_EQ(after[6], before[4]);
    EXPECT_EQ(after[7], before[7]);
    // The table the keys were dropped on shows the moved block selected.
    EXPECT_EQ(target->isRowSelected(5) && target->isRowSelected(6), true);
    EXPECT_EQ(target->countSelectedRows(), 2);
    EXPECT_EQ(target->getDragKind(), -1);  // the drop was followed by leaving
    for (std::int32_t i = 0; i < kKeys; ++i)
        EXPECT_EQ(target->getRowObject(i)->getDropIndicator(), 0) << i;
}

TEST_F(DrumKitRowDragTest, AltHeldWhileEnteringAnswersTwo) {
    select({3});
    std::vector<std::int32_t> answers;
    script->steps = {ScriptedDrag::moveOver(*other, lowerHalf(5), kLButton),
                     ScriptedDrag::moveOver(*other, lowerHalf(1), kLButton | kAlt),
                     ScriptedDrag::moveOver(*other, CPoint(350, 280), kLButton | kAlt),  // out
                     ScriptedDrag::moveOver(*other, lowerHalf(2), kLButton | kAlt),      // in
                     ScriptedDrag::escape()};
    script->beforeStep = [&](const DragStep&) { answers.push_back(target->getDragResult()); };
    CPoint press = rowPoint(3, 20.0f);
    table->onMouseDown(press, kLButton);
    CPoint far = press + CPoint(0, 10);
    table->onMouseMoved(far, kLButton);
    // Before each step: nothing yet, entered (1), moved (1), outside the table, entered with Alt.
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[1], 1);
    EXPECT_EQ(answers[4], 2);
}

TEST_F(DrumKitRowDragTest, MoveOfAnEditedValueCellStartsNoDrag) {
    select({3});
    CPoint press = rowPoint(3, 8.0f + 48.0f + 30.0f);  // on key 3's value text
    table->onMouseDown(press, kLButton);
    CPoint far = press + CPoint(0, -20);  // a value drag
    table->onMouseMoved(far, kLButton);
    EXPECT_EQ(script->begins, 0);
    CPoint up = far;
    table->onMouseUp(up, 0);
}

}  // namespace
