/*
 * Polls for the store's mark and remembers the store only on success, so the destructor gives back
 * exactly what was taken.
 */
#include "tables/BankStoreLock.h"

#include <thread>

#include "device/Banks.h"

BankStoreLock::BankStoreLock(Banks* store, std::chrono::milliseconds limit) {
    if (!store) return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (store->tryLock()) {
            store_ = store;
            return;
        }
        // Checked after the attempt, so even a zero limit tries once.
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

BankStoreLock::~BankStoreLock() {
    if (store_) store_->unlock();
}
