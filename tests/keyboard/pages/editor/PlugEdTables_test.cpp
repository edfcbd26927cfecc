// The keyboard's tables on the keyboard editor: the tables the layout builds and their settings,
// the cells of layer and drum-key rows (chosen by their column, so a drum key is never taken for
// a rack part), the press rule of the layer table, the drum kit table's drop, and the flash and
// RAM tables' menus, program changes, drag image and drops over the device's real bank list.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "device/Banks.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "faces/CTagUpdate.h"
#include "keyboard/ParluneParams.h"
#include "keyboard/pages/ParluneTable.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "support/ProductPlugTest.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TableDragText.h"
#include "tables/nTableRow.h"
#include "widgets/CNameTTText.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DynamicMenu.h"
#include "widgets/FlatButton.h"
#include "widgets/LineFader.h"
#include "widgets/nOptionMenu.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = parlune::PlugEdTestAccess;
using Message = std::vector<unsigned char>;

constexpr std::uint32_t kColour = 0xffccccccu;
// Tall enough for every row of a bank.
const CRect kTallRect(0, 0, 400, 2 + 24 * 128 + 40);

// Records what a table reports to its listener.
struct Recorder : CControlListener {
    void valueChanged(CControl* control) override {
        reports.push_back({control->getTag(), control->getValue()});
    }
    std::vector<std::pair<std::int32_t, float>> reports;
};

// Opens the editor with scripted pop-ups and gives the tests access to table rows by index. Tests
// build a table of their own, add its columns, place it in the frame and then read cells or send
// mouse and drag events at points taken from the rows.
class KeyboardTables : public KeyboardEditorTest {
protected:
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this check
        // keeps the rest from running on a half-built fixture.
        if (HasFatalFailure()) return;
        setPopupMenuHost(&popups);
        ASSERT_TRUE(open());
        frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
        // Drops alerts raised while the editor opened, so that later checks see just those of
        // their own test.
        plugtest::takeAlerts();
    }
    void TearDown() override {
        // The host pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture goes away.
        setPopupMenuHost(nullptr);
        KeyboardEditorTest::TearDown();
    }
    static TrueTypeFont* font() {
        return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
    }
    template <class T>
    T* place(T* table, std::int32_t rows) {
        // The table joins the frame first; then its rows are counted and rebuilt. Columns added
        // after this call need another invalidateRows before their cells can be read.
        frame->addView(table);
        table->setRowCount(rows);
        table->invalidateRows(false, true);
        return table;
    }
    // Gives null for a missing row or a column beyond the row's cells. The table is its own mutex
    // and is held while its rows are looked up.
    static CView* cell(nTable& table, std::int32_t row, std::size_t column) {
        std::lock_guard<PlugBaseMutex> guard(table);
        nTableRow* object = table.getRowObject(row);
        return object && column < object->getCells().size() ? object->getCells()[column] : nullptr;
    }
    template <class T>
    static T* cellAs(nTable& table, std::int32_t row, std::size_t column) {
        return as<T>(cell(table, row, column));
    }
    // A point in row i of the table (parent coordinates): its upper or lower half, x from the
    // table's left.
    static CPoint rowPoint(nTable& table, std::int32_t i, bool lowerHalf = false, float x = 100) {
        // The row must exist, because its object is used unchecked. The point lies three units
        // inside the upper or lower edge of the row, which is what decides between dropping above
        // and below it.
        std::lock_guard<PlugBaseMutex> guard(table);
        const CRect& area = table.getRowObject(i)->getMouseableArea();
        // The qualified call uses CView's own rectangle even where a table class overrides
        // getViewSize.
        const CRect& box = table.CView::getViewSize();
        return CPoint(box.left + x, box.top + (lowerHalf ? area.bottom - 3.0f : area.top + 3.0f));
    }
    // Rows come out in ascending order whatever order they were selected in, so the expected lists
    // are written sorted.
    static std::vector<std::int32_t> selected(nTable& table) {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < table.getRowCount(); ++i)
            if (table.isRowSelected(i)) out.push_back(i);
        return out;
    }
    void setPlain(std::int32_t id, float plain) {
        // setParameter takes normalized values, hence the conversion from the plain one.
        plug->setParameter(id, plug->plainToNormalized(id, plain));
    }
    // Clears what the host has recorded, runs a block of zero samples so that queued events are
    // sent, and returns the three leading bytes of each MIDI event. A call whose result is ignored
    // serves to flush older events.
    std::vector<Message> processedMidi() {
        host.clear();
        plug->processReplacing(nullptr, nullptr, 0);
        std::vector<Message> out;
        for (const testsupport::RecordedEvent& e : host.takeProcessedEvents())
            if (e.type == kVstMidiType) out.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        return out;
    }

    ScriptedPopupMenu popups;
    CFrame* frame = nullptr;
};

