// The bank manager's slot tables over a real rack plug-in object and a bank list of banks 1 and
// 100 holding the device's own dumps: the slot menu by selection and slot contents, program
// changes on the host's MIDI output, the drag start threshold, which drags are taken, the drop
// line, the reorder of the bank's records, and every way a drop must leave the bank untouched.

#include "tables/PatchTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TableTestEditor.h"
#include "device/Banks.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/FrameDrag.h"
#include "kit/gui/PopupMenu.h"
#include "rack/Plug.h"
#include "rack/PlugTestModel.h"
#include "rack/PlugTestSupport.h"
#include "rack/RackBanks.h"
#include "support/FakeHost.h"
#include "support/ScriptedFrame.h"
#include "tables/TableDragText.h"
#include "tables/TableProduct.h"

namespace {

using namespace std::chrono_literals;
using Message = std::vector<unsigned char>;

// Tags and drag member names are taken from this one description, so the tables the tests build,
// the drag texts they write and the menu tags they expect agree with each other.
const TableProduct& rack() {
    return tobrace::tableProduct();
}

// Tall enough for all 128 rows, with 40 px of empty space below the last one.
const CRect kTallRect(10, 20, 310, 20 + 2 + 24 * 128 + 40);
// The frame-sized table of the scripted drags.
const CRect kFrameRect(10, 20, 310, 420);

// Slots filled by the fixture (the rest are empty): 0..4, 8..12 and 20.
bool filledSlot(int slot) {
    // The gaps matter as much as the filled slots: 5 to 7, 13 to 19 and everything from 21 on are
    // empty. The menu cases use 5 and 6 as empty slots, and the copy test counts on 13, 14 and 15
    // being the first empty ones after 10. The filled slots also fit within the 32 performances.
    return slot <= 4 || (slot >= 8 && slot <= 12) || slot == 20;
}

// Public: the case tables' setup functions reach the rig and the bank.
class PatchTableTest : public plugtest::PlugTest {
public:
    // The plug has to exist before the host attaches to it and before the two dumps are built, and
    // the dumps before fill() copies them into the banks. The rig's state receives a bare pointer
    // to the store, which the fixture keeps owning.
    void SetUp() override {
        PlugTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be looked
        // for here before going on.
        if (HasFatalFailure()) return;
        setPopupMenuHost(&popups);
        rig = std::make_unique<tabletest::TableRig>();
        plug = plugtest::makeTestPlug();
        midiHost.attach(plug->getAeffect());
        store = std::make_unique<Banks>(tobrace::kBankProduct);
        plug->buildSoundDump(soundDump);
        plug->buildPerformanceDump(perfDump);
        // Tests read and compare bytes 7 and 8 of the dumps, so these need at least nine bytes. A
        // shorter dump would make the guarded checks further down pass without comparing anything.
        ASSERT_GT(soundDump.size(), 8u);
        ASSERT_GT(perfDump.size(), 8u);
        // Index 0 of the list is bank 1 and index 1 is bank 100. The state selects by index, while
        // the records carry the bank number.
        list = tabletest::makeBankList({1, 100});
        for (Bank& bank : *list) fill(bank);
        rig->state().setBankList(list);
        rig->state().store = store.get();
        rig->state().selectedBank = 1;  // bank 100
        // With receive off, a sound's program change goes out on the keyboard channel, which is
        // why the menu cases find that entry enabled for filled sounds and disabled for
        // performances.
        setPlain(tobrace::kSysPerfProgRcv, 0);
    }
    // The rig goes first because its tables were given the plug's pointer and its state the
    // store's. The two global hooks are cleared so that the next test does not reach this
    // fixture's popups or drag script; the derived fixtures add no TearDown of their own and rely
    // on this one.
    void TearDown() override {
        rig.reset();
        store.reset();
        plug.reset();
        setPopupMenuHost(nullptr);
        setDragTrackerFactory(nullptr);
        PlugTest::TearDown();
    }

    // Empty slots get a name, a program number and a layer count too; only the missing data makes
    // them empty. The filled slots of one kind all start with the same dump, so a program number
    // found in byte 7 later on must have been written by the drop.
    void fill(Bank& bank) {
        for (int k = 0; k < 128; ++k) {
            BankSound& s = bank.sounds[std::size_t(k)];
            s.bank = std::uint8_t(bank.number);
            s.prog = std::uint8_t(k);
            s.name = "S" + std::to_string(k);
            s.layers = 1;
            if (filledSlot(k)) s.data = soundDump;
        }
        for (int k = 0; k < 32; ++k) {
            BankPerformance& p = bank.performances[std::size_t(k)];
            p.bank = std::uint8_t(bank.number);
            p.prog = std::uint8_t(k);
            p.name = "P" + std::to_string(k);
            if (filledSlot(k)) p.data = perfDump;
        }
    }

    // The plug takes normalized values, so the plain value (a channel number or an on/off 0 or 1)
    // is converted for that parameter first.
    void setPlain(std::int32_t id, float plain) {
        plug->setParameter(id, plug->plainToNormalized(id, plain));
    }

    // Builds the table inside the rig's frame and makes it the current `table`, which the helpers
    // below work on. Sounds get 128 rows and performances 32. The rig must be new or not yet
    // opened, so tests that loop over cases replace it before they call this.
    PatchTable* make(bool performance, const CRect& rect = kTallRect) {
        const std::int32_t rows = performance ? 32 : 128;
        PatchTable* made = nullptr;
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(rig->open([&](qoredtest::TestEditor& ed, CFrame& f) {
            made =
                new PatchTable(rect, &f, performance ? rack().perfTableTag : rack().soundTableTag,
                               &ed, &ed, font(), rows, plug.get());
            addColumns(*made);
            f.addView(made);
            f.setDropActive(true);
        }));
        table = made;
        table->setRowCount(rows);
        table->invalidateRows(false, true);
        return made;
    }
    // The row number from 0 and the slot name, as the editor gives both tables.
    static void addColumns(PatchTable& t) {
        t.addRowNumberColumn(0, 0, 30, 0xff808080u, 0, true);
        t.addNameTextColumn(1, 30, 120, 100, true, 0xffccccccu, 0, false);
    }
    static TrueTypeFont* font() {
        return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
    }

    // Fixed to list index 1, whatever the state has selected. A test that selects index 0 or
    // inserts a bank in front has to index the list itself.
    Bank& shown() { return (*list)[1]; }

