#pragma once
// The librarian's copy of the synthesizer's banks. For every SysEx device id (0-127) the process
// keeps one list of banks, shared by every plug-in instance that addresses that id: loaded from
// the id's bank file when the first instance registers under it, seeded from the factory dump
// when there is no file, and written back when the last instance leaves. The store also keeps
// the registry of live instances, through which one instance reaches the others of its id, and
// the locks that keep the editor's bank edits apart from running bank transfers.
//
// Both products use this store; a BankProduct describes what differs (file name, factory banks,
// slot counts).

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/AtomicFlag.h"
#include "core/JsonText.h"
#include "core/PlugBaseMutex.h"

struct BankProduct;

// ---- Records ----

// One sound slot: what the bank manager shows and the dump message stored for it (F0 .. F7 with
// type byte 2, optionally followed by its link container).
struct BankSound {
    BankSound() = default;
    BankSound(std::uint8_t bank, std::uint8_t prog) : bank(bank), prog(prog) {}

    // Empties the slot (name, numbers, flags, data); its place (bank, prog) stays.
    void clear();
    JsonPtr toJSON() const;
    // Reads a sound object of a bank file; false (the slot left as it was) when it is not well
    // formed or its program is not below `slotCount` (see readBankFile).
    bool fromJSON(const cJSON* object, int slotCount);
    bool operator==(const BankSound&) const = default;

    std::uint8_t bank = 0;
    std::uint8_t prog = 0;
    std::string name;
    int layers = 0;
    int category = 0;
    bool hasFX = false;
    bool isDrumKit = false;
    std::vector<std::uint8_t> data;
};

// One performance slot.
struct BankPerformance {
    BankPerformance() = default;
    BankPerformance(std::uint8_t bank, std::uint8_t prog) : bank(bank), prog(prog) {}

    void clear();
    JsonPtr toJSON() const;
    bool fromJSON(const cJSON* object, int slotCount);
    bool operator==(const BankPerformance&) const = default;

    std::uint8_t bank = 0;
    std::uint8_t prog = 0;
    std::string name;
    std::vector<std::uint8_t> data;
};

// One bank of the device: its number (a 7-bit bank address) and its slots.
struct Bank {
    static constexpr int kSoundSlots = 128;
    static constexpr int kPerformanceSlots = 32;

    Bank() = default;
    // A new bank: `soundSlots` empty sounds with programs 0.., `performanceSlots` empty
    // performances likewise, each carrying the bank's number.
    Bank(int number, std::string name, int soundSlots = kSoundSlots,
         int performanceSlots = kPerformanceSlots);

    // Empties every sound and performance slot in place (names, numbers, flags, data); the
    // slots and their places stay.
    void clearEntries();
    // The bank object of a bank file; "performances" only when withPerformances is set.
    JsonPtr toJSON(bool withPerformances) const;
    // Replaces number, name and slots by those of a bank object; false (the bank left as it
    // was) when the object is not well formed for the product (see readBankFile).
    bool fromJSON(const cJSON* object, const BankProduct& product);
    bool operator==(const Bank&) const = default;

    int number = 0;
    std::string name;
    std::vector<BankSound> sounds;
    std::vector<BankPerformance> performances;
};

using BankList = std::vector<Bank>;
using BankListPtr = std::shared_ptr<BankList>;

// Name of sound `program` in the bank numbered `bank` of a bank list (any sequence of banks with
// `number` and `sounds[i].name`); "" when there is no such bank or slot.
template <class List>
std::string bankListSoundName(const List& banks, std::int32_t bank, std::int32_t program) {
    for (const auto& entry : banks) {
        if (static_cast<std::int32_t>(entry.number) != bank) continue;
        if (program < 0 || static_cast<std::size_t>(program) >= entry.sounds.size()) return {};
        return std::string(entry.sounds[static_cast<std::size_t>(program)].name);
    }
    return {};
}

// A queued bank transfer (see the plug's sender): which slots of which bank go to the device or
// are asked from it.
struct BankUpdateRequest {
    int bank = -1;  // the bank's number; -1 for every bank of the list
    std::vector<int> sounds;
    std::vector<int> performances;
    bool send = false;            // true: send stored data; false: request dumps
    bool emptyAsCommand = false;  // send empty sound slots as the empty-slot command, or empty the
                                  // slots the device reports missing
};

// ---- The product ----

struct BankFactoryBank {
    int number;
    const char* name;
};

