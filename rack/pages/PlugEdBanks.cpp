// The rack's bank manager commands of the central handler: the bank table's insert, select and
// remove, the transfer buttons, the bank files, and the entries of the performance and sound
// tables' slot menus. The sound slots, the whole-bank transfers and the bank files are the
// shared ones (PageEditorBanks.cpp) on the bank the manager shows; the performances' own
// entries are here.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/SysexFileCuts.h"
#include "kit/gui/COptionMenu.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackSoundBankConvert.h"
#include "rack/pages/PlugEd.h"
#include "tables/BankTable.h"
#include "tables/PatchTable.h"
#include "tables/TableProduct.h"

namespace tobrace {

namespace {

// A stored dump's address bytes: X (the program) at 7, Y (the bank) at 8.
constexpr std::size_t kAddressX = 7;
constexpr std::size_t kAddressY = 8;
constexpr std::size_t kAddressedSize = kAddressY + 1;
// Performance dumps address the slot by X = slot + 32 (bank mod 4), Y = bank / 4.
constexpr int kPerformancesPerAddressBank = 32;

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A menu index or row from a control value: -1 for anything that is not a finite number in
// the int range.
std::int32_t indexOf(float value) {
    if (!std::isfinite(value) || value < -1.0f || value > 1.0e6f) return -1;
    return static_cast<std::int32_t>(value);
}

Bank* bankAt(BankList& list, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

}  // namespace

std::int32_t PlugEd::firstSelectedBankRow() const {
    if (!bankTable) return -1;
    const std::int32_t count = bankTable->getRowCount();
    for (std::int32_t row = 0; row < count; ++row)
        if (bankTable->isRowSelected(row)) return row;
    return -1;
}

// ---- The handler's entry --------------------------------------------------------------------

bool PlugEd::bankCommand(CControl* control, std::int32_t tag, float value) {
    switch (tag) {
        case kBankTableInsertMenu:
            insertBank(value);
            return true;
        case kSelectedBank:
            selectBank(value);
            return true;
        case kRemoveBank:
            removeBank();
            return true;
        case kPerfTableMenu:
        case kSoundTableMenu: {
            auto* menu = dynamic_cast<COptionMenu*>(control);
            const CMenuItem* entry = menu ? menu->getEntry(indexOf(value)) : nullptr;
            if (entry) slotMenuCommand(tag == kPerfTableMenu, entry->getTitle());
            return true;
        }
        case kGUISendAllBanks:
        case kGUIRequestAllBanks:
        case kGUISendAllPerfs:
        case kGUIRequestAllPerfs:
        case kGUISendAllSounds:
        case kGUIRequestAllSounds:
        case kGUISendBank:
        case kGUIRequestBank:
            if (value != 0.0f) queueBankTransfer(tag);
            return true;
        case kGUISaveBank:
            if (value != 0.0f && bankTable) saveBankFile(firstSelectedBankRow());
            return true;
        case kGUILoadBank:
            if (value != 0.0f && bankTable) loadBankFile(firstSelectedBankRow());
            return true;
        default:
            return false;
    }
}

// ---- The bank table ---------------------------------------------------------------------------

void PlugEd::insertBank(float menuIndex) {
    if (!rackPlug) return;
    const TableProduct& product = tableProduct();
    const std::int32_t index = indexOf(menuIndex);
    if (index < 0 || index >= product.bankRows) return;
    // Entry 0 is the RAM bank, entry i the card bank i + 95; a bank the list holds already is
    // not made a second time.
    const std::int32_t number = product.bankNumberOfEntry(index);
    char name[16];
    std::snprintf(name, sizeof name, index == 0 ? "RAM%.3d" : "CRD%.3d", number);
    const BankProduct& slots = rackPlug->bankStore().product();
    changeBanks(
        [&](BankList& list) {
            const auto same = std::find_if(list.begin(), list.end(), [number](const Bank& bank) {
                return bank.number == number;
            });
            if (same != list.end()) return false;
            const auto before = std::find_if(list.begin(), list.end(), [number](const Bank& bank) {
                return bank.number >= number;
            });
            list.insert(before, Bank(number, name, slots.soundSlots, slots.performanceSlots));
            return true;
        },
        true);
}

void PlugEd::selectBank(float row) {
    const std::int32_t index = std::max(indexOf(row), std::int32_t{-1});
    if (index == selectedBankIndex) return;
    selectedBankIndex = index;
    bankListsChanged.testAndSet();
    for (PatchTable* table : {perfTable, soundTable})
        if (table) table->selectRow(-1);
}

void PlugEd::removeBank() {
    if (!rackPlug || !bankTable) return;
    const std::int32_t row = bankTable->getMenuRow();
    const bool removed = changeBanks(
        [row](BankList& list) {
            if (!bankAt(list, row)) return false;
            list.erase(list.begin() + row);
            return true;
        },
        true);
    // The table reports the new selection back through the handler (kSelectedBank).
    if (removed) bankTable->selectRow(std::max(std::int32_t{-1}, selectedBankIndex - 1));
}

// ---- Transfers --------------------------------------------------------------------------------

void PlugEd::queueBankTransfer(std::int32_t tag) {
    if (!rackPlug) return;
    const BankListPtr list = bankListCopy();
    if (!list || list->empty()) return;
    const BankProduct& product = rackPlug->bankStore().product();
    const bool send = tag == kGUISendAllBanks || tag == kGUISendAllPerfs ||
                      tag == kGUISendAllSounds || tag == kGUISendBank;

    if (tag == kGUISendAllBanks || tag == kGUIRequestAllBanks) {
        auto request = std::make_unique<BankUpdateRequest>();
        request->bank = -1;
        request->send = send;
        request->emptyAsCommand = true;
        request->sounds.resize(static_cast<std::size_t>(product.soundSlots));
        for (int i = 0; i < product.soundSlots; ++i)
            request->sounds[static_cast<std::size_t>(i)] = i;
        request->performances.resize(static_cast<std::size_t>(product.performanceSlots));
        for (int i = 0; i < product.performanceSlots; ++i)
            request->performances[static_cast<std::size_t>(i)] = i;
        queueBankRequest(std::move(request));
    } else if (tag == kGUISendBank || tag == kGUIRequestBank) {
        queueWholeBank(firstSelectedBankRow(), send, true);
    } else if (tag == kGUISendAllSounds || tag == kGUIRequestAllSounds) {
        queueWholeBank(selectedBankIndex, send, false);
    } else {
        // The performances that hold data (every one for a request), read under the mark.
        std::vector<int> slots;
        int number = 0;
        changeBanks([&](BankList& banks) {
            const Bank* bank = bankAt(banks, selectedBankIndex);
            if (!bank) return false;
            number = bank->number;
            for (std::size_t i = 0; i < bank->performances.size(); ++i)
                if (!send || !bank->performances[i].data.empty())
                    slots.push_back(static_cast<int>(i));
            return false;
        });
        if (slots.empty()) return;
        auto request = std::make_unique<BankUpdateRequest>();
        request->bank = number;
        request->send = send;
        request->emptyAsCommand = true;
        request->performances = std::move(slots);
        queueBankRequest(std::move(request));
    }
}

// ---- The slot menus ---------------------------------------------------------------------------

void PlugEd::slotMenuCommand(bool performances, const std::string& title) {
    if (!rackPlug) return;
    const SlotTarget target{performances ? perfTable : soundTable, selectedBankIndex, performances};
    if (!target.table) return;
    {
        // Every entry works on the bank the manager shows.
        const BankListPtr list = bankListCopy();
        if (!list || !bankAt(*list, selectedBankIndex)) return;
    }
    const std::int32_t row = target.table->getMenuRow();
    const BankProduct& product = rackPlug->bankStore().product();
    const bool hasRow =
        row >= 0 && row < (performances ? product.performanceSlots : product.soundSlots);

    if (performances && startsWith(title, "Send dump to edit buffer")) {
        if (hasRow) rackPlug->sendBankPerformanceToEditBuffer(selectedBankIndex, row);
    } else if (performances && startsWith(title, "Copy")) {
        if (hasRow) copyPerformanceSlot(row);
    } else if (performances && startsWith(title, "Paste")) {
        if (hasRow) pastePerformanceSlot(row);
    } else if (startsWith(title, "Set as PerfEditKit")) {
        if (hasRow && !performances)
            editBankSlot(target, row, [this](bool) {
                setControlValue(kGUIPerformance, 1.0f);
                setControlValue(kGUIPerfPage, 2.0f);
            });
    } else {
        slotMenuEntry(target, title);
    }
}

void PlugEd::copyPerformanceSlot(std::int32_t row) {
    changeBanks([&](BankList& list) {
        Bank* bank = bankAt(list, selectedBankIndex);
        if (!bank || row < 0 || static_cast<std::size_t>(row) >= bank->performances.size())
            return false;
        copiedPerformance =
            std::make_unique<BankPerformance>(bank->performances[static_cast<std::size_t>(row)]);
        return false;
    });
}

void PlugEd::pastePerformanceSlot(std::int32_t row) {
    // Only a copy whose data carries its address is pasted: the address is rewritten for the
    // new place.
    if (!copiedPerformance || copiedPerformance->data.size() < kAddressedSize) return;
    changeBanks([&](BankList& list) {
        Bank* bank = bankAt(list, selectedBankIndex);
        if (!bank || row < 0 || static_cast<std::size_t>(row) >= bank->performances.size())
            return false;
        const auto number = static_cast<std::uint8_t>(bank->number & 0x7F);
        BankPerformance& slot = bank->performances[static_cast<std::size_t>(row)];
        slot = *copiedPerformance;
        slot.bank = number;
        slot.prog = static_cast<std::uint8_t>(row);
        slot.data[kAddressY] = static_cast<std::uint8_t>(number / 4);
        slot.data[kAddressX] =
            static_cast<std::uint8_t>((row + kPerformancesPerAddressBank * (number % 4)) & 0x7F);
        return true;
    });
}

// ---- What the rack's model does for the shared bank commands -----------------------------------

void PlugEd::queueBankRequest(std::unique_ptr<BankUpdateRequest> request) {
    if (rackPlug) rackPlug->queueBankUpdateRequest(std::move(request));
}

const char* PlugEd::defaultSlotFile(bool performances) {
    if (!rackPlug) return nullptr;
    return performances ? rackPlug->getDefaultPerformancePath() : rackPlug->getDefaultSoundPath();
}

std::vector<PageEditor::Bytes> PlugEd::soundBankDumps(std::span<const std::uint8_t> bytes) {
    return convertSoundBankRecords(bytes);
}

void PlugEd::showEditedSlot(bool performances, bool /*drumKit*/) {
    if (performances) {
        setControlValue(kGUIPerformance, 1.0f);
        setControlValue(kGUIPerfPage, 0.0f);
    } else {
        raiseLinkDisplayChanged();
        setControlValue(kGUISound, 1.0f);
    }
}

}  // namespace tobrace