    // A point in row i (parent coordinates): its upper or lower half, over the name cell.
    CPoint rowPoint(std::int32_t i, bool lowerHalf = false) {
        // Row objects are read under the table's own lock. The row's area is relative to the
        // table, so the table's box is added to get parent coordinates. Rows are 24 px high, so 3
        // px from the top or bottom edge lies well inside the upper or lower 12 px half.
        std::lock_guard<PlugBaseMutex> guard(*table);
        const CRect& area = table->getRowObject(i)->getMouseableArea();
        const CRect& box = table->CView::getViewSize();
        return CPoint(box.left + 100.0f,
                      box.top + (lowerHalf ? area.bottom - 3.0f : area.top + 3.0f));
    }
    // Selecting row -1 clears the selection; the rows are then added one by one. An empty list
    // therefore leaves nothing selected.
    void select(const std::vector<std::int32_t>& rows) {
        table->selectRow(-1);
        for (std::int32_t r : rows) table->setRowSelected(r, true);
    }
    std::vector<std::int32_t> selectedRows() {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < table->getRowCount(); ++i)
            if (table->isRowSelected(i)) out.push_back(i);
        return out;
    }
    // One value for each row: 0 for no line, 1 for a line at the row's upper edge, 2 for one at
    // its lower edge. Comparing the whole vector also catches a line left behind on an earlier
    // row.
    std::vector<std::int32_t> indicators() {
        std::lock_guard<PlugBaseMutex> guard(*table);
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < table->getRowCount(); ++i)
            out.push_back(table->getRowObject(i)->getDropIndicator());
        return out;
    }
    // The entries of the slot menu after a right-click on row i ("!" marks a disabled one);
    // none when no menu opened.
    std::vector<std::string> menuAfterRightClick(std::int32_t i) {
        // The number of menus shown so far tells a menu that did not open from one that did;
        // without it the entries of an earlier menu would be read from the back of the record.
        const std::size_t before = popups.shown().size();
        // The scripted menu is cancelled, so its entries can be read without carrying out one of
        // them.
        popups.cancelNext();
        CPoint where = rowPoint(i);
        table->onMouseDown(where, kRButton);
        std::vector<std::string> out;
        if (popups.shown().size() == before) return out;
        for (const PopupEntry& e : popups.shown().back().entries)
            out.push_back((e.enabled ? "" : "!") + e.title);
        return out;
    }
    // The MIDI the plug hands the host at its next process call.
    std::vector<Message> processedMidi() {
        // Events recorded earlier are dropped, then a process call with no frames and null buffers
        // makes the plug hand over what it has queued. Each message is kept as three bytes, so a
        // two-byte program change shows up with a trailing 0, as in {0xC2, 9, 0}. Tests also call
        // this just to discard queued messages.
        midiHost.clear();
        plug->processReplacing(nullptr, nullptr, 0);
        std::vector<Message> out;
        for (const testsupport::RecordedEvent& e : midiHost.takeProcessedEvents())
            if (e.type == kVstMidiType) out.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        return out;
    }
    // The names of the shown bank's slots in order (sounds or performances).
    std::vector<std::string> names(bool performance) {
        std::vector<std::string> out;
        if (performance)
            for (const auto& p : shown().performances) out.push_back(p.name);
        else
            for (const auto& s : shown().sounds) out.push_back(s.name);
        return out;
    }
    std::string dragText(const std::vector<std::int32_t>& rows, bool performance,
                         PlugBaseJSON* from = nullptr) {
        // The text is tied to the plug it is made from. Passing another plug in `from` gives a
        // text with the same member and rows that the table must still refuse.
        return makeTableDragText(from ? *from : *plug,
                                 performance ? rack().perfDragMember : rack().soundDragMember,
                                 rows);
    }
    // Selects `rows`, writes their drag text as the table does at a drag start, enters, moves
    // over `where` and drops there. Answers the drop.
    bool dragAndDrop(const std::vector<std::int32_t>& rows, const CPoint& where) {
        // The order is that of a real drag. Writing the selection makes the table remember the
        // bank it shows, entering accepts the drag, and moving sets the line that the drop goes
        // by; a drop without these steps is refused. Since entering is expected to answer 1,
        // refused drags can't be tested through this helper.
        select(rows);
        CDropSource source;
        table->writeSelectionToDropSource(&source);
        CDragContainer drag(source);
        EXPECT_EQ(table->dragEnterResult(&drag, where), 1);
        table->dragMoveResult(&drag, where);
        const bool dropped = table->onDrop(&drag, where);
        table->onDragLeave(&drag, where);
        return dropped;
    }

    ScriptedPopupMenu popups;
    testsupport::FakeHost midiHost;
    // Replaced for each case in the looping tests. The earlier table belongs to the old rig, so
    // `table` must not be used again until make() or rebuild() has set it.
    std::unique_ptr<tabletest::TableRig> rig;
    std::unique_ptr<tobrace::Plug> plug;
    std::unique_ptr<Banks> store;
    // Shared with the rig's state: the table reorders the records in this very list, so tests
    // check results here and can change a bank behind the table's back.
    BankListPtr list;
    std::vector<std::uint8_t> soundDump;
    std::vector<std::uint8_t> perfDump;
    // Not owned by the fixture. The helpers for points, selection, indicators and menus all read
    // this pointer, so a test with several tables has to set it to the one it means.
    PatchTable* table = nullptr;
};

// ---- the slot menu ------------------------------------------------------------------------------