// What the two products' stores differ in.
struct BankProduct {
    const char* keyPath;  // the product's settings key, which holds the "Path" value
    const char* vendor;   // "Qorvane": with `product`, the installed data folder
    const char* product;  // "Tobrace": also names the bank files "%.3d.TobraceBanks"
    // The banks a device id starts with when it has no bank file. The first is filled from the
    // factory dump, the module's resource (`factoryResource`, type "syx").
    std::span<const BankFactoryBank> factoryBanks;
    const char* factoryResource;
    int soundSlots;        // slots of a bank; a bank file may hold no more
    int performanceSlots;  // 0: the product's banks hold no performances
};

// ---- The instances ----

// The side of a plug-in instance that the store talks to. Calls come from the thread that
// registers or broadcasts. A broadcast call may add or remove instances (its own included);
// `receiveSysexIntoBank` runs inside a registration and must not.
class BankPlug {
public:
    virtual ~BankPlug() = default;
    // Another instance of the same device id started (1) or ended (0) a bank transfer: the
    // instance sets its dump-in-progress parameter to the value.
    virtual void setDumpInProgress(float value) = 0;
    // Raises the bank-list refresh request of the instance's editor, when it has one.
    virtual void requestEditorBankRefresh() = 0;
    // Feeds the factory dump to the instance's SysEx receiver with `target` as the bank to store
    // into (any kind, no program override).
    virtual void receiveSysexIntoBank(const std::uint8_t* bytes, std::size_t size,
                                      Bank& target) = 0;
};

// ---- The store ----

// What a started bank transfer holds of the store: its device id's transfer claim and one count
// among the store's readers. Both are given back exactly once, by release() or when the hold
// goes away, whichever comes first; an empty, released or moved-from hold gives back nothing.
// A claim remembers the hold that took it, so a hold can never give back the claim of a later
// transfer on the same id.
class BankTransferHold {
public:
    BankTransferHold() = default;
    // A hold whose give-back runs `giveBack` (the store's, or a test's).
    explicit BankTransferHold(std::function<void()> giveBack) : giveBack_(std::move(giveBack)) {}
    ~BankTransferHold() { release(); }
    BankTransferHold(BankTransferHold&& other) noexcept : giveBack_(std::move(other.giveBack_)) {
        other.giveBack_ = nullptr;
    }
    BankTransferHold& operator=(BankTransferHold&& other) noexcept {
        if (this != &other) {
            release();
            giveBack_ = std::move(other.giveBack_);
            other.giveBack_ = nullptr;
        }
        return *this;
    }
    BankTransferHold(const BankTransferHold&) = delete;
    BankTransferHold& operator=(const BankTransferHold&) = delete;

    bool held() const { return static_cast<bool>(giveBack_); }
    void release() {
        if (!giveBack_) return;
        const std::function<void()> giveBack = std::move(giveBack_);
        giveBack_ = nullptr;
        giveBack();
    }

private:
    std::function<void()> giveBack_;
};

enum class BankTransferStart {
    Started,  // the list and the hold are taken: release the hold when done
    Retry,    // the id's transfer slot is taken, an editor holds the store, or its lock is
              // taken: try again on a later pass
    NoList,   // the id has no bank list
};

class Banks : public PlugBaseMutex {
public:
    static constexpr int kDeviceIds = 128;
    static constexpr std::size_t kDataFolderBytes = 1024;

    // The product's process-wide store, created on first use and kept until the process ends
    // (instances may be destroyed late in the process's exit).
    static Banks& instance(const BankProduct& product);

    // A store of its own (tests make theirs this way). The data folder is the "Path" value of
    // the product's key with "Data/Devices/" added, else the product's installed folder's
    // (platform::defaultInstallFolder(vendor) + product) "Data/Devices/"; in the system's
    // spelling ("\" on Windows).
    explicit Banks(const BankProduct& product);
    ~Banks() override;

    const BankProduct& product() const { return product_; }
    const std::string& dataFolder() const { return dataFolder_; }
    // The bank file of the id: the data folder and "%.3d.<product>Banks".
    std::string bankFilePath(int id) const;

    // ---- Registration (GUI thread) ----

    // Enters the plug into the registry without an id, then registers it under `id`, waiting
    // while another registration runs.
    void addInstance(BankPlug* plug, int id);
    // Registers the plug under no id (saving and releasing its list when it was the last
    // instance of its id), waiting while another registration runs; then removes its entry.
    // When this returns, no broadcast reaches the plug any more. The plug must have ended its
    // bank transfer (stopped its sender) before, as the list may be written out here.
    void removeInstance(BankPlug* plug);
    // Moves a registered plug to `id` (0-127; -1: to none). False, at once, while another
    // registration runs: the caller retries later.
    bool registerPlug(int id, BankPlug* plug);
    // Writes the id's list to its bank file. False when the id has no list or the file could
    // not be written (the old file then stays as it was). The slots are read under the busy
    // mark of tryLock, waiting while another thread holds it, so no receiver or editor changes
    // them meanwhile.
    bool saveBankFile(int id);

