// The keyboard editor's value texts (the flash and RAM bank managers' details, the port
// settings, upper case), typed entry (channels, note names, names) and the setup page's Save
// Default Kit and Save Default Sound buttons.

#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "faces/CTagUpdate.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "tables/PatchTable.h"
#include "widgets/MidiPortSelectMenu.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;

// Works on its own copy, so the caller's text stays as it is. The cast to unsigned char is needed
// because toupper is undefined for negative values, which the bytes of UTF-8 text can be where
// char is signed.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// ---- Typed entry --------------------------------------------------------------------------------

class KeyboardTypedEntry : public KeyboardEditorTest {
protected:
    // Reads the value back from the plug-in object rather than from a control, so a check sees
    // what the typed entry really stored.
    float plain(std::int32_t tag) { return plug->getParameterPlain(tag); }
};

TEST_F(KeyboardTypedEntry, ChannelsAndNotesBecomeTheirPlainValues) {
    struct Case {
        std::int32_t tag;
        const char* text;
        float plain;
    };
    // The cases run in this order on one plug-in object and lean on it: "stak" expects 15 only
    // because "16" just before it left 15. Typed channels count from 1 and plain values from 0, so
    // "5" gives 4, while "17" would give 16 and is kept to 15. C9 lies above the highest threshold
    // and ends at 108.
    const Case cases[] = {
        // The keyboard channel: 1-16, "base" (any case) the base channel.
        {kKeyboardChan, "BASE", 16},
        {kKeyboardChan, "1", 0},
        {kKeyboardChan, "Base", 16},
        {kKeyboardChan, "16", 15},
        {kKeyboardChan, "stak", 15},  // the rack's word is no channel here: nothing changes
        // The base channel 1-16, kept to the range.
        {kSysBaseChan, "17", 15},
        {kSysBaseChan, "0", 0},
        {kSysBaseChan, "5", 4},
        // Layer keys: thresholds 21-108, breakpoints and the roll-off key 0-129.
        {keyboardLayer(4, kLayer1KbdLoThresh), "A0", 33},
        {keyboardLayer(16, kLayer1KbdLoThresh + 1), "C9", 108},
        {keyboardLayer(1, kLayer1Filt1Breakpoint), "G9", 127},
        {keyboardLayer(2, kLayer1RoloffKey), "129", 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + c.text);
        // Goes through the keyboard editor's own entry, which has to tell channels, note keys and
        // ordinary numbers apart by the tag alone.
        editor->setParameterFromText(c.tag, c.text);
        EXPECT_EQ(plain(c.tag), c.plain);
    }

    // Other layer columns, and other tags, take the framework's typed entry: no note names.
    for (const std::int32_t tag :
         {keyboardLayer(3, kLayer1Vol), keyboardLayer(3, 466 + 31), std::int32_t(kSysFineTune)}) {
        SCOPED_TRACE(tag);
        for (const char* text : {"C3", "20"}) {
            // Both entries start from the parameter's minimum. Without the second reset the value
            // left by the framework's entry would still be there, and an editor that ignored the
            // text would pass.
            plug->setParameterPlain(tag, plug->getParameterMin(tag), false);
            // The qualified name bypasses the keyboard editor's override, so the framework's own
            // result becomes the expected value, whatever it makes of "C3".
            editor->QorEd::setParameterFromText(tag, text);
            const float framework = plain(tag);
            plug->setParameterPlain(tag, plug->getParameterMin(tag), false);
            editor->setParameterFromText(tag, text);
            EXPECT_EQ(plain(tag), framework) << text;
        }
    }
}