TEST_F(PatchTableTest, SlotMenuFollowsSelectionSlotAndClipboard) {
    // The entries of one filled sound while the sound clipboard is empty, which disables Paste.
    // Positions count from 0, and other tests rely on them: 3 is the program change and 9 is
    // Erase.
    const std::vector<std::string> fullSound = {"Request dump",
                                                "Send dump",
                                                "Send dump to edit buffer",
                                                "Send program change (double-click)",
                                                "Load...",
                                                "Save...",
                                                "Copy",
                                                "!Paste",
                                                "Initialize",
                                                "Erase",
                                                "Edit"};
    struct Case {
        const char* name;
        bool performance;
        std::function<void(PatchTableTest&)> setup;
        std::vector<std::int32_t> selected;  // before the right-click
        std::int32_t clicked;
        std::vector<std::string> expected;
        // A right-click on an unselected row selects that row alone: {5, 6} and a click on 3 leave
        // {3}. A click on a row that is already selected keeps the whole selection, so {5, 6} and
        // a click on 6 leave {5, 6}.
        std::vector<std::int32_t> selectedAfter;
    };
    // With several rows selected the menu shrinks to three entries, and sending and erasing are
    // enabled as soon as one selected slot is filled. The layer cases sit on both sides of the
    // limit: 127 + 234 = 361 is allowed and 127 + 235 = 362 is not. If the first bank's last sound
    // counted, its 50 layers would already push the allowed case to 411.
    const Case cases[] = {
        {"unselected filled sound: selected alone, eleven entries",
         false,
         nullptr,
         {5, 6},
         3,
         fullSound,
         {3}},
        {"empty sound slot, sound clipboard holds a record",
         false,
         [](PatchTableTest& t) { t.rig->state().setSoundClipboard(BankSound(1, 2)); },
         {},
         6,
         {"Request dump", "!Send dump", "!Send dump to edit buffer",
          "!Send program change (double-click)", "Load...", "!Save...", "!Copy", "Paste",
          "Initialize", "!Erase", "!Edit"},
         {6}},
        {"drum kit ends the menu instead of Edit",
         false,
         [](PatchTableTest& t) { t.shown().sounds[3].isDrumKit = true; },
         {},
         3,
         {"Request dump", "Send dump", "Send dump to edit buffer",
          "Send program change (double-click)", "Load...", "Save...", "Copy", "!Paste",
          "Initialize", "Erase", "Set as PerfEditKit"},
         {3}},
        {"empty drum kit slot keeps a disabled Edit",
         false,
         [](PatchTableTest& t) { t.shown().sounds[6].isDrumKit = true; },
         {},
         6,
         {"Request dump", "!Send dump", "!Send dump to edit buffer",
          "!Send program change (double-click)", "Load...", "!Save...", "!Copy", "!Paste",
          "Initialize", "!Erase", "!Edit"},
         {6}},
        {"two empty slots selected",
         false,
         nullptr,
         {5, 6},
         6,
         {"Request dump", "!Send dump", "!Erase"},
         {5, 6}},
        {"one of three selected slots filled",
         false,
         nullptr,
         {5, 6, 8},
         5,
         {"Request dump", "Send dump", "Erase"},
         {5, 6, 8}},
        {"first bank at 361 layers: edit buffer allowed",
         false,
         [](PatchTableTest& t) {
             // The first bank's 127 sounds of one layer, its last one left out: 127 + 234.
             t.shown().sounds[3].layers = 234;
         },
         {},
         3,
         fullSound,
         {3}},
        {"first bank at 362 layers: edit buffer refused",
         false,
         [](PatchTableTest& t) { t.shown().sounds[3].layers = 235; },
         {},
         3,
         {"Request dump", "Send dump", "!Send dump to edit buffer",
          "Send program change (double-click)", "Load...", "Save...", "Copy", "!Paste",
          "Initialize", "Erase", "Edit"},
         {3}},
        {"performance slot with the performance clipboard, program changes off",
         true,
         [](PatchTableTest& t) { t.rig->state().setPerformanceClipboard(BankPerformance(1, 0)); },
         {},
         2,
         {"Request dump", "Send dump", "Send dump to edit buffer",
          "!Send program change (double-click)", "Load...", "Save...", "Copy", "Paste",
          "Initialize", "Erase", "Edit"},
         {2}},
        {"no valid bank: no menu",
         false,
         [](PatchTableTest& t) { t.rig->state().selectedBank = 2; },
         {},
         3,
         {},
         {3}},
        {"no bank list: no menu",
         true,
         [](PatchTableTest& t) { t.rig->state().setBankList(nullptr); },
         {},
         3,
         {},
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setups change sounds, the clipboard, the selected bank or the list itself, so each case
        // gets a new rig and newly filled banks; otherwise a clipboard set by one case would
        // enable Paste in the next.
        rig = std::make_unique<tabletest::TableRig>();
        list = tabletest::makeBankList({1, 100});
        for (Bank& bank : *list) fill(bank);
        // The first bank holds 127 sounds of one layer and a last one that does not count.
        (*list)[0].sounds.back().layers = 50;
        rig->state().setBankList(list);
        rig->state().store = store.get();
        rig->state().selectedBank = 1;
        make(c.performance);
        // Runs after the table has been built, so the case also shows that the menu follows the
        // state at the time of the click and not that at construction.
        if (c.setup) c.setup(*this);
        select(c.selected);
        EXPECT_EQ(menuAfterRightClick(c.clicked), c.expected);
        EXPECT_EQ(selectedRows(), c.selectedAfter);
        EXPECT_EQ(table->getMenuRow(), -1);  // only while the menu is open
    }
}

TEST_F(PatchTableTest, MenuReportsTheChosenEntryWithTheMenuRowReadableMeanwhile) {
    make(false);
    widgettest::RecordingListener listener;
    table->getRowMenu()->setListener(&listener);
    // Starts at -2 because -1 is the value for a closed menu. If the callback never ran, the check
    // for row 4 would fail with a value that can't be mistaken for the table's answer.
    std::int32_t rowWhileOpen = -2;
    popups.whileOpen = [&](const PopupMenuRequest&) { rowWhileOpen = table->getMenuRow(); };
    // Position 9 in the eleven entries of a single filled sound, which slot 4 is.
    popups.answer(PopupPath{9});  // "Erase"
    CPoint where = rowPoint(4);
    table->onMouseDown(where, kRButton);
    EXPECT_EQ(rowWhileOpen, 4);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, rack().soundMenuTag);
    // The value the listener receives is an index into the menu's entries, so it is turned back
    // into a title here. This works only as long as the entries stay in place after the menu has
    // closed.
    EXPECT_EQ(table->getRowMenu()->getEntry(std::int32_t(listener.changes[0].value))->getTitle(),
              "Erase");
}

// ---- program changes --------------------------------------------------------------------------

