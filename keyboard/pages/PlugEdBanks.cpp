// The keyboard's flash and RAM bank commands: the two sound tables' slot menus, the bank files
// and the whole-bank transfers, all the shared ones (pages/PageEditorBanks.cpp) on the
// fixed bank of each tag; and what the keyboard's model does for them.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "device/SoundBankConvert.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/pages/PlugEd.h"
#include "kit/gui/COptionMenu.h"

namespace parlune {

namespace {

constexpr PlugEd::BankCommandTag kBankCommands[] = {
    {kFLSSoundTableMenu, PlugEd::kFlashBank, PlugEd::BankAction::SlotMenu},
    {kRAMSoundTableMenu, PlugEd::kRamBank, PlugEd::BankAction::SlotMenu},
    {kGUILoadFLSBank, PlugEd::kFlashBank, PlugEd::BankAction::Load},
    {kGUISaveFLSBank, PlugEd::kFlashBank, PlugEd::BankAction::Save},
    {kGUILoadRAMBank, PlugEd::kRamBank, PlugEd::BankAction::Load},
    {kGUISaveRAMBank, PlugEd::kRamBank, PlugEd::BankAction::Save},
    {kGUISendAllFLSSounds, PlugEd::kFlashBank, PlugEd::BankAction::SendAll},
    {kGUIRequestAllFLSSounds, PlugEd::kFlashBank, PlugEd::BankAction::RequestAll},
    {kGUISendAllRAMSounds, PlugEd::kRamBank, PlugEd::BankAction::SendAll},
    {kGUIRequestAllRAMSounds, PlugEd::kRamBank, PlugEd::BankAction::RequestAll},
};

// A menu index from a control value: -1 for anything that is not a finite number in the int
// range.
std::int32_t indexOf(float value) {
    if (!std::isfinite(value) || value < -1.0f || value > 1.0e6f) return -1;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::span<const PlugEd::BankCommandTag> PlugEd::bankCommandTable() {
    return kBankCommands;
}

bool PlugEd::bankCommand(CControl* control, std::int32_t tag, float value) {
    const auto command =
        std::find_if(std::begin(kBankCommands), std::end(kBankCommands),
                     [tag](const BankCommandTag& entry) { return entry.tag == tag; });
    if (command == std::end(kBankCommands)) return false;
    if (command->action == BankAction::SlotMenu) {
        auto* menu = dynamic_cast<COptionMenu*>(control);
        const CMenuItem* entry = menu ? menu->getEntry(indexOf(value)) : nullptr;
        if (entry) soundTableMenuCommand(command->bank, entry->getTitle());
        return true;
    }
    // The buttons act on their press, not on their release.
    if (value == 0.0f) return true;
    switch (command->action) {
        case BankAction::Load:
            loadBankFile(command->bank);
            break;
        case BankAction::Save:
            saveBankFile(command->bank);
            break;
        case BankAction::SendAll:
        case BankAction::RequestAll:
            queueWholeBank(command->bank, command->action == BankAction::SendAll, false);
            break;
        case BankAction::SlotMenu:
            break;
    }
    return true;
}

void PlugEd::soundTableMenuCommand(std::int32_t bank, const std::string& title) {
    PatchTable* table = bank == kFlashBank ? flsSoundTable : ramSoundTable;
    slotMenuEntry({table, bank, false}, title);
}

void PlugEd::queueBankRequest(std::unique_ptr<BankUpdateRequest> request) {
    if (keyboardPlug) keyboardPlug->queueBankUpdateRequest(std::move(request));
}

const char* PlugEd::defaultSlotFile(bool /*performances*/) {
    return keyboardPlug ? keyboardPlug->getDefaultSoundPath() : nullptr;
}

std::vector<PageEditor::Bytes> PlugEd::soundBankDumps(std::span<const std::uint8_t> bytes) {
    return sysexfile::convertSoundBankRecordsWith<DummyPlug>(bytes, kDrumKitDumpUseBankProg, 2.0f);
}

void PlugEd::showEditedSlot(bool /*performances*/, bool drumKit) {
    if (drumKit) {
        setControlValue(kGUIDrumKit, 1.0f);
    } else {
        raiseLinkDisplayChanged();
        setControlValue(kGUISound, 1.0f);
    }
}

}  // namespace parlune