// ---- the tables as built ----------------------------------------------------------------------

TEST_F(KeyboardTables, TheLayoutsTablesCarryTheKeyboardsSettingsAndNoInsertRow) {
    auto* layers = dynamic_cast<ParluneTable*>(Access::layerTable(*editor));
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->rowStride(), 112);
    EXPECT_EQ(layers->selectionReportTag(), kGUISelectedLayer);
    EXPECT_EQ(layers->getSelectionMode(), 2);
    DrumKitTable* kit = Access::drumKitTable(*editor);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->getMaxRowCount(), 64);
    EXPECT_EQ(kit->getParamStride(), 6);
    EXPECT_EQ(kit->getSelectionMode(), 3);
    EXPECT_EQ(kit->getRowMenu()->getTag(), kDrumKitTableRightClickMenu);
    PatchTable* flash = Access::flsSoundTable(*editor);
    PatchTable* ram = Access::ramSoundTable(*editor);
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(ram, nullptr);
    EXPECT_EQ(flash->getRowMenu()->getTag(), kFLSSoundTableMenu);
    EXPECT_EQ(ram->getRowMenu()->getTag(), kRAMSoundTableMenu);
    // Limits and the missing insert row are checked on all four tables in one loop, with the tag
    // in the trace to tell which one failed.
    for (nTable* table : std::vector<nTable*>{layers, kit, flash, ram}) {
        SCOPED_TRACE(table->getTag());
        EXPECT_LE(table->getMaxRowCount(), 128);
        EXPECT_FALSE(table->getCanAddRows());
        EXPECT_EQ(table->getInsertMarker(), nullptr);
        EXPECT_FALSE(table->getKeyNavigation());
        // The row count, the rebuild and the height calculation must come in this order before the
        // height is read. The height has to equal the rows times their pitch plus both margins; an
        // extra insert row would make it larger.
        table->setRowCount(table->getMaxRowCount());
        table->invalidateRows(true, true);
        table->computeContentHeight();
        EXPECT_EQ(table->getContentHeight(), float(table->getMaxRowCount()) * table->getRowPitch() +
                                                 table->getMarginTop() + table->getMarginBottom());
    }
}

// ---- cells ------------------------------------------------------------------------------------

