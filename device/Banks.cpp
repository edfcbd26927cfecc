#include "device/Banks.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/FileUtils.h"
#include "core/GlobalPreferences.h"
#include "core/ProcessStores.h"
#include "platform/KnownFolders.h"
#include "platform/Resources.h"

namespace {

constexpr const char* kPathValue = "Path";
// Below the data folder, written with either separator (made the system's own).
constexpr const char* kDevicesFolder = "Data/Devices/";

// Registrations are told apart by a number no other registration of any store ever had, so a
// broadcast never mistakes a plug that left and came back (or a new plug at the old address)
// for the one it started to call.
std::atomic<std::uint64_t> gNextSerial{1};

// The registrations whose plug this thread is calling from inside a broadcast: a chain of marks
// on this thread's stack, innermost first. A plug that leaves the registry from inside such a
// call must not wait for that call to end. (A plain pointer: a thread-local object with a
// destructor would keep a plug-in module loaded until every thread that touched it has ended.)
struct BroadcastCall;
thread_local const BroadcastCall* tBroadcastCalls = nullptr;

// Marks a call into the plug of one registration for the scope.
struct BroadcastCall {
    explicit BroadcastCall(std::uint64_t serial) : serial(serial), outer(tBroadcastCalls) {
        tBroadcastCalls = this;
    }
    ~BroadcastCall() { tBroadcastCalls = outer; }
    BroadcastCall(const BroadcastCall&) = delete;
    BroadcastCall& operator=(const BroadcastCall&) = delete;

    const std::uint64_t serial;
    const BroadcastCall* const outer;
};

std::ptrdiff_t broadcastCallsInto(std::uint64_t serial) {
    std::ptrdiff_t count = 0;
    for (const BroadcastCall* c = tBroadcastCalls; c != nullptr; c = c->outer)
        if (c->serial == serial) ++count;
    return count;
}

// Holds the store's critical section for a scope. (Banks::lock/unlock are the editor's busy
// mark, not this section, so std::lock_guard on the store would pair the wrong calls.)
class Section {
public:
    explicit Section(const PlugBaseMutex& mutex) : mutex_(mutex) { mutex_.enter(); }
    ~Section() { mutex_.leave(); }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

private:
    const PlugBaseMutex& mutex_;
};

int normalisedId(int id) {
    return id < 0 ? -1 : (id & 0x7F);
}

bool validId(int id) {
    return id >= 0 && id < Banks::kDeviceIds;
}

}  // namespace

// ---- Construction ----

namespace {

// Never destroyed at process exit: an instance may leave the store while the process is already
// exiting. A module's exit frees them (core/ProcessStores.h).
std::mutex storesMutex;
std::vector<std::unique_ptr<Banks>>* stores = nullptr;  // guarded by storesMutex

void releaseStores() {
    std::lock_guard guard(storesMutex);
    delete stores;
    stores = nullptr;
}

}  // namespace

Banks& Banks::instance(const BankProduct& product) {
    std::lock_guard guard(storesMutex);
    if (stores == nullptr) {
        stores = new std::vector<std::unique_ptr<Banks>>;
        registerProcessStore(&releaseStores);
    }
    for (const auto& store : *stores)
        if (std::strcmp(store->product_.product, product.product) == 0) return *store;
    stores->push_back(std::make_unique<Banks>(product));
    return *stores->back();
}

Banks::Banks(const BankProduct& product) : product_(product) {
    char path[kDataFolderBytes];
    if (GlobalPreferences::readRegistryStringAt(product_.keyPath, kPathValue, path, sizeof path) &&
        path[0] != '\0') {
        dataFolder_ = platform::toNativePath(path);
    } else {
        dataFolder_ = platform::defaultInstallFolder(product_.vendor) + product_.product;
    }
    dataFolder_ = platform::withTrailingSeparator(std::move(dataFolder_));
    dataFolder_ += platform::toNativePath(kDevicesFolder);
}

Banks::~Banks() = default;

std::string Banks::bankFilePath(int id) const {
    char name[64];
    std::snprintf(name, sizeof name, "%.3d.%.40sBanks", id, product_.product);
    return dataFolder_ + name;
}

// ---- Registration ----

void Banks::waitForRegistration() {
    std::unique_lock guard(registrationMutex_);
    registrationDone_.wait(guard, [this] { return !registering_.exchange(true); });
}

void Banks::endRegistration() {
    {
        // Cleared under the mutex, so a waiter between its test and its wait cannot miss it.
        std::lock_guard guard(registrationMutex_);
        registering_.store(false);
    }
    registrationDone_.notify_all();
}

