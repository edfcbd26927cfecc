// The user banks in the sound menus and in the kit request menu, filled just before a menu
// opens.
//
// The bank list is copied under this editor's section and its slots are read afterwards under
// the bank store's busy mark, never with both held. While the store is busy (the receiver
// writing slots, a bank transfer running) a menu keeps the user banks it showed last.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "device/DevicePlug.h"
#include "kit/gui/COptionMenu.h"
#include "pages/MenuTitles.h"
#include "pages/PageEditor.h"
#include "widgets/CJSONMenu.h"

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

// The banks of the list (none without one) as readBankContents reads them; false while the
// store is busy.
bool readMenuBanks(const BankListPtr& list, DevicePlug* model, std::vector<BankContents>& banks) {
    banks.clear();
    return !list || (model && readBankContents(model->bankStore(), *list, banks));
}

}  // namespace

bool PageEditor::isUserBankMenuKey(const char* key) const {
    if (!key) return false;
    if (isUserBankKey(key)) return true;
    for (std::int32_t slot = 0; profile.userBankName && slot < profile.userBanks; ++slot)
        if (profile.userBankName(slot) == key) return true;
    return false;
}

void PageEditor::kitRequestMenuBuilt() {
    kitRequestBuiltEntries = kitRequestMenu ? kitRequestMenu->getNbEntries() : 0;
    kitRequestFirstBankEntry = false;
}

void PageEditor::rebuildKitRequestMenu() {
    if (!kitRequestMenu) return;
    const BankListPtr list = bankListCopy();
    std::vector<BankContents> banks;
    if (!readMenuBanks(list, devicePlug, banks)) return;  // busy: the banks as read last stay

    // Back to what afterBuild made: bank 1's entry sits right after the fixed ones and their
    // separator, the other banks' follow the factory banks.
    const auto firstBankPosition = static_cast<std::int32_t>(profile.kitRequestEntryCount) + 1;
    if (kitRequestFirstBankEntry) kitRequestMenu->removeEntry(firstBankPosition);
    kitRequestFirstBankEntry = false;
    while (kitRequestMenu->getNbEntries() > kitRequestBuiltEntries)
        kitRequestMenu->removeEntry(kitRequestMenu->getNbEntries() - 1);
    if (!list) return;

    CControlListener* self = this;
    for (const BankContents& bank : banks) {
        auto* submenu = new COptionMenu(CRect(0, 0, 0, 0), self, profile.kitRequestSubMenuTag);
        for (const FilledSlot& slot : bank.slots)
            if (slot.isDrumKit) submenu->addEntry(programEntry(slot.program, slot.name.c_str()));
        if (submenu->getNbEntries() > 0) {
            const bool first = bank.number == 1 && !kitRequestFirstBankEntry;
            kitRequestMenu->addEntry(new CMenuItem(bank.name, CMenuItem::kNoFlags, submenu),
                                     first ? firstBankPosition : -1);
            if (first) kitRequestFirstBankEntry = true;
        }
        submenu->forget();  // the entry holds it, or it goes
    }
}

void PageEditor::fillUserBankSubMenus(COptionMenu* menu, bool leaveOutKits) {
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
        if (node && isUserBankMenuKey(node->string))
            userMenus.push_back({submenu, titleNumber(node->string)});
    }
    if (userMenus.empty()) return;

    std::vector<BankContents> banks;
    if (!readMenuBanks(bankListCopy(), devicePlug, banks)) return;  // busy: as read last

    for (const UserBankMenu& user : userMenus) {
        user.menu->removeAllEntry();
        const auto bank = std::find_if(banks.begin(), banks.end(), [&](const BankContents& b) {
            return b.number == user.number;
        });
        if (bank == banks.end()) continue;
        for (const FilledSlot& slot : bank->slots)
            if (!(leaveOutKits && slot.isDrumKit))
                user.menu->addEntry(programEntry(slot.program, slot.name.c_str()));
    }
}

void PageEditor::fillDrumKeySoundMenuUserBanks() {
    // A drum key plays a sound, never a kit.
    fillUserBankSubMenus(soundDrumKeyMenu, true);
}