TEST_F(KeyboardTables, LayerRowCellsFollowTheirLayerAndTheSelectionIsReported) {
    Recorder listener;
    auto* table = new ParluneTable(kTallRect, frame, kGUILayerTable, &listener, editor, font(), 16,
                                   2, 112, kGUISelectedLayer, plug.get());
    table->addRowNumberColumn(0, 0, 30, kColour, 1, false);
    table->addValueTextColumn(1, 30, 30, kLayer1LinkGrp, false, kColour, 0, 1, false);
    table->addValueTextColumn(2, 60, 30, kLayer1Enable, false, kColour, 0, 1, false);
    table->addValueTextColumn(3, 90, 30, kLayer1Mute, false, kColour, 0, 1, false);
    table->addValueTextColumn(4, 120, 30, kLayer1Solo, false, kColour, 0, 1, false);
    table->addNameTextColumn(5, 150, 80, kLayer1Name, false, kColour, 0, false);
    table->addValueTextColumn(6, 230, 60, kLayer1Pan, false, kColour, 0, 1, false);
    table->addValueTextColumn(7, 290, 60, -1, false, kColour, 0, 1, false);  // PARAM: none
    table->addValueTextColumn(8, 350, 30, kLayer1ParamLink, false, kColour, 0, 1, false);
    // Mute and solo are both read from the one enable parameter: 0.5 lights mute, 0.75 lights solo
    // and 1.0 lights neither. Rows 1 to 3 get one state each.
    plug->setParameter(kLayer1Enable + 112 * 1, 0.5f);
    plug->setParameter(kLayer1Enable + 112 * 2, 0.75f);
    plug->setParameter(kLayer1Enable + 112 * 3, 1.0f);
    place(table, 16);

    auto* pan = cellAs<SLineFader>(*table, 3, 6);
    ASSERT_NE(pan, nullptr);
    // Row 3 lies 3 × 112 = 336 parameters after layer 1, so tag 814 means that kLayer1Pan is 478.
    EXPECT_EQ(pan->getTag(), 814);
    EXPECT_TRUE(pan->isBipolar());
    EXPECT_EQ(cellAs<CNameTTText>(*table, 3, 5)->getTag(), 3541);
    struct Lit {
        std::int32_t row;
        float mute, solo;
    };
    for (const Lit& l : {Lit{1, 1, 0}, Lit{2, 0, 1}, Lit{3, 0, 0}}) {
        SCOPED_TRACE(l.row);
        EXPECT_EQ(cellAs<FlatButton>(*table, l.row, 3)->getValue(), l.mute);
        EXPECT_EQ(cellAs<FlatButton>(*table, l.row, 4)->getValue(), l.solo);
        // Mute tags advance by one per row rather than by the parameter stride of 112.
        EXPECT_EQ(cellAs<FlatButton>(*table, l.row, 3)->getTag(), kLayer1Mute + l.row);
    }
    // In these two rows the link cell is a switch that is disabled and shows 0.
    for (std::int32_t row : {0, 5}) {
        auto* link = cellAs<CTextValueButton>(*table, row, 8);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->getDisabled());
        EXPECT_EQ(link->getValue(), 0.0f);
    }

    // Reports made while the table was built are dropped, so the size check below proves that one
    // selection gives exactly one report.
    listener.reports.clear();
    table->selectRow(4);
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0], (std::pair<std::int32_t, float>{kGUISelectedLayer, 4.0f}));
}

// Uses one column per drum-key setting, with the effect bus twice at different widths, to show
// that the column's parameter picks the kind of cell and its width picks the wording.
TEST_F(KeyboardTables, DrumKeyRowCellsAreTheKeysOwnNotTheRacksParts) {
    auto* table = new DrumKitTable(kTallRect, frame, kGUIDrumKitTable, editor, editor, font(), 0, 0,
                                   plug.get());
    const std::int32_t columns[] = {kDrumKey1PatchName, kDrumKey1Bank,       kDrumKey1Prog,
                                    kDrumKey1FXBus,     kDrumKey1FXBus,      kDrumKey1Vol,
                                    kDrumKey1Pan,       kDrumKey1TuningShift};
    const float widths[] = {60, 40, 40, 100, 128, 40, 40, 40};
    float left = 0;
    for (std::int32_t i = 0; i < 8; ++i) {
        table->addValueTextColumn(i, left, widths[i], columns[i], false, kColour, 0, 1, false);
        left += widths[i];
    }
    // Keys lie six parameters apart, so this is the effect bus of the key at index 10, the row
    // that the cell checks below look at.
    const std::int32_t fxBus = kDrumKey1FXBus + 6 * 10;
    setPlain(fxBus, 3);
    place(table, 64);

    // Patch-name tags advance by one per key, so row 10 has 6000 + 10. The program cell further
    // down follows the stride of six instead: 93 is kDrumKey1Prog + 6 × 10.
    EXPECT_EQ(cellAs<DynamicMenu>(*table, 10, 0)->getTag(), 6010);
    for (std::size_t c : {1u, 2u}) {
        auto* text = cellAs<CTTText>(*table, 10, c);  // a value text, no "OFF"/"ON" switch
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(dynamic_cast<CTextValueButton*>(cell(*table, 10, c)), nullptr);
    }
    EXPECT_EQ(cellAs<CTTText>(*table, 10, 2)->getTag(), 93);
    // Volume fills from one end, while pan and tuning shift spread from the centre.
    EXPECT_FALSE(cellAs<SLineFader>(*table, 10, 5)->isBipolar());
    EXPECT_TRUE(cellAs<SLineFader>(*table, 10, 6)->isBipolar());
    EXPECT_TRUE(cellAs<SLineFader>(*table, 10, 7)->isBipolar());

    auto* narrow = cellAs<nOptionMenu>(*table, 10, 3);
    auto* wide = cellAs<nOptionMenu>(*table, 10, 4);
    ASSERT_NE(narrow, nullptr);
    ASSERT_NE(wide, nullptr);
    // The short title is read after a draw into an offscreen image, since it is the displayed text
    // and not the entry's own title that is being checked.
    CDIB image(200, 40, false);
    COffscreenContext context(&image);
    narrow->draw(&context);
    EXPECT_STREQ(narrow->getDisplayText(), "Rev M");
    // Both columns show the same bus value 3. The one 100 wide abbreviates it to "Rev M"; the one
    // 128 wide keeps the full "MED REVERB" and does no fitting.
    EXPECT_FALSE(wide->isFitting());
    EXPECT_EQ(wide->getEntry(std::int32_t(wide->getValue()))->getTitle(), "MED REVERB");

    // The keyboard's kit menu opens on any column.
    popups.cancelNext();
    const std::size_t before = popups.shown().size();
    // The columns start at 0, 60, 100, 140, 240 and so on, so x = 300 falls in the wide effect
    // column, between 240 and 368. A right click there must open the row menu, not that cell's own
    // list.
    CPoint where = rowPoint(*table, 10, false, 300);
    table->onMouseDown(where, kRButton);
    EXPECT_EQ(popups.shown().size(), before + 1);
}