void Banks::addInstance(BankPlug* plug, int id) {
    if (!plug) return;
    {
        std::lock_guard guard(registryMutex_);
        if (!findLocked(plug)) registry_.push_back({plug, -1, gNextSerial.fetch_add(1), 0});
    }
    waitForRegistration();
    registerLocked(id, plug);
    endRegistration();
}

void Banks::removeInstance(BankPlug* plug) {
    if (!plug) return;
    for (;;) {
        waitForRegistration();
        registerLocked(-1, plug);
        endRegistration();

        std::unique_lock guard(registryMutex_);
        const Registration* entry = findLocked(plug);
        if (!entry) return;
        const std::uint64_t serial = entry->serial;
        // Broadcast calls into the plug that this thread itself is inside cannot end before we
        // do.
        const auto own = broadcastCallsInto(serial);
        registryIdle_.wait(guard, [&] {
            const Registration* e = findSerialLocked(serial);
            return !e || e->calls <= own;
        });
        entry = findSerialLocked(serial);
        if (!entry) return;
        // Registered under an id again while we waited: leave that id first, or its list would
        // never be written.
        if (entry->id != -1) continue;
        std::erase_if(registry_, [&](const Registration& r) { return r.serial == serial; });
        return;
    }
}

bool Banks::registerPlug(int id, BankPlug* plug) {
    if (registering_.exchange(true)) return false;
    registerLocked(id, plug);
    endRegistration();
    return true;
}

// The body of a registration; the caller holds the registration flag.
void Banks::registerLocked(int id, BankPlug* plug) {
    const int newId = normalisedId(id);
    int oldId = -1;
    bool oldIdInUse = false;
    {
        std::lock_guard guard(registryMutex_);
        if (Registration* entry = findLocked(plug)) {
            oldId = entry->id;
            entry->id = newId;
        }
        if (oldId == newId) return;
        for (const Registration& r : registry_)
            if (r.id == oldId && r.plug != plug) oldIdInUse = true;
    }

    if (oldId >= 0 && !oldIdInUse) {
        saveBankFile(oldId);
        BankListPtr released;
        {
            const Section section(*this);
            released = std::move(lists_[static_cast<std::size_t>(oldId)]);
        }
        // The list is freed here, outside the lock, unless a transfer or an editor still holds
        // it; it lives as long as its last holder.
    }

    if (newId >= 0 && !getList(newId)) {
        // Only a registration installs lists, and registrations run one at a time, so the slot
        // is still empty when the (slow) load ends.
        BankListPtr list = loadList(newId, plug);
        const Section section(*this);
        lists_[static_cast<std::size_t>(newId)] = std::move(list);
    }
}

BankListPtr Banks::loadList(int id, BankPlug* plug) const {
    std::vector<std::uint8_t> bytes;
    switch (readWholeFile(bankFilePath(id).c_str(), bytes)) {
        case WholeFileRead::Missing:
            return factoryList(plug);
        case WholeFileRead::Read: {
            auto list = std::make_shared<BankList>();
            if (readBankFile(bytes.data(), bytes.size(), product_, *list)) return list;
            return nullptr;
        }
        case WholeFileRead::Failed:
            break;
    }
    // A file that is there but cannot be read or is not a bank file gives no list, so nothing
    // is written over it when the id is given up.
    return nullptr;
}

BankListPtr Banks::factoryList(BankPlug* plug) const {
    auto list = std::make_shared<BankList>();
    for (const BankFactoryBank& bank : product_.factoryBanks)
        list->emplace_back(bank.number, bank.name, product_.soundSlots, product_.performanceSlots);
    if (list->empty() || !plug || !product_.factoryResource) return list;
    const platform::ResourceView dump =
        platform::findModuleResource(product_.factoryResource, "syx");
    if (dump.found && dump.size > 0)
        plug->receiveSysexIntoBank(dump.data, dump.size, list->front());
    return list;
}

bool Banks::saveBankFile(int id) {
    const BankListPtr list = getList(id);
    if (!list) return false;
    // A thread that already holds the mark (an editor saving from inside its bank edit) has the
    // slots to itself.
    const bool ownsBusy = busyOwner_.load() == std::this_thread::get_id();
    if (!ownsBusy) waitForBusy();
    const std::string text = bankFileText(*list, product_);
    if (!ownsBusy) unlock();
    if (text.empty()) return false;
    return writeFileReplacing(bankFilePath(id).c_str(), text.data(), text.size());
}

Banks::Registration* Banks::findLocked(const BankPlug* plug) {
    for (Registration& r : registry_)
        if (r.plug == plug) return &r;
    return nullptr;
}

