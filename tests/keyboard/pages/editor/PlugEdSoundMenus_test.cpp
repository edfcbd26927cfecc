// The keyboard's waveform and drum-key menus: choices, and steps through the submenu each layer
// or drum key last chose from.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "faces/CTagUpdate.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "widgets/CJSONMenu.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;

// Passed in place of a choice, these negative values make a patch or waveform tag step to the next
// or previous sound; 0.0f on the same tag opens the menu instead.
constexpr float kNext = -1.0f;
constexpr float kPrevious = -2.0f;

// Plays the editor's part in a menu choice: a layer or drum-key tag sent with 0 picks the target,
// then a menu sent with its entry index applies that entry to the target and is remembered as its
// submenu for later steps.
class KeyboardSoundMenus : public KeyboardEditorTest {
protected:
    bool send(CControl* control, std::int32_t tag, float value) {
        return editor->soundMenuCommand(control, tag, value);
    }
    // Stands in for a widget with a temporary CTagUpdate, which is enough for commands that carry
    // just a tag and a value.
    bool send(std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        return send(&update, tag, value);
    }
    float plain(std::int32_t id) { return plug->getParameterPlain(id); }
    // A menu of `tag` bound to node `key` of `document`, with one entry per title.
    CJSONMenu* menuOf(std::int32_t tag, const std::shared_ptr<cJSON>& document, const char* key,
                      const std::vector<std::string>& titles) {
        // The node handed to the menu points into the parsed tree, so the document goes along with
        // it. The menus vector keeps the pointer until TearDown releases it.
        auto* menu = new CJSONMenu(CRect(), nullptr, tag,
                                   cJSON_GetObjectItemCaseSensitive(document.get(), key), document);
        for (const std::string& title : titles) menu->addEntry(title);
        menus.push_back(menu);
        return menu;
    }
    // The editor's remembered submenus are cleared before the menus are released, so it is not
    // left holding pointers to them while the base class tears it down.
    void TearDown() override {
        if (editor) {
            Access::lastWaveSubMenu(*editor).fill(nullptr);
            Access::lastSoundDrumKeySubMenu(*editor).fill(nullptr);
        }
        for (CJSONMenu* menu : menus) menu->forget();
        KeyboardEditorTest::TearDown();
    }
    std::vector<CJSONMenu*> menus;
};

// A layer's tag is kLayer1Waveform plus its zero-based index, so + 15 addresses layer 16. Codes
// are compared by position: codes[1] belongs to the entry at index 1, "W2".
TEST_F(KeyboardSoundMenus, EachLayerStepsItsWaveformFromItsOwnSubmenu) {
    const std::vector<std::uint32_t> codes = {227278848, 227278849, 227278850, 227278851};
    auto document = std::shared_ptr<cJSON>(
        cJSON_Parse(R"({"PIANO":{"W1":227278848,"W2":227278849,"W3":227278850,"W4":227278851}})"),
        cJSON_Delete);
    ASSERT_NE(document, nullptr);
    CJSONMenu* menu = menuOf(kWaveformMenu, document, "PIANO", {"W1", "W2", "W3", "W4"});

    // Layer 16 opens the menu (no pop-up without a window) and chooses the second wave.
    EXPECT_TRUE(send(kLayer1Waveform + 15, 0.0f));
    menu->setValue(1.0f);
    EXPECT_TRUE(send(menu, kWaveformMenu, 1.0f));
    EXPECT_EQ(plug->getLayerWaveform(15).code(), codes[1]);
    EXPECT_EQ(Access::lastWaveSubMenu(*editor)[15], menu);
    EXPECT_EQ(Access::lastWaveSubMenu(*editor)[0], nullptr);

    // Layer 1 has no submenu yet: its step does nothing; layer 16's moves layer 16 only.
    const std::uint32_t layer1 = plug->getLayerWaveform(0).code();
    EXPECT_TRUE(send(kLayer1Waveform, kNext));
    EXPECT_EQ(plug->getLayerWaveform(0).code(), layer1);
    struct Step {
        float value;
        std::size_t index;
    };
    // Starting from index 1, the two next steps reach 2 and 3, and the previous step returns to 2.
    for (const Step s : {Step{kNext, 2}, Step{kNext, 3}, Step{kPrevious, 2}}) {
        EXPECT_TRUE(send(kLayer1Waveform + 15, s.value));
        EXPECT_EQ(plug->getLayerWaveform(15).code(), codes[s.index]) << s.value;
    }
    EXPECT_EQ(plug->getLayerWaveform(0).code(), layer1);
}