// A text that stands for nothing where a number, a note or a channel is wanted leaves the value
// as it is, and nothing goes to the device.
TEST_F(KeyboardTypedEntry, TextThatStandsForNothingLeavesTheValueAndSendsNothing) {
    // One tag for each way a text is read: the two channels, a threshold, a filter key, an
    // ordinary layer column and a system parameter. All must refuse the same texts.
    const std::int32_t tags[] = {kKeyboardChan,
                                 kSysBaseChan,
                                 keyboardLayer(1, kLayer1KbdLoThresh),
                                 keyboardLayer(7, kLayer1Filt1Breakpoint + 6),
                                 keyboardLayer(3, kLayer1Vol),
                                 kSysFineTune};
    for (const std::int32_t tag : tags) {
        // Starting off the minimum matters: a text wrongly read as 0 would otherwise land on the
        // value already there and go unnoticed.
        editor->setParameterFromText(tag, "60");  // a value above the lowest
        const float before = plain(tag);
        // Clears the mark that typing "60" may have left, so that a dirty parameter found below
        // can only come from one of the refused texts.
        plug->takeDirtyParam(tag);
        // The null pointer is cast because the list must have one element type; a bare nullptr
        // beside string literals would not compile.
        for (const char* text :
             {"abc", "", "H3", "C-1", "stak", static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(std::to_string(tag) + " " + (text ? text : "(none)"));
            editor->setParameterFromText(tag, text);
            EXPECT_EQ(plain(tag), before);
            EXPECT_FALSE(plug->isParamDirty(tag));
        }
    }
}

TEST_F(KeyboardTypedEntry, NamesAreStoredAndSentExceptTheDrumKits) {
    struct Case {
        std::int32_t tag;
        const char* text;
        const char* stored;
        bool sent;
    };
    // Stored names hold 16 characters, and a byte that is not printable ASCII becomes a space. "A
    // name much longer than sixteen" is cut after "long", and the two UTF-8 bytes of the accented
    // letter give two spaces, which with the typed one make three before "Pad".
    const Case cases[] = {
        {kLayer1Name + 2, "Bass\tLead", "Bass Lead", true},
        {kLayer1Name + 15, "A name much longer than sixteen", "A name much long", true},
        {kSoundName, "Caf\xC3\xA9 Pad", "Caf   Pad", true},
        {kDrumKitName, "Jazz Kit", "Jazz Kit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Takes any change still pending for this name, so the answer after the entry speaks for
        // this entry alone.
        plug->takeNameChanged(c.tag);
        editor->setParameterFromText(c.tag, c.text);
        EXPECT_STREQ(plug->nameOf(c.tag), c.stored);
        EXPECT_EQ(plug->takeNameChanged(c.tag), c.sent);
    }
    // While a saved state is restored nothing is sent; no text at all leaves the name.
    plug->setRestoringState(true);
    // The loop has already taken the sound name's change mark, so a mark found after the restore
    // could only come from this entry.
    editor->setParameterFromText(kSoundName, "Restored");
    plug->setRestoringState(false);
    EXPECT_STREQ(plug->nameOf(kSoundName), "Restored");
    EXPECT_FALSE(plug->takeNameChanged(kSoundName));
    editor->setParameterFromText(kLayer1Name + 2, nullptr);
    // "Bass Lead" is what the first case stored; a null text must neither clear it nor replace it.
    EXPECT_STREQ(plug->nameOf(kLayer1Name + 2), "Bass Lead");
}

// ---- Display texts ------------------------------------------------------------------------------

class KeyboardDisplayText : public KeyboardEditorTest {
protected:
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here before the plug-in and the editor are used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(open());
        store = &plug->bankStore();
        list = store->getList(plug->getDeviceId());
        ASSERT_NE(list, nullptr) << "the instance's device id has no bank list";
        // Bank slots are changed only while the store's lock is held. The list is rebuilt as
        // exactly two banks, flash at index 0 and RAM at index 1, which are the indices fill()
        // takes.
        ASSERT_TRUE(store->tryLock());
        list->clear();
        list->emplace_back(1, "FLS001", store->product().soundSlots, 0);
        list->emplace_back(2, "RAM002", store->product().soundSlots, 0);
        store->unlock();
        // The editor's list pointer is changed under the editor's own lock, taken after the
        // store's is released. The editor shares this list, so later fills and removals reach it
        // without another assignment.
        std::lock_guard hold(*editor);
        editor->editorBankList = list;
    }
    void fill(std::size_t bank, int program, const char* name, int category, int layers, bool hasFX,
              bool drumKit) {
        // A failed lock leaves only this helper, not the calling test; the slot then stays
        // unfilled and the text checks report it.
        ASSERT_TRUE(store->tryLock());
        BankSound& sound = (*list)[bank].sounds[static_cast<std::size_t>(program)];
        sound.name = name;
        sound.category = category;
        sound.layers = layers;
        sound.hasFX = hasFX;
        sound.isDrumKit = drumKit;
        // Gives the slot a short non-empty message with the MIDI system exclusive start and end
        // bytes. Slots that are never filled are the empty ones of the cases.
        sound.data = {0xF0, 0x00, 0xF7};
        store->unlock();
    }

    Banks* store = nullptr;
    BankListPtr list;
};

TEST_F(KeyboardDisplayText, TheBankManagersShowTheCurrentRowOfTheirOwnTable) {
    PatchTable* flash = Access::flsSoundTable(*editor);
    PatchTable* ram = Access::ramSoundTable(*editor);
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(ram, nullptr);
    // The categories 45 and -7 are out of range on purpose: the first clamps to 38, shown as
    // "*CUSTOM", the second to 0, shown as "PIANO-A".
    fill(0, 0, "Grand", 3, 4, true, false);
    fill(0, 1, "Kit A", 45, 16, false, true);
    fill(0, 2, "Odd", -7, 1, false, false);
    fill(1, 0, "Ram Pad", 9, 2, false, false);
    // One mark serves both yes/no details; a detail that is false shows an empty text instead.
    const std::string tick = "\xEF\x83\x8D";

    struct Case {
        PatchTable* table;
        std::int32_t row;
        std::int32_t tag;
        std::string text;
    };
    // "keep" is expected where the editor must leave the text alone, which differs from writing an
    // empty one: RAM row 5 exists but is empty and gets "-", while row 128 is past the last sound,
    // 127, and gets nothing.
    const Case cases[] = {
        {flash, 0, kBankMgrFLSSoundName, "Grand"},
        {flash, 0, kBankMgrFLSSoundCat, "PNOLYR-E"},
        {flash, 0, kBankMgrFLSSoundLayers, "4"},
        {flash, 0, kBankMgrFLSSoundHasFX, tick},
        {flash, 0, kBankMgrFLSSoundIsDrumKit, ""},
        {flash, 1, kBankMgrFLSSoundCat, "*CUSTOM"},  // categories clamp to 0-38
        {flash, 1, kBankMgrFLSSoundIsDrumKit, tick},
        {flash, 1, kBankMgrFLSSoundHasFX, ""},
        {flash, 2, kBankMgrFLSSoundCat, "PIANO-A"},
        {ram, 0, kBankMgrRAMSoundName, "Ram Pad"},
        {ram, 0, kBankMgrRAMSoundCat, "SYN-PAD"},
        // An empty RAM slot: "-" and empty details.
        {ram, 5, kBankMgrRAMSoundName, "-"},
        {ram, 5, kBankMgrRAMSoundCat, ""},
        {ram, 5, kBankMgrRAMSoundLayers, ""},
        {ram, 5, kBankMgrRAMSoundHasFX, ""},
        {ram, 5, kBankMgrRAMSoundIsDrumKit, ""},
        {ram, 128, kBankMgrRAMSoundName, "keep"},  // beyond the bank's sounds
        {ram, -1, kBankMgrRAMSoundName, "keep"},   // no row being drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.tag));
        // Both tables lose their row before one gets the case's row, so a detail read from the
        // wrong table finds no row and cannot pass by chance.
        flash->setActiveRow(-1);
        ram->setActiveRow(-1);
        c.table->setActiveRow(c.row);
        EXPECT_EQ(shown(c.tag), c.text);
    }

    // Each group reads its own table: the flash tags leave the RAM table's row alone.
    flash->setActiveRow(-1);
    ram->setActiveRow(0);
    EXPECT_EQ(shown(kBankMgrFLSSoundName), "keep");
    flash->setActiveRow(0);
    ram->setActiveRow(-1);
    EXPECT_EQ(shown(kBankMgrRAMSoundName), "keep");

    // While another holder writes slots the texts stay, and the rows are asked for again.
    editor->bankListsChanged.testAndClear();
    // The test plays the other holder on the same thread, so the editor must give up at once;
    // waiting for the lock here would never end.
    ASSERT_TRUE(store->tryLock());
    EXPECT_EQ(shown(kBankMgrFLSSoundName), "keep");
    // Looks at the request without clearing it. It is what gets the rows drawn again later, since
    // the skipped text would otherwise stay out of date.
    EXPECT_TRUE(editor->bankListsChanged.isSet());
    store->unlock();
    EXPECT_EQ(shown(kBankMgrFLSSoundName), "Grand");

    // Without the RAM bank in the list, or without a list, the texts stay.
    ASSERT_TRUE(store->tryLock());
    // Removes the RAM bank, the last one added. Row 0 is valid and was "Ram Pad" before, so the
    // unchanged text comes from the missing bank alone.
    list->pop_back();
    store->unlock();
    ram->setActiveRow(0);
    EXPECT_EQ(shown(kBankMgrRAMSoundName), "keep");
    {
        std::lock_guard hold(*editor);
        editor->editorBankList.reset();
    }
    // The flash table still has row 0 active, so only the missing list can keep the text from
    // changing.
    EXPECT_EQ(shown(kBankMgrFLSSoundName), "keep");
}

TEST_F(KeyboardDisplayText, ModelTextsAreUpperCasedExceptNamesLayersAndUnits) {
    // The names hold lower-case letters, so a wrong conversion to upper case would show.
    plug->setName(kSoundName, "Warm pad");
    plug->setName(kLayer1Name + 2, "soft pad");
    const std::int32_t kept[] = {keyboardLayer(3, kLayer1Vol),
                                 keyboardLayer(16, kLayer1Pan),
                                 kSoundName,
                                 kLayer1Name + 2,
                                 kSysFineTune,
                                 kKFXModDestMin,
                                 kSFXModDestMax,
                                 kGUISelectedLayer,
                                 kKIFXAlgo1Param1 + 5,
                                 kSIFXAlgo40Param32,
                                 kDrumKey1FXBus + 6 * 10};
    for (std::int32_t tag : kept) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(shown(tag), modelText(tag));
    }
    // The loop only compares the editor's text with the model's; these two lines also pin the
    // exact spelling, in case both were changed alike.
    EXPECT_EQ(shown(kSoundName), "Warm pad");
    EXPECT_EQ(shown(kLayer1Name + 2), "soft pad");

    // The keyboard channel, the throttle's unit and a waveform's name: upper case.
    plug->setParameterPlain(kKeyboardChan, 16, false);  // the base channel
    const std::int32_t upperCased[] = {kKeyboardChan, kSysexThrottle, kLayer1Waveform + 2};
    for (std::int32_t tag : upperCased) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(shown(tag), upper(modelText(tag)));
    }
    const std::string unit = modelText(kSysexThrottle);
    // Guards the check above: a unit without a lower-case letter would equal its upper-case form
    // even if nothing were converted.
    EXPECT_TRUE(std::any_of(unit.begin(), unit.end(), ::islower)) << unit;
}

