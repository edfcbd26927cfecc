// The bank manager's commands of the central handler: the bank table's insert, select and
// remove, the transfer buttons, the bank files, and the entries of the performance and sound
// tables' slot menus.
//
// Slots are read and changed only under the bank store's busy mark (the receiver and the bank
// transfers write them under the same mark); the list is taken from this editor first, under
// its own section, which is never held together with the mark.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Alerts.h"
#include "core/FileUtils.h"
#include "device/LinkSysexContainer.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/SysexFileCuts.h"
#include "editor/FileSelectors.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PlugEd.h"
#include "platform/KnownFolders.h"
#include "tables/BankTable.h"
#include "tables/PatchTable.h"
#include "tables/TableProduct.h"
#include "widgets/base/CTagUpdate.h"

namespace tobrace {

namespace {

constexpr const char* kCaption = "Tobrace";
// A stored dump's address bytes: X (the program) at 7, Y (the bank) at 8.
constexpr std::size_t kAddressX = 7;
constexpr std::size_t kAddressY = 8;
// The value is 9: the data must be at least that long before bytes 7 and 8 can be written. The
// methods that rewrite an address test this first.
constexpr std::size_t kAddressedSize = kAddressY + 1;
// Performance dumps address the slot by X = slot + 32 (bank mod 4), Y = bank / 4.
constexpr int kPerformancesPerAddressBank = 32;

// The bank store's busy mark for one scope. The mark is retried until it is had; a bank
// transfer holds it off for as long as it runs, so each retry gives the time away.
class BanksFrame {
public:
    // Blocks the calling thread until the mark is had. The methods below therefore keep file
    // dialogs, file reads and writes, and alerts outside the scope of a frame, and take their copy
    // of the list pointer before opening one.
    explicit BanksFrame(Banks& store) : store_(store) {
        while (!store_.tryLock()) std::this_thread::yield();
    }
    ~BanksFrame() { store_.unlock(); }
    // A second frame made by copying would release the mark twice, the first time while the other
    // frame still counts on it.
    BanksFrame(const BanksFrame&) = delete;
    BanksFrame& operator=(const BanksFrame&) = delete;

private:
    Banks& store_;
};

void alert(const char* text) {
    Alerts::instance().add(kCaption, text);
}

bool startsWith(const std::string& text, const char* prefix) {
    // A text shorter than the prefix is no special case: compare clamps the length to what the
    // text has, and the result is then unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A menu index or row from a control value: -1 for anything that is not a finite number in
// the int range.
std::int32_t indexOf(float value) {
    // The range test comes before the cast because converting a float outside the integer's range
    // is undefined. The cast drops the fraction, so 2.7 gives row 2, while NaN, infinities and
    // values over a million give -1.
    if (!std::isfinite(value) || value < -1.0f || value > 1.0e6f) return -1;
    return static_cast<std::int32_t>(value);
}

Bank* bankAt(BankList& list, std::int32_t index) {
    // An index of -1, meaning no selection, ends here as null, so callers need only one test. The
    // pointer goes straight into the list, and an insert or erase can leave it dangling; look the
    // bank up again in each new frame.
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

// A slot's data as it goes to a file or the parser: the sound or performance slot, read under
// the busy mark by the caller.
std::vector<std::uint8_t>* slotData(Bank& bank, bool performances, std::int32_t row) {
    // Null means that the bank has no such slot. A slot that exists but holds nothing gives a
    // pointer to an empty vector, so callers that need data have to test for that separately.
    if (row < 0) return nullptr;
    const auto index = static_cast<std::size_t>(row);
    if (performances)
        return index < bank.performances.size() ? &bank.performances[index].data : nullptr;
    return index < bank.sounds.size() ? &bank.sounds[index].data : nullptr;
}

// The dialog's path, or "" when it was cancelled. The folder the path lies in is remembered.
std::string chooseFile(PlugEd& editor, bool load, const char* title, const std::string& initial,
                       int types, std::string& folder) {
    std::vector<char> path(platform::kMaxPathBytes + 1, '\0');
    const int chosen =
        load ? openFileDialog(editor.getRackPlug(), editor.getFrame(), title, initial.c_str(),
                              path.data(), path.size(), editorFileTypes, types)
             : saveFileDialog(editor.getRackPlug(), editor.getFrame(), title, initial.c_str(),
                              path.data(), path.size());
    if (!chosen || path[0] == '\0') return {};
    std::string result(path.data());
    // The folder is passed by reference and is normally one of the remembered folders, so the next
    // dialog starts where this file was chosen. A cancelled dialog has returned already and leaves
    // it alone.
    folder = folderOfPath(result);
    return result;
}

// The bytes of a dump file, or false after the alert: a file over the cap is not read.
bool readDumpFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                  const char* failureText) {
    std::error_code error;
    // A failed size query raises no alert of its own; the read below then decides and reports with
    // the caller's text. The cap is passed to that read too, so it does not depend on this query
    // having worked.
    const auto size = std::filesystem::file_size(nativePath(path.c_str()), error);
    if (!error && size > kMaxDumpFileBytes) {
        alert("File too large");
        return false;
    }
    if (readWholeFile(path.c_str(), bytes, kMaxDumpFileBytes) != WholeFileRead::Read) {
        alert(failureText);
        return false;
    }
    return true;
}

// Writes the file through a temporary one renamed over it: a failure keeps the old file whole.
void writeDumpFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Renaming over a file needs write permission on its folder, so the folder is what gets
    // tested. A bare file name has no folder part and stands for the current directory.
    std::string folder = folderOfPath(nativePath(path.c_str()));
    if (folder.empty()) folder = ".";
    if (::access(folder.c_str(), W_OK) != 0) {
        alert("Couldn't open output file");
        return;
    }
    if (!writeFileReplacing(path.c_str(), bytes.data(), bytes.size())) alert("Error writing file");
}

// The messages of a slot file: the first complete message, and the second only when it is the
// link container that belongs to it.
std::vector<SysexBytes> slotFileMessages(const std::vector<std::uint8_t>& bytes) {
    std::vector<SysexBytes> messages = completeSysexMessages(bytes, 2);
    // With no message or just one there is nothing to match. The length test comes before the
    // memcmp: a second message shorter than the leading byte plus the tag is dropped without being
    // read past its end.
    if (messages.size() == 2) {
        const SysexBytes& second = messages[1];
        // The link container carries its tag at bytes 1-8.
        if (second.size() < 1 + kLinkContainerTag.size() ||
            std::memcmp(second.data() + 1, kLinkContainerTag.data(), kLinkContainerTag.size()) != 0)
            messages.pop_back();
    }
    return messages;
}

// The slot lists start out empty and the caller fills them. A bank of -1 is used for the requests
// that cover all banks; the others carry the bank's number, not its row in the list.
std::unique_ptr<BankUpdateRequest> bankRequest(int bank, bool send, bool emptyAsCommand) {
    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = bank;
    request->send = send;
    request->emptyAsCommand = emptyAsCommand;
    return request;
}

std::vector<int> allSlots(int count) {
    // A count of 3 gives {0, 1, 2}. A negative count is raised to zero for the allocation and the
    // loop does not run, so the result is empty.
    std::vector<int> slots(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) slots[static_cast<std::size_t>(i)] = i;
    return slots;
}

}  // namespace

// ---- The list and its refresh ---------------------------------------------------------------

BankListPtr PlugEd::bankListCopy() {
    // Only the pointer is copied, so changes made through it reach the editor's own list without
    // being stored back. The section is released on return, which lets the caller go on to take
    // the busy mark without holding both.
    std::lock_guard hold(*this);
    return editorBankList;
}

void PlugEd::bankContentsChanged(bool listChanged) {
    // Every change to a slot or to the list raises the first flag; the second is added only when a
    // bank was inserted or removed. The callers come here after their frame has closed.
    bankListsChanged.testAndSet();
    if (listChanged) bankTableChanged.testAndSet();
    if (rackPlug) rackPlug->markBanksChanged();
}

std::int32_t PlugEd::firstSelectedBankRow() const {
    // The rows come in ascending order, so the front one is the lowest. With nothing selected the
    // -1 passes through bankAt as null and the command ends there.
    const std::vector<std::int32_t> rows = selectedRows(bankTable);
    return rows.empty() ? -1 : rows.front();
}

// ---- The handler's entry --------------------------------------------------------------------

bool PlugEd::bankCommand(CControl* control, std::int32_t tag, float value) {
    // True means the tag belongs to the bank manager, even if the command then found nothing to
    // do. False leaves the tag to the caller.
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
            // The slot commands are told apart by the entry's title and not by its position.
            // Entries can be reordered freely, but a changed title must still begin with a prefix
            // that slotMenuCommand knows.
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
            // A value of 0 is accepted but starts nothing, so a button that falls back to 0 does
            // not run its command a second time. The save and load buttons follow the same rule.
            if (value != 0.0f) queueBankTransfer(tag);
            return true;
        case kGUISaveBank:
            if (value != 0.0f) saveBank();
            return true;
        case kGUILoadBank:
            if (value != 0.0f) loadBank();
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
    // The number is padded to three digits: entry 1 is bank 96 and is named CRD096, entry 5 is
    // bank 100 and is named CRD100.
    std::snprintf(name, sizeof name, index == 0 ? "RAM%.3d" : "CRD%.3d", number);

    const BankListPtr list = bankListCopy();
    if (!list) return;
    Banks& store = rackPlug->bankStore();
    {
        // The search for a duplicate, the search for the place and the insert share one frame. The
        // iterator found would be worthless if the list could change between these steps.
        BanksFrame frame(store);
        const auto same = std::find_if(list->begin(), list->end(), [number](const Bank& bank) {
            return bank.number == number;
        });
        if (same != list->end()) return;
        // Keeps the list ascending by number. With banks 1, 96 and 99 present, bank 97 goes in
        // before 99; a number above all the others goes to the end.
        const auto before = std::find_if(list->begin(), list->end(), [number](const Bank& bank) {
            return bank.number >= number;
        });
        list->insert(before, Bank(number, name, store.product().soundSlots,
                                  store.product().performanceSlots));
    }
    bankContentsChanged(true);
}

void PlugEd::selectBank(float row) {
    const std::int32_t index = std::max(indexOf(row), std::int32_t{-1});
    // Reporting the bank that is already shown does nothing, so the rows selected in the slot
    // tables survive it.
    if (index == selectedBankIndex) return;
    selectedBankIndex = index;
    bankListsChanged.testAndSet();
    // The selected rows belong to the bank shown before. Left standing, a menu command on the
    // selection would act on the same row numbers of the new bank.
    for (PatchTable* table : {perfTable, soundTable})
        if (table) table->selectRow(-1);
}

void PlugEd::removeBank() {
    if (!rackPlug || !bankTable) return;
    // The bank to remove is the one whose row the menu was opened on, which need not be the
    // selected one. The row is checked inside the frame, against the list as it is at the moment
    // of the erase.
    const std::int32_t row = bankTable->getMenuRow();
    const BankListPtr list = bankListCopy();
    if (!list) return;
    {
        BanksFrame frame(rackPlug->bankStore());
        if (!bankAt(*list, row)) return;
        list->erase(list->begin() + row);
    }
    // The table reports the new selection back through the handler (kSelectedBank).
    bankTable->selectRow(std::max(std::int32_t{-1}, selectedBankIndex - 1));
    bankContentsChanged(true);
}

// ---- Transfers --------------------------------------------------------------------------------

void PlugEd::queueBankTransfer(std::int32_t tag) {
    if (!rackPlug) return;
    const BankListPtr list = bankListCopy();
    if (!list || list->empty()) return;
    const BankProduct& product = rackPlug->bankStore().product();
    const bool send = tag == kGUISendAllBanks || tag == kGUISendAllPerfs ||
                      tag == kGUISendAllSounds || tag == kGUISendBank;

    std::unique_ptr<BankUpdateRequest> request;
    if (tag == kGUISendAllBanks || tag == kGUIRequestAllBanks) {
        request = bankRequest(-1, send, true);
        request->sounds = allSlots(product.soundSlots);
        request->performances = allSlots(product.performanceSlots);
    } else if (tag == kGUISendBank || tag == kGUIRequestBank) {
        const Bank* bank = bankAt(*list, firstSelectedBankRow());
        if (!bank) return;
        request = bankRequest(bank->number, send, true);
        request->sounds = allSlots(product.soundSlots);
        request->performances = allSlots(product.performanceSlots);
    } else {
        const bool performances = tag == kGUISendAllPerfs || tag == kGUIRequestAllPerfs;
        std::vector<int> slots;
        int number = 0;
        {
            // Which slots hold data is read under the mark.
            BanksFrame frame(rackPlug->bankStore());
            // The performance and sound buttons work on the bank the slot tables show. The buttons
            // for a whole bank take the first selected row of the bank table instead.
            const Bank* bank = bankAt(*list, selectedBankIndex);
            if (!bank) return;
            number = bank->number;
            if (!performances) {
                slots = allSlots(product.soundSlots);
            } else {
                // A send lists only the filled performances, a request lists every slot. With data
                // in slots 0 and 5, a send carries {0, 5}. Sounds are listed in full in both
                // directions.
                for (std::size_t i = 0; i < bank->performances.size(); ++i)
                    if (!send || !bank->performances[i].data.empty())
                        slots.push_back(static_cast<int>(i));
            }
        }
        // Sending performances from a bank that holds none queues nothing.
        if (slots.empty()) return;
        request = bankRequest(number, send, true);
        (performances ? request->performances : request->sounds) = std::move(slots);
    }
    rackPlug->queueBankUpdateRequest(std::move(request));
}

// ---- Bank files -------------------------------------------------------------------------------

void PlugEd::saveBank() {
    if (!rackPlug || !bankTable) return;
    const BankListPtr list = bankListCopy();
    if (!list) return;
    Banks& store = rackPlug->bankStore();
    std::string name;
    {
        // This first frame only fetches the name that the dialog proposes. The mark is given back
        // before the dialog opens, since the dialog can stay up for long and the receiver and
        // transfers need the mark meanwhile.
        BanksFrame frame(store);
        const Bank* bank = bankAt(*list, firstSelectedBankRow());
        if (!bank) return;
        name = bank->name;
    }
    std::string& folder = lastBankFolder();
    const std::string path = chooseFile(*this, false, "Choose destination filename",
                                        folder + safeFileName(name) + ".syx", 1, folder);
    if (path.empty()) return;

    // The sounds in slot order, then the performances; empty slots add nothing.
    std::vector<std::uint8_t> bytes;
    {
        BanksFrame frame(store);
        // The bank is looked up afresh because the list may have changed while the dialog was
        // open; the pointer from the first frame must not be used again.
        const Bank* bank = bankAt(*list, firstSelectedBankRow());
        if (!bank) return;
        for (const BankSound& sound : bank->sounds)
            bytes.insert(bytes.end(), sound.data.begin(), sound.data.end());
        for (const BankPerformance& performance : bank->performances)
            bytes.insert(bytes.end(), performance.data.begin(), performance.data.end());
    }
    writeDumpFile(path, bytes);
}

void PlugEd::loadBank() {
    if (!rackPlug || !bankTable) return;
    std::string& folder = lastBankFolder();
    const std::string path =
        chooseFile(*this, true, "Select file to import", std::string(folder), 2, folder);
    if (path.empty()) return;
    // The extension alone decides how the bytes are cut into messages: sbk records are converted,
    // syx data is split where messages start. Other extensions end the command before the file is
    // read.
    const bool soundBank = hasFileExtension(path, "sbk");
    if (!soundBank && !hasFileExtension(path, "syx")) return;

    std::vector<std::uint8_t> bytes;
    if (!readDumpFile(path, bytes, "Couldn't open file")) return;
    const std::vector<SysexBytes> messages =
        soundBank ? convertSoundBankRecords(bytes) : splitAtMessageStarts(bytes);

    const BankListPtr list = bankListCopy();
    if (!list) return;
    bool loaded = false;
    {
        // The messages go into a scratch copy of the bank, which replaces it only when some
        // slot took data: a file of nothing the reader takes leaves the bank as it was.
        BanksFrame frame(rackPlug->bankStore());
        Bank* bank = bankAt(*list, firstSelectedBankRow());
        if (!bank) return;
        // Starting from a copy lets the scratch bank keep what identifies the bank, such as its
        // number and name, while its slots are emptied. Slots the file does not fill are therefore
        // empty after a successful load.
        Bank scratch = *bank;
        scratch.clearEntries();
        for (const SysexBytes& message : messages)
            rackPlug->receiveSysex(message.data(), message.size(), -1, &scratch, -1);
        loaded = std::any_of(scratch.sounds.begin(), scratch.sounds.end(),
                             [](const BankSound& sound) { return !sound.data.empty(); }) ||
                 std::any_of(scratch.performances.begin(), scratch.performances.end(),
                             [](const BankPerformance& p) { return !p.data.empty(); });
        if (loaded) *bank = std::move(scratch);
    }
    // The frame has closed by now, so the mark is not held while the alert is raised.
    if (!loaded) {
        alert("No dumps found in file");
        return;
    }
    bankContentsChanged(false);
}

// ---- The slot menus ---------------------------------------------------------------------------

void PlugEd::slotMenuCommand(bool performances, const std::string& title) {
    if (!rackPlug) return;
    PatchTable* table = performances ? perfTable : soundTable;
    if (!table) return;
    // The commands for a single slot use the row the menu was opened on. Request, the plain Send
    // and Erase use the selected rows instead and do not look at this one.
    const std::int32_t row = table->getMenuRow();
    const std::int32_t slots = performances ? rackPlug->bankStore().product().performanceSlots
                                            : rackPlug->bankStore().product().soundSlots;
    const bool hasRow = row >= 0 && row < slots;
    {
        // Every entry works on the bank the manager shows.
        const BankListPtr list = bankListCopy();
        if (!list || !bankAt(*list, selectedBankIndex)) return;
    }

    // The order of these tests matters. Both longer titles also begin with "Send", so if the
    // general test came first, "Send program" would queue a dump of the selected rows.
    if (startsWith(title, "Send program")) {
        if (!hasRow) return;
        // Performances go out on the base channel (16), sounds on the keyboard channel.
        const auto channel =
            performances ? 16
                         : static_cast<std::int32_t>(rackPlug->getParameterPlain(kKeyboardChan));
        rackPlug->sendBankAndProgramChange(selectedBankIndex, row, channel);
    } else if (startsWith(title, "Send dump to edit buffer")) {
        if (!hasRow) return;
        if (performances)
            rackPlug->sendBankPerformanceToEditBuffer(selectedBankIndex, row);
        else
            sendSoundToEditBuffer(row);
    } else if (startsWith(title, "Request") || startsWith(title, "Send")) {
        std::vector<int> rows;
        for (const std::int32_t selected : selectedRows(table))
            if (selected < slots) rows.push_back(selected);
        if (rows.empty()) return;
        int number = 0;
        {
            const BankListPtr list = bankListCopy();
            const Bank* bank = list ? bankAt(*list, selectedBankIndex) : nullptr;
            if (!bank) return;
            number = bank->number;
        }
        // Anything in this branch that does not begin with "Send" is a request. The flag for empty
        // slots is off here, while the transfer buttons set it.
        auto request = bankRequest(number, startsWith(title, "Send"), false);
        (performances ? request->performances : request->sounds) = std::move(rows);
        rackPlug->queueBankUpdateRequest(std::move(request));
    } else if (startsWith(title, "Load")) {
        if (hasRow) loadSlot(performances, row);
    } else if (startsWith(title, "Save")) {
        if (hasRow) saveSlot(performances, row);
    } else if (startsWith(title, "Copy")) {
        if (hasRow) copySlot(performances, row);
    } else if (startsWith(title, "Paste")) {
        if (hasRow) pasteSlot(performances, row);
    } else if (startsWith(title, "Initialize")) {
        if (hasRow) initializeSlot(performances, row);
    } else if (startsWith(title, "Erase")) {
        // The selected rows go on unfiltered, because eraseSlots checks each one against the bank
        // itself.
        eraseSlots(performances, selectedRows(table));
    } else if (startsWith(title, "Set as PerfEditKit")) {
        if (hasRow && !performances) editSlot(false, row, true);
    } else if (startsWith(title, "Edit")) {
        if (hasRow) editSlot(performances, row, false);
    }
}

void PlugEd::sendSoundToEditBuffer(std::int32_t row) {
    const BankListPtr list = bankListCopy();
    if (!list || list->empty()) return;
    constexpr std::size_t kEditSlot = 127;
    int firstNumber = 0;
    {
        // The sound takes the place of the first bank's last slot, addressed there.
        BanksFrame frame(rackPlug->bankStore());
        Bank* bank = bankAt(*list, selectedBankIndex);
        Bank& first = list->front();
        if (!bank || !slotData(*bank, false, row) || first.sounds.size() <= kEditSlot) return;
        const BankSound source = bank->sounds[static_cast<std::size_t>(row)];
        // Tested before the target is touched, so a sound too short to hold an address leaves the
        // first bank's last slot as it was.
        if (source.data.size() < kAddressedSize) return;
        BankSound& target = first.sounds[kEditSlot];
        target = source;
        // SysEx data bytes have seven bits, hence the mask. The slot's own fields and the bytes in
        // its dump are set to the same address, so the two agree.
        target.bank = static_cast<std::uint8_t>(first.number & 0x7F);
        target.prog = static_cast<std::uint8_t>(kEditSlot);
        target.data[kAddressY] = target.bank;
        target.data[kAddressX] = static_cast<std::uint8_t>(kEditSlot);
        firstNumber = first.number;
    }
    bankContentsChanged(false);
    auto request = bankRequest(firstNumber, true, false);
    request->sounds = {static_cast<int>(kEditSlot)};
    rackPlug->queueBankUpdateRequest(std::move(request));
}

void PlugEd::loadSlot(bool performances, std::int32_t row) {
    std::string& folder = performances ? lastPerformanceFolder() : lastSoundFolder();
    const std::string path =
        chooseFile(*this, true, "Select file to import", std::string(folder), 1, folder);
    if (path.empty() || !hasFileExtension(path, "syx")) return;
    std::vector<std::uint8_t> bytes;
    if (!readDumpFile(path, bytes, "Couldn't open file")) return;
    // The flag has only chosen the folder up to here. The kind is passed as -1, whereas
    // initializeSlot names the kind it expects.
    receiveIntoSlot(slotFileMessages(bytes), -1, row);
}

void PlugEd::receiveIntoSlot(const std::vector<std::vector<std::uint8_t>>& messages, int kind,
                             std::int32_t row) {
    const BankListPtr list = bankListCopy();
    if (!list) return;
    {
        // One frame spans all the messages, so a dump and its link container reach the slot with
        // no other writer in between.
        BanksFrame frame(rackPlug->bankStore());
        Bank* bank = bankAt(*list, selectedBankIndex);
        if (!bank) return;
        for (const SysexBytes& message : messages)
            rackPlug->receiveSysex(message.data(), message.size(), kind, bank, row);
    }
    bankContentsChanged(false);
}

void PlugEd::saveSlot(bool performances, std::int32_t row) {
    const BankListPtr list = bankListCopy();
    if (!list) return;
    std::string name;
    std::vector<std::uint8_t> bytes;
    {
        BanksFrame frame(rackPlug->bankStore());
        Bank* bank = bankAt(*list, selectedBankIndex);
        if (!bank) return;
        const std::vector<std::uint8_t>* data = slotData(*bank, performances, row);
        if (!data) return;
        const auto index = static_cast<std::size_t>(row);
        name = performances ? bank->performances[index].name : bank->sounds[index].name;
        // The data is copied before the dialog opens, so the file gets the slot as it was when the
        // command was given. saveBank differs: it reads the slots after the dialog.
        bytes = *data;
    }
    std::string& folder = performances ? lastPerformanceFolder() : lastSoundFolder();
    const std::string path = chooseFile(*this, false, "Choose destination filename",
                                        folder + safeFileName(name) + ".syx", 1, folder);
    // An empty slot writes no file, so an existing file chosen in the dialog is not replaced by an
    // empty one.
    if (path.empty() || bytes.empty()) return;
    writeDumpFile(path, bytes);
}

void PlugEd::copySlot(bool performances, std::int32_t row) {
    const BankListPtr list = bankListCopy();
    if (!list) return;
    // Sound and performance copies are kept apart, so copying one leaves the other. Each is a full
    // copy that outlives changes to its source. An empty slot can be copied too, but pasteSlot
    // then turns it down.
    BanksFrame frame(rackPlug->bankStore());
    Bank* bank = bankAt(*list, selectedBankIndex);
    if (!bank || !slotData(*bank, performances, row)) return;
    const auto index = static_cast<std::size_t>(row);
    if (performances)
        copiedPerformance = std::make_unique<BankPerformance>(bank->performances[index]);
    else
        copiedSound = std::make_unique<BankSound>(bank->sounds[index]);
}

void PlugEd::pasteSlot(bool performances, std::int32_t row) {
    // Only a copy whose data carries its address is pasted: the address is rewritten for the
    // new place.
    const std::vector<std::uint8_t>* copied =
        performances ? (copiedPerformance ? &copiedPerformance->data : nullptr)
                     : (copiedSound ? &copiedSound->data : nullptr);
    if (!copied || copied->size() < kAddressedSize) return;
    const BankListPtr list = bankListCopy();
    if (!list) return;
    {
        BanksFrame frame(rackPlug->bankStore());
        Bank* bank = bankAt(*list, selectedBankIndex);
        if (!bank || !slotData(*bank, performances, row)) return;
        const auto index = static_cast<std::size_t>(row);
        const auto number = static_cast<std::uint8_t>(bank->number & 0x7F);
        if (performances) {
            BankPerformance& slot = bank->performances[index];
            // The whole slot is copied first and the address written over it; the other way round,
            // the copy would bring back the address of its source.
            slot = *copiedPerformance;
            slot.bank = number;
            slot.prog = static_cast<std::uint8_t>(row);
            // Bank 99, slot 5: Y is 99 / 4 = 24 and the remainder 3 makes X 5 + 32 * 3 = 101. Slot
            // 31 with remainder 3 gives 127, the highest seven-bit value.
            slot.data[kAddressY] = static_cast<std::uint8_t>(number / 4);
            slot.data[kAddressX] = static_cast<std::uint8_t>(
                (row + kPerformancesPerAddressBank * (number % 4)) & 0x7F);
        } else {
            BankSound& slot = bank->sounds[index];
            slot = *copiedSound;
            slot.bank = number;
            slot.prog = static_cast<std::uint8_t>(row);
            // A sound needs no such packing: bank 99, slot 5 is simply Y = 99 and X = 5.
            slot.data[kAddressY] = number;
            slot.data[kAddressX] = static_cast<std::uint8_t>(row & 0x7F);
        }
    }
    bankContentsChanged(false);
}

void PlugEd::initializeSlot(bool performances, std::int32_t row) {
    const char* path =
        performances ? rackPlug->getDefaultPerformancePath() : rackPlug->getDefaultSoundPath();
    std::vector<std::uint8_t> bytes;
    if (!readDumpFile(path ? path : "", bytes, "Couldn't open default file")) return;
    receiveIntoSlot(slotFileMessages(bytes), performances ? kObjectPerformance : kObjectSound, row);
}

void PlugEd::eraseSlots(bool performances, const std::vector<std::int32_t>& rows) {
    if (rows.empty()) return;
    const BankListPtr list = bankListCopy();
    if (!list) return;
    {
        BanksFrame frame(rackPlug->bankStore());
        Bank* bank = bankAt(*list, selectedBankIndex);
        if (!bank) return;
        for (const std::int32_t row : rows) {
            // A negative row turns into a huge index and fails the size tests below, as does a row
            // past the bank's end. Erasing clears a slot in place, so the other slots keep their
            // numbers.
            const auto index = static_cast<std::size_t>(row);
            if (performances && index < bank->performances.size())
                bank->performances[index].clear();
            else if (!performances && index < bank->sounds.size())
                bank->sounds[index].clear();
        }
    }
    bankContentsChanged(false);
}

void PlugEd::editSlot(bool performances, std::int32_t row, bool asPerfEditKit) {
    std::vector<std::uint8_t> data;
    {
        const BankListPtr list = bankListCopy();
        if (!list) return;
        // Declared after the list pointer, the frame is destroyed before it, so the mark is
        // released while the list is still held. The data is copied out and parsed only after
        // that.
        BanksFrame frame(rackPlug->bankStore());
        Bank* bank = bankAt(*list, selectedBankIndex);
        const std::vector<std::uint8_t>* slot = bank ? slotData(*bank, performances, row) : nullptr;
        if (!slot) return;
        data = *slot;
    }
    if (data.empty()) return;

    // The parser is this thread's while the mark is up: received SysEx is not parsed meanwhile,
    // and a parse already running is waited for.
    bankEditBusy.testAndSet();
    // The flag has to be up before this wait. In the other order, a new parse could start between
    // the end of the wait and the raising of the flag.
    waitForSysexParserIdle();
    // The dump is passed without a bank or a row, unlike the calls that fill slots. The pages
    // change only if it was taken; otherwise the editor stays where it is.
    if (rackPlug->receiveSysex(data.data(), data.size(), -1, nullptr, -1)) {
        // Page changes go through valueChanged with a temporary control, so they take the same
        // path as a change made by the user. The control lives only for the duration of the call.
        const auto show = [this](std::int32_t tag, float value) {
            CTagUpdate update(tag, value);
            valueChanged(&update);
        };
        // A sound set as PerfEditKit opens the performance view on page 2, while an edited
        // performance opens it on page 0. A sound opened for plain editing goes to the sound view.
        if (asPerfEditKit) {
            show(kGUIPerformance, 1.0f);
            show(kGUIPerfPage, 2.0f);
        } else if (performances) {
            show(kGUIPerformance, 1.0f);
            show(kGUIPerfPage, 0.0f);
        } else {
            raiseLinkDisplayChanged();
            show(kGUISound, 1.0f);
        }
    }
    // Reached whether or not the dump was taken. A return added between raising the flag and this
    // line would have to lower it as well, or received SysEx would stay unparsed.
    bankEditBusy.testAndClear();
}

}  // namespace tobrace