TEST_F(PatchTableTest, ProgramChangeMatrixOnTheHostsMidiOutput) {
    // Each expected pair is a bank select (0xB0 plus the channel, controller 0, the bank value)
    // followed by a program change (0xC0 plus the channel). Keyboard channel 2 gives 0xB2 and
    // 0xC2, and STAK channel 11 gives 0xBB and 0xCB.
    struct Case {
        const char* name;
        bool performance;
        float receive;                  // kSysPerfProgRcv
        float keyboard;                 // kKeyboardChan (16: the STAK channel)
        float stak;                     // kSysStakChan
        std::vector<Message> expected;  // bank select = the shown bank's row (1), program 9
        std::int32_t bankRow = 1;
    };
    // With receive off, sounds go out on the keyboard channel. With receive on, they do so only if
    // that channel is neither 16 nor equal to the STAK channel. Performances need receive on and
    // use the STAK channel. Bank row 2 lies past the end of the two-bank list, so nothing is sent.
    const Case cases[] = {
        {"sound, receive off: keyboard channel", false, 0, 2, 11, {{0xB2, 0, 1}, {0xC2, 9, 0}}},
        {"sound, receive on, keyboard differs", false, 1, 2, 11, {{0xB2, 0, 1}, {0xC2, 9, 0}}},
        {"sound, receive on, keyboard = STAK channel", false, 1, 11, 11, {}},
        {"sound, receive on, keyboard 16", false, 1, 16, 11, {}},
        {"performance, receive on: STAK channel", true, 1, 2, 11, {{0xBB, 0, 1}, {0xCB, 9, 0}}},
        {"performance, receive off", true, 0, 2, 11, {}},
        {"no bank shown", false, 0, 2, 11, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig = std::make_unique<tabletest::TableRig>();
        rig->state().setBankList(list);
        rig->state().selectedBank = c.bankRow;
        make(c.performance);
        setPlain(tobrace::kSysPerfProgRcv, c.receive);
        setPlain(tobrace::kKeyboardChan, c.keyboard);
        setPlain(tobrace::kSysStakChan, c.stak);
        // Throws away whatever the plug queued before the click, so that the comparison below sees
        // only the messages the double-click caused.
        processedMidi();

        CPoint where = rowPoint(9);
        // The double-click is a single press carrying the double-click flag, with no plain press
        // before it.
        table->onMouseDown(where, kLButton | kDoubleClick);
        table->onMouseUp(where, kLButton);
        EXPECT_EQ(processedMidi(), c.expected);
        // The menu entry agrees with the double-click (no menu without a bank).
        const auto menu = menuAfterRightClick(9);
        if (c.bankRow == 1) {
            // Stops the test before entry 3 is read from a menu that is too short.
            ASSERT_EQ(menu.size(), 11u);
            EXPECT_EQ(menu[3], std::string(c.expected.empty() ? "!" : "") +
                                   "Send program change (double-click)");
        } else {
            EXPECT_TRUE(menu.empty());
        }
        // A single click sends nothing.
        where = rowPoint(9);
        table->onMouseDown(where, kLButton);
        table->onMouseUp(where, kLButton);
        EXPECT_TRUE(processedMidi().empty());
    }
}

// ---- dragging -----------------------------------------------------------------------------------

class PatchTableDragTest : public PatchTableTest {
protected:
    // Adds a scripted drag to the base fixture. Every tracker the factory makes shares the same
    // script, so a test can fill in the steps beforehand and read the counts after the tracker is
    // gone. The factory holds its own reference to the script and is removed by the base TearDown.
    void SetUp() override {
        PatchTableTest::SetUp();
        script = std::make_shared<ScriptedDrag>();
        setDragTrackerFactory([s = script] { return std::make_unique<ScriptedDragTracker>(s); });
    }
    std::shared_ptr<ScriptedDrag> script;
};

TEST_F(PatchTableDragTest, ThreePixelsStartNoDragFourDo) {
    make(false, kFrameRect);
    struct Case {
        float dx, dy;
        bool drags;
    };
    // The distance is taken for each axis alone: (3, 3) is about 4.2 px along the diagonal and
    // still starts no drag, while 4 px along a single axis does, in either direction.
    const Case cases[] = {{3, 3, false}, {-3, 3, false}, {4, 0, true}, {0, -4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        select({2, 3});
        // The script counts drags over the whole loop, so each case compares against the count at
        // its own start.
        const int begins = script->begins;
        CPoint press = rowPoint(3);
        table->onMouseDown(press, kLButton);
        CPoint moved(press.x + c.dx, press.y + c.dy);
        table->onMouseMoved(moved, kLButton);
        EXPECT_EQ(script->begins - begins, c.drags ? 1 : 0);
        if (c.drags) {
            EXPECT_NE(script->image, nullptr);  // the slot's text follows the pointer
        }
        table->onMouseUp(moved, kLButton);
        // A press on a selected row selects it alone at the release, unless a drag started.
        EXPECT_EQ(selectedRows(),
                  (c.drags ? std::vector<std::int32_t>{2, 3} : std::vector<std::int32_t>{3}));
    }
}

// The whole path through the kit: a drag started by a move over 3 px, delivered by the frame's
// in-process drag to a frame with a window (drops need one), taken by the table itself.
TEST_F(PatchTableDragTest, ScriptedDragMovesTheBlockBelowTheRowDroppedOn) {
    // The rig is opened with nothing in it, because it is needed here only for its state; the
    // table itself goes into the scripted frame opened below.
    ASSERT_TRUE(rig->open([](qoredtest::TestEditor&, CFrame&) {}));
    platform::ScriptedConnection* connection = nullptr;
    auto frame = testsupport::openScriptedFrame(CRect(0, 0, 400, 500), connection);
    ASSERT_TRUE(frame->isOpen());
    frame->setDropActive(true);
    table = new PatchTable(kFrameRect, frame.get(), rack().soundTableTag, &rig->state(),
                           &rig->state(), font(), 128, plug.get());
    addColumns(*table);
    frame->addView(table);
    table->setRowCount(128);
    table->invalidateRows(false, true);

    select({3, 4});
    CPoint press = rowPoint(3);
    const CPoint target = rowPoint(9, true);
    // Entering, moving over the lower half of row 9, releasing there.
    script->steps = {ScriptedDrag::moveOver(*frame, rowPoint(9)),
                     ScriptedDrag::moveOver(*frame, target),
                     ScriptedDrag::dropOver(*frame, target)};
    table->onMouseDown(press, kLButton);
    // 10 px is over the threshold, so this one move starts the drag.
    CPoint moved(press.x, press.y + 10);
    table->onMouseMoved(moved, kLButton);
    table->onMouseUp(moved, kLButton);
    EXPECT_EQ(script->begins, 1);
    EXPECT_EQ(script->played, 3u);

    const auto order = names(false);
    // Dropping below row 9 means position 10 in the old order. Taking out rows 3 and 4, which both
    // lie before it, shifts that to 8, so the block ends up in slots 8 and 9 and S10 keeps its
    // place.
    const std::vector<std::string> head = {"S0", "S1", "S2", "S5", "S6", "S7",
                                           "S8", "S9", "S3", "S4", "S10"};
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 11), head);
    EXPECT_EQ(selectedRows(), (std::vector<std::int32_t>{8, 9}));
    EXPECT_EQ(indicators(), std::vector<std::int32_t>(128, 0));  // cleared after the drop
    EXPECT_EQ(table->getDragKind(), -1);
    EXPECT_EQ(rig->state().bankRefreshRequests.load(), 1);
    // The scripted frame goes before TearDown runs, because its table still points to the rig's
    // state and the plug, which are destroyed there.
    frame.reset();
    platform::setConnectionFactory(nullptr);
}

// Entering answers 1 for a move, 2 for a copy, 0 for a refused drag and -1 without a drag. Refused
// cases follow accepted ones in the table, so they also show that a refusal resets the drag kind
// to -1.
TEST_F(PatchTableDragTest, AcceptsOnlyItsOwnKindFromItsOwnPlugAltMeaningCopy) {
    make(false);
    auto other = plugtest::makeTestPlug();
    struct Case {
        const char* name;
        std::string text;
        std::int32_t buttons;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"own table", dragText({3}, false), 0, 1},
        {"own table with alt", dragText({3}, false), kAlt, 2},
        {"the performance table's rows", dragText({3}, true), 0, 0},
        {"another instance", dragText({3}, false, other.get()), 0, 0},
        {"not JSON", "soundtable [3]", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPoint nowhere(500, 500);
        // The drag calls carry no button state, so the alt key is passed to the frame by a mouse
        // move beforehand. The point lies outside the table. The cases without alt send 0 and so
        // clear the key again.
        rig->frame().onMouseMoved(nowhere, c.buttons);
        CDropSource source(c.text.data(), std::int32_t(c.text.size()), kDropBinary);
        CDragContainer drag(source);
        EXPECT_EQ(table->dragEnterResult(&drag, rowPoint(1)), c.expected);
        EXPECT_EQ(table->getDragKind(), c.expected > 0 ? 3 : -1);
        // A text item is passed over even when it holds an accepted text.
        CDropSource asText(c.text.data(), std::int32_t(c.text.size()), kDropText);
        CDragContainer textDrag(asText);
        EXPECT_EQ(table->dragEnterResult(&textDrag, rowPoint(1)), 0);
    }
    EXPECT_EQ(table->dragEnterResult(nullptr, rowPoint(1)), -1);

    // A table of another tag takes no drag at all.
    const std::string text = dragText({3}, false);
    CDropSource source(text.data(), std::int32_t(text.size()), kDropBinary);
    CDragContainer drag(source);
    // This table is never added to a frame, so the test deletes it itself.
    auto* foreign = new PatchTable(CRect(0, 0, 100, 100), &rig->frame(), 4711, &rig->editor(),
                                   &rig->editor(), font(), 128, plug.get());
    EXPECT_EQ(foreign->dragEnterResult(&drag, CPoint(1, 1)), 0);
    delete foreign;
}

