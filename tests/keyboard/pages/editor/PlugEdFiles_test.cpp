// The keyboard's dump buttons, kit request menu and .syx files: the choices the kit request menu
// makes, the copy of a sent kit into the bank list, and the loads and saves of the drum kit,
// the sound, the System and both insert effects through a scripted file chooser.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "device/InsertFX.h"
#include "faces/CTagUpdate.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "kit/gui/COptionMenu.h"
#include "platform/FileChooser.h"
#include "support/TestEnvironment.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;
using Bytes = std::vector<std::uint8_t>;
using plugtest::takeAlerts;

// The string is made from the byte range and not from a C string, so zero bytes in a message are
// kept and an empty vector gives an empty file.
void writeBytes(const std::string& path, const Bytes& bytes) {
    testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

class KeyboardFileCommands : public KeyboardEditorTest {
protected:
    // A fatal failure in the base SetUp returns from that function alone, hence the check before
    // going on. The remembered folders are pointed at the temporary directory, so the paths
    // proposed by the save dialogs are predictable, and alerts left from earlier are drained so
    // that a test counts its own.
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        if (HasFatalFailure()) return;
        platform::setFileChooserHost(&chooser);
        for (auto folder : {&lastSystemFolder, &lastSoundFolder, &lastFxPresetFolder})
            folder() = files.path() + "/";
        takeAlerts();
    }
    // The chooser is a member of this fixture, so its address must be withdrawn from the platform
    // before the fixture is destroyed. The base class is torn down last, the reverse of SetUp.
    void TearDown() override {
        platform::setFileChooserHost(nullptr);
        takeAlerts();
        KeyboardEditorTest::TearDown();
    }
    // Goes straight to the editor's command handler, as if a control with this tag had changed.
    // The result says whether the editor claimed the tag; false leaves it to the generic path.
    bool press(std::int32_t tag, float value = 1.0f) {
        CTagUpdate update(tag, value);
        return editor->fileCommand(&update, tag, value);
    }
    // The answer has to be in place before the press, because the command asks the chooser while
    // it runs.
    void pressWithFile(std::int32_t tag, const std::string& path) {
        chooser.answerPath(path);
        press(tag);
    }
    float plain(std::int32_t id) { return plug->getParameterPlain(id); }
    // The model's setter takes normalized values, so the plain value is converted with the
    // parameter's own range first.
    void setPlain(std::int32_t id, float value) {
        plug->setParameter(id, plug->plainToNormalized(id, value));
    }
    // The model works from its own reading of the preferences, so storing the string isn't enough:
    // it has to read them again. The assertion confirms that the switch arrived.
    void syncEditorDumps(bool on) {
        preferences().setString("Sync Editor Dumps", on ? "On" : "Off");
        plug->readPreferences();
        ASSERT_EQ(plug->isSyncEditorDumps(), on);
    }

    platform::ScriptedFileChooser chooser;
    testsupport::TempDir files;
};

TEST_F(KeyboardFileCommands, TheCommandTagsAreTheKeyboardsAndNoneOther) {
    // Walks the editor's published tag list, so a tag added there without being claimed by
    // fileCommand fails here with its number.
    for (const std::int32_t tag : PlugEd::fileCommandTags()) EXPECT_TRUE(press(tag, 0.0f)) << tag;
    // The throttle and the current-sound request go down the generic path.
    EXPECT_FALSE(press(kSysexThrottle, 0.0f));
    EXPECT_FALSE(press(kGUIRequestCurrentSound, 0.0f));
    EXPECT_FALSE(press(kGUILoadFLSBank, 0.0f));
}

TEST_F(KeyboardFileCommands, KitRequestMenuEntriesSetTheModeAndABankSubmenuSetsBankAndProgram) {
    // The value of the menu is the index of the chosen entry, and for the three fixed entries that
    // index is also the mode: "Use Bank/Prog" is entry 2 and gives mode 2.
    for (const float entry : {0.0f, 1.0f, 2.0f}) {
        press(kKitRequestMenu, entry);
        EXPECT_EQ(plain(kDrumKitDumpUseBankProg), entry);
    }
    // The separator below the fixed entries, and values no entry has, change nothing.
    for (const float entry : {3.0f, -1.0f, std::nanf("")}) {
        // The mode is put back to 1 before each press, so a change made by one bad value can't
        // hide behind the next. NaN is included because it fails ordinary range comparisons.
        setPlain(kDrumKitDumpUseBankProg, 1);
        press(kKitRequestMenu, entry);
        EXPECT_EQ(plain(kDrumKitDumpUseBankProg), 1.0f) << entry;
    }

    // Built by hand in the shape of the real menu, with the bank submenu as entry 4, so the test
    // doesn't depend on which banks are loaded.
    auto* menu = new COptionMenu(CRect(), editor, kKitRequestMenu);
    for (const char* fixed : {"SongEditKit", "RthmEditKit", "Use Bank/Prog"}) menu->addEntry(fixed);
    menu->addEntry("-", -1, CMenuItem::kSeparator);
    auto* bank = new COptionMenu(CRect(), editor, kKitRequestSubMenu);
    bank->addEntry("003 : KIT A");
    bank->addEntry("017 : KIT B");
    menu->addEntry(bank, "RAM002");
    Access::kitRequestMenu(*editor) = menu;
    setPlain(kDrumKitDumpUseBankProg, 0);
    bank->setCurrent(1);
    editor->fileCommand(bank, kKitRequestSubMenu, 1.0f);
    // Neither number is a position: the submenu is entry 4 and the chosen line is entry 1, yet the
    // results are bank 2 and program 17, matching the digits in "RAM002" and "017 : KIT B". The
    // mode also moves from 0 to 2.
    EXPECT_EQ(plain(kDrumKitDumpBank), 2.0f);
    EXPECT_EQ(plain(kDrumKitDumpProg), 17.0f);
    EXPECT_EQ(plain(kDrumKitDumpUseBankProg), 2.0f);
    // The editor's slot is emptied before the menus are released, so it isn't left pointing at
    // them.
    Access::kitRequestMenu(*editor) = nullptr;
    bank->forget();
    menu->forget();
}