TEST_F(KeyboardTables, AModifiedClickOnALayerCellIsTheCellsAndElsewhereTogglesTheRow) {
    const std::int32_t toggle = defaultValueModifier.load();
    // With a modifier of zero the clicks below would be plain ones and the test would prove
    // nothing.
    ASSERT_NE(toggle, 0);
    auto* table = new ParluneTable(kTallRect, frame, kGUILayerTable, editor, editor, font(), 16, 3,
                                   112, -1, plug.get());
    table->addRowNumberColumn(0, 0, 40, kColour, 1, false);
    table->addValueTextColumn(1, 40, 120, kLayer1Vol, false, kColour, 0, 1, false);
    place(table, 6);
    // Volume of the layer in row 2. The parameter and its cell are both moved to 0.2, so that a
    // reset to the default can be seen.
    const std::int32_t vol = kLayer1Vol + 112 * 2;
    plug->setParameter(vol, 0.2f);
    cellAs<CControl>(*table, 2, 1)->setValue(0.2f);
    // Row 1 is selected beforehand to tell the two outcomes apart: a plain press replaces it with
    // row 2, a toggle would have kept it and given 1 and 2.
    table->selectRow(1);

    // x = 100 falls in the volume column, which covers 40 to 160. The later press at x = 10 falls
    // in the row-number column, 0 to 40.
    CPoint where = rowPoint(*table, 2, false, 100);
    table->onMouseDown(where, kLButton | toggle);
    table->onMouseUp(where, kLButton | toggle);
    EXPECT_EQ(plug->getParameter(vol), plug->getParameterDefault(vol));  // the cell was reset
    EXPECT_EQ(selected(*table), (std::vector<std::int32_t>{2}));         // as an unmodified press

    where = rowPoint(*table, 4, false, 10);  // the row number: no layer parameter
    table->onMouseDown(where, kLButton | toggle);
    table->onMouseUp(where, kLButton | toggle);
    // Row 4 joins row 2 here, so a modified press outside a parameter cell toggles its row and
    // leaves the rest of the selection alone.
    EXPECT_EQ(selected(*table), (std::vector<std::int32_t>{2, 4}));
    EXPECT_NE(frame->getFocusView(), table);  // the table never takes the keyboard focus
}

// ---- the drum kit table's drop ----------------------------------------------------------------