    // ---- Lists ----

    // The id's list (null when it has none), copied under the store's lock.
    BankListPtr getList(int id) const;
    // The same, but only when the lock can be taken without waiting. False when it could not.
    bool tryGetList(int id, BankListPtr& list) const;

    // ---- Locks of the slot contents ----

    // (unlock hides the critical section's unlock, so std::lock_guard must not be used on the
    // store: enter and leave the section by those names.)
    // The editor's (and the receiver's) exclusive access for changing slots: fails while another
    // holder has it or while any bank transfer runs.
    bool tryLock();
    void unlock();

    // A bank transfer on `id`: claims the id's transfer slot, counts itself among the readers
    // and takes the id's list, unless an editor holds the store or its lock is taken. When it
    // starts, `hold` (given back first if it held anything) owns the claim and the reader count
    // until it is released or destroyed. The store must outlive the hold.
    BankTransferStart beginBankTransfer(int id, BankListPtr& list, BankTransferHold& hold);
    // How many bank transfers hold the store now (on all ids); for tests and diagnostics.
    int runningBankTransfers() const { return readers_.load(); }

    // ---- Broadcasts to the other instances of an id ----

    // Sets the dump-in-progress value on every other registered plug of the id. Answers true;
    // false is kept for callers that retry, and never comes from this store.
    bool broadcastParameter(const BankPlug* plug, int id, float value);
    // Raises the bank-list refresh request of every other registered plug of the id.
    bool broadcastBankRefresh(const BankPlug* plug, int id);

private:
    struct Registration {
        BankPlug* plug;
        int id;                // -1 while the plug has none
        std::uint64_t serial;  // tells a registration apart from a later one of the same plug
        int calls;             // broadcast calls into the plug now running
    };

    // Gives back the claim of `id` and its reader count, when `token` still holds the claim.
    void endBankTransfer(int id, std::uint32_t token);
    void waitForRegistration();
    void waitForBusy();
    void endRegistration();
    void registerLocked(int id, BankPlug* plug);
    BankListPtr loadList(int id, BankPlug* plug) const;
    BankListPtr factoryList(BankPlug* plug) const;
    template <class Call>
    void broadcast(const BankPlug* caller, int id, Call call);
    Registration* findLocked(const BankPlug* plug);
    Registration* findSerialLocked(std::uint64_t serial);

    const BankProduct product_;
    std::string dataFolder_;

    // The lists, one per device id; guarded by the store's own lock (PlugBaseMutex), which only
    // swaps and copies these pointers. Slot contents are guarded by busy_ and readers_.
    std::array<BankListPtr, kDeviceIds> lists_;

    // The registry. Every access is under registryMutex_; broadcasts call into plugs without it
    // and count the call in the entry, and removal waits until that count is 0.
    std::mutex registryMutex_;
    std::condition_variable registryIdle_;
    std::vector<Registration> registry_;

    // One registration at a time: registerPlug takes the flag or fails; addInstance and
    // removeInstance wait for it on registrationMutex_.
    std::atomic<bool> registering_{false};
    std::mutex registrationMutex_;
    std::condition_variable registrationDone_;

    // Bank transfers: one claim per id (0 when free, else the token of the hold that took it),
    // and the number running on all ids.
    std::array<std::atomic<std::uint32_t>, kDeviceIds> transferClaims_{};
    std::atomic<std::uint32_t> nextClaimToken_{0};
    std::atomic<int> readers_{0};
    // Set while an editor or the receiver holds tryLock (or a save reads the slots); the thread
    // that holds it, and a count of releases that waiters wait on.
    AtomicFlag busy_;
    std::atomic<std::thread::id> busyOwner_{};
    std::atomic<std::uint32_t> busyReleases_{0};
};

// ---- Bank files ----

// The text of a bank file: {"banks": [...]} printed formatted, followed by one zero byte.
std::string bankFileText(const BankList& banks, const BankProduct& product);

// Reads the banks of a bank file from data[0 .. size). False, with `banks` left as it was, for
// anything but a well-formed file: no JSON object with a "banks" array; a bank or slot that is not
// an object; more banks than device bank numbers, or a bank with more sound or performance slots
// than the product's banks have; a bank number or slot bank outside 0-127, a program outside the
// bank's slots; data that is not an array of byte values.
bool readBankFile(const std::uint8_t* data, std::size_t size, const BankProduct& product,
                  BankList& banks);
