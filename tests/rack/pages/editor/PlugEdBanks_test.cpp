// The bank manager's commands through the rack editor's handler, on the device's real bank list:
// the bank table's insert, select and remove, the transfers the sender is handed, the bank and
// slot files through a scripted file chooser, the slot menus' clipboard, edit-buffer and
// initialise entries, and "Edit" handing the parser over while SysEx keeps arriving (this
// program also runs under ThreadSanitizer).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "device/SysexFileCuts.h"
#include "editor/TrueTypeFont.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "platform/FileChooser.h"
#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"
#include "support/DumpMessageBody.h"
#include "support/SoundBankBodies.h"
#include "support/TestEnvironment.h"
#include "tables/BankTable.h"
#include "tables/PatchTable.h"
#include "tables/TableProduct.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;
using Bytes = std::vector<std::uint8_t>;

// A table whose menu row the test sets, as a right-click sets it while the menu is open.
template <class Table>
class RowMenuTable : public Table {
public:
    using Table::Table;
    // Writes the base table's own menuRow, reached through this-> because the base is a template
    // parameter. A row of -1 means that no menu is open on a slot, which is the state the tests
    // put back after each command.
    void setMenuRow(std::int32_t row) { this->menuRow = row; }
};
using TestBankTable = RowMenuTable<BankTable>;
using TestPatchTable = RowMenuTable<PatchTable>;

// The table constructors called below take a non-const font pointer while the lookup hands out a
// const one, hence the cast.
TrueTypeFont* tableFont() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

// Builds the dump on a throwaway DummyPlug, so neither the name nor the volume touches the
// instance under test. The volume is given in plain units and normalized first, because
// setParameter takes the normalized value; a test can then recognise the dump by its name and by
// its volume.
Bytes performanceDump(const char* name, float volume = 100.0f) {
    DummyPlug source;
    source.setNameValue(kPerformanceName, name);
    source.setParameter(kPart1Vol, source.plainToNormalized(kPart1Vol, volume));
    Bytes dump;
    source.buildPerformanceDump(dump);
    return dump;
}

// The sound counterpart of performanceDump: a fresh source supplies everything but the name, so
// two dumps made with different names can be told apart once they are in a slot.
Bytes soundDump(const char* name) {
    DummyPlug source;
    source.setNameValue(kSoundName, name);
    Bytes dump;
    source.buildSoundDump(dump);
    return dump;
}

// The links message of an untouched source, the one kind of second message that a performance slot
// keeps when a file is loaded.
Bytes performanceLinks() {
    DummyPlug source;
    Bytes links;
    source.buildPerformanceLinksMessage(links);
    return links;
}