TEST_F(KeyboardTables, ADrumKeyDropRewritesTheMovedKeysAndUndoesInOneStep) {
    auto* table = new DrumKitTable(kTallRect, frame, kGUIDrumKitTable, editor, editor, font(), 0, 0,
                                   plug.get());
    table->addRowNumberColumn(0, 0, 40, kColour, 1, false);
    table->addValueTextColumn(1, 40, 60, kDrumKey1Prog, false, kColour, 0, 1, false);
    place(table, 64);
    // Address of parameter i, from 0 to 5, of key k, counted from the key's bank parameter.
    const auto key = [](std::int32_t k, std::int32_t i) { return kDrumKey1Bank + 6 * k + i; };
    // Every parameter of keys 0..4 a value of its own.
    for (std::int32_t k = 0; k < 5; ++k)
        for (std::int32_t i = 0; i < 6; ++i) plug->setParameter(key(k, i), 0.1f * float(k + 1));
    const auto values = [&](std::int32_t k) {
        std::vector<float> out;
        for (std::int32_t i = 0; i < 6; ++i) out.push_back(plug->getParameter(key(k, i)));
        return out;
    };
    // Taken by reading the parameters back, so that later comparisons use the values as the
    // plug-in stores them.
    std::vector<std::vector<float>> before;
    for (std::int32_t k = 0; k < 5; ++k) before.push_back(values(k));

    // Runs a full drag in the order a host would: enter, move, drop, leave. The enter result is 1
    // when the table takes the data and 0 when it refuses, and the drop's own result is returned.
    const auto drop = [&](const std::string& text, std::int32_t row, bool lowerHalf,
                          std::int32_t expectedEnter) {
        CDropSource source(text.data(), std::int32_t(text.size()), kDropBinary);
        CDragContainer drag(source);
        const CPoint where = rowPoint(*table, row, lowerHalf);
        EXPECT_EQ(table->dragEnter(&drag), expectedEnter);
        table->dragMove(&drag, where);
        const bool dropped = table->onDrop(&drag, where);
        table->onDragLeave(&drag, where);
        return dropped;
    };

    // Key 1 below key 3: keys 1, 2 take the old keys 2, 3, key 3 the old key 1.
    table->selectRow(0);
    // The lower half of row 2 means below it. Key 0 leaves its place, keys 1 and 2 move up by one,
    // and the old key 0 ends at index 2; key 3 is outside the range and stays.
    EXPECT_TRUE(drop(makeTableDragText(*plug, "drumKitTable", {0}), 2, true, 1));
    EXPECT_EQ(values(0), before[1]);
    EXPECT_EQ(values(1), before[2]);
    EXPECT_EQ(values(2), before[0]);
    EXPECT_EQ(values(3), before[3]);
    EXPECT_EQ(selected(*table), (std::vector<std::int32_t>{2}));
    // A single undo has to restore all the keys that moved.
    plug->undo();
    for (std::int32_t k = 0; k < 5; ++k) EXPECT_EQ(values(k), before[std::size_t(k)]) << k;

    // Onto its own place: nothing is written, and no undo step is left behind.
    plug->setParameterWithEdit(key(4, 2), 0.9f, false);
    table->selectRow(2);
    EXPECT_TRUE(drop(makeTableDragText(*plug, "drumKitTable", {2}), 2, false, 1));
    // Key 4 is left out because the edit above changed it on purpose.
    for (std::int32_t k = 0; k < 4; ++k) EXPECT_EQ(values(k), before[std::size_t(k)]) << k;
    plug->undo();  // undoes the edit before the drop
    EXPECT_EQ(plug->getParameter(key(4, 2)), before[4][2]);

    // Sound-table rows and another instance's keys are not taken.
    DummyPlug other;
    EXPECT_FALSE(drop(makeTableDragText(*plug, "flssoundtable", {0}), 2, true, 0));
    EXPECT_FALSE(drop(makeTableDragText(other, "drumKitTable", {0}), 2, true, 0));
    for (std::int32_t k = 0; k < 4; ++k) EXPECT_EQ(values(k), before[std::size_t(k)]) << k;
}

// ---- the flash and RAM tables ------------------------------------------------------------------

