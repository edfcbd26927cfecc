// The bank commands both products share: the Banks frame, the slot menus' entries of a sound
// (or performance) table, the whole-bank transfers and the bank files.
//
// Slots are read and changed only under the bank store's busy mark (the receiver and the bank
// transfers write them under the same mark); the list is taken from this editor first, under
// its own section, which is never held together with the mark.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/FileUtils.h"
#include "device/DevicePlug.h"
#include "device/LinkSysexContainer.h"
#include "device/SysexFileCuts.h"
#include "faces/CTagUpdate.h"
#include "pages/PageEditor.h"
#include "tables/PatchTable.h"

namespace {

// A stored dump's address bytes: X (the program) at 7, Y (the bank) at 8.
constexpr std::size_t kAddressX = 7;
constexpr std::size_t kAddressY = 8;
constexpr std::size_t kAddressedSize = kAddressY + 1;
// The sound slot of the first bank that stands for the device's edit buffer.
constexpr std::size_t kEditSlot = 127;

// The bank store's busy mark for one scope. The mark is retried until it is had; a bank
// transfer holds it off for as long as it runs, so each retry gives the time away.
class BanksFrame {
public:
    explicit BanksFrame(Banks& store) : store_(store) {
        while (!store_.tryLock()) std::this_thread::yield();
    }
    ~BanksFrame() { store_.unlock(); }
    BanksFrame(const BanksFrame&) = delete;
    BanksFrame& operator=(const BanksFrame&) = delete;

private:
    Banks& store_;
};

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

Bank* bankAt(BankList& list, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

// The rows of a table that are selected, ascending.
std::vector<std::int32_t> selectedRows(nTable* table) {
    std::vector<std::int32_t> rows;
    if (!table) return rows;
    const std::int32_t count = table->getRowCount();
    for (std::int32_t row = 0; row < count; ++row)
        if (table->isRowSelected(row)) rows.push_back(row);
    return rows;
}

// A slot's data: the sound or performance slot, read under the busy mark by the caller.
std::vector<std::uint8_t>* slotData(Bank& bank, bool performances, std::int32_t row) {
    if (row < 0) return nullptr;
    const auto index = static_cast<std::size_t>(row);
    if (performances)
        return index < bank.performances.size() ? &bank.performances[index].data : nullptr;
    return index < bank.sounds.size() ? &bank.sounds[index].data : nullptr;
}

// The messages of a slot file: the first complete message, and the second only when it is the
// link container that belongs to it.
std::vector<SysexBytes> slotFileMessages(const std::vector<std::uint8_t>& bytes) {
    std::vector<SysexBytes> messages = sysexfile::completeSysexMessages(bytes, 2);
    if (messages.size() == 2) {
        const SysexBytes& second = messages[1];
        // The link container carries its tag at bytes 1-8.
        if (second.size() < 1 + kLinkContainerTag.size() ||
            std::memcmp(second.data() + 1, kLinkContainerTag.data(), kLinkContainerTag.size()) != 0)
            messages.pop_back();
    }
    return messages;
}

std::vector<int> allSlots(int count) {
    std::vector<int> slots(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) slots[static_cast<std::size_t>(i)] = i;
    return slots;
}

bool holdsData(const Bank& bank) {
    return std::any_of(bank.sounds.begin(), bank.sounds.end(),
                       [](const BankSound& sound) { return !sound.data.empty(); }) ||
           std::any_of(bank.performances.begin(), bank.performances.end(),
                       [](const BankPerformance& p) { return !p.data.empty(); });
}

}  // namespace

// ---- The list and its frame -------------------------------------------------------------------

BankListPtr PageEditor::bankListCopy() {
    std::lock_guard hold(*this);
    return editorBankList;
}

void PageEditor::bankContentsChanged(bool listChanged) {
    bankListsChanged.testAndSet();
    if (listChanged) bankTableChanged.testAndSet();
    if (devicePlug) devicePlug->markBanksChanged();
}

bool PageEditor::changeBanks(const std::function<bool(BankList&)>& change, bool listChanged) {
    if (!devicePlug) return false;
    const BankListPtr list = bankListCopy();
    if (!list) return false;
    bool changed = false;
    {
        BanksFrame frame(devicePlug->bankStore());
        changed = change(*list);
    }
    if (changed) bankContentsChanged(listChanged);
    return changed;
}

void PageEditor::setControlValue(std::int32_t tag, float value) {
    CTagUpdate update(tag, value);
    valueChanged(&update);
}

// ---- The slot menus ---------------------------------------------------------------------------

void PageEditor::slotMenuEntry(const SlotTarget& target, const std::string& title) {
    if (!devicePlug || !target.table) return;
    const std::int32_t row = target.table->getMenuRow();
    const BankProduct& product = devicePlug->bankStore().product();
    const std::int32_t slots = target.performances ? product.performanceSlots : product.soundSlots;
    const bool hasRow = row >= 0 && row < slots;
    int number = 0;
    {
        // Every entry works on a bank of the list.
        const BankListPtr list = bankListCopy();
        const Bank* bank = list ? bankAt(*list, target.bankIndex) : nullptr;
        if (!bank) return;
        number = bank->number;
    }

    if (startsWith(title, "Send program")) {
        if (!hasRow) return;
        // Performances go out on the base channel (16), sounds on the keyboard channel.
        const auto channel =
            target.performances
                ? 16
                : static_cast<std::int32_t>(devicePlug->getParameterPlain(profile.keyboardChanId));
        devicePlug->sendBankAndProgramChange(
            profile.programChangeByBankNumber ? number : target.bankIndex, row, channel);
    } else if (startsWith(title, "Send dump to edit buffer")) {
        if (hasRow && !target.performances) sendSoundToEditBuffer(target, row);
    } else if (startsWith(title, "Request") || startsWith(title, "Send")) {
        std::vector<int> rows;
        for (const std::int32_t selected : selectedRows(target.table))
            if (selected < slots) rows.push_back(selected);
        if (rows.empty()) return;
        auto request = std::make_unique<BankUpdateRequest>();
        request->bank = number;
        request->send = startsWith(title, "Send");
        request->emptyAsCommand = false;
        (target.performances ? request->performances : request->sounds) = std::move(rows);
        queueBankRequest(std::move(request));
    } else if (startsWith(title, "Load")) {
        if (hasRow) loadSlot(target, row);
    } else if (startsWith(title, "Save")) {
        if (hasRow) saveSlot(target, row);
    } else if (startsWith(title, "Copy")) {
        if (hasRow) copySlot(target, row);
    } else if (startsWith(title, "Paste")) {
        if (hasRow) pasteSlot(target, row);
    } else if (startsWith(title, "Initialize")) {
        if (hasRow) initializeSlot(target, row);
    } else if (startsWith(title, "Erase")) {
        eraseSlots(target, selectedRows(target.table));
    } else if (startsWith(title, "Edit")) {
        if (hasRow)
            editBankSlot(target, row, [this, &target](bool drumKit) {
                showEditedSlot(target.performances, drumKit);
            });
    }
}

void PageEditor::sendSoundToEditBuffer(const SlotTarget& target, std::int32_t row) {
    int firstNumber = 0;
    // The sound takes the place of the first bank's last slot, addressed there; only data that
    // holds the address bytes is taken.
    const bool copied = changeBanks([&](BankList& list) {
        Bank* bank = bankAt(list, target.bankIndex);
        if (!bank || list.empty() || !slotData(*bank, false, row)) return false;
        Bank& first = list.front();
        if (first.sounds.size() <= kEditSlot) return false;
        const BankSound source = bank->sounds[static_cast<std::size_t>(row)];
        if (source.data.size() < kAddressedSize) return false;
        BankSound& slot = first.sounds[kEditSlot];
        slot = source;
        slot.bank = static_cast<std::uint8_t>(first.number & 0x7F);
        slot.prog = static_cast<std::uint8_t>(kEditSlot);
        slot.data[kAddressY] = slot.bank;
        slot.data[kAddressX] = static_cast<std::uint8_t>(kEditSlot);
        firstNumber = first.number;
        return true;
    });
    if (!copied) return;
    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = firstNumber;
    request->send = true;
    request->emptyAsCommand = false;
    request->sounds = {static_cast<int>(kEditSlot)};
    queueBankRequest(std::move(request));
}

void PageEditor::loadSlot(const SlotTarget& target, std::int32_t row) {
    std::string& folder = target.performances ? lastPerformanceFolder() : lastSoundFolder();
    const std::string path =
        chooseDumpFile(true, "Select file to import", folder, std::string(folder));
    if (path.empty() || !sysexfile::hasFileExtension(path, "syx")) return;
    Bytes bytes;
    if (!readDumpFile(path, bytes)) return;
    receiveIntoSlot(target, slotFileMessages(bytes), -1, row);
}

void PageEditor::receiveIntoSlot(const SlotTarget& target, const std::vector<Bytes>& messages,
                                 int kind, std::int32_t row) {
    changeBanks([&](BankList& list) {
        Bank* bank = bankAt(list, target.bankIndex);
        if (!bank) return false;
        for (const Bytes& message : messages)
            receiveDump(message.data(), message.size(), kind, bank, row);
        return true;
    });
}

void PageEditor::saveSlot(const SlotTarget& target, std::int32_t row) {
    std::string name;
    Bytes bytes;
    {
        const BankListPtr list = bankListCopy();
        if (!list) return;
        BanksFrame frame(devicePlug->bankStore());
        Bank* bank = bankAt(*list, target.bankIndex);
        const Bytes* data = bank ? slotData(*bank, target.performances, row) : nullptr;
        if (!data) return;
        const auto index = static_cast<std::size_t>(row);
        name = target.performances ? bank->performances[index].name : bank->sounds[index].name;
        bytes = *data;
    }
    std::string& folder = target.performances ? lastPerformanceFolder() : lastSoundFolder();
    const std::string path = chooseDumpFile(false, "Choose destination filename", folder,
                                            folder + sysexfile::safeFileName(name) + ".syx");
    if (path.empty() || bytes.empty()) return;
    writeDumpFile(path, bytes);
}

void PageEditor::copySlot(const SlotTarget& target, std::int32_t row) {
    if (target.performances) return;
    const BankListPtr list = bankListCopy();
    if (!list) return;
    BanksFrame frame(devicePlug->bankStore());
    Bank* bank = bankAt(*list, target.bankIndex);
    if (!bank || !slotData(*bank, false, row)) return;
    copiedSound = std::make_unique<BankSound>(bank->sounds[static_cast<std::size_t>(row)]);
}

void PageEditor::pasteSlot(const SlotTarget& target, std::int32_t row) {
    // Only a copy whose data carries its address is pasted: the address is rewritten for the
    // new place.
    if (target.performances || !copiedSound || copiedSound->data.size() < kAddressedSize) return;
    changeBanks([&](BankList& list) {
        Bank* bank = bankAt(list, target.bankIndex);
        if (!bank || !slotData(*bank, false, row)) return false;
        const auto number = static_cast<std::uint8_t>(bank->number & 0x7F);
        BankSound& slot = bank->sounds[static_cast<std::size_t>(row)];
        slot = *copiedSound;
        slot.bank = number;
        slot.prog = static_cast<std::uint8_t>(row);
        slot.data[kAddressY] = number;
        slot.data[kAddressX] = static_cast<std::uint8_t>(row & 0x7F);
        return true;
    });
}

void PageEditor::initializeSlot(const SlotTarget& target, std::int32_t row) {
    const char* path = defaultSlotFile(target.performances);
    Bytes bytes;
    if (!readDumpFile(path ? path : "", bytes, "Couldn't open default file")) return;
    receiveIntoSlot(target, slotFileMessages(bytes),
                    target.performances ? kObjectPerformance : kObjectSound, row);
}

void PageEditor::eraseSlots(const SlotTarget& target, const std::vector<std::int32_t>& rows) {
    if (rows.empty()) return;
    changeBanks([&](BankList& list) {
        Bank* bank = bankAt(list, target.bankIndex);
        if (!bank) return false;
        for (const std::int32_t row : rows) {
            const auto index = static_cast<std::size_t>(row);
            if (target.performances && index < bank->performances.size())
                bank->performances[index].clear();
            else if (!target.performances && index < bank->sounds.size())
                bank->sounds[index].clear();
        }
        return true;
    });
}

void PageEditor::editBankSlot(const SlotTarget& target, std::int32_t row,
                              const std::function<void(bool drumKit)>& shown) {
    Bytes data;
    bool drumKit = false;
    {
        const BankListPtr list = bankListCopy();
        if (!list) return;
        BanksFrame frame(devicePlug->bankStore());
        Bank* bank = bankAt(*list, target.bankIndex);
        const Bytes* slot = bank ? slotData(*bank, target.performances, row) : nullptr;
        if (!slot) return;
        data = *slot;
        if (!target.performances) drumKit = bank->sounds[static_cast<std::size_t>(row)].isDrumKit;
    }
    if (data.empty()) return;

    // The parser is this thread's while the mark is up: received SysEx is not parsed meanwhile,
    // and a parse already running is waited for.
    bankEditBusy.testAndSet();
    waitForSysexParserIdle();
    if (receiveDump(data.data(), data.size(), -1, nullptr, -1) && shown) shown(drumKit);
    bankEditBusy.testAndClear();
}

// ---- Transfers and bank files -------------------------------------------------------------------

void PageEditor::queueWholeBank(std::int32_t bankIndex, bool send, bool withPerformances) {
    if (!devicePlug) return;
    const BankListPtr list = bankListCopy();
    const Bank* bank = list ? bankAt(*list, bankIndex) : nullptr;
    if (!bank) return;
    const BankProduct& product = devicePlug->bankStore().product();
    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = bank->number;
    request->send = send;
    request->emptyAsCommand = true;
    request->sounds = allSlots(product.soundSlots);
    if (withPerformances) request->performances = allSlots(product.performanceSlots);
    queueBankRequest(std::move(request));
}

void PageEditor::saveBankFile(std::int32_t bankIndex) {
    if (!devicePlug) return;
    const BankListPtr list = bankListCopy();
    if (!list) return;
    Banks& store = devicePlug->bankStore();
    std::string name;
    {
        BanksFrame frame(store);
        const Bank* bank = bankAt(*list, bankIndex);
        if (!bank) return;
        name = bank->name;
    }
    std::string& folder = lastBankFolder();
    const std::string path = chooseDumpFile(false, "Choose destination filename", folder,
                                            folder + sysexfile::safeFileName(name) + ".syx");
    if (path.empty()) return;

    // The sounds in slot order, then the performances; empty slots add nothing.
    Bytes bytes;
    {
        BanksFrame frame(store);
        const Bank* bank = bankAt(*list, bankIndex);
        if (!bank) return;
        for (const BankSound& sound : bank->sounds)
            bytes.insert(bytes.end(), sound.data.begin(), sound.data.end());
        for (const BankPerformance& performance : bank->performances)
            bytes.insert(bytes.end(), performance.data.begin(), performance.data.end());
    }
    writeDumpFile(path, bytes);
}

void PageEditor::loadBankFile(std::int32_t bankIndex) {
    if (!devicePlug) return;
    {
        const BankListPtr list = bankListCopy();
        if (!list || !bankAt(*list, bankIndex)) return;
    }
    std::string& folder = lastBankFolder();
    const std::string path =
        chooseDumpFile(true, "Select file to import", folder, std::string(folder), 2);
    if (path.empty()) return;
    const bool soundBank = sysexfile::hasFileExtension(path, "sbk");
    if (!soundBank && !sysexfile::hasFileExtension(path, "syx")) return;

    Bytes bytes;
    if (!readDumpFile(path, bytes)) return;
    const std::vector<Bytes> messages =
        soundBank ? soundBankDumps(bytes) : sysexfile::splitAtMessageStarts(bytes);

    // The messages go into a scratch copy of the bank, which replaces it only when some slot
    // took data: a file of nothing the reader takes leaves the bank as it was.
    const bool loaded = changeBanks([&](BankList& list) {
        Bank* bank = bankAt(list, bankIndex);
        if (!bank) return false;
        Bank scratch = *bank;
        scratch.clearEntries();
        for (const Bytes& message : messages)
            receiveDump(message.data(), message.size(), -1, &scratch, -1);
        if (!holdsData(scratch)) return false;
        *bank = std::move(scratch);
        return true;
    });
    if (!loaded) alert("No dumps found in file");
}
