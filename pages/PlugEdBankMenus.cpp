// The user banks in the sound menus and in the kit request menu, filled just before a menu
// opens.
//
// The bank list is copied under this editor's section and its slots are read afterwards under
// the bank store's busy mark, never with both held. While the store is busy (the receiver
// writing slots, a bank transfer running) a menu keeps the user banks it showed last.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "device/Plug.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PlugEd.h"
#include "pages/RackMenuTitles.h"
#include "widgets/CJSONMenu.h"

namespace tobrace {

namespace {

struct FilledSlot {
    std::int32_t program;
    std::string name;
    bool isDrumKit;
};

struct BankContents {
    std::int32_t number;
    std::string name;
    std::vector<FilledSlot> slots;  // the slots holding data, in program order
};

// The filled slots of every bank of the list. False, reading nothing, while the store is busy.
bool readBankContents(Banks& store, const BankList& list, std::vector<BankContents>& out) {
    if (!store.tryLock()) return false;
    out.clear();
    out.reserve(list.size());
    for (const Bank& bank : list) {
        BankContents contents{bank.number, bank.name, {}};
        const std::size_t slots = std::min<std::size_t>(bank.sounds.size(), Bank::kSoundSlots);
        for (std::size_t j = 0; j < slots; ++j) {
            const BankSound& sound = bank.sounds[j];
            if (!sound.data.empty())
                contents.slots.push_back(
                    {static_cast<std::int32_t>(j), sound.name, sound.isDrumKit});
        }
        out.push_back(std::move(contents));
    }
    store.unlock();
    return true;
}

std::string slotEntry(std::int32_t program, const std::string& name) {
    char text[256];
    std::snprintf(text, sizeof text, "%03d : %s", program, name.c_str());
    return text;
}

}  // namespace

void PlugEd::kitRequestMenuBuilt() {
    kitRequestBuiltEntries = kitRequestMenu ? kitRequestMenu->getNbEntries() : 0;
    kitRequestRamEntry = false;
}

void PlugEd::rebuildKitRequestMenu() {
    if (!kitRequestMenu) return;
    BankListPtr list;
    {
        std::lock_guard hold(*this);
        list = editorBankList;
    }
    std::vector<BankContents> banks;
    if (list && (!rackPlug || !readBankContents(rackPlug->bankStore(), *list, banks)))
        return;  // busy: the user banks stay as they were read last

    // Back to what afterBuild made: the RAM bank's entry sits among the fixed ones, the card
    // banks' follow the factory banks.
    if (kitRequestRamEntry) kitRequestMenu->removeEntry(3);
    kitRequestRamEntry = false;
    while (kitRequestMenu->getNbEntries() > kitRequestBuiltEntries)
        kitRequestMenu->removeEntry(kitRequestMenu->getNbEntries() - 1);
    if (!list) return;

    CControlListener* self = this;
    for (const BankContents& bank : banks) {
        auto* submenu = new COptionMenu(CRect(0, 0, 0, 0), self, kKitRequestSubMenu);
        for (const FilledSlot& slot : bank.slots)
            if (slot.isDrumKit) submenu->addEntry(slotEntry(slot.program, slot.name));
        if (submenu->getNbEntries() > 0) {
            const bool ram = bank.number == 1 && !kitRequestRamEntry;
            kitRequestMenu->addEntry(new CMenuItem(bank.name, CMenuItem::kNoFlags, submenu),
                                     ram ? 3 : -1);
            if (ram) kitRequestRamEntry = true;
        }
        submenu->forget();  // the entry holds it, or it goes
    }
}

void PlugEd::fillUserBankSubMenus(COptionMenu* menu, bool leaveOutKits) {
    if (!menu) return;
    struct UserBankMenu {
        COptionMenu* menu;
        std::int32_t number;
    };
    std::vector<UserBankMenu> userMenus;
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i) {
        const CMenuItem* entry = menu->getEntry(i);
        auto* submenu = entry ? dynamic_cast<CJSONMenu*>(entry->getSubmenu()) : nullptr;
        const cJSON* node = submenu ? submenu->getJSONNode() : nullptr;
        if (node && node->string && isUserBankKey(node->string))
            userMenus.push_back({submenu, titleNumber(node->string)});
    }
    if (userMenus.empty()) return;

    BankListPtr list;
    {
        std::lock_guard hold(*this);
        list = editorBankList;
    }
    std::vector<BankContents> banks;
    if (list && (!rackPlug || !readBankContents(rackPlug->bankStore(), *list, banks)))
        return;  // busy: the submenus show the slots as they were read last

    for (const UserBankMenu& user : userMenus) {
        user.menu->removeAllEntry();
        for (const BankContents& bank : banks) {
            if (bank.number != user.number) continue;
            for (const FilledSlot& slot : bank.slots)
                if (!(leaveOutKits && slot.isDrumKit))
                    user.menu->addEntry(slotEntry(slot.program, slot.name));
            break;  // the first bank of that number
        }
    }
}

void PlugEd::fillSoundMenuUserBanks() {
    fillUserBankSubMenus(soundMenu, false);
}

void PlugEd::fillDrumKeySoundMenuUserBanks() {
    // A drum key plays a sound, never a kit.
    fillUserBankSubMenus(soundDrumKeyMenu, true);
}

}  // namespace tobrace