class KeyboardSoundTables : public KeyboardTables {
protected:
    void SetUp() override {
        KeyboardTables::SetUp();
        if (HasFatalFailure()) return;
        store = &plug->bankStore();
        list = store->getList(plug->getDeviceId());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(store->tryLock());
        list->clear();
        // List positions and bank numbers differ by one: index 0 holds bank 1, the flash bank, and
        // index 1 holds bank 2, the RAM bank. The helpers below take the index.
        list->emplace_back(1, "FLS001", Bank::kSoundSlots, 0);
        list->emplace_back(2, "RAM002", Bank::kSoundSlots, 0);
        store->unlock();
        {
            // The editor is locked while its list pointer is exchanged.
            std::lock_guard hold(*editor);
            editor->editorBankList = list;
        }
        flash = place(new PatchTable(kTallRect, frame, kGUIFLSSoundTable, editor, editor, font(),
                                     128, plug.get()),
                      128);
        ram = place(new PatchTable(kTallRect, frame, kGUIRAMSoundTable, editor, editor, font(), 128,
                                   plug.get()),
                    128);
        // The columns arrive after place has built the rows, so the rows are invalidated once more
        // to receive their cells.
        for (PatchTable* t : {flash, ram}) {
            t->addRowNumberColumn(0, 0, 30, kColour, 0, true);
            t->invalidateRows(false, true);
        }
    }
    // A dump long enough to carry program and bank bytes.
    static std::vector<std::uint8_t> dump() { return std::vector<std::uint8_t>(16, 0x11); }
    // Occupies the given slots with a dump, one layer and a name that records the original slot,
    // such as "F3", so that a sound can be followed through a reorder.
    void fill(std::size_t bank, std::initializer_list<int> slots, const char* prefix) {
        for (int k : slots) {
            BankSound& s = (*list)[bank].sounds[std::size_t(k)];
            s.data = dump();
            s.name = prefix + std::to_string(k);
            s.layers = 1;
        }
    }
    // Right-clicks the row, cancels the menu and returns the titles of its enabled entries. The
    // result is empty if no menu opened, which the count taken beforehand reveals.
    std::vector<std::string> menuOn(PatchTable& table, std::int32_t row) {
        popups.cancelNext();
        const std::size_t before = popups.shown().size();
        CPoint where = rowPoint(table, row);
        table.onMouseDown(where, kRButton);
        std::vector<std::string> out;
        if (popups.shown().size() == before) return out;
        for (const PopupEntry& e : popups.shown().back().entries)
            if (e.enabled) out.push_back(e.title);
        return out;
    }
    // Clears the source table's selection with row -1, selects the given rows and drags them as
    // the table itself writes them. The target must accept the drag on entry; whether the drop was
    // taken is returned.
    bool dragBetween(PatchTable& from, const std::vector<std::int32_t>& rows, PatchTable& to,
                     std::int32_t row, bool lowerHalf) {
        from.selectRow(-1);
        for (std::int32_t r : rows) from.setRowSelected(r, true);
        CDropSource source;
        from.writeSelectionToDropSource(&source);
        CDragContainer drag(source);
        const CPoint where = rowPoint(to, row, lowerHalf);
        EXPECT_EQ(to.dragEnterResult(&drag, where), 1);
        to.dragMoveResult(&drag, where);
        const bool dropped = to.onDrop(&drag, where);
        to.onDragLeave(&drag, where);
        return dropped;
    }
    // Lists a bank's names by slot. Empty slots give empty strings, so positions in the result
    // match program numbers.
    std::vector<std::string> names(std::size_t bank) {
        std::vector<std::string> out;
        for (const BankSound& s : (*list)[bank].sounds) out.push_back(s.name);
        return out;
    }

    Banks* store = nullptr;
    BankListPtr list;
    PatchTable* flash = nullptr;
    PatchTable* ram = nullptr;
};