TEST_F(KeyboardDisplayText, ThePortSettingsShowTheChosenPortsNames) {
    // The port chosen later is second in the list, so its index differs from that of the first
    // port.
    midi.setDestinations({"A", "Synth Out"});
    MidiPortSelectMenu* out = Access::sysexOutMenu(*editor);
    ASSERT_NE(out, nullptr);
    // A setting's tag is the base plus its position among the settings, so it is looked up by
    // name, ignoring case. An unknown name gives -1, which the assertions below catch before the
    // tag is used.
    const auto tagOf = [&](const char* setting) {
        for (std::int32_t n = 0; n < preferences().getNumSettings(); ++n)
            if (strcasecmp(preferences().getSettingName(n), setting) == 0)
                return kPreferenceTagBase + n;
        return -1;
    };
    const std::int32_t outTag = tagOf("Sysex Out");
    ASSERT_GE(tagOf("Sysex In"), 0);
    ASSERT_GE(outTag, 0);
    EXPECT_EQ(shown(tagOf("Sysex In")), "HOST");
    EXPECT_EQ(shown(outTag), "HOST");

    // Entry 3 of the menu is the second port: it opens as port 1.
    ASSERT_TRUE(out->selectPort("Synth Out"));
    // The menu starts with "HOST" and a separator, entries 0 and 1, so entry 3 is port 3 - 2 = 1.
    // The argument false asks for the output side.
    EXPECT_EQ(plug->getMidiPortIndex(false), 1);
    EXPECT_EQ(shown(outTag), "Synth Out");
}