TEST_F(PatchTableDragTest, DropLineByHalfNotBesideTheDraggedBlockAndBelowTheLastRow) {
    make(true);  // 32 rows, 40 px free below the last
    select({4, 5});
    CDropSource source;
    table->writeSelectionToDropSource(&source);
    CDragContainer drag(source);
    ASSERT_EQ(table->dragEnterResult(&drag, rowPoint(0)), 1);
    const CRect& box = table->CView::getViewSize();
    // The lower-half point is 3 px above the row's bottom edge, so adding 20 gives a point 17 px
    // below the last row.
    const float belowLast = rowPoint(31, true).y + 20.0f;
    struct Case {
        const char* name;
        CPoint where;
        std::int32_t row;  // the one row with a line, -1 none
        std::int32_t indicator;
    };
    // No line is drawn between two dragged rows, but the block's outer edges still take one. The
    // space below the rows counts as the lower half of row 31, except within the left margin.
    const Case cases[] = {
        {"upper half", rowPoint(9), 9, 1},
        {"lower half", rowPoint(9, true), 9, 2},
        {"upper half of the block's first row", rowPoint(4), 4, 1},
        {"between the block's rows (lower half of 4)", rowPoint(4, true), -1, 0},
        {"between the block's rows (upper half of 5)", rowPoint(5), -1, 0},
        {"lower half of the block's last row", rowPoint(5, true), 5, 2},
        {"space below the last row", CPoint(box.left + 100, belowLast), 31, 2},
        {"left of the content margin below the last row", CPoint(box.left + 4, belowLast), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer stays 1 even where no line is drawn: the drag is still accepted, only this
        // position is no place to drop.
        EXPECT_EQ(table->dragMoveResult(&drag, c.where), 1);
        std::vector<std::int32_t> expected(32, 0);
        if (c.row >= 0) expected[std::size_t(c.row)] = c.indicator;
        EXPECT_EQ(indicators(), expected);
    }
    // Leaving ends the accepted drag as well as clearing the line, so a later move answers 0 until
    // the drag enters again.
    table->onDragLeave(&drag, rowPoint(0));
    EXPECT_EQ(indicators(), std::vector<std::int32_t>(32, 0));
    EXPECT_EQ(table->dragMoveResult(&drag, rowPoint(9)), 0);  // no accepted drag any more
    EXPECT_EQ(indicators(), std::vector<std::int32_t>(32, 0));
    EXPECT_EQ(table->dragMoveResult(nullptr, rowPoint(9)), -1);
}

// The table is 400 px high and its 128 rows need over 3000, so there is room to scroll. A move
// near an edge only requests a step; drawing applies it. Until then, further moves add nothing,
// which keeps the speed independent of how many moves arrive between two draws.
TEST_F(PatchTableDragTest, AutoScrollNearTheTopAndBottomEdges) {
    make(false, kFrameRect);
    CDropSource source;
    select({3});
    table->writeSelectionToDropSource(&source);
    CDragContainer drag(source);
    ASSERT_EQ(table->dragEnterResult(&drag, rowPoint(1)), 1);
    rig->picture();  // the first draw finds the content's extent
    const CRect box = table->CView::getViewSize();
    const CPoint nearTop(box.left + 100, box.top + 2);
    const CPoint nearBottom(box.left + 100, box.bottom - 2);
    // At the top with the content at its start nothing scrolls.
    EXPECT_EQ(table->dragMoveResult(&drag, nearTop), 1);
    // -1 means that no step has been requested yet. Afterwards the value is the scroll position
    // from which the last step was taken, first 0 and then 0.06.
    EXPECT_EQ(table->getLastAutoScrollY(), -1.0f);
    // Near the bottom edge: one step per applied position (12 x 0.01 / 2 px = 0.06).
    EXPECT_EQ(table->dragMoveResult(&drag, nearBottom), 1);
    EXPECT_EQ(table->getLastAutoScrollY(), 0.0f);
    EXPECT_EQ(table->dragMoveResult(&drag, nearBottom), 1);  // not applied yet: no new step
    rig->picture();
    const float first = table->getScrollY();
    EXPECT_NEAR(first, 0.06f, 1e-4f);
    EXPECT_EQ(table->dragMoveResult(&drag, nearBottom), 1);
    EXPECT_EQ(table->getLastAutoScrollY(), first);
    rig->picture();
    EXPECT_NEAR(table->getScrollY(), 0.12f, 1e-4f);
    // Near the top it goes back.
    EXPECT_EQ(table->dragMoveResult(&drag, nearTop), 1);
    rig->picture();
    EXPECT_NEAR(table->getScrollY(), 0.06f, 1e-4f);
}

// ---- the reorder --------------------------------------------------------------------------------

TEST_F(PatchTableDragTest, DropsReorderRecordsRenumberThemAndSelectTheBlock) {
    struct Case {
        const char* name;
        bool performance;
        std::vector<std::int32_t> dragged;
        std::int32_t row;
        bool lowerHalf;
        std::vector<std::int32_t> head;  // old slots of the first entries afterwards
        std::vector<std::int32_t> selected;
    };
    // The rows need not be adjacent: 8 and 12 dropped above row 0 become slots 0 and 1. Below the
    // last of 32 rows the position is 32, less the two rows taken out before it, so 0 and 2 land
    // in 30 and 31.
    const Case cases[] = {
        {"sounds 3, 4 below 9", false, {3, 4}, 9, true, {0, 1, 2, 5, 6, 7, 8, 9, 3, 4, 10}, {8, 9}},
        {"performances 3, 4 below 9",
         true,
         {3, 4},
         9,
         true,
         {0, 1, 2, 5, 6, 7, 8, 9, 3, 4, 10},
         {8, 9}},
        {"to the start (above row 0)", false, {8, 12}, 0, false, {8, 12, 0, 1, 2}, {0, 1}},
        {"to the end (below the last row)", true, {0, 2}, 31, true, {1, 3, 4}, {30, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig = std::make_unique<tabletest::TableRig>();
        list = tabletest::makeBankList({1, 100});
        for (Bank& bank : *list) fill(bank);
        // Slot 10 holds a record too short to carry a program number.
        shown().sounds[10].data = {1, 2, 3, 4, 5, 6, 7};
        shown().performances[10].data = {1, 2, 3, 4, 5, 6, 7};
        rig->state().setBankList(list);
        rig->state().store = store.get();
        rig->state().selectedBank = 1;
        make(c.performance);

        EXPECT_TRUE(dragAndDrop(c.dragged, rowPoint(c.row, c.lowerHalf)));
        const auto order = names(c.performance);
        const std::string prefix = c.performance ? "P" : "S";
        for (std::size_t k = 0; k < c.head.size(); ++k)
            EXPECT_EQ(order[k], prefix + std::to_string(c.head[k])) << k;
        // The head shows only the rows that closed up, so the block at the far end is checked on
        // its own here.
        if (c.name == std::string("to the end (below the last row)")) {
            EXPECT_EQ(order[30], "P0");
            EXPECT_EQ(order[31], "P2");
        }
        EXPECT_EQ(selectedRows(), c.selected);
        // Every record carries its new program number, in its dump too when that is long
        // enough (performances within the four banks of one bank select: bank 100 -> 0 x 32).
        for (std::size_t k = 0; k < order.size(); ++k) {
            // The short record is found by its name, because its slot changes: moving 8 and 12 to
            // the start takes it from slot 10 to slot 11.
            const bool shortRecord = order[k] == prefix + "10";
            const auto& data =
                c.performance ? shown().performances[k].data : shown().sounds[k].data;
            const int prog = c.performance ? shown().performances[k].prog : shown().sounds[k].prog;
            EXPECT_EQ(prog, int(k));
            if (shortRecord) {
                EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7}));
            } else if (data.size() > 7) {
                EXPECT_EQ(data[7], std::uint8_t(k)) << k;
            }
        }
        EXPECT_EQ(rig->state().bankRefreshRequests.load(), 1);
        // The other bank is untouched.
        EXPECT_EQ((*list)[0].sounds[3].name, "S3");
    }
}