// The enabled entries depend on how many rows are selected, whether they hold sounds, whether a
// sound was copied and how many layers the result would have.
TEST_F(KeyboardSoundTables, SlotMenusByContentSelectionAndTheLayerLimit) {
    fill(0, {0, 1, 2}, "F");
    fill(1, {5}, "R");
    // An empty slot alone: only what needs no sound, and Paste once a sound was copied.
    EXPECT_EQ(menuOn(*ram, 9), (std::vector<std::string>{"Request dump", "Load...", "Initialize"}));
    editor->copiedSound = std::make_unique<BankSound>((*list)[0].sounds[0]);
    EXPECT_EQ(menuOn(*ram, 9),
              (std::vector<std::string>{"Request dump", "Load...", "Paste", "Initialize"}));
    editor->copiedSound.reset();
    // Two rows: three entries, the last two only with a sound among them.
    ram->selectRow(8);
    ram->setRowSelected(9, true);
    EXPECT_EQ(menuOn(*ram, 9), (std::vector<std::string>{"Request dump"}));
    ram->setRowSelected(5, true);
    EXPECT_EQ(menuOn(*ram, 5), (std::vector<std::string>{"Request dump", "Send dump", "Erase"}));
    EXPECT_EQ(ram->getRowMenu()->getNbEntries(), 3);

    // The flash bank's layers with its program 127 replaced by the sound must stay below 362.
    struct Case {
        int layers;  // of the RAM sound
        bool offered;
    };
    // The three flash sounds have one layer each. With 358 more the sum is 361 and the entry is
    // offered; with 359 it is 362 and the entry is missing.
    for (const Case& c : {Case{358, true}, Case{359, false}}) {
        SCOPED_TRACE(c.layers);
        (*list)[0].sounds[127].layers = 40;  // left out of the sum
        (*list)[1].sounds[5].layers = c.layers;
        // Clears the earlier selection of several rows, so that the click on row 5 opens the menu
        // for a single slot.
        ram->selectRow(-1);
        const auto entries = menuOn(*ram, 5);  // 3 flash layers + layers: 361 / 362
        EXPECT_EQ(
            std::find(entries.begin(), entries.end(), "Send dump to edit buffer") != entries.end(),
            c.offered);
        // The two cases differ by exactly the edit buffer entry, so the other nine do not depend
        // on the layer count.
        EXPECT_EQ(entries.size(), c.offered ? 10u : 9u);  // never a drum-kit entry
    }
}

// A double click on row 9 sends a bank select and then a program change. Keyboard channel 3 is
// used as it is, while 16 falls back to the base channel, set to 5 here.
TEST_F(KeyboardSoundTables, ADoubleClickSelectsTheTablesBankOnTheKeyboardChannel) {
    setPlain(kSysBaseChan, 5);
    struct Case {
        float keyboard;
        std::uint8_t channel;
    };
    for (const Case& c : {Case{3, 3}, Case{16, 5}}) {
        SCOPED_TRACE(c.keyboard);
        setPlain(kKeyboardChan, c.keyboard);
        // Sends off whatever the parameter changes queued, so that just the double click's
        // messages are left to compare.
        processedMidi();
        CPoint where = rowPoint(*ram, 9);
        ram->onMouseDown(where, kLButton | kDoubleClick);
        ram->onMouseUp(where, kLButton);
        // For channel 3 the bytes are B3 00 02, which selects bank 2, and C3 09, program 9. The
        // program change has no third byte, so it is recorded as 0.
        EXPECT_EQ(processedMidi(), (std::vector<Message>{{std::uint8_t(0xB0 | c.channel), 0, 2},
                                                         {std::uint8_t(0xC0 | c.channel), 9, 0}}));
    }
}

// Slot 12 has a different name in each bank, so an image built from the wrong bank would show the
// wrong text.
TEST_F(KeyboardSoundTables, TheDragImageNamesTheRowsOwnSlot) {
    fill(1, {12, 13, 14}, "R");
    (*list)[1].sounds[12].name = "Pad";
    (*list)[0].sounds[12].name = "Flash twelve";
    ram->selectRow(12);
    ram->setRowSelected(13, true);
    ram->setRowSelected(14, true);
    CBitmap* image = nullptr;
    {
        std::lock_guard<PlugBaseMutex> guard(*ram);
        image = ram->getRowObject(12)->getDragImage();
    }
    ASSERT_NE(image, nullptr);
    // The first row is named and the other two selected rows are counted. The test compares the
    // size of the two bitmaps, not their pixels, so a wrong text shows up through its width.
    CBitmap* expected = createTextBitmap(font(), "12 : Pad ... + 2 more", standardTextSize.load(),
                                         0xff8bafc6u, 0, 0.0f, 0.0f);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(image->getWidth(), expected->getWidth());
    EXPECT_EQ(image->getHeight(), expected->getHeight());
    // Both bitmaps belong to the caller here and are released by the test.
    image->forget();
    expected->forget();
}

