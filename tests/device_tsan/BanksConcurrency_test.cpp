// The bank store under threads: instances come and go and change ids (GUI threads of several
// hosts) while broadcasts, bank transfers, editors and readers run. Run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/GlobalPreferences.h"
#include "device/BankTestPlug.h"
#include "device/Banks.h"
#include "rack/RackBanks.h"
#include "support/TestEnvironment.h"

namespace {

using testsupport::BankTestPlug;

// Four host threads take their own plugs through add, move and remove on one store, while four
// workers broadcast, transfer, edit and read lists over the same ids until the hosts are done. The
// store and the plug array are shared by reference and outlive the threads, which are joined
// before the final checks. Those checks rely on every plug having left by then.
constexpr int kIds = 3;

TEST(BanksConcurrency, RegistrationBroadcastsTransfersAndEditsNeverMeetAFreedPlugOrList) {
    testsupport::IsolatedHome home;
    const std::string root = home.home() + "/Tobrace";
    std::filesystem::create_directories(root + "/Data/Devices");
    // Written before the store is constructed, so whenever the store reads its path it finds the
    // folder inside the isolated home.
    GlobalPreferences::writeRegistryStringAt(tobrace::kBankProduct.keyPath, "Path", root.c_str());
    Banks store(tobrace::kBankProduct);

    constexpr int kHosts = 4;
    constexpr int kPlugsPerHost = 2;
    constexpr int kRounds = 40;
    std::array<BankTestPlug, kHosts * kPlugsPerHost> plugs;
    std::atomic<bool> stop{false};
    std::atomic<int> transfers{0};
    std::atomic<int> edits{0};

    std::vector<std::thread> hosts;
    for (int h = 0; h < kHosts; ++h) {
        // h is captured by value because the loop goes on changing it while the thread runs.
        hosts.emplace_back([&, h] {
            for (int round = 0; round < kRounds; ++round) {
                for (int k = 0; k < kPlugsPerHost; ++k) {
                    // Each host has its own pair of plugs: host 2 uses 4 and 5.
                    BankTestPlug& plug = plugs[static_cast<std::size_t>(h * kPlugsPerHost + k)];
                    // Set before the add and cleared only after the removal, so the flag covers
                    // the whole time the store can hold the pointer.
                    plug.registered = true;
                    store.addInstance(&plug, (round + k) % kIds);
                }
                for (int k = 0; k < kPlugsPerHost; ++k) {
                    BankTestPlug& plug = plugs[static_cast<std::size_t>(h * kPlugsPerHost + k)];
                    // The state-change path: refused while another registration runs.
                    while (!store.registerPlug((round + k + 1) % kIds, &plug))
                        std::this_thread::yield();
                }
                for (int k = 0; k < kPlugsPerHost; ++k) {
                    BankTestPlug& plug = plugs[static_cast<std::size_t>(h * kPlugsPerHost + k)];
                    store.removeInstance(&plug);
                    plug.registered = false;
                }
            }
        });
    }

    std::vector<std::thread> workers;
    workers.emplace_back([&] {  // transfer finished / bank change broadcasts
        for (int n = 0; !stop; ++n) {
            // Plug 0 is named here even while its host is adding or removing it.
            EXPECT_TRUE(store.broadcastParameter(&plugs[0], n % kIds, float(n % 2)));
            EXPECT_TRUE(store.broadcastBankRefresh(nullptr, n % kIds));
        }
    });
    workers.emplace_back([&] {  // a bank transfer reading its held list
        for (int n = 0; !stop; ++n) {
            BankListPtr list;
            BankTransferHold hold;
            if (store.beginBankTransfer(n % kIds, list, hold) == BankTransferStart::Started) {
                std::size_t filled = 0;
                for (const Bank& bank : *list)
                    for (const BankSound& sound : bank.sounds) filled += sound.data.size();
                (void)filled;
                hold.release();
                ++transfers;
            }
        }
    });
    workers.emplace_back([&] {  // an editor (or the receiver) changing slots
        for (int n = 0; !stop; ++n) {
            if (!store.tryLock()) {
                std::this_thread::yield();
                continue;
            }
            // The list is null while the id has no instance; the unlock below must run in that
            // case too.
            if (const BankListPtr list = store.getList(n % kIds)) {
                BankSound& slot = (*list)[0].sounds[static_cast<std::size_t>(n % 128)];
                slot.name = "Edit " + std::to_string(n);
                // The length cycles through 0 to 6, so slots are emptied as well as filled: n = 7
                // clears slot 7, n = 9 puts two bytes of 9 in slot 9.
                slot.data.assign(static_cast<std::size_t>(n % 7), std::uint8_t(n));
                ++edits;
            }
            store.unlock();
        }
    });
    workers.emplace_back([&] {  // displays copying lists
        for (int n = 0; !stop; ++n) {
            BankListPtr list = store.getList(n % kIds);
            if (store.tryGetList((n + 1) % kIds, list) && list) (void)list->size();
        }
    });

    // Hosts are joined first, so the workers keep running through every registration round.
    for (std::thread& t : hosts) t.join();
    stop = true;
    for (std::thread& t : workers) t.join();

    RecordProperty("transfers", transfers.load());
    RecordProperty("edits", edits.load());
    for (const BankTestPlug& plug : plugs) EXPECT_EQ(plug.callsWhileGone, 0);
    // Every instance left: no list is held, each id's list was written, nobody is reached.
    for (int id = 0; id < kIds; ++id) {
        EXPECT_EQ(store.getList(id), nullptr);
        EXPECT_TRUE(std::filesystem::exists(store.bankFilePath(id)));
    }
    // The counter still includes calls from the threaded part, so it is compared with a snapshot,
    // not zero.
    const int before = plugs[1].refreshRequests;
    store.broadcastBankRefresh(nullptr, 0);
    EXPECT_EQ(plugs[1].refreshRequests, before);
    EXPECT_TRUE(store.tryLock());
    store.unlock();
}

}  // namespace
