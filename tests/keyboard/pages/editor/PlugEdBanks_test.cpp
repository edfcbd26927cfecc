// The keyboard's flash and RAM bank commands on the device's real bank list (entry 0 the flash
// bank, entry 1 the RAM bank): the two tables' slot entries, the bank files through a scripted
// file chooser, and the whole-bank transfers the sender is handed.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "editor/TrueTypeFont.h"
#include "faces/CTagUpdate.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "platform/FileChooser.h"
#include "support/TestEnvironment.h"
#include "tables/PatchTable.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;
using Bytes = std::vector<std::uint8_t>;

// Bank numbers as dumps and queued requests carry them. They are not list positions: flash is
// number 1 at entry 0, RAM is number 2 at entry 1, and bankCopy and fillSlot take the entry.
constexpr int kFlashNumber = 1;
constexpr int kRamNumber = 2;

// A table whose menu row the test sets, as a right-click sets it while the menu is open.
class TestPatchTable : public PatchTable {
public:
    using PatchTable::PatchTable;
    // Stays set until changed again, so slotEntry puts it back to -1 once the command has run.
    void setMenuRow(std::int32_t row) { menuRow = row; }
};

// A sound (or drum kit) dump of the keyboard addressed at bank and program.
Bytes objectDump(const char* name, int bank, int program, bool drumKit = false) {
    // The values are set on a separate local object, so building a dump leaves the parameters and
    // names of the fixture's plug as they were.
    DummyPlug source;
    Bytes dump;
    if (drumKit) {
        source.setNameValue(kDrumKitName, name);
        source.setParameterPlain(kDrumKitDumpBank, static_cast<float>(bank), false);
        source.setParameterPlain(kDrumKitDumpProg, static_cast<float>(program), false);
        source.setParameterPlain(kDrumKitDumpUseBankProg, 2, false);
        source.buildDrumKitDump(dump);
    } else {
        source.setNameValue(kSoundName, name);
        source.setParameterPlain(kSoundDumpBank, static_cast<float>(bank), false);
        source.setParameterPlain(kSoundDumpProg, static_cast<float>(program), false);
        source.buildSoundDump(dump);
    }
    return dump;
}

// The parts are appended in the order given with nothing between them, the form in which the bank
// file test writes several dumps to one file.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