// Covers three cases: moving sounds within a bank, copying them between banks while the target
// still has room, and a copy refused because the target is full.
TEST_F(KeyboardSoundTables, DropsReorderABankOrCopyFromTheOtherOne) {
    // Reorders renumber programs and dump byte 7.
    fill(0, {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 20}, "F");
    fill(1, {0, 1, 2}, "R");
    // The upper half of row 0 means above it, so F3 and F4 come first and F0 to F2 move down by
    // two.
    EXPECT_TRUE(dragBetween(*flash, {3, 4}, *flash, 0, false));
    auto order = names(0);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 5),
              (std::vector<std::string>{"F3", "F4", "F0", "F1", "F2"}));
    // The pair, now in rows 0 and 1, goes below the last row. The other 126 slots move up by two,
    // which brings F0 back to row 0.
    EXPECT_TRUE(dragBetween(*flash, {0, 1}, *flash, 127, true));
    order = names(0);
    EXPECT_EQ(order[126], "F3");
    EXPECT_EQ(order[127], "F4");
    EXPECT_EQ(order[0], "F0");
    // Every slot must know its new position, empty ones included. The dump byte is checked for
    // occupied slots alone, since an empty dump has no byte 7.
    for (std::size_t k = 0; k < 128; ++k) {
        const BankSound& s = (*list)[0].sounds[k];
        EXPECT_EQ(s.prog, k);
        if (!s.data.empty()) {
            EXPECT_EQ(s.data[7], k);
        }
    }

    // Three RAM sounds onto flash row 10 take 10..12 and the first three empties from 13 on.
    ASSERT_TRUE(store->tryLock());
    (*list)[0] = Bank(1, "FLS001", Bank::kSoundSlots, 0);
    store->unlock();
    fill(0, {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 20}, "F");
    // F10, F11 and F12 are pushed to 13, 14 and 15, which were empty. Slot 16 stays empty and F20
    // is not moved, so the shift ends as soon as enough gaps are used up.
    EXPECT_TRUE(dragBetween(*ram, {0, 1, 2}, *flash, 10, false));
    order = names(0);
    EXPECT_EQ(std::vector<std::string>(order.begin() + 8, order.begin() + 17),
              (std::vector<std::string>{"F8", "F9", "R0", "R1", "R2", "F10", "F11", "F12", ""}));
    EXPECT_EQ(order[20], "F20");
    for (std::size_t k = 0; k < 128; ++k) {
        const BankSound& s = (*list)[0].sounds[k];
        // The copied sounds take on the bank they land in: bank number 1 in the slot and in dump
        // byte 8, although they came from bank 2.
        EXPECT_EQ(s.bank, 1);
        EXPECT_EQ(s.prog, k);
        if (!s.data.empty()) {
            EXPECT_EQ(s.data[7], k);
            EXPECT_EQ(s.data[8], 1);
        }
    }
    // R0 is still in the RAM bank, so a drop from the other table copies and does not move.
    EXPECT_EQ(names(1)[0], "R0");
    EXPECT_EQ(selected(*flash), (std::vector<std::int32_t>{10, 11, 12}));
    EXPECT_TRUE(plugtest::takeAlerts().empty());

    // A full RAM bank takes no flash sounds.
    for (BankSound& s : (*list)[1].sounds) s.data = dump();
    const Bank flashBefore = (*list)[0];
    const Bank ramBefore = (*list)[1];
    // The drop reports true even though nothing is copied; the refusal shows in the alert checked
    // below.
    EXPECT_TRUE(dragBetween(*flash, {0}, *ram, 5, false));
    EXPECT_EQ((*list)[0], flashBefore);
    EXPECT_EQ((*list)[1], ramBefore);
    EXPECT_EQ(
        plugtest::takeAlerts(),
        (std::vector<plugtest::Alert>{{"Parlune", "Error: not enough empty slots in bank."}}));
}

}  // namespace
}  // namespace pagestest
