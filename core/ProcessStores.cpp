#include "core/ProcessStores.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Plain pointers with no destructors: this registry itself outlives every store.
std::mutex registryMutex;
std::vector<void (*)()>* releases = nullptr;  // guarded by registryMutex

}  // namespace

void registerProcessStore(void (*release)()) {
    if (release == nullptr) return;
    std::lock_guard guard(registryMutex);
    if (releases == nullptr) releases = new std::vector<void (*)()>;
    if (std::find(releases->begin(), releases->end(), release) == releases->end()) {
        releases->push_back(release);
    }
}

void releaseProcessStores() {
    std::vector<void (*)()>* taken = nullptr;
    {
        // Taken out first: a release takes its store's own lock, under which the store may
        // register itself (the other lock order).
        std::lock_guard guard(registryMutex);
        std::swap(taken, releases);
    }
    if (taken == nullptr) return;
    for (auto it = taken->rbegin(); it != taken->rend(); ++it) (*it)();
    delete taken;
}