// ---- Save-default buttons -----------------------------------------------------------------------

std::string bytesText(const SysexBytes& bytes) {
    // Built from the byte range, not from a C string, so zero bytes inside a dump are kept and the
    // result compares directly with a file's contents.
    return std::string(bytes.begin(), bytes.end());
}

class KeyboardSaveDefaults : public KeyboardEditorTest {
protected:
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(open());
        // Drops alerts raised while the editor was opening, so the tests see only those their own
        // presses cause.
        plugtest::takeAlerts();
    }
    // Hands the editor a temporary control with the button's tag and the value 1. The button on
    // the page is not touched, so its state can only change through the editor and the next idle.
    void press(std::int32_t tag) {
        CTagUpdate button(tag, 1.0f);
        editor->preferenceControlChanged(&button);
    }
    std::string kitDump() {
        SysexBytes dump;
        plug->buildDrumKitDump(dump);
        return bytesText(dump);
    }
    // Builds the sound dump from the plug-in's present state and, on request, puts the links
    // message into the same buffer after it, as the saved file is expected to hold them.
    std::string soundDump(bool links) {
        SysexBytes dump;
        plug->buildSoundDump(dump);
        if (links) plug->buildSoundLinksMessage(dump);
        return bytesText(dump);
    }
};

TEST_F(KeyboardSaveDefaults, EachButtonWritesItsDefaultFileOnceUntilTheNextResync) {
    preferences().setString("Save Links", "On");
    const std::string kit = plug->getDefaultDrumKitPath();
    const std::string sound = plug->getDefaultSoundPath();
    ASSERT_FALSE(kit.empty());
    ASSERT_FALSE(sound.empty());
    // If both forms were equal, the checks with "Save Links" on and off could not tell whether the
    // option is obeyed.
    EXPECT_NE(soundDump(true), soundDump(false)) << "the links container adds nothing";

    // The kit's file holds the kit dump alone, the sound's the dump with its links.
    struct Case {
        std::int32_t tag;
        std::string path;
        std::string written;
    };
    const Case cases[] = {{kGUISaveDefaultKit, kit, kitDump()},
                          {kGUISaveDefaultSound, sound, soundDump(true)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The file already exists with other contents, so the press must replace it and not merely
        // create it.
        writeText(c.path, "old");
        press(c.tag);
        EXPECT_EQ(fileText(c.path), c.written);
        // The button's value is compared only after an idle, which is when the editor's state
        // reaches the controls.
        idleCycle();
        ASSERT_NE(firstControl(c.tag), nullptr);
        EXPECT_EQ(firstControl(c.tag)->getValue(), 1.0f);  // "Saved"

        // A second press writes nothing until the controls are synchronised again.
        writeText(c.path, "mine");
        press(c.tag);
        EXPECT_EQ(fileText(c.path), "mine");
    }

    // The synchronisation makes both buttons ready again. Both files hold "mine" at this point, so
    // the dumps found below prove that the second round of presses wrote them.
    editor->syncGuiState();
    idleCycle();
    EXPECT_EQ(firstControl(kGUISaveDefaultKit)->getValue(), 0.0f);
    preferences().setString("Save Links", "Off");
    press(kGUISaveDefaultKit);
    press(kGUISaveDefaultSound);
    EXPECT_EQ(fileText(kit), kitDump());
    EXPECT_EQ(fileText(sound), soundDump(false));
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

TEST_F(KeyboardSaveDefaults, AFileThatCannotBeWrittenKeepsTheOldOneAndRaisesTheAlert) {
    const std::string kit = plug->getDefaultDrumKitPath();
    const std::string sound = plug->getDefaultSoundPath();
    writeText(kit, "old kit");
    writeText(sound, "old sound");
    {
        // Writes into the default files' folder fail only within this block; the failure ends
        // before the files are read back.
        FailingWrites failing(std::filesystem::path(kit).parent_path().string());
        press(kGUISaveDefaultKit);
        press(kGUISaveDefaultSound);
    }
    // The old contents can survive only if a failed save never empties or partly overwrites the
    // existing file.
    EXPECT_EQ(fileText(kit), "old kit");
    EXPECT_EQ(fileText(sound), "old sound");
    // The alerts come in the order of the presses, one for each file. Taking them also empties the
    // list, so the last check sees only what a later press raises.
    EXPECT_EQ(plugtest::takeAlerts(),
              (std::vector<plugtest::Alert>{{"Parlune", "Couldn't write default drum kit file"},
                                            {"Parlune", "Couldn't write default sound file"}}));
    // The buttons still show "Saved"; pressing again does nothing.
    idleCycle();
    EXPECT_EQ(firstControl(kGUISaveDefaultKit)->getValue(), 1.0f);
    EXPECT_EQ(firstControl(kGUISaveDefaultSound)->getValue(), 1.0f);
    press(kGUISaveDefaultKit);
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

}  // namespace
}  // namespace pagestest