class KeyboardBankCommands : public KeyboardEditorTest {
protected:
    // The order matters: the bank list is rebuilt first, then given to the editor, then the tables
    // are put in place, and last the queue and the alerts are emptied so that each test starts
    // from nothing.
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        // A failed ASSERT in the base class only returns from the base SetUp. Without this check
        // the lines below would go on to use a plug or editor that may not exist.
        if (HasFatalFailure()) return;
        platform::setFileChooserHost(&chooser);
        store = &plug->bankStore();
        list = store->getList(plug->getDeviceId());
        ASSERT_NE(list, nullptr) << "the instance's device id has no bank list";
        ASSERT_TRUE(store->tryLock());
        list->clear();
        // The order of these two calls makes flash entry 0 and RAM entry 1, which the entry
        // arguments of the helpers rely on.
        list->emplace_back(kFlashNumber, "FLS001", store->product().soundSlots, 0);
        list->emplace_back(kRamNumber, "RAM002", store->product().soundSlots, 0);
        store->unlock();
        {
            // The editor's list pointer is changed under the editor's own lock. The inner block
            // releases it before the tables are made.
            std::lock_guard hold(*editor);
            editor->editorBankList = list;
        }
        auto* font = const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
        // Walks the addresses of the two members, so that the new table is stored in the fixture
        // and the comparison with &flash can pick the menu tag.
        for (TestPatchTable** table : {&flash, &ram}) {
            *table = new TestPatchTable(CRect(0, 0, 400, 3200), nullptr,
                                        table == &flash ? kFLSSoundTableMenu : kRAMSoundTableMenu,
                                        editor, editor, font, 128, plug.get());
            (*table)->setRowCount(128);
        }
        // The editor only borrows the tables. The fixture goes on owning them and deletes them in
        // TearDown.
        Access::flsSoundTable(*editor) = flash;
        Access::ramSoundTable(*editor) = ram;
        takeRequests();
        plugtest::takeAlerts();
    }
    // Also runs after a SetUp that stopped early, hence the editor check; deleting a table that is
    // still null does nothing. The editor's pointers are cleared before the tables are deleted,
    // and the chooser host is unset because the chooser is a member that dies with the fixture.
    void TearDown() override {
        if (editor) {
            Access::flsSoundTable(*editor) = nullptr;
            Access::ramSoundTable(*editor) = nullptr;
        }
        for (TestPatchTable* table : {flash, ram}) delete table;
        platform::setFileChooserHost(nullptr);
        KeyboardEditorTest::TearDown();
    }

    // The slot data of bank entry `bank` (0 flash, 1 RAM), read under the busy mark.
    Bank bankCopy(std::size_t bank) {
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The result is a copy, so a test can hold it after the mark is given
        // back; later changes to the bank need a new call.
        EXPECT_TRUE(store->tryLock());
        Bank copy = (*list)[bank];
        store->unlock();
        return copy;
    }
    // Puts data straight into a slot without going through the editor. The name is "SLOT" whatever
    // name the dump holds, so a slot filled here can be told from one read out of a file.
    void fillSlot(std::size_t bank, int program, const Bytes& dump, bool drumKit = false) {
        ASSERT_TRUE(store->tryLock());
        BankSound& sound = (*list)[bank].sounds[static_cast<std::size_t>(program)];
        sound.data = dump;
        sound.isDrumKit = drumKit;
        sound.name = "SLOT";
        store->unlock();
    }
    // The slot menu of the flash (0) or RAM (1) table opened on `row`, `title` chosen.
    void slotEntry(std::int32_t bank, std::int32_t row, const char* title) {
        TestPatchTable* table = bank == PlugEd::kFlashBank ? flash : ram;
        table->setMenuRow(row);
        editor->soundTableMenuCommand(bank, title);
        table->setMenuRow(-1);
    }
    // A value of 1 stands for the press and 0 for the release. The result tells whether the tag
    // was answered, not whether anything was queued.
    bool press(std::int32_t tag, float value = 1.0f) {
        return editor->bankCommand(nullptr, tag, value);
    }
    // Takes requests until the queue gives back null, so each call returns only what was queued
    // since the last one, oldest first, and the caller owns them.
    std::vector<std::unique_ptr<BankUpdateRequest>> takeRequests() {
        std::vector<std::unique_ptr<BankUpdateRequest>> out;
        while (auto request = plug->sysexSender().takeQueuedBankRequest())
            out.push_back(std::move(request));
        return out;
    }
    // Runs one process call of zero frames to bring out the waiting events. Only plain MIDI events
    // are kept, each as three bytes, so a two-byte message such as a program change ends in a 0.
    std::vector<std::vector<unsigned char>> processedMidi() {
        host.clear();
        plug->processReplacing(nullptr, nullptr, 0);
        std::vector<std::vector<unsigned char>> out;
        for (const testsupport::RecordedEvent& e : host.takeProcessedEvents())
            if (e.type == kVstMidiType) out.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        return out;
    }

    // Registered with the platform by address in SetUp, so it has to live until TearDown unsets
    // it.
    platform::ScriptedFileChooser chooser;
    testsupport::TempDir files;
    Banks* store = nullptr;
    BankListPtr list;
    TestPatchTable* flash = nullptr;
    TestPatchTable* ram = nullptr;
};

// Counts from zero: range(3) gives 0, 1, 2, and range(128) names each slot of a bank.
std::vector<int> range(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(i);
    return out;
}

TEST_F(KeyboardBankCommands, TheTransferButtonsQueueTheWholeFixedBank) {
    struct Case {
        std::int32_t tag;
        int bank;
        bool send;
    };
    const Case cases[] = {
        {kGUISendAllFLSSounds, kFlashNumber, true},
        {kGUIRequestAllFLSSounds, kFlashNumber, false},
        {kGUISendAllRAMSounds, kRamNumber, true},
        {kGUIRequestAllRAMSounds, kRamNumber, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_TRUE(press(c.tag, 0.0f));  // the release does nothing
        EXPECT_TRUE(takeRequests().empty());
        EXPECT_TRUE(press(c.tag));
        const auto requests = takeRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]->bank, c.bank);
        EXPECT_EQ(requests[0]->send, c.send);
        // Set for whole-bank transfers in both directions; the slot menu's "Send dump" leaves it
        // false.
        EXPECT_TRUE(requests[0]->emptyAsCommand);
        // The banks are still empty here, yet all 128 slots are named: the list does not depend on
        // which slots hold data.
        EXPECT_EQ(requests[0]->sounds, range(128));
        EXPECT_TRUE(requests[0]->performances.empty());
    }
    // Without a bank list nothing is queued; tags of no bank command are not answered.
    {
        std::lock_guard hold(*editor);
        editor->editorBankList.reset();
    }
    // The tag is still answered with true although there is no list to work on; only the queue
    // shows the difference.
    EXPECT_TRUE(press(kGUIRequestAllRAMSounds));
    EXPECT_TRUE(takeRequests().empty());
    EXPECT_FALSE(press(kGUIRequestSound));
}

