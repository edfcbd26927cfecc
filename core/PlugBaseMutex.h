#pragma once
// A recursive critical section owned by an object; derived classes enter and leave it directly.
// Also usable with std::lock_guard / std::unique_lock.

#include <mutex>

class PlugBaseMutex {
public:
    PlugBaseMutex() = default;
    virtual ~PlugBaseMutex() = default;
    PlugBaseMutex(const PlugBaseMutex&) = delete;
    PlugBaseMutex& operator=(const PlugBaseMutex&) = delete;

    void enter() const { mutex_.lock(); }
    bool tryEnter() const { return mutex_.try_lock(); }
    void leave() const { mutex_.unlock(); }

    void lock() const { enter(); }
    bool try_lock() const { return tryEnter(); }
    void unlock() const { leave(); }

private:
    mutable std::recursive_mutex mutex_;
};