// Shows the case that bank 100 can't, where the quarter is 0. Slot 4 lies outside the moved range,
// yet its dump reads 32 + 4 = 36 afterwards, so the drop renumbers records that stayed in place
// too.
TEST_F(PatchTableDragTest, PerformanceDumpsOfBankOneCarryTheirBankQuarter) {
    rig->state().selectedBank = 0;  // bank 1: (1 mod 4) x 32 = 32
    make(true);
    EXPECT_TRUE(dragAndDrop({3}, rowPoint(0)));
    EXPECT_EQ((*list)[0].performances[0].name, "P3");
    EXPECT_EQ((*list)[0].performances[0].data[7], 32);
    EXPECT_EQ((*list)[0].performances[4].data[7], 32 + 4);
}

TEST_F(PatchTableDragTest, HostilePayloadsAreRefusedAtEnterAndIgnoredAtDrop) {
    make(false);
    // Every value is a valid row by itself. What is wrong with the array is its length and, with
    // only 128 rows to name, its repeated values.
    const auto hugeArray = [] {
        std::vector<std::int32_t> rows(100000);
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::int32_t(i % 128);
        return rows;
    }();
    const std::string valid = dragText({3}, false);
    struct Case {
        const char* name;
        std::string text;
    };
    // A single bad element refuses the whole text, even next to a valid row: in {3, 128} the 3 is
    // not taken on its own, since rows end at 127.
    const Case cases[] = {
        {"out of range", dragText({3, 128}, false)},
        {"negative", dragText({-1, 3}, false)},
        {"duplicates", dragText({3, 3}, false)},
        {"non-integer",
         [&] {
             // Searching from the end finds the 4 that stands for the row, rather than one that
             // may occur earlier in the text.
             std::string t = dragText({3, 4}, false);
             t.replace(t.rfind('4'), 1, "4.5");
             return t;
         }()},
        {"a string in the array",
         [&] {
             std::string t = dragText({3, 4}, false);
             t.replace(t.rfind('4'), 1, "\"4\"");
             return t;
         }()},
        {"cut short (no closing brace, no terminating zero)", valid.substr(0, valid.size() - 2)},
        {"huge array", dragText(hugeArray, false)},
        {"empty array", dragText({}, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again for each case, because the second half of the loop really moves a slot and
        // the next case starts from that order.
        const auto before = names(false);
        CDropSource hostile(c.text.data(), std::int32_t(c.text.size()), kDropBinary);
        CDragContainer hostileDrag(hostile);
        EXPECT_EQ(table->dragEnterResult(&hostileDrag, rowPoint(9)), 0);
        EXPECT_EQ(table->dragMoveResult(&hostileDrag, rowPoint(9, true)), 0);
        EXPECT_FALSE(table->onDrop(&hostileDrag, rowPoint(9, true)));
        EXPECT_EQ(names(false), before);

        // Carried along with an accepted item, it is ignored at the drop.
        select({5});
        // The table's own item comes first and makes the drag acceptable; the bad one is added
        // after it.
        CDropSource mixed;
        table->writeSelectionToDropSource(&mixed);
        mixed.add(c.text.data(), std::int32_t(c.text.size()), kDropBinary);
        CDragContainer drag(mixed);
        ASSERT_EQ(table->dragEnterResult(&drag, rowPoint(9)), 1);
        table->dragMoveResult(&drag, rowPoint(9, true));
        EXPECT_TRUE(table->onDrop(&drag, rowPoint(9, true)));
        table->onDragLeave(&drag, rowPoint(9, true));
        auto expected = before;
        // The expected order is worked out the same way as for a block: below row 9 is position
        // 10, less the one row removed from slot 5 before it, which gives 9.
        const std::string moved = expected[5];
        expected.erase(expected.begin() + 5);
        expected.insert(expected.begin() + 9, moved);
        EXPECT_EQ(names(false), expected);
    }
}

TEST_F(PatchTableDragTest, UnsortedRowsAreTakenInAscendingOrder) {
    make(false);
    // The rows are written in the order 9, 3. If the table took them as they come, S9 would be
    // first after the drop instead of S3.
    const std::string text = dragText({9, 3}, false);
    select({3, 9});
    CDropSource own;
    table->writeSelectionToDropSource(&own);  // remembers the shown bank
    CDropSource source(text.data(), std::int32_t(text.size()), kDropBinary);
    CDragContainer drag(source);
    ASSERT_EQ(table->dragEnterResult(&drag, rowPoint(0)), 1);
    table->dragMoveResult(&drag, rowPoint(0));
    EXPECT_TRUE(table->onDrop(&drag, rowPoint(0)));
    const auto order = names(false);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string>{"S3", "S9", "S0"}));
}