TEST_F(KeyboardBankCommands, SendProgramSelectsTheBanksNumberOnTheKeyboardChannel) {
    // The channel value counts from zero and becomes the low four bits of the status bytes: 3
    // gives 0xB3 and 0xC3 below.
    plug->setParameterPlain(kKeyboardChan, 3, false);
    slotEntry(PlugEd::kRamBank, 5, "Send program");
    const auto midi = processedMidi();
    ASSERT_EQ(midi.size(), 2u);
    // Bank select (controller 0) carries the bank's number 2, not its entry 1. It has to come
    // before the program change, because a receiver applies the bank at the next program change.
    EXPECT_EQ(midi[0], (std::vector<unsigned char>{0xB3, 0x00, kRamNumber}));
    EXPECT_EQ(midi[1], (std::vector<unsigned char>{0xC3, 5, 0}));
}

TEST_F(KeyboardBankCommands, RequestAndSendEntriesNameTheSelectedRowsOfTheirBank) {
    ram->setRowSelected(3, true);
    ram->setRowSelected(9, true);
    slotEntry(PlugEd::kRamBank, 3, "Send dump");
    slotEntry(PlugEd::kFlashBank, 3, "Request dump");  // nothing selected in the flash table
    flash->setRowSelected(0, true);
    slotEntry(PlugEd::kFlashBank, 0, "Request dump");
    const auto requests = takeRequests();
    // Three entries were chosen but two requests came: the flash entry with no selected row queued
    // nothing, so the row the menu was opened on does not stand in for a selection.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->bank, kRamNumber);
    EXPECT_TRUE(requests[0]->send);
    EXPECT_FALSE(requests[0]->emptyAsCommand);
    EXPECT_EQ(requests[0]->sounds, (std::vector<int>{3, 9}));
    EXPECT_EQ(requests[1]->bank, kFlashNumber);
    EXPECT_FALSE(requests[1]->send);
    EXPECT_EQ(requests[1]->sounds, (std::vector<int>{0}));
}

TEST_F(KeyboardBankCommands, EditBufferAndPasteRewriteTheAddressOfDataThatHoldsIt) {
    const Bytes dump = objectDump("LEAD", kRamNumber, 5);
    // Guards the reads of bytes 7 and 8 and the comparison from byte 9 on.
    ASSERT_GT(dump.size(), 9u);
    fillSlot(1, 5, dump);
    fillSlot(1, 6, {0xF0, 0xF7});  // too short to carry an address

    slotEntry(PlugEd::kRamBank, 5, "Send dump to edit buffer");
    Bank flashBank = bankCopy(0);
    const BankSound& edit = flashBank.sounds[127];
    ASSERT_EQ(edit.data.size(), dump.size());
    // The dump was built for bank 2, program 5. In the edit slot, flash 127, byte 7 holds the
    // program and byte 8 the bank, so they now read 127 and 1, while the bytes from 9 on are
    // unchanged.
    EXPECT_EQ(edit.data[7], 127);
    EXPECT_EQ(edit.data[8], kFlashNumber);
    EXPECT_EQ(Bytes(edit.data.begin() + 9, edit.data.end()), Bytes(dump.begin() + 9, dump.end()));
    auto requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->bank, kFlashNumber);
    EXPECT_TRUE(requests[0]->send);
    EXPECT_EQ(requests[0]->sounds, (std::vector<int>{127}));

    // Short data is neither put in the edit slot nor pasted.
    editor->bankListsChanged.testAndClear();
    slotEntry(PlugEd::kRamBank, 6, "Send dump to edit buffer");
    EXPECT_TRUE(takeRequests().empty());
    EXPECT_FALSE(editor->bankListsChanged.isSet());

    slotEntry(PlugEd::kRamBank, 5, "Copy");
    slotEntry(PlugEd::kFlashBank, 40, "Paste");
    flashBank = bankCopy(0);
    EXPECT_EQ(flashBank.sounds[40].data[7], 40);
    EXPECT_EQ(flashBank.sounds[40].data[8], kFlashNumber);
    // The slot's own bank field has to agree with the address inside the data.
    EXPECT_EQ(flashBank.sounds[40].bank, kFlashNumber);
    EXPECT_TRUE(editor->bankListsChanged.isSet());

    // The earlier copy of slot 5 must not turn up here either: after copying the short data, slot
    // 41 stays empty.
    slotEntry(PlugEd::kRamBank, 6, "Copy");
    slotEntry(PlugEd::kFlashBank, 41, "Paste");
    EXPECT_TRUE(bankCopy(0).sounds[41].data.empty());
}

