#pragma once
// The bank store's busy mark held by a table that rewrites records (a reorder by drag), for one
// scope. The mark is retried with short sleeps, not a spin, and given up after a limit: a bank
// transfer holds the store for many seconds, and the GUI thread must not freeze meanwhile. A
// lock that was not had changes nothing and is not given back.

#include <chrono>

class Banks;

class BankStoreLock {
public:
    static constexpr std::chrono::milliseconds kDefaultLimit{2000};

    // Tries the store's busy mark until it is had or `limit` has passed (a null store: never).
    explicit BankStoreLock(Banks* store, std::chrono::milliseconds limit = kDefaultLimit);
    ~BankStoreLock();
    BankStoreLock(const BankStoreLock&) = delete;
    BankStoreLock& operator=(const BankStoreLock&) = delete;

    bool owns() const { return store_ != nullptr; }
    explicit operator bool() const { return owns(); }

private:
    Banks* store_ = nullptr;  // set only while the mark is held
};