TEST_F(KeyboardFileCommands, ASentKitGoesIntoTheBankListOnlyWhenItUsesBankAndProgram) {
    Banks& store = plug->bankStore();
    BankListPtr list = store.getList(plug->getDeviceId());
    ASSERT_NE(list, nullptr);
    // The list belongs to the bank store and is changed under the store's lock. Two banks are put
    // in so that bank number 2 sits at index 1.
    ASSERT_TRUE(store.tryLock());
    list->clear();
    list->emplace_back(1, "FLS001", store.product().soundSlots, 0);
    list->emplace_back(2, "RAM002", store.product().soundSlots, 0);
    store.unlock();
    {
        // The editor's list pointer is set under the editor's own lock, and the block ends that
        // hold before any command is pressed.
        std::lock_guard hold(*editor);
        editor->editorBankList = list;
    }
    syncEditorDumps(true);
    plug->setNameValue(kDrumKitName, "SENTKIT");
    setPlain(kDrumKitDumpBank, 2);
    setPlain(kDrumKitDumpProg, 12);
    // Copies the sound out under the lock, so the checks work on a copy after it is released. Bank
    // 2 is list index 1, while program 12 is used as the slot index directly.
    const auto slot = [&] {
        EXPECT_TRUE(store.tryLock());
        const BankSound sound = (*list)[1].sounds[12];
        store.unlock();
        return sound;
    };

    for (const float mode : {0.0f, 1.0f}) {
        setPlain(kDrumKitDumpUseBankProg, mode);
        press(kGUISendDrumKit);
        EXPECT_TRUE(slot().data.empty()) << mode;
    }
    setPlain(kDrumKitDumpUseBankProg, 2);
    // Cleared right before the send, so a set flag afterwards can only date from then on.
    editor->bankListsChanged.testAndClear();
    press(kGUISendDrumKit);
    EXPECT_EQ(slot().name, "SENTKIT");
    EXPECT_TRUE(slot().isDrumKit);
    EXPECT_TRUE(editor->bankListsChanged.isSet());
}

TEST_F(KeyboardFileCommands, AKitInsertEffectFileIsReadAsADrumKitInOneUndoStep) {
    Bytes kitEffect;
    Bytes soundEffect;
    {
        DummyPlug source;
        source.setParameterPlain(kKFXInsertFXAlgo, 7, false);
        source.setParameterPlain(kSFXInsertFXAlgo, 7, false);
        source.setParameter(kKFXInsertFXParam1, 0.9f);
        source.buildDrumKitInsertFXMessages(kitEffect);
    }
    {
        DummyPlug source;
        source.setParameterPlain(kSFXInsertFXAlgo, 7, false);
        source.buildSoundInsertFXMessages(soundEffect);
    }
    ASSERT_FALSE(kitEffect.empty());
    writeBytes(files.file("kit.syx"), kitEffect);
    writeBytes(files.file("sound.syx"), soundEffect);
    // The target starts from other values than the files hold, algorithm 2 against 7 and parameter
    // 0.1 against 0.9, so that a load is visible.
    setPlain(kKFXInsertFXAlgo, 2);
    setPlain(kSFXInsertFXAlgo, 2);
    plug->setParameter(kKFXInsertFXParam1, 0.1f);
    const float parameterBefore = plain(kKFXInsertFXParam1);
    // Setting up the values may have left undo steps of its own. With the history cleared, the
    // steps counted below come from the load.
    plug->clearUndoHistory();

    pressWithFile(kGUILoadKIFX, files.file("kit.syx"));
    EXPECT_EQ(plain(kKFXInsertFXAlgo), 7.0f);
    // Fatal because the comparison after the undo would prove nothing if the load had left this
    // parameter alone.
    ASSERT_NE(plain(kKFXInsertFXParam1), parameterBefore);
    EXPECT_TRUE(plug->canUndo());
    plug->undo();
    EXPECT_FALSE(plug->canUndo()) << "the whole effect is one undo step";
    EXPECT_EQ(plain(kKFXInsertFXParam1), parameterBefore);
    EXPECT_EQ(plain(kKFXInsertFXAlgo), 2.0f);

    plug->clearUndoHistory();
    pressWithFile(kGUILoadSIFX, files.file("sound.syx"));
    EXPECT_EQ(plain(kSFXInsertFXAlgo), 7.0f);
    plug->undo();
    EXPECT_EQ(plain(kSFXInsertFXAlgo), 2.0f);
}