TEST_F(PatchTableDragTest, NothingMovesWhenTheBankCannotBeTrustedOrHad) {
    make(false);
    const auto before = names(false);

    // The store stays busy (a bank transfer): the drop gives up, refusing.
    table->setStoreWaitLimit(20ms);
    ASSERT_TRUE(store->tryLock());
    EXPECT_FALSE(dragAndDrop({3, 4}, rowPoint(9, true)));
    store->unlock();
    EXPECT_EQ(names(false), before);
    EXPECT_EQ(rig->state().bankRefreshRequests.load(), 0);

    // A bank inserted before the dragged one between drag and drop: index 1 names bank 1 now.
    select({3, 4});
    CDropSource source;
    table->writeSelectionToDropSource(&source);
    CDragContainer drag(source);
    ASSERT_EQ(table->dragEnterResult(&drag, rowPoint(9, true)), 1);
    table->dragMoveResult(&drag, rowPoint(9, true));
    // The list is now 50, 1, 100 while the state still selects index 1. The table remembered bank
    // 100 when the selection was written, so it has to refuse instead of moving the same rows in
    // bank 1.
    list->insert(list->begin(), Bank(50, "Bank 50"));
    EXPECT_FALSE(table->onDrop(&drag, rowPoint(9, true)));
    EXPECT_EQ((*list)[2].number, 100);
    // Checks every bank, not just the dragged one: the inserted bank has unnamed sounds, and the
    // other two must still have theirs in order.
    for (const Bank& bank : *list)
        for (std::size_t k = 0; k < bank.sounds.size(); ++k)
            EXPECT_EQ(bank.sounds[k].name, bank.number == 50 ? "" : "S" + std::to_string(k));
    EXPECT_EQ(rig->state().bankRefreshRequests.load(), 0);
}

TEST_F(PatchTableDragTest, WithoutABankTheMenuAndImageAreEmptyAndADropAnswersTrue) {
    make(false);
    // Past the end of the two-bank list, so the table has no bank to show.
    rig->state().selectedBank = 5;
    EXPECT_TRUE(menuAfterRightClick(3).empty());
    EXPECT_EQ(table->getRowMenu()->getNbEntries(), 0);
    {
        std::lock_guard<PlugBaseMutex> guard(*table);
        CBitmap* image = table->getRowObject(3)->getDragImage();
        EXPECT_EQ(image, nullptr);
        // An image handed out is the caller's to release, which is done here even when the check
        // above has failed.
        if (image) image->forget();
    }
    // The drop answers true although there is nothing to reorder; that no refresh was requested is
    // what shows that nothing happened.
    EXPECT_TRUE(dragAndDrop({3}, rowPoint(9, true)));
    EXPECT_EQ(rig->state().bankRefreshRequests.load(), 0);

    // A drop with no line anywhere is refused; one while no drag was accepted changes nothing.
    rig->state().selectedBank = 1;
    const auto before = names(false);
    select({3});
    CDropSource source;
    table->writeSelectionToDropSource(&source);
    CDragContainer drag(source);
    // The table has not been entered with this drag, so there is no line to drop at, although the
    // selected bank is valid again.
    EXPECT_FALSE(table->onDrop(&drag, rowPoint(9)));
    EXPECT_FALSE(table->onDrop(nullptr, rowPoint(9)));
    EXPECT_EQ(names(false), before);
}

// ---- tables bound to a bank each ----------------------------------------------------------------

// The rack's description with two sound tables bound to the list's banks 0 and 1 (the way the
// keyboard binds its flash and RAM tables).
const TableProduct& boundProduct() {
    // The first number is the table's tag, followed by the index of its bank in the list and its
    // menu's tag. The last one is the bank value sent with a program change, so a double-click in
    // the second table sends 6.
    static const FixedBankTable tables[] = {
        {3990, 0, 3994, "lowtable", 5},
        {3991, 1, 3995, "hightable", 6},
    };
    static const TableProduct product = [] {
        // Starts from a copy of the rack's description, so the tags of the bank manager's own
        // tables stay valid next to the bound ones. The caption is changed so that the alert
        // checks can tell it was taken from this description.
        TableProduct p = tobrace::tableProduct();
        p.fixedBankTables = tables;
        p.alertCaption = "Bound";
        return p;
    }();
    return product;
}

class BoundPatchTableTest : public PatchTableDragTest {
protected:
    void SetUp() override {
        PatchTableDragTest::SetUp();
        if (HasFatalFailure()) return;
        rebuild();
    }
    // Banks 1 (bound to `low`) and 100 (bound to `high`): the fixture's slots, the high bank's
    // sounds named H<slot>.
    void rebuild(const std::function<void(Bank& low, Bank& high)>& setup = nullptr) {
        rig = std::make_unique<tabletest::TableRig>();
        list = tabletest::makeBankList({1, 100});
        for (Bank& bank : *list) fill(bank);
        for (BankSound& s : (*list)[1].sounds) s.name = "H" + std::to_string(s.prog);
        if (setup) setup((*list)[0], (*list)[1]);
        // Set before the tables are made, as tags 3990 and 3991 are bound to banks only under this
        // description.
        rig->state().description = &boundProduct();
        rig->state().setBankList(list);
        rig->state().store = store.get();
        // With no bank selected, whatever a bound table shows must come from its own binding.
        rig->state().selectedBank = -1;  // the bank manager shows nothing
        ASSERT_TRUE(rig->open([&](qoredtest::TestEditor& ed, CFrame& f) {
            // Both tables cover the same rectangle. This does no harm because the tests call the
            // tables directly and don't send events through the frame.
            low = new PatchTable(kTallRect, &f, 3990, &ed, &ed, font(), 128, plug.get());
            high = new PatchTable(kTallRect, &f, 3991, &ed, &ed, font(), 128, plug.get());
            for (PatchTable* t : {low, high}) {
                addColumns(*t);
                f.addView(t);
                t->setRowCount(128);
                t->invalidateRows(false, true);
            }
            f.setDropActive(true);
        }));
        table = low;
        // Discards alerts raised so far, so a test finds only those of its own drop.
        plugtest::takeAlerts();
    }
    std::vector<std::string> slotNames(std::size_t bank) {
        std::vector<std::string> out;
        for (const BankSound& s : (*list)[bank].sounds) out.push_back(s.name);
        return out;
    }
    // Drags `rows` of `from` and drops them on row `row` of `to` (its upper or lower half).
    bool dragBetween(PatchTable* from, const std::vector<std::int32_t>& rows, PatchTable* to,
                     std::int32_t row, bool lowerHalf, std::int32_t expectedEnter = 1) {
        from->selectRow(-1);
        for (std::int32_t r : rows) from->setRowSelected(r, true);
        CDropSource source;
        from->writeSelectionToDropSource(&source);
        CDragContainer drag(source);
        // rowPoint() reads the current table, so the target has to be set first. It stays set
        // after the call, and a following selectedRows() therefore describes the target, not the
        // source.
        table = to;
        const CPoint where = rowPoint(row, lowerHalf);
        EXPECT_EQ(to->dragEnterResult(&drag, where), expectedEnter);
        to->dragMoveResult(&drag, where);
        const bool dropped = to->onDrop(&drag, where);
        to->onDragLeave(&drag, where);
        return dropped;
    }

