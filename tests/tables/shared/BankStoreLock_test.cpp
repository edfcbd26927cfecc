// The busy mark of the bank store as a reordering table takes it: a holder that lets go while
// the table waits hands it over; one that keeps it makes the table give up after its limit,
// holding nothing and releasing nothing of the holder's.

#include "tables/BankStoreLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "device/Banks.h"
#include "rack/RackBanks.h"
#include "support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;

TEST(BankStoreLock, GivesUpAfterItsLimitWithoutTouchingTheHoldersMark) {
    testsupport::IsolatedHome home;
    Banks store(tobrace::kBankProduct);
    ASSERT_TRUE(store.tryLock());  // another holder: the receiver, or another editor
    {
        BankStoreLock lock(&store, 20ms);
        EXPECT_FALSE(lock.owns());
    }
    EXPECT_FALSE(store.tryLock());  // still the holder's
    store.unlock();

    BankStoreLock none(nullptr);
    EXPECT_FALSE(none);
}

TEST(BankStoreLock, TakesTheStoreWhenTheHolderLetsGoAndReleasesItAtTheEnd) {
    testsupport::IsolatedHome home;
    Banks store(tobrace::kBankProduct);
    ASSERT_TRUE(store.tryLock());
    std::atomic<bool> started{false};
    std::thread holder([&] {
        while (!started.load()) std::this_thread::yield();
        std::this_thread::sleep_for(10ms);  // let the table wait a little
        store.unlock();
    });
    {
        started = true;
        BankStoreLock lock(&store, 60s);
        EXPECT_TRUE(lock.owns());
        EXPECT_FALSE(store.tryLock());  // held by the lock now
    }
    holder.join();
    ASSERT_TRUE(store.tryLock());  // released when the scope ended
    store.unlock();
}

}  // namespace