TEST_F(KeyboardFileCommands, InsertEffectsWithoutAnAlgorithmAreNotSaved) {
    struct Case {
        std::int32_t saveTag;
        std::int32_t algorithmId;
    };
    for (const Case c :
         {Case{kGUISaveKIFX, kKFXInsertFXAlgo}, Case{kGUISaveSIFX, kSFXInsertFXAlgo}}) {
        SCOPED_TRACE(c.saveTag);
        setPlain(c.algorithmId, -1);
        // Makes sure that -1, the value for no algorithm, survives the conversion to normalized
        // and back; otherwise the refusal below would be tested with a real algorithm.
        ASSERT_EQ(plain(c.algorithmId), -1.0f);
        // The chooser keeps its requests across both cases, so the checks compare against the
        // count at this point and not against zero.
        const std::size_t asked = chooser.requests().size();
        press(c.saveTag);
        EXPECT_EQ(chooser.requests().size(), asked) << "no dialog for an effect that is not there";

        setPlain(c.algorithmId, 4);
        const std::string path = files.file(std::to_string(c.saveTag) + ".syx");
        pressWithFile(c.saveTag, path);
        ASSERT_EQ(chooser.requests().size(), asked + 1);
        EXPECT_EQ(chooser.requests().back().initialPath,
                  files.path() + "/" + getInsertFXAlgorithmName(4) + ".syx");
        EXPECT_FALSE(testsupport::readFileBytes(path).empty());
    }
}

TEST_F(KeyboardFileCommands, ObjectsSaveUnderSanitisedNamesAndLoadBack) {
    struct Case {
        const char* what;
        std::int32_t loadTag;
        std::int32_t saveTag;
        std::int32_t nameId;
        std::int32_t id;
        float saved;
        float other;
    };
    const Case cases[] = {
        {"drum kit", kGUILoadDrumKit, kGUISaveDrumKit, kDrumKitName, kDrumKey1Vol, 10, 90},
        {"sound", kGUILoadSound, kGUISaveSound, kSoundName, kSoundPBUpRange, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name holds a slash, a single backslash and a tab. All three turn into underscores,
        // which gives "A_B_C_".
        plug->setNameValue(c.nameId, "A/B\\C\t");
        setPlain(c.id, c.saved);
        const std::string path = files.file(std::string(c.what) + ".syx");
        pressWithFile(c.saveTag, path);
        EXPECT_EQ(chooser.requests().back().initialPath, files.path() + "/A_B_C_.syx");
        // Moves the parameter away from the saved value, for the drum kit from 10 to 90, so that
        // the file alone can bring it back.
        setPlain(c.id, c.other);
        pressWithFile(c.loadTag, path);
        EXPECT_EQ(plain(c.id), c.saved);
    }
    // The System file proposes its fixed name.
    pressWithFile(kGUISaveSystem, files.file("system.syx"));
    EXPECT_EQ(chooser.requests().back().initialPath, files.path() + "/Vexa System Params.syx");
    EXPECT_FALSE(testsupport::readFileBytes(files.file("system.syx")).empty());
}

TEST_F(KeyboardFileCommands, FilesOverTheCapAreRefusedWithTheProductsCaption) {
    const std::string huge = files.file("huge.syx");
    testsupport::writeFile(huge, "");
    // One byte more than 16 MiB, that is 16777217 bytes. Resizing an empty file gets there without
    // building the contents in memory.
    std::filesystem::resize_file(huge, (std::uintmax_t{16} << 20) + 1);
    const float before = plain(kLayer1Vol);
    pressWithFile(kGUILoadSound, huge);
    EXPECT_EQ(plain(kLayer1Vol), before);
    // Taking the alerts also empties the list, so the count after the failed save further down
    // covers that save alone.
    const auto alerts = takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Parlune");
    EXPECT_EQ(alerts[0].second, "File too large");

    // A folder that cannot be written: the old file stays and the save is alerted.
    pressWithFile(kGUISaveSystem, files.file("missing/folder/system.syx"));
    const auto failed = takeAlerts();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, "Parlune");
}

}  // namespace
}  // namespace pagestest