Banks::Registration* Banks::findSerialLocked(std::uint64_t serial) {
    for (Registration& r : registry_)
        if (r.serial == serial) return &r;
    return nullptr;
}

// ---- Lists ----

BankListPtr Banks::getList(int id) const {
    if (!validId(id)) return nullptr;
    const Section section(*this);
    return lists_[static_cast<std::size_t>(id)];
}

bool Banks::tryGetList(int id, BankListPtr& list) const {
    if (!tryEnter()) return false;
    list = validId(id) ? lists_[static_cast<std::size_t>(id)] : nullptr;
    leave();
    return true;
}

// ---- Locks of the slot contents ----

bool Banks::tryLock() {
    // Mark first, then look for transfers; a transfer counts itself first, then looks at the
    // mark (beginBankTransfer). In one total order of the two, at least one side sees the other,
    // so an editor and a transfer never both go on.
    if (busy_.testAndSet() != 0) return false;
    if (readers_.load() > 0) {
        busy_.testAndClear();
        return false;
    }
    busyOwner_.store(std::this_thread::get_id());
    return true;
}

void Banks::unlock() {
    busyOwner_.store(std::thread::id());
    busy_.testAndClear();
    busyReleases_.fetch_add(1);
    busyReleases_.notify_all();
}

// Takes the busy mark for reading slots, whatever transfers run: a transfer works only on the
// list of its own id, and its instance ends it before leaving the id (see removeInstance).
void Banks::waitForBusy() {
    for (;;) {
        // A release after this load changes the count, so the wait below cannot miss it.
        const std::uint32_t seen = busyReleases_.load();
        if (busy_.testAndSet() == 0) {
            busyOwner_.store(std::this_thread::get_id());
            return;
        }
        busyReleases_.wait(seen);
    }
}

BankTransferStart Banks::beginBankTransfer(int id, BankListPtr& list, BankTransferHold& hold) {
    hold.release();
    if (!validId(id)) return BankTransferStart::NoList;
    std::atomic<std::uint32_t>& claim = transferClaims_[static_cast<std::size_t>(id)];
    std::uint32_t token = nextClaimToken_.fetch_add(1) + 1;
    if (token == 0) token = nextClaimToken_.fetch_add(1) + 1;  // 0 marks a free claim
    std::uint32_t free = 0;
    if (!claim.compare_exchange_strong(free, token)) return BankTransferStart::Retry;
    readers_.fetch_add(1);
    BankListPtr held;
    const bool taken = !busy_.isSet() && tryGetList(id, held);
    if (taken && held) {
        list = std::move(held);
        hold = BankTransferHold([this, id, token] { endBankTransfer(id, token); });
        return BankTransferStart::Started;
    }
    readers_.fetch_sub(1);
    claim.store(0);
    return taken ? BankTransferStart::NoList : BankTransferStart::Retry;
}

void Banks::endBankTransfer(int id, std::uint32_t token) {
    if (!validId(id)) return;
    std::atomic<std::uint32_t>& claim = transferClaims_[static_cast<std::size_t>(id)];
    // Only the claim this token took; a later transfer's claim on the id stays.
    if (claim.compare_exchange_strong(token, 0)) readers_.fetch_sub(1);
}

// ---- Broadcasts ----

template <class Call>
void Banks::broadcast(const BankPlug* caller, int id, Call call) {
    if (!validId(id)) return;
    std::vector<std::uint64_t> targets;
    {
        std::lock_guard guard(registryMutex_);
        for (const Registration& r : registry_)
            if (r.plug != caller && r.id == id) targets.push_back(r.serial);
    }
    for (const std::uint64_t serial : targets) {
        BankPlug* plug = nullptr;
        {
            // A plug that left (or changed its id) since the list was taken is not called; one
            // that is being called cannot leave until the call is over.
            std::lock_guard guard(registryMutex_);
            Registration* entry = findSerialLocked(serial);
            if (!entry || entry->id != id) continue;
            ++entry->calls;
            plug = entry->plug;
        }
        {
            const BroadcastCall marked(serial);
            call(*plug);
        }
        {
            std::lock_guard guard(registryMutex_);
            if (Registration* entry = findSerialLocked(serial)) --entry->calls;
        }
        registryIdle_.notify_all();
    }
}

bool Banks::broadcastParameter(const BankPlug* plug, int id, float value) {
    broadcast(plug, id, [value](BankPlug& other) { other.setDumpInProgress(value); });
    return true;
}

bool Banks::broadcastBankRefresh(const BankPlug* plug, int id) {
    broadcast(plug, id, [](BankPlug& other) { other.requestEditorBankRefresh(); });
    return true;
}