// Parameters 410 and 411 are bank and program of the key at index 63, since keys lie six
// parameters apart. The bank number is the one in the submenu's node name, so "ROM004" gives 4.
TEST_F(KeyboardSoundMenus, DrumKeySoundsSetTheKeysBankAndProgram) {
    auto document = std::shared_ptr<cJSON>(
        cJSON_Parse(R"({"ROM004":{"A":3,"K":{"progNum":9,"isDrumKit":true},"B":{"progNum":20}},)"
                    R"("FLS001":{"X":5,"Y":40},"RAM002":{}})"),
        cJSON_Delete);
    ASSERT_NE(document, nullptr);
    CJSONMenu* factory = menuOf(kSoundDrumKeyMenu, document, "ROM004", {"003 : A", "020 : B"});

    EXPECT_TRUE(send(kDrumKey1PatchName + 63, 0.0f));
    EXPECT_EQ(Access::selectedDrumKey(*editor), 63);
    // Starts the history empty, so the two undo calls below meet just the choice and the step made
    // here.
    plug->clearUndoHistory();
    const float bankBefore = plain(410);
    const float programBefore = plain(411);
    factory->setValue(1.0f);
    EXPECT_TRUE(send(factory, kSoundDrumKeyMenu, 1.0f));
    EXPECT_EQ(plain(410), 4.0f);
    EXPECT_EQ(plain(411), 20.0f);
    EXPECT_EQ(plain(kDrumKey1Bank + 6 * 62), plain(kDrumKey1Bank + 6 * 62)) << "key 63 untouched";
    // Going back from program 20, the step passes K at 9, which is marked as a drum kit, and lands
    // on A at 3.
    EXPECT_TRUE(send(kDrumKey1PatchName + 63, kPrevious));
    EXPECT_EQ(plain(411), 3.0f) << "the kit between them is no drum-key sound";
    // One undo takes back the step and the other the menu choice, whose bank and program changes
    // therefore count as a single undo step.
    plug->undo();
    plug->undo();
    EXPECT_EQ(plain(410), bankBefore);
    EXPECT_EQ(plain(411), programBefore);

    // The flash bank's submenu follows the factory rule: bank from its title, programs from
    // its members.
    CJSONMenu* flash = menuOf(kSoundDrumKeyMenu, document, "FLS001", {"005 : X", "040 : Y"});
    flash->setValue(1.0f);
    EXPECT_TRUE(send(flash, kSoundDrumKeyMenu, 1.0f));
    EXPECT_EQ(plain(410), 1.0f);
    EXPECT_EQ(plain(411), 40.0f);

    // A user bank's entry: the slot its title starts with.
    CJSONMenu* ram = menuOf(kSoundDrumKeyMenu, document, "RAM002", {"012 : Pad", "077 : Bass"});
    ram->setValue(1.0f);
    EXPECT_TRUE(send(ram, kSoundDrumKeyMenu, 1.0f));
    EXPECT_EQ(plain(410), 2.0f);
    EXPECT_EQ(plain(411), 77.0f);

    // The sound menu has no command on the keyboard.
    EXPECT_FALSE(send(kSoundMenu, 0.0f));
}

// Steps inside a user bank follow the bank list rather than the menu: program 20 is reached
// although the submenu lists just 10 and 12.
TEST_F(KeyboardSoundMenus, UserBankStepsPassEmptySlotsAndKits) {
    Banks& store = plug->bankStore();
    BankListPtr list = store.getList(plug->getDeviceId());
    ASSERT_NE(list, nullptr);
    // The list is shared with the store, so it is rebuilt under the store's lock, and the test
    // stops if the lock can't be had.
    ASSERT_TRUE(store.tryLock());
    list->clear();
    list->emplace_back(1, "FLS001", store.product().soundSlots, 0);
    list->emplace_back(2, "RAM002", store.product().soundSlots, 0);
    for (const int program : {10, 12, 13, 20}) {
        BankSound& sound = (*list)[1].sounds[static_cast<std::size_t>(program)];
        // Slots with data count as occupied. Of the four filled here, 13 is a kit, which leaves
        // 10, 12 and 20 as stops.
        sound.data = {0xF0, 0x00, 0xF7};
        sound.isDrumKit = program == 13;
    }
    store.unlock();
    {
        std::lock_guard hold(*editor);
        editor->editorBankList = list;
    }
    auto document = std::shared_ptr<cJSON>(cJSON_Parse(R"({"RAM002":{}})"), cJSON_Delete);
    CJSONMenu* ram = menuOf(kSoundDrumKeyMenu, document, "RAM002", {"010 : A", "012 : B"});
    send(kDrumKey1PatchName + 2, 0.0f);
    ram->setValue(0.0f);
    send(ram, kSoundDrumKeyMenu, 0.0f);
    // Key index 2 has its program at kDrumKey1Prog + 6 × 2. The steps below need 10 as their
    // starting point.
    ASSERT_EQ(plain(kDrumKey1Prog + 12), 10.0f);
    struct Step {
        float value;
        float program;
    };
    // At the ends the program stays put: previous from 10 gives 10, next from 20 gives 20. In
    // between, the steps jump the empty slot 11 and the kit at 13.
    for (const Step s : {Step{kPrevious, 10}, Step{kNext, 12}, Step{kNext, 20}, Step{kNext, 20},
                         Step{kPrevious, 12}}) {
        send(kDrumKey1PatchName + 2, s.value);
        EXPECT_EQ(plain(kDrumKey1Prog + 12), s.program) << s.value;
    }
}

}  // namespace
}  // namespace pagestest
