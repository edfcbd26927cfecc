// The keyboard's bank menus: the kit request menu's flash and RAM entries, the drum-key sound
// menu's flash and RAM submenus filled as it opens (and chosen from), and the remembered
// submenus a saved state gives back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BankListFixture.h"
#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "core/JsonText.h"
#include "faces/CTagUpdate.h"
#include "keyboard/ParluneParamIds.h"
#include "widgets/CJSONMenu.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;
using Titles = std::vector<std::string>;

class KeyboardBankMenus : public BankListTest<KeyboardEditorTest> {
protected:
    COptionMenu* kitMenu() { return Access::kitRequestMenu(*editor); }
    // The kit request button pressed: the menu is brought up to date and pops up (the script
    // cancels it).
    void openKitMenu() {
        CTagUpdate update(kGUIKitRequestMenu, 1.0f);
        ASSERT_TRUE(editor->fileCommand(&update, kGUIKitRequestMenu, 1.0f));
    }
    // A drum key's sound name pressed: the drum-key sound menu is filled and pops up.
    void openDrumKeyMenu(std::int32_t key) {
        CTagUpdate update(kDrumKey1PatchName + key, 0.0f);
        ASSERT_TRUE(editor->soundMenuCommand(&update, kDrumKey1PatchName + key, 0.0f));
    }
};

// The shipped factory data: the fixed entries, a separator and the two banks holding kits.
const Titles kBuiltKitMenu = {"SongEditKit", "RthmEditKit", "Use Bank/Prog",
                              "-",           "ROM005",      "EXP024-WORLD"};

TEST_F(KeyboardBankMenus, TheKitRequestMenuPutsTheFlashKitsFourthAndTheRamKitsLast) {
    ASSERT_EQ(titles(kitMenu()), kBuiltKitMenu);
    COptionMenu* factory = submenu(kitMenu(), "ROM005");
    setBanks({{1, "FLS001", {{5, "Jazz Kit", true}, {7, "Bass"}, {9, "Rock Kit", true}}},
              {2, "RAM002", {{3, "Brush Kit", true}, {4, "Pad"}}}});
    serveBanks();
    const Titles expected = {"SongEditKit", "RthmEditKit", "Use Bank/Prog", "-",
                             "FLS001",      "ROM005",      "EXP024-WORLD",  "RAM002"};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        openKitMenu();
        EXPECT_EQ(titles(kitMenu()), expected);
        EXPECT_EQ(titles(submenu(kitMenu(), "FLS001")),
                  (Titles{"005 : Jazz Kit", "009 : Rock Kit"}));
        EXPECT_EQ(titles(submenu(kitMenu(), "RAM002")), (Titles{"003 : Brush Kit"}));
        EXPECT_EQ(submenu(kitMenu(), "FLS001")->getTag(), kKitRequestSubMenu);
        EXPECT_EQ(submenu(kitMenu(), "ROM005"), factory);
    }
    EXPECT_EQ(popups.shown().size(), 2u);

    // The flash bank without kits: its entry goes, the RAM bank's comes after the factory ones.
    setBanks({{1, "FLS001", {{7, "Bass"}}}, {2, "RAM002", {{3, "Brush Kit", true}}}});
    openKitMenu();
    Titles ramOnly = kBuiltKitMenu;
    ramOnly.push_back("RAM002");
    EXPECT_EQ(titles(kitMenu()), ramOnly);
    // No kits anywhere: the entries built at start.
    setBanks({{1, "FLS001", {}}, {2, "RAM002", {{4, "Pad"}}}});
    openKitMenu();
    EXPECT_EQ(titles(kitMenu()), kBuiltKitMenu);
}

// The flash and RAM submenus of the drum-key sound menu list their banks' filled slots that are
// not drum kits, at every opening; a choice in the flash submenu sets bank 1 and the entry's
// program.
TEST_F(KeyboardBankMenus, TheFlashAndRamDrumKeySubmenusListTheirSoundsWithoutKits) {
    CJSONMenu* drumKeys = Access::soundDrumKeyMenu(*editor);
    ASSERT_NE(drumKeys, nullptr);
    setBanks({{1, "FLS001", {{0, "Piano"}, {5, "Jazz Kit", true}, {127, "Last"}}},
              {2, "RAM002", {{2, "Pad"}, {3, "Rock Kit", true}}}});
    serveBanks();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        openDrumKeyMenu(6);
        EXPECT_EQ(titles(submenu(drumKeys, "FLS001")), (Titles{"000 : Piano", "127 : Last"}));
        EXPECT_EQ(titles(submenu(drumKeys, "RAM002")), (Titles{"002 : Pad"}));
    }
    // A slot emptied shows at the next opening.
    setBanks({{1, "FLS001", {{127, "Last"}}}, {2, "RAM002", {}}});
    openDrumKeyMenu(6);
    EXPECT_EQ(titles(submenu(drumKeys, "FLS001")), (Titles{"127 : Last"}));
    EXPECT_TRUE(titles(submenu(drumKeys, "RAM002")).empty());

    // Key 7 chooses the flash bank's only entry: bank 1, program 127.
    COptionMenu* flash = submenu(drumKeys, "FLS001");
    ASSERT_TRUE(editor->soundMenuCommand(flash, kSoundDrumKeyMenu, 0.0f));
    const std::int32_t bank = kDrumKey1Bank + 6 * 6;
    EXPECT_EQ(plug->getParameterPlain(bank), 1.0f);
    EXPECT_EQ(plug->getParameterPlain(bank + 1), 127.0f);
    EXPECT_EQ(Access::lastSoundDrumKeySubMenu(*editor)[6], flash);
}

// A saved state names each drum key's submenu by its key; a state without the list clears all
// 64, and a "lastSoundSubMenus" list (the rack's) is never read.
TEST_F(KeyboardBankMenus, ASavedStateGivesTheDrumKeysTheirSubmenusBack) {
    CJSONMenu* drumKeys = Access::soundDrumKeyMenu(*editor);
    ASSERT_NE(drumKeys, nullptr);
    COptionMenu* ram = submenu(drumKeys, "RAM002");
    ASSERT_NE(ram, nullptr);
    const auto read = [&](const char* state) {
        const JsonPtr document(cJSON_Parse(state));
        ASSERT_NE(document, nullptr);
        editor->readUiState(document.get(), false);
    };
    auto& remembered = Access::lastSoundDrumKeySubMenu(*editor);

    read(R"({"settings": {"uiState": {"lastSoundDrumKeySubMenus":
              {"NULL": 0, "RAM002": 1, "ram002": 2}}}})");
    EXPECT_EQ(remembered[0], nullptr);
    EXPECT_EQ(remembered[1], ram);
    EXPECT_EQ(remembered[2], nullptr);  // keys match in their own case only

    remembered.fill(ram);
    read(R"({"settings": {"uiState": {"lastSoundSubMenus": {"RAM002": 0}}}})");
    for (COptionMenu* menu : remembered) EXPECT_EQ(menu, nullptr);
}

}  // namespace
}  // namespace pagestest