TEST_F(KeyboardBankCommands, EditShowsTheDrumKitPageForAKitAndTheSoundPageOtherwise) {
    fillSlot(0, 10, objectDump("FLASHKIT", kFlashNumber, 10, true), true);
    fillSlot(1, 11, objectDump("RAMSOUND", kRamNumber, 11));
    // Starts from page mode 2, so that a change to 0 (drum kit) or 1 (sound) can be seen.
    CTagUpdate system(kGUISystem, 1.0f);
    editor->valueChanged(&system);
    ASSERT_EQ(Access::uiMode(*editor), 2);

    slotEntry(PlugEd::kFlashBank, 10, "Edit");
    EXPECT_STREQ(plug->getDrumKitName(), "FLASHKIT");
    EXPECT_EQ(Access::uiMode(*editor), 0);
    // The busy mark is already cleared when the command returns.
    EXPECT_FALSE(editor->bankEditBusy.isSet());

    // Clears what the kit edit may have left, so the check below speaks for the sound edit alone.
    editor->linkDisplayChanged.testAndClear();
    slotEntry(PlugEd::kRamBank, 11, "Edit");
    EXPECT_STREQ(plug->getSoundName(), "RAMSOUND");
    EXPECT_EQ(Access::uiMode(*editor), 1);
    EXPECT_TRUE(editor->linkDisplayChanged.isSet());

    // An empty slot reads nothing and shows nothing.
    editor->valueChanged(&system);
    slotEntry(PlugEd::kRamBank, 12, "Edit");
    EXPECT_EQ(Access::uiMode(*editor), 2);
}

TEST_F(KeyboardBankCommands, LoadBankReplacesOnlyItsOwnBankAndOnlyWhenASlotTookData) {
    fillSlot(0, 1, objectDump("KEEPFLS", kFlashNumber, 1));
    fillSlot(1, 1, objectDump("OLDRAM", kRamNumber, 1));

    const std::string good = files.file("ram.syx");
    // Two dumps back to back, addressed to slots 4 and 9; the file holds nothing for slot 1, which
    // is filled beforehand.
    const Bytes bank =
        joined({objectDump("NEWA", kRamNumber, 4), objectDump("NEWB", kRamNumber, 9)});
    testsupport::writeFile(good, std::string(bank.begin(), bank.end()));
    chooser.answerPath(good);
    EXPECT_TRUE(press(kGUILoadRAMBank));
    Bank ramBank = bankCopy(1);
    // The name was read from the dump itself.
    EXPECT_EQ(ramBank.sounds[4].name, "NEWA");
    EXPECT_EQ(ramBank.sounds[9].name, "NEWB");
    EXPECT_TRUE(ramBank.sounds[1].data.empty()) << "the bank is replaced as a whole";
    EXPECT_EQ(bankCopy(0).sounds[1].name, "SLOT") << "the flash bank is left alone";
    ASSERT_FALSE(chooser.requests().empty());
    EXPECT_EQ(chooser.requests().back().title, "Select file to import");

    // A file of nothing the reader takes: an alert, and the bank as it was.
    const std::string broken = files.file("broken.syx");
    // The length counts four bytes of a framed message and the seven letters after it, 11 in all.
    // The \xF7 escape ends before the g, which is not a hex digit.
    testsupport::writeFile(broken, std::string("\xF0\x01\x02\xF7garbage", 11));
    plugtest::takeAlerts();
    chooser.answerPath(broken);
    press(kGUILoadRAMBank);
    // NEWA came from the load before, so the failed one neither cleared nor replaced the bank.
    EXPECT_EQ(bankCopy(1).sounds[4].name, "NEWA");
    const auto alerts = plugtest::takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Parlune");
    EXPECT_EQ(alerts[0].second, "No dumps found in file");
}

TEST_F(KeyboardBankCommands, SaveBankWritesTheSoundsInSlotOrderUnderTheBanksName) {
    const Bytes a = objectDump("A", kFlashNumber, 2);
    const Bytes b = objectDump("B", kFlashNumber, 70);
    // Slot 70 is filled before slot 2, so the order in the file can only come from the slot
    // numbers.
    fillSlot(0, 70, b);
    fillSlot(0, 2, a);
    lastBankFolder() = files.path() + "/";
    const std::string path = files.file("out.syx");
    chooser.answerPath(path);
    press(kGUISaveFLSBank);
    ASSERT_FALSE(chooser.requests().empty());
    // The suggested path is the last folder, which already ends in a separator, then the bank's
    // name and ".syx".
    EXPECT_EQ(chooser.requests().back().initialPath, files.path() + "/FLS001.syx");
    // The file is exactly the two dumps, 2 then 70, with no header and nothing written for empty
    // slots.
    EXPECT_EQ(testsupport::readFile(path),
              std::string(reinterpret_cast<const char*>(a.data()), a.size()) +
                  std::string(reinterpret_cast<const char*>(b.data()), b.size()));
}

}  // namespace
}  // namespace pagestest