    PatchTable* low = nullptr;
    PatchTable* high = nullptr;
};

TEST_F(BoundPatchTableTest, EachTableShowsItsOwnBankUnderItsOwnMenuTag) {
    EXPECT_EQ(low->getRowMenu()->getTag(), 3994);
    EXPECT_EQ(high->getRowMenu()->getTag(), 3995);
    // The rack's program-change rule does not apply: the bound tables always offer it.
    setPlain(tobrace::kSysPerfProgRcv, 1);
    setPlain(tobrace::kKeyboardChan, 16);
    (*list)[1].sounds[20].data.clear();  // filled in bank 1, empty in bank 100
    table = low;
    EXPECT_EQ(menuAfterRightClick(20)[3], "Send program change (double-click)");
    table = high;
    EXPECT_EQ(
        menuAfterRightClick(20),
        (std::vector<std::string>{"Request dump", "!Send dump", "!Send dump to edit buffer",
                                  "!Send program change (double-click)", "Load...", "!Save...",
                                  "!Copy", "!Paste", "Initialize", "!Erase", "!Edit"}));
    // A double-click selects the table's own bank on the keyboard channel.
    setPlain(tobrace::kKeyboardChan, 3);
    processedMidi();
    // The high table is still the current one here, so the point is taken from its rows.
    CPoint where = rowPoint(9);
    high->onMouseDown(where, kLButton | kDoubleClick);
    high->onMouseUp(where, kLButton);
    EXPECT_EQ(processedMidi(), (std::vector<Message>{{0xB3, 0, 6}, {0xC3, 9, 0}}));
}

TEST_F(BoundPatchTableTest, OwnRowsReorderTheTablesOwnBank) {
    EXPECT_TRUE(dragBetween(high, {3, 4}, high, 0, false));
    const auto order = slotNames(1);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
              (std::vector<std::string>{"H3", "H4", "H0", "H1", "H2", "H5"}));
    for (std::size_t k = 0; k < 128; ++k) {
        EXPECT_EQ((*list)[1].sounds[k].prog, k);
        if ((*list)[1].sounds[k].data.size() > 7) {
            EXPECT_EQ((*list)[1].sounds[k].data[7], k);
        }
    }
    EXPECT_EQ(slotNames(0)[3], "S3");  // the other bank is untouched
    EXPECT_EQ(selectedRows(), (std::vector<std::int32_t>{0, 1}));
}

TEST_F(BoundPatchTableTest, OtherTablesRowsAreCopiedOverEmptySlotsFromTheDropOn) {
    // Bank 1's filled slots: 0..4, 8..12, 20; the first empty ones from 13 on are 13, 14, 15.
    EXPECT_TRUE(dragBetween(high, {0, 1, 2}, low, 10, false, 1));
    std::vector<std::string> expected;
    for (int k = 0; k < 10; ++k) expected.push_back("S" + std::to_string(k));
    for (const char* name : {"H0", "H1", "H2", "S10", "S11", "S12"}) expected.push_back(name);
    for (int k = 16; k < 128; ++k) expected.push_back("S" + std::to_string(k));
    EXPECT_EQ(slotNames(0), expected);
    for (std::size_t k = 0; k < 128; ++k) {
        const BankSound& s = (*list)[0].sounds[k];
        // Copied sounds take the target's bank number and their new slot, in the record and in
        // bytes 7 and 8 of the dump. The check includes slots before the drop, so the whole bank
        // is seen to be renumbered.
        EXPECT_EQ(s.bank, 1) << k;
        EXPECT_EQ(s.prog, k) << k;
        if (s.data.size() > 8) {
            EXPECT_EQ(s.data[7], k) << k;
            EXPECT_EQ(s.data[8], 1) << k;
        }
    }
    EXPECT_EQ(slotNames(1)[0], "H0");  // the source bank keeps its sounds
    EXPECT_EQ((*list)[1].sounds[0].bank, 100);
    table = low;
    EXPECT_EQ(selectedRows(), (std::vector<std::int32_t>{10, 11, 12}));
    EXPECT_EQ(rig->state().bankRefreshRequests.load(), 1);
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

TEST_F(BoundPatchTableTest, TooFewEmptySlotsFromTheDropOnLeaveBothBanksAlone) {
    struct Case {
        const char* name;
        std::vector<int> empty;  // bank 1's empty slots; the rest filled
        std::int32_t row;
        bool lowerHalf;
    };
    // Each drop needs three empty slots at or after its position. The first bank has only two, the
    // second has just slot 100 left from row 10 on, and a drop below row 127 has no slots after it
    // at all.
    const Case cases[] = {
        {"two empty slots in all", {40, 90}, 10, false},
        {"enough only before the drop position", {5, 6, 7, 100}, 10, false},
        {"dropped below the last row", {20, 21, 22}, 127, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild([&](Bank& lowBank, Bank&) {
            for (BankSound& s : lowBank.sounds) s.data = soundDump;
            for (int k : c.empty) lowBank.sounds[std::size_t(k)].data.clear();
        });
        // Whole banks are copied and compared, so a changed number or dump byte would show up as
        // well as a moved name.
        const Bank lowBefore = (*list)[0];
        const Bank highBefore = (*list)[1];
        // The drop counts as handled and answers true; the alert is what tells that nothing was
        // copied.
        EXPECT_TRUE(dragBetween(high, {0, 1, 2}, low, c.row, c.lowerHalf));
        EXPECT_EQ((*list)[0], lowBefore);
        EXPECT_EQ((*list)[1], highBefore);
        const auto alerts = plugtest::takeAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], plugtest::Alert("Bound", "Error: not enough empty slots in bank."));
        EXPECT_EQ(rig->state().bankRefreshRequests.load(), 0);
    }
}

TEST_F(BoundPatchTableTest, ABusyStoreCopiesNothing) {
    const Bank before = (*list)[0];
    low->setStoreWaitLimit(20ms);
    ASSERT_TRUE(store->tryLock());
    // Slot 13 is empty, so there is room for the one sound, and only the held store can stop the
    // copy.
    EXPECT_FALSE(dragBetween(high, {0}, low, 13, false));
    store->unlock();
    EXPECT_EQ((*list)[0], before);
}

TEST_F(BoundPatchTableTest, TheBankManagersTablesTakeNoBoundTablesRows) {
    // Gives the bank manager's table a valid bank, so that the refusal comes from where the rows
    // were dragged and not from a missing bank.
    rig->state().selectedBank = 0;
    CFrame& f = rig->frame();
    auto* sounds = new PatchTable(kTallRect, &f, rack().soundTableTag, &rig->state(), &rig->state(),
                                  font(), 128, plug.get());
    addColumns(*sounds);
    f.addView(sounds);
    sounds->setRowCount(128);
    sounds->invalidateRows(false, true);
    const Bank before = (*list)[0];
    EXPECT_FALSE(dragBetween(high, {0}, sounds, 13, false, 0));  // no drop line was drawn
    EXPECT_EQ((*list)[0], before);
}

}  // namespace