// Appends the parts in the order given. Empty parts add nothing, so a test can put stray bytes
// before, between or after whole messages.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The string is built from the iterator pair and not from a C string, so zero bytes inside a dump
// reach the file.
void writeBytes(const std::string& path, const Bytes& bytes) {
    testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Puts three tables of its own into an opened editor and drives the editor's handler with them. A
// test edits the store's list under the busy mark, lets an idle pass hand it to the editor, sends
// a command, and then reads the result from a copy of a bank, the sender's queue, the alerts or
// the chooser's requests.
class BankCommandTest : public RackEditorTest {
protected:
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be asked for here before anything uses a half-built editor. The chooser is installed before
    // the editor opens.
    void SetUp() override {
        RackEditorTest::SetUp();
        if (HasFatalFailure()) return;
        platform::setFileChooserHost(&chooser);
        ASSERT_TRUE(open());
        frame = editor->getFrame();
        // The store and its list belong to the plug and are the live ones the editor works on, so
        // the helpers below touch the list only between tryLock and unlock.
        store = &plug->bankStore();
        list = store->getList(plug->getDeviceId());
        ASSERT_NE(list, nullptr) << "the instance's device id has no bank list";
        const TableProduct& product = tableProduct();
        // Each table gets the tag and the listener that the editor's handler expects, so selecting
        // a row in it reaches valueChanged as a user's click would.
        banks = place(new TestBankTable(CRect(0, 0, 400, 200), frame, kGUIBankTable, editor, editor,
                                        tableFont()));
        perfs = place(new TestPatchTable(CRect(0, 0, 400, 900), frame, product.perfTableTag, editor,
                                         editor, tableFont(), 32, plug.get()));
        sounds = place(new TestPatchTable(CRect(0, 0, 400, 3200), frame, product.soundTableTag,
                                          editor, editor, tableFont(), 128, plug.get()));
        // The accessors return references to the editor's own table pointers. After these
        // assignments the handler reads selections and menu rows from the test's tables, which is
        // what lets setMenuRow steer a command.
        Access::bankTableRef(*editor) = banks;
        Access::perfTableRef(*editor) = perfs;
        Access::soundTableRef(*editor) = sounds;
        // The row counts match the slots of a bank, 32 performances and 128 sounds. Without them
        // the tests could not select rows such as sound 12.
        for (PatchTable* table :
             {static_cast<PatchTable*>(perfs), static_cast<PatchTable*>(sounds)}) {
            table->setRowCount(table == perfs ? 32 : 128);
            table->invalidateRows(false, true);
        }
        // The trailing slash matters: the tests form file paths by plain concatenation, and the
        // remembered folders are compared with this exact string.
        folder = documents + "bankfiles/";
        std::filesystem::create_directories(folder);
        // Drops whatever opening the editor has queued or reported, so that a test counts only the
        // requests and alerts of its own commands.
        takeRequests();
        plugtest::takeAlerts();
    }
    // The chooser is a member of this fixture, so its registration has to go before the fixture
    // does, or the platform layer would keep a pointer to a destroyed object.
    void TearDown() override {
        platform::setFileChooserHost(nullptr);
        RackEditorTest::TearDown();
    }
    // Adds the view to the frame and gives the pointer back with its own type, so creation and
    // assignment fit in one expression. The fixture never deletes these views itself.
    template <typename T>
    T* place(T* view) {
        frame->addView(view);
        return view;
    }

    // Banks numbered as given, with empty slots; the editor takes the list at its next idle.
    void setBanks(const std::vector<int>& numbers) {
        // ASSERT returns from this helper alone, not from the test that called it. A failed lock
        // therefore leaves the list untouched and is reported as a fatal failure.
        ASSERT_TRUE(store->tryLock());
        list->clear();
        // The numbers are taken in the order given, without sorting or a check for duplicates, so
        // a test must pass an ordered list if the command relies on one. Bank 96 is named "B96".
        for (int number : numbers) list->emplace_back(number, "B" + std::to_string(number));
        store->unlock();
        // Comes after the unlock, so that the idle pass finds the store free when it takes the
        // list.
        serveBanks();
    }
    // Raises both flags by hand, because the test wrote to the list directly and no command
    // announced the change. One idle cycle then lets the editor and its tables catch up.
    void serveBanks() {
        editor->bankListsChanged.testAndSet();
        editor->bankTableChanged.testAndSet();
        idleCycle();
    }
    // Runs `change` on bank `index` of the list under the busy mark.
    void changeBank(std::size_t index, const std::function<void(Bank&)>& change) {
        // The index is the position in the list, not the bank number: with banks 1, 96 and 100,
        // index 1 is bank 96. It is not range checked, and the callback must not lock the store
        // again, since the mark is already held.
        ASSERT_TRUE(store->tryLock());
        change((*list)[index]);
        store->unlock();
    }
    // Returns a full copy, so a test can examine it after the mark is released and later commands
    // do not alter it. EXPECT stands here because a fatal ASSERT cannot be used in a function that
    // returns a value.
    Bank bankCopy(std::size_t index) {
        EXPECT_TRUE(store->tryLock());
        Bank copy = (*list)[index];
        store->unlock();
        return copy;
    }
    // Reports the numbers in list order, so comparing the result checks the order and the absence
    // of duplicates together.
    std::vector<int> numbers() {
        EXPECT_TRUE(store->tryLock());
        std::vector<int> out;
        for (const Bank& bank : *list) out.push_back(bank.number);
        store->unlock();
        return out;
    }
    // Takes the same way in as a control does: the handler sees a tag and a float value and runs
    // before this call returns. That is why a temporary on the stack is enough.
    void command(std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
    }
    // The slot menu of the performance (true) or sound table opened on `row`, `title` chosen.
    void slotEntry(bool performances, std::int32_t row, const char* title) {
        // The real menu object of the table is refilled with two entries and handed to the handler
        // with the second one chosen. An entry's place here differs from its place in the full
        // menu, so the handler has to go by its title.
        TestPatchTable* table = performances ? perfs : sounds;
        COptionMenu* menu = table->getRowMenu();
        ASSERT_NE(menu, nullptr);
        menu->removeAllEntry();
        menu->addEntry("Request dump");  // the entry chosen is not the first
        menu->addEntry(title);
        menu->setValue(1.0f);
        // The row is set only for the length of the call, as it would be while a menu is open.
        // Resetting it to -1 afterwards keeps a later command from acting on a stale slot.
        table->setMenuRow(row);
        editor->valueChanged(menu);
        table->setMenuRow(-1);
    }
    // Selecting row -1 first clears the old selection; the rows are then added one by one. An
    // empty list leaves nothing selected.
    void selectRows(PatchTable* table, const std::vector<std::int32_t>& rows) {
        table->selectRow(-1);
        for (std::int32_t row : rows) table->setRowSelected(row, true);
    }
    // Empties the sender's queue until it hands back a null request. The result keeps the order in
    // which the requests came out, and a second call finds only what was queued in between.
    std::vector<std::unique_ptr<BankUpdateRequest>> takeRequests() {
        std::vector<std::unique_ptr<BankUpdateRequest>> out;
        while (auto request = plug->sysexSender().takeQueuedBankRequest())
            out.push_back(std::move(request));
        return out;
    }

    platform::ScriptedFileChooser chooser;
    CFrame* frame = nullptr;
    Banks* store = nullptr;
    // Refers to the store's list itself, not to a snapshot, so an edit through it is what the next
    // command sees.
    BankListPtr list;
    // Plain pointers to views that sit in the frame; they are valid only while the editor is open.
    TestBankTable* banks = nullptr;
    TestPatchTable* perfs = nullptr;
    TestPatchTable* sounds = nullptr;
    // The folder for the test's own files, ending in a slash.
    std::string folder;
};

// The slot numbers from 0 to count - 1: range(32) is 0 to 31, which names every performance slot
// of a bank.
std::vector<int> range(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(i);
    return out;
}

// ---- The bank table -----------------------------------------------------------------------------

TEST_F(BankCommandTest, InsertKeepsTheListOrderedAndNeverMakesABankNumberTwice) {
    // The index is the entry of the insert menu, passed as a float like any control value. Entry 0
    // stands for bank 1 and entry n from 1 to 32 for bank 95 + n, so entry 3 makes bank 98 and
    // entry 32 makes bank 127.
    struct Case {
        const char* what;
        std::vector<int> before;
        float index;
        std::vector<int> after;
        const char* name;  // of the bank made; null: none made
    };
    // Besides the normal inserts, the cases cover a bank that exists already, an index on either
    // side of the menu and NaN. For these the list must stay as it was.
    const Case cases[] = {
        {"the RAM bank into an empty list", {}, 0, {1}, "RAM001"},
        {"the RAM bank before the card banks", {96, 100}, 0, {1, 96, 100}, "RAM001"},
        {"the RAM bank a second time", {1}, 0, {1}, nullptr},
        {"a card bank between others", {1, 96, 100}, 3, {1, 96, 98, 100}, "CRD098"},
        {"a card bank already there", {1, 96}, 1, {1, 96}, nullptr},
        {"the last card bank", {1}, 32, {1, 127}, "CRD127"},
        {"an entry past the menu", {1}, 33, {1}, nullptr},
        {"a negative entry", {1}, -1, {1}, nullptr},
        {"not a number", {1}, std::nanf(""), {1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBanks(c.before);
        // setBanks raised this flag itself. Clearing it here means that a set flag below can only
        // come from the insert command.
        editor->bankTableChanged.testAndClear();
        command(kBankTableInsertMenu, c.index);
        EXPECT_EQ(numbers(), c.after);
        EXPECT_EQ(editor->bankTableChanged.isSet(), c.name != nullptr);
        if (!c.name) continue;
        // Finds where the new bank landed. For entry 3 it looks for 3 + 95 = 98, which sits at
        // position 2 of {1, 96, 98, 100}.
        const auto made = std::find(c.after.begin(), c.after.end(),
                                    c.index == 0 ? 1 : static_cast<int>(c.index) + 95);
        // A new bank must come with all its slots in place: empty of data, yet already carrying
        // their bank's number. Slot 5 is taken as a sample.
        const Bank bank = bankCopy(static_cast<std::size_t>(made - c.after.begin()));
        EXPECT_EQ(bank.name, c.name);
        ASSERT_EQ(bank.sounds.size(), 128u);
        ASSERT_EQ(bank.performances.size(), 32u);
        EXPECT_TRUE(bank.sounds[5].data.empty());
        EXPECT_EQ(bank.sounds[5].bank, bank.number);
    }
}

TEST_F(BankCommandTest, SelectingABankShowsItWithNoSlotSelected) {
    setBanks({1, 96});
    // Fixes the starting point at bank 1, so that the command below is a real change of selection.
    // The selected rows in both slot tables are there to be cleared by it.
    editor->selectedBankIndex = 0;
    selectRows(perfs, {2});
    selectRows(sounds, {4, 6});
    editor->bankListsChanged.testAndClear();

    // The value is a row of the bank table, so 1 means the second bank in the list, number 96.
    command(kSelectedBank, 1);
    EXPECT_EQ(editor->selectedBankIndex, 1);
    EXPECT_TRUE(editor->bankListsChanged.isSet());
    EXPECT_EQ(perfs->countSelectedRows(), 0);
    EXPECT_EQ(sounds->countSelectedRows(), 0);

    // The same row again changes nothing.
    editor->bankListsChanged.testAndClear();
    // A fresh selection is made first, because a handler that wrongly reloaded the same bank would
    // show itself by clearing it.
    selectRows(sounds, {4});
    command(kSelectedBank, 1);
    EXPECT_FALSE(editor->bankListsChanged.isSet());
    EXPECT_EQ(sounds->countSelectedRows(), 1);
}

// The bank to remove comes from the row the menu was opened on, not from the command's value. When
// the selected bank goes, the selection moves one row up: index 1 of {1, 96, 100} becomes 0, and
// index 0 of a single bank becomes -1, meaning none.
TEST_F(BankCommandTest, RemoveTakesTheMenuRowsBankAndMovesTheSelectionUp) {
    struct Case {
        const char* what;
        std::vector<int> before;
        std::int32_t selected;
        std::int32_t menuRow;
        std::vector<int> after;
        std::int32_t selectedAfter;
    };
    const Case cases[] = {
        {"the only bank", {1}, 0, 0, {}, -1},
        {"the selected card bank", {1, 96, 100}, 1, 1, {1, 100}, 0},
        {"no menu row", {1, 96}, 1, -1, {1, 96}, 1},
        {"a row past the list", {1, 96}, 1, 2, {1, 96}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBanks(c.before);
        // Selecting in the table must reach the editor through its handler. The assertion makes
        // sure of this before the removal is judged, since the expected index is derived from it.
        banks->selectRow(c.selected);
        ASSERT_EQ(editor->selectedBankIndex, c.selected);
        banks->setMenuRow(c.menuRow);
        command(kRemoveBank, 0);
        banks->setMenuRow(-1);
        EXPECT_EQ(numbers(), c.after);
        EXPECT_EQ(editor->selectedBankIndex, c.selectedAfter);
        idleCycle();  // the table takes the new list
        EXPECT_EQ(banks->getRowCount(), static_cast<std::int32_t>(c.after.size()));
        // Collects every selected row instead of asking for the expected one, so a leftover
        // selection elsewhere in the table fails as well.
        std::vector<std::int32_t> selected;
        for (std::int32_t row = 0; row < banks->getRowCount(); ++row)
            if (banks->isRowSelected(row)) selected.push_back(row);
        EXPECT_EQ(selected, c.selectedAfter < 0 ? std::vector<std::int32_t>{}
                                                : std::vector<std::int32_t>{c.selectedAfter});
    }
}

// ---- Transfers ----------------------------------------------------------------------------------

TEST_F(BankCommandTest, TransferButtonsQueueWhatTheyName) {
    // Only the presence of data matters here: a slot that holds this dump counts as filled, and
    // its content is not compared.
    const Bytes perf = performanceDump("STORED");
    // What one queued request must contain. A bank of -1 stands for all banks, and the two vectors
    // list slot numbers; an empty vector means that this kind of slot is not transferred.
    struct Expected {
        int bank;
        bool send;
        bool emptyAsCommand;
        std::vector<int> sounds;
        std::vector<int> performances;
    };
    struct Case {
        const char* what;
        std::int32_t tag;
        std::vector<int> filledPerformances;  // of the shown bank (96)
        std::vector<Expected> queued;
    };
    // Sending performances names only the filled slots and queues nothing when there are none,
    // while requesting them names all 32. Sounds are named in full in both directions.
    const Case cases[] = {
        {"send all banks", kGUISendAllBanks, {}, {{-1, true, true, range(128), range(32)}}},
        {"request all banks", kGUIRequestAllBanks, {}, {{-1, false, true, range(128), range(32)}}},
        {"send the performances of a bank without any", kGUISendAllPerfs, {}, {}},
        {"send the performances held", kGUISendAllPerfs, {3, 7}, {{96, true, true, {}, {3, 7}}}},
        {"request every performance", kGUIRequestAllPerfs, {}, {{96, false, true, {}, range(32)}}},
        {"send all sounds", kGUISendAllSounds, {}, {{96, true, true, range(128), {}}}},
        {"request all sounds", kGUIRequestAllSounds, {}, {{96, false, true, range(128), {}}}},
        // The bank table's selected row: bank 100.
        {"send the bank", kGUISendBank, {}, {{100, true, true, range(128), range(32)}}},
        {"request the bank", kGUIRequestBank, {}, {{100, false, true, range(128), range(32)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBanks({1, 96, 100});
        changeBank(1, [&](Bank& bank) {
            for (int slot : c.filledPerformances) bank.performances[std::size_t(slot)].data = perf;
        });
        // Makes the table's row and the shown bank differ on purpose: row 2 is bank 100, index 1
        // is bank 96. The order matters, because selectRow also changes selectedBankIndex through
        // the handler, so the index has to be written last.
        banks->selectRow(2);
        editor->selectedBankIndex = 1;

        command(c.tag, 0);  // a button's release
        EXPECT_TRUE(takeRequests().empty());
        // Only a value of 1, the press, may queue something. The size is asserted before the loop,
        // which indexes both vectors.
        command(c.tag, 1);
        const auto queued = takeRequests();
        ASSERT_EQ(queued.size(), c.queued.size());
        for (std::size_t i = 0; i < queued.size(); ++i) {
            EXPECT_EQ(queued[i]->bank, c.queued[i].bank);
            EXPECT_EQ(queued[i]->send, c.queued[i].send);
            EXPECT_EQ(queued[i]->emptyAsCommand, c.queued[i].emptyAsCommand);
            EXPECT_EQ(queued[i]->sounds, c.queued[i].sounds);
            EXPECT_EQ(queued[i]->performances, c.queued[i].performances);
        }
    }

    // No bank shown, or none at all: nothing goes.
    setBanks({1});
    // Index 4 lies past the end of a list with one bank, so the commands must check the index
    // before they use it.
    editor->selectedBankIndex = 4;
    for (std::int32_t tag : {kGUISendAllPerfs, kGUIRequestAllSounds}) command(tag, 1);
    // With no banks at all, even the command for all banks has nothing to ask for or send.
    setBanks({});
    for (std::int32_t tag : {kGUISendAllBanks, kGUIRequestBank}) command(tag, 1);
    EXPECT_TRUE(takeRequests().empty());
}

// Rows 5 and 2 are selected in that order, yet the request lists 2 and 5, because the slots are
// gathered in row order. Unlike the buttons above, a slot transfer leaves emptyAsCommand off.
TEST_F(BankCommandTest, SlotMenuTransfersTakeTheSelectedRows) {
    setBanks({1, 96});
    editor->selectedBankIndex = 1;
    selectRows(sounds, {5, 2});
    slotEntry(false, 2, "Request dump");
    selectRows(perfs, {9});
    slotEntry(true, 9, "Send dump");
    // Both requests are taken together, so the test also checks that they leave the queue in the
    // order they were made.
    const auto queued = takeRequests();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->bank, 96);
    EXPECT_FALSE(queued[0]->send);
    EXPECT_FALSE(queued[0]->emptyAsCommand);
    EXPECT_EQ(queued[0]->sounds, (std::vector<int>{2, 5}));
    EXPECT_TRUE(queued[0]->performances.empty());
    EXPECT_TRUE(queued[1]->send);
    EXPECT_EQ(queued[1]->performances, (std::vector<int>{9}));
    EXPECT_TRUE(queued[1]->sounds.empty());
}

// The dump is copied from the shown bank into slot 127 of the first bank in the list, readdressed,
// and only that slot is then sent. What slot 127 held before is replaced.
TEST_F(BankCommandTest, ASoundSentToTheEditBufferTakesTheFirstBanksLastSlot) {
    const Bytes dump = soundDump("EDIT ME");
    setBanks({1, 96});
    editor->selectedBankIndex = 1;
    changeBank(1, [&](Bank& bank) {
        bank.sounds[3].data = dump;
        bank.sounds[3].name = "EDIT ME";
        // Eight bytes are indexes 0 to 7, so the program byte at 7 is there but the bank byte at 8
        // is not, one byte short of a full address.
        bank.sounds[4].data = Bytes(dump.begin(), dump.begin() + 8);  // no address
    });

    slotEntry(false, 3, "Send dump to edit buffer");
    const Bank first = bankCopy(0);
    const BankSound& slot = first.sounds[127];
    ASSERT_EQ(slot.data.size(), dump.size());
    EXPECT_EQ(slot.name, "EDIT ME");
    EXPECT_EQ(slot.bank, 1);
    EXPECT_EQ(slot.prog, 127);
    // In a sound dump byte 7 holds the program and byte 8 the bank. Both now name the new slot,
    // and everything from byte 9 on must be unchanged.
    EXPECT_EQ(slot.data[7], 127);
    EXPECT_EQ(slot.data[8], 1);
    EXPECT_TRUE(std::equal(slot.data.begin() + 9, slot.data.end(), dump.begin() + 9));
    auto queued = takeRequests();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->bank, 1);
    EXPECT_TRUE(queued[0]->send);
    EXPECT_FALSE(queued[0]->emptyAsCommand);
    EXPECT_EQ(queued[0]->sounds, std::vector<int>{127});

    // Slot data too short to carry its address goes nowhere.
    changeBank(0, [](Bank& bank) { bank.sounds[127].clear(); });
    // The target slot was emptied just before, so data left from the first send cannot hide a
    // wrong copy here.
    slotEntry(false, 4, "Send dump to edit buffer");
    EXPECT_TRUE(bankCopy(0).sounds[127].data.empty());
    EXPECT_TRUE(takeRequests().empty());
}

// ---- Clipboard and erase ------------------------------------------------------------------------

TEST_F(BankCommandTest, PasteRewritesTheAddressForTheNewPlace) {
    const Bytes perf = performanceDump("MOVED");
    const Bytes sound = soundDump("MOVED");
    setBanks({1, 6, 96});
    editor->selectedBankIndex = 0;
    // Bank 6 is in the list because its remainder by 4 is not zero, which makes the packed
    // performance address visible; with bank 96 it would be zero.
    changeBank(0, [&](Bank& bank) {
        bank.performances[2].data = perf;
        bank.performances[2].name = "MOVED";
        bank.sounds[7].data = sound;
    });
    // Both copies are made before either paste, so the sound copy must not push out the
    // performance copy: each kind needs a clipboard of its own.
    slotEntry(true, 2, "Copy");
    slotEntry(false, 7, "Copy");

    // Showing another bank clears the slot selection, so each paste below goes to the menu's row.
    // The copied slots must survive the change of bank.
    command(kSelectedBank, 1);  // bank 6
    slotEntry(true, 5, "Paste");
    command(kSelectedBank, 2);  // bank 96
    slotEntry(false, 12, "Paste");

    const BankPerformance pasted = bankCopy(1).performances[5];
    EXPECT_EQ(pasted.name, "MOVED");
    EXPECT_EQ(pasted.bank, 6);
    EXPECT_EQ(pasted.prog, 5);
    ASSERT_EQ(pasted.data.size(), perf.size());
    // A performance address packs four banks of 32 programs into byte 7 and counts the groups of
    // four in byte 8. A sound needs no packing, since its 128 programs fill byte 7 alone and byte
    // 8 is the bank itself.
    EXPECT_EQ(pasted.data[8], 1);   // 6 / 4
    EXPECT_EQ(pasted.data[7], 69);  // 5 + 32 * (6 mod 4)
    const BankSound pastedSound = bankCopy(2).sounds[12];
    ASSERT_EQ(pastedSound.data.size(), sound.size());
    EXPECT_EQ(pastedSound.bank, 96);
    EXPECT_EQ(pastedSound.prog, 12);
    EXPECT_EQ(pastedSound.data[8], 96);
    EXPECT_EQ(pastedSound.data[7], 12);
    // The source stays where it was.
    EXPECT_EQ(bankCopy(0).performances[2].data, perf);
}

TEST_F(BankCommandTest, NothingIsPastedWithoutACopyOrFromShortData) {
    setBanks({1, 6});
    editor->selectedBankIndex = 1;
    slotEntry(true, 5, "Paste");  // nothing copied yet
    EXPECT_TRUE(bankCopy(1).performances[5].data.empty());

    changeBank(1, [](Bank& bank) {
        // Complete as a message, from 0xF0 to 0xF7, but with five bytes too short to hold the
        // address at 7 and 8. The paste must then leave the name untouched too, not only the data.
        bank.performances[0].data = {0xF0, 1, 2, 3, 0xF7};
        bank.performances[0].name = "SHORT";
    });
    slotEntry(true, 0, "Copy");
    slotEntry(true, 5, "Paste");
    EXPECT_TRUE(bankCopy(1).performances[5].name.empty());
    EXPECT_TRUE(bankCopy(1).performances[5].data.empty());
}

TEST_F(BankCommandTest, EraseClearsEverySelectedSlot) {
    const Bytes sound = soundDump("GONE");
    setBanks({1});
    editor->selectedBankIndex = 0;
    changeBank(0, [&](Bank& bank) {
        for (int slot : {1, 2, 3}) {
            bank.sounds[std::size_t(slot)].data = sound;
            bank.sounds[std::size_t(slot)].name = "GONE";
        }
    });
    // The menu is opened on row 1, but row 3 is selected as well and must go with it. Slot 2 lies
    // between them unselected and shows that the command does not treat the selection as a span.
    selectRows(sounds, {1, 3});
    slotEntry(false, 1, "Erase");
    const Bank bank = bankCopy(0);
    EXPECT_TRUE(bank.sounds[1].data.empty());
    EXPECT_EQ(bank.sounds[2].name, "GONE");
    EXPECT_TRUE(bank.sounds[3].data.empty());
    EXPECT_TRUE(bank.sounds[3].name.empty());
}

// ---- Slot files ---------------------------------------------------------------------------------

TEST_F(BankCommandTest, LoadKeepsASecondMessageOnlyWhenItIsTheLinksContainer) {
    const Bytes perf = performanceDump("LOADED");
    const Bytes links = performanceLinks();
    // Guards the first case below: with a links message that came out empty or tiny, that case
    // would prove no more than the others.
    ASSERT_GT(links.size(), 9u);
    const Bytes other = performanceDump("OTHER");
    struct Case {
        const char* what;
        Bytes file;
        std::size_t stored;  // bytes the slot keeps
    };
    // In the first case the bytes around and outside the two messages are dropped, so the slot
    // keeps exactly the dump plus its links. In the other two only the first message stays,
    // because the second is another dump or ends before a tag could be read.
    const Case cases[] = {
        {"a dump with its links", joined({{0x00, 0x41}, perf, links, {0x12}}),
         perf.size() + links.size()},
        {"two dumps", joined({perf, other}), perf.size()},
        {"a second message too short for the tag", joined({perf, {0xF0, 'Q', 'o', 0xF7}}),
         perf.size()},
    };
    setBanks({1, 96});
    editor->selectedBankIndex = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each case, so that the size found afterwards comes from this load alone.
        changeBank(1, [](Bank& bank) { bank.performances[4].clear(); });
        // The extension is in capitals, which must be accepted like the lower-case one.
        const std::string path = folder + "slot.SYX";
        writeBytes(path, c.file);
        chooser.answerPath(path);
        slotEntry(true, 4, "Load...");
        const BankPerformance slot = bankCopy(1).performances[4];
        EXPECT_EQ(slot.name, "LOADED");
        EXPECT_EQ(slot.data.size(), c.stored);
        // The loaded dump is readdressed to its slot, whatever it said before: 96 mod 4 is 0, so
        // byte 7 becomes 4 + 0 = 4.
        EXPECT_EQ(slot.data[7], 4 + 32 * (96 % 4));
    }
    ASSERT_FALSE(chooser.requests().empty());
    EXPECT_EQ(chooser.requests().back().title, "Select file to import");
    // Loading a performance stores the chosen file's folder, slash included, as the place for the
    // next performance file.
    EXPECT_EQ(lastPerformanceFolder(), folder);
}

TEST_F(BankCommandTest, LoadRefusesOtherExtensionsMissingAndOversizedFiles) {
    setBanks({1});
    editor->selectedBankIndex = 0;
    // The file holds a good sound dump and has ".syx" inside its name, so only the last extension
    // can be the reason it is refused. This refusal is silent.
    const std::string bak = folder + "slot.syx.bak";
    writeBytes(bak, soundDump("NOT ME"));
    const std::string large = folder + "large.syx";
    {
        // Creates an empty file and then stretches it to one byte over the cap, which saves
        // building that much data in memory. It is closed before the resize.
        std::FILE* file = std::fopen(large.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        std::filesystem::resize_file(large, kMaxDumpFileBytes + 1);
    }
    struct Case {
        const char* what;
        std::string path;
        std::vector<plugtest::Alert> alerts;
    };
    const Case cases[] = {
        {"another extension", bak, {}},
        {"a missing file", folder + "missing.syx", {{"Tobrace", "Couldn't open file"}}},
        {"a file over the cap", large, {{"Tobrace", "File too large"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chooser.answerPath(c.path);
        slotEntry(false, 0, "Load...");
        // takeAlerts also empties the record, so each case is compared with its own alerts only.
        EXPECT_EQ(plugtest::takeAlerts(), c.alerts);
        EXPECT_TRUE(bankCopy(0).sounds[0].data.empty());
    }
}

TEST_F(BankCommandTest, SaveWritesTheSlotUnderASafeNameInTheKindsFolder) {
    const Bytes sound = soundDump("A/B");
    setBanks({1});
    editor->selectedBankIndex = 0;
    // Both kinds of slash are in the name, and each must become an underscore in the suggested
    // file name, or it would be read as a folder.
    changeBank(0, [&](Bank& bank) {
        bank.sounds[9].data = sound;
        bank.sounds[9].name = "A/B\\C";
    });
    // The function returns a reference, so the test can set the remembered folder. The suggested
    // path is then built from it: folder + "A_B_C.syx".
    lastSoundFolder() = folder;
    const std::string path = folder + "saved.syx";
    // The target exists already with other bytes, so the comparison below also proves that saving
    // replaces the old content instead of adding to it.
    writeBytes(path, {1, 2, 3});
    chooser.answerPath(path);
    slotEntry(false, 9, "Save...");
    ASSERT_EQ(chooser.requests().size(), 1u);
    EXPECT_EQ(chooser.requests()[0].title, "Choose destination filename");
    EXPECT_EQ(chooser.requests()[0].initialPath, folder + "A_B_C.syx");
    EXPECT_EQ(testsupport::readFileBytes(path), sound);

    // A folder that cannot take the file: the alert, and no file.
    const std::string nowhere = folder + "none/saved.syx";
    chooser.answerPath(nowhere);
    slotEntry(false, 9, "Save...");
    EXPECT_EQ(plugtest::takeAlerts(),
              (std::vector<plugtest::Alert>{{"Tobrace", "Couldn't open output file"}}));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_EQ(lastSoundFolder(), folder + "none/");
}

TEST_F(BankCommandTest, InitializeLoadsTheDefaultFileOfTheTablesKindOnly) {
    const std::string path = plug->getDefaultPerformancePath();
    ASSERT_FALSE(path.empty());
    setBanks({1, 96});
    editor->selectedBankIndex = 1;

    // The default file holds two dumps. Only the first may be used, and the second must not spill
    // into slot 7.
    writeBytes(path, joined({performanceDump("DEFAULT"), performanceDump("SECOND")}));
    slotEntry(true, 6, "Initialize");
    EXPECT_EQ(bankCopy(1).performances[6].name, "DEFAULT");
    EXPECT_TRUE(bankCopy(1).performances[7].data.empty());

    // A sound in the performance default file is not the performance table's kind.
    writeBytes(path, soundDump("A SOUND"));
    slotEntry(true, 8, "Initialize");
    // Neither table may take the dump: it does not fit the performance slot, and it must not land
    // in the sound slot of the same number either.
    EXPECT_TRUE(bankCopy(1).performances[8].data.empty());
    EXPECT_TRUE(bankCopy(1).sounds[8].data.empty());

    // With the file gone the command has nothing to load and says so with its own alert.
    std::filesystem::remove(path);
    slotEntry(true, 9, "Initialize");
    EXPECT_EQ(plugtest::takeAlerts(),
              (std::vector<plugtest::Alert>{{"Tobrace", "Couldn't open default file"}}));
}

// ---- Bank files ---------------------------------------------------------------------------------

// Three sound-bank records: a sound, a drum kit and a sound, as a sound-bank file holds them.
Bytes soundBankFile() {
    // The records are joined without any header between them. Their order decides which slot each
    // one takes when the file is loaded.
    const testsupport::SoundBankBodies bodies = testsupport::soundBankBodies("SBK");
    return joined({bodies.pad, bodies.kit, bodies.lead});
}

TEST_F(BankCommandTest, LoadBankFillsTheSelectedBankFromSyxAndSbkFiles) {
    setBanks({1, 96});
    banks->selectRow(1);
    // The test loads twice into the same bank, first from sound-bank records and then from a SysEx
    // file, so the second load also has to clear what the first one left.
    const Bytes sbk = soundBankFile();
    ASSERT_FALSE(sbk.empty());
    writeBytes(folder + "three.SBK", sbk);
    // A bank .syx: stray bytes, a sound for slot 10, a performance for slot 2.
    DummyPlug source;
    // Here the address inside each dump decides the slot. The sound is marked for program 10 and
    // the performance for program 2 of bank 96, and the performance also has its bank and program
    // use switched on.
    source.setNameValue(kSoundName, "SYX SOUND");
    source.setParameterPlain(kSoundDumpBank, 96, false);
    source.setParameterPlain(kSoundDumpProg, 10, false);
    source.setNameValue(kPerformanceName, "SYX PERF");
    source.setParameterPlain(kPerfDumpUseBankProg, 1, false);
    source.setParameterPlain(kPerfDumpBank, 96, false);
    source.setParameterPlain(kPerfDumpProg, 2, false);
    Bytes sound, perf;
    source.buildSoundDump(sound);
    source.buildPerformanceDump(perf);
    writeBytes(folder + "bank.syx", joined({{0x01, 0x02}, sound, perf}));

    // Slot 50 is beyond the three records in the file, so its old name can only vanish if the
    // whole bank is cleared before the slots are filled.
    changeBank(1, [](Bank& bank) { bank.sounds[50].name = "OLD"; });
    chooser.answerPath(folder + "three.SBK");
    command(kGUILoadBank, 1);
    EXPECT_TRUE(plugtest::takeAlerts().empty());
    Bank bank = bankCopy(1);
    // Sound-bank records take the slots from 0 upwards in file order, and each is given the
    // address of the bank it lands in, hence 96 in byte 8.
    EXPECT_EQ(bank.sounds[0].name, "SBK PAD");
    EXPECT_EQ(bank.sounds[1].name, "SBK KIT");
    EXPECT_TRUE(bank.sounds[1].isDrumKit);
    EXPECT_EQ(bank.sounds[2].name, "SBK LEAD");
    EXPECT_EQ(bank.sounds[2].data[8], 96);
    EXPECT_TRUE(bank.sounds[3].data.empty());
    EXPECT_TRUE(bank.sounds[50].name.empty());  // the bank was emptied first
    EXPECT_EQ(chooser.requests().back().title, "Select file to import");
    EXPECT_EQ(lastBankFolder(), folder);

    chooser.answerPath(folder + "bank.syx");
    command(kGUILoadBank, 1);
    bank = bankCopy(1);
    EXPECT_EQ(bank.sounds[10].name, "SYX SOUND");
    EXPECT_EQ(bank.performances[2].name, "SYX PERF");
    // Slot 0 held the pad from the first file. The second file has no sound for it, so it must be
    // empty now.
    EXPECT_TRUE(bank.sounds[0].data.empty());
}

// A load clears the bank before filling it, so a file without a usable dump has to be recognised
// before that step, or the user's sounds would be lost.
TEST_F(BankCommandTest, AWrongBankFileLeavesTheBankAsItWas) {
    setBanks({1});
    banks->selectRow(0);
    const Bytes kept = soundDump("KEEP ME");
    changeBank(0, [&](Bank& bank) {
        bank.sounds[5].data = kept;
        bank.sounds[5].name = "KEEP ME";
    });
    // Puts a four-byte length of 2 in front of good records. The file must be refused as a whole,
    // although usable records follow.
    Bytes lengthTwo = {0x00, 0x00, 0x00, 0x02};
    const Bytes sbk = soundBankFile();
    lengthTwo.insert(lengthTwo.end(), sbk.begin(), sbk.end());
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"text.syx", {'n', 'o', ' ', 's', 'y', 's', 'e', 'x'}},
        {"empty.syx", {}},
        {"cut.syx", Bytes(kept.begin(), kept.begin() + 40)},
        {"junk.sbk", {0x00, 0x00, 0x00, 0x0C, 'J', 'U', 'N', 'K', 1, 2, 3, 4}},
        {"badlength.sbk", lengthTwo},
        {"empty.sbk", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(folder + c.name, c.bytes);
        chooser.answerPath(folder + c.name);
        command(kGUILoadBank, 1);
        EXPECT_EQ(plugtest::takeAlerts(),
                  (std::vector<plugtest::Alert>{{"Tobrace", "No dumps found in file"}}));
        const Bank bank = bankCopy(0);
        EXPECT_EQ(bank.sounds[5].data, kept);
        EXPECT_EQ(bank.sounds[5].name, "KEEP ME");
        // Goes through every slot: number 5 must still be filled and all the others empty, so
        // nothing from a refused file may remain anywhere in the bank.
        for (std::size_t slot = 0; slot < bank.sounds.size(); ++slot)
            EXPECT_EQ(bank.sounds[slot].data.empty(), slot != 5) << slot;
    }
    // Another extension is not read at all.
    writeBytes(folder + "bank.txt", soundDump("NO"));
    chooser.answerPath(folder + "bank.txt");
    command(kGUILoadBank, 1);
    EXPECT_TRUE(plugtest::takeAlerts().empty());
    EXPECT_EQ(bankCopy(0).sounds[5].data, kept);
}

TEST_F(BankCommandTest, SaveBankWritesSoundsThenPerformancesAndLoadsBackTheSame) {
    const Bytes sound = soundDump("ROUND");
    const Bytes perf = performanceDump("TRIP");
    setBanks({1, 96, 100});
    banks->selectRow(1);
    changeBank(1, [&](Bank& bank) { bank.name = "My/Bank"; });
    // The slots as the reader stores them.
    changeBank(1, [&](Bank& bank) {
        // Given a bank and a slot number, receiveSysex stores the dump in that slot. The calls run
        // inside changeBank because they write to the shared list, which needs the busy mark.
        plug->receiveSysex(sound.data(), sound.size(), -1, &bank, 20);
        plug->receiveSysex(perf.data(), perf.size(), -1, &bank, 3);
    });
    const Bank saved = bankCopy(1);
    // Without data in both slots the file comparison below could succeed on empty input.
    ASSERT_FALSE(saved.sounds[20].data.empty());
    ASSERT_FALSE(saved.performances[3].data.empty());

    lastBankFolder() = folder;
    chooser.answerPath(folder + "out.syx");
    command(kGUISaveBank, 1);
    EXPECT_EQ(chooser.requests().back().initialPath, folder + "My_Bank.syx");
    // The file is the plain sequence of the filled slots' data, sounds first, with nothing written
    // for empty slots.
    EXPECT_EQ(testsupport::readFileBytes(folder + "out.syx"),
              joined({saved.sounds[20].data, saved.performances[3].data}));

    // Loads into a different bank than the one saved. The slots 20 and 3 stay the same, while the
    // bank part of each address is rewritten: byte 8 of the sound becomes 100, and byte 7 of the
    // performance is 3 + 32 * 0 = 3.
    banks->selectRow(2);
    chooser.answerPath(folder + "out.syx");
    command(kGUILoadBank, 1);
    const Bank loaded = bankCopy(2);
    EXPECT_EQ(loaded.sounds[20].name, "ROUND");
    EXPECT_EQ(loaded.performances[3].name, "TRIP");
    EXPECT_EQ(loaded.sounds[20].data[8], 100);
    EXPECT_EQ(loaded.performances[3].data[7], 3 + 32 * (100 % 4));
}

// ---- Edit ---------------------------------------------------------------------------------------

// Waits, without a fixed sleep, until the condition holds (a generous deadline).
bool waitFor(const std::function<bool()>& done) {
    // Uses the steady clock, so a change of the system time cannot shorten or stretch the wait.
    // Yielding between checks gives the other thread room to make the condition true.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(BankCommandTest, EditParsesTheSlotWhileReceivedSysexWaits) {
    setBanks({1});
    editor->selectedBankIndex = 0;
    // The volume of 55 lies well away from the 10 and 100 of the received dumps, so the final
    // check can tell which dump was parsed last.
    const Bytes edited = performanceDump("EDITED", 55.0f);
    changeBank(0,
               [&](Bank& bank) { plug->receiveSysex(edited.data(), edited.size(), -1, &bank, 1); });
    ASSERT_FALSE(bankCopy(0).performances[1].data.empty());

    // Built before the thread starts, so the receiver only reads the vector's layout and the test
    // thread leaves it alone until the join.
    std::vector<Bytes> dumps{performanceDump("RX A", 10.0f), performanceDump("RX B", 100.0f)};
    // These two atomics are the only variables of the test that both threads touch while the
    // receiver runs: one ends its loop, the other counts finished events.
    std::atomic<bool> stop{false};
    std::atomic<int> handled{0};
    // The thread captures the locals by reference, so it has to be joined before they go out of
    // scope. It sends the two dumps in turn, without a pause, to keep the parser contended.
    std::thread receiver([&] {
        for (int i = 0; !stop.load(); ++i) {
            Bytes& dump = dumps[std::size_t(i % 2)];
            hostSysexEvent(*plug, dump);
            handled.fetch_add(1);
        }
    });
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Taken before the edit. One event may already be under way at this point, so two more are
        // awaited: the second must have begun after the count was read.
        const int seen = handled.load();
        slotEntry(true, 1, "Edit");
        // The edit is finished when slotEntry returns, and its busy flag must be down again by
        // then, or received SysEx would stay held back.
        EXPECT_FALSE(editor->bankEditBusy.isSet());
        // The receiver goes on parsing once the editor let go.
        ASSERT_TRUE(waitFor([&] { return handled.load() >= seen + 2; }));
    }
    // The receiver must be gone before the last edit, since any dump handled afterwards would
    // replace the name and volume checked below.
    stop.store(true);
    receiver.join();

    slotEntry(true, 1, "Edit");
    EXPECT_STREQ(plug->getPerformanceName(), "EDITED");
    // Allows half a unit, as the volume has passed through normalizing and the dump's own
    // encoding.
    EXPECT_NEAR(plug->getParameterPlain(kPart1Vol), 55.0f, 0.5f);
    EXPECT_FALSE(editor->bankEditBusy.isSet());

    // An empty slot is not parsed.
    slotEntry(true, 2, "Edit");
    // The name of the previous edit must remain, which shows that the empty slot did not reset the
    // current performance.
    EXPECT_STREQ(plug->getPerformanceName(), "EDITED");
    // The sound table's kit entry is not the performance table's.
    slotEntry(true, 1, "Set as PerfEditKit");
    EXPECT_FALSE(editor->bankEditBusy.isSet());
}

}  // namespace
}  // namespace pagestest
