/*
 * Keeps one process-wide check function behind a mutex; the query answers false while none is
 * installed.
 */
#include "platform/ModalEnd.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex modalEndLock;
std::function<bool()> modalEndCheck;  // guarded by modalEndLock

}  // namespace

void setModalEndCheck(std::function<bool()> check) {
    std::lock_guard guard(modalEndLock);
    modalEndCheck = std::move(check);
}

bool modalEndRequested() {
    // Called on a copy, outside the lock, so the check may itself call setModalEndCheck without
    // deadlocking.
    std::function<bool()> check;
    {
        std::lock_guard guard(modalEndLock);
        check = modalEndCheck;
    }
    return check && check();
}

}  // namespace platform
