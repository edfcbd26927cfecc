// The user banks of the kit request menu and of the two sound menus, filled before they open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RackBankListFixture.h"
#include "rack/RackParamIds.h"
#include "widgets/CJSONMenu.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;
using Titles = std::vector<std::string>;

class RackBankMenus : public RackBankListTest {
protected:
    COptionMenu* kitMenu() { return Access::kitRequestMenu(*editor); }
    void rebuild() { editor->rebuildKitRequestMenu(); }
    void setEditorList(BankListPtr newList) {
        std::lock_guard hold(*editor);
        editor->editorBankList = std::move(newList);
    }
};

// With the shipped factory banks the menu starts with its fixed entries and ROM005's kits.
const Titles kBuiltKitMenu = {"PerfEditKit", "Use Bank/Prog", "-", "ROM005"};

TEST_F(RackBankMenus, TheKitRequestMenuTakesTheKitsOfEachUserBankAndRebuildsTheSame) {
    ASSERT_NE(kitMenu(), nullptr);
    ASSERT_EQ(titles(kitMenu()), kBuiltKitMenu);
    COptionMenu* factory = submenu(kitMenu(), "ROM005");

    setBanks({{97, "CRD097", {{0, "Piano"}, {1, "Strings"}}},
              {1, "RAM001", {{5, "Jazz Kit", true}, {7, "Bass"}, {9, "Rock Kit", true}}},
              {100, "CRD100", {{3, "Brush Kit", true}}}});
    serveBanks();
    const Titles expected = {"PerfEditKit", "Use Bank/Prog", "-", "RAM001", "ROM005", "CRD100"};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        rebuild();
        EXPECT_EQ(titles(kitMenu()), expected);
        EXPECT_EQ(titles(submenu(kitMenu(), "RAM001")),
                  (Titles{"005 : Jazz Kit", "009 : Rock Kit"}));
        EXPECT_EQ(titles(submenu(kitMenu(), "CRD100")), (Titles{"003 : Brush Kit"}));
        EXPECT_EQ(submenu(kitMenu(), "RAM001")->getTag(), kKitRequestSubMenu);
        EXPECT_EQ(submenu(kitMenu(), "ROM005"), factory);  // the factory entries stay
    }

    // The RAM bank gone (and one of another name holding bank 1's place): the stale entries
    // go, the factory ones stay.
    setBanks({{1, "Main", {{2, "Kit B", true}}}, {101, "CRD101", {}}});
    serveBanks();
    rebuild();
    EXPECT_EQ(titles(kitMenu()), (Titles{"PerfEditKit", "Use Bank/Prog", "-", "Main", "ROM005"}));
    setBanks({{96, "CRD096", {{4, "Kit C", true}}}});
    serveBanks();
    rebuild();
    EXPECT_EQ(titles(kitMenu()), (Titles{"PerfEditKit", "Use Bank/Prog", "-", "ROM005", "CRD096"}));
}

TEST_F(RackBankMenus, WithoutAListTheKitMenuKeepsItsBuiltEntriesAndWhileBusyItsLastUserBanks) {
    setBanks({{1, "RAM001", {{5, "Jazz Kit", true}}}});
    serveBanks();
    rebuild();
    const Titles withRam = {"PerfEditKit", "Use Bank/Prog", "-", "RAM001", "ROM005"};
    ASSERT_EQ(titles(kitMenu()), withRam);

    // The store busy: the menu shows the banks as read last, even when they changed since.
    ASSERT_TRUE(store->tryLock());
    (*list)[0].sounds[5].clear();
    rebuild();
    store->unlock();
    EXPECT_EQ(titles(kitMenu()), withRam);
    rebuild();
    EXPECT_EQ(titles(kitMenu()), kBuiltKitMenu);

    setBanks({{1, "RAM001", {{5, "Jazz Kit", true}}}});
    rebuild();
    ASSERT_EQ(titles(kitMenu()), withRam);
    setEditorList(nullptr);
    rebuild();
    EXPECT_EQ(titles(kitMenu()), kBuiltKitMenu);
}

TEST_F(RackBankMenus, PartSoundMenusListEveryFilledSlotAndDrumKeyMenusLeaveKitsOut) {
    setBanks({{1, "RAM001", {{0, "Init"}}},
              {97, "CRD097", {{2, "Piano"}, {5, "Jazz Kit", true}, {127, "Last"}}}});
    serveBanks();
    CJSONMenu* sounds = Access::soundMenu(*editor);
    CJSONMenu* drumKeys = Access::soundDrumKeyMenu(*editor);
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(drumKeys, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        editor->fillSoundMenuUserBanks();
        editor->fillDrumKeySoundMenuUserBanks();
        EXPECT_EQ(titles(submenu(sounds, "CRD097")),
                  (Titles{"002 : Piano", "005 : Jazz Kit", "127 : Last"}));
        EXPECT_EQ(titles(submenu(drumKeys, "CRD097")), (Titles{"002 : Piano", "127 : Last"}));
        EXPECT_EQ(titles(submenu(sounds, "RAM001")), (Titles{"000 : Init"}));
    }
    // The factory banks: ROM005 holds only a kit, so the drum-key menu has no such bank.
    EXPECT_NE(submenu(sounds, "ROM005"), nullptr);
    EXPECT_EQ(submenu(drumKeys, "ROM005"), nullptr);
    EXPECT_EQ(titles(submenu(sounds, "ROM004")), (Titles{"002 : Sound 002", "011 : Sound 011"}));

    // A slot emptied shows at the next opening; while the store is busy the entries stay.
    ASSERT_TRUE(store->tryLock());
    (*list)[1].sounds[2].clear();
    editor->fillSoundMenuUserBanks();
    store->unlock();
    EXPECT_EQ(titles(submenu(sounds, "CRD097")).size(), 3u);
    editor->fillSoundMenuUserBanks();
    EXPECT_EQ(titles(submenu(sounds, "CRD097")), (Titles{"005 : Jazz Kit", "127 : Last"}));

    // No list: the user-bank submenus are emptied.
    setEditorList(nullptr);
    editor->fillSoundMenuUserBanks();
    EXPECT_TRUE(titles(submenu(sounds, "CRD097")).empty());
}

}  // namespace
}  // namespace pagestest
