/*
 * Keeps one process-wide flag in an atomic, so any thread may read or set it without a lock.
 */
#include "vst3/ModuleState.h"

#include <atomic>

namespace Steinberg::Vst {

namespace {
std::atomic<bool> initialised{false};
}

bool moduleInitialised() {
    return initialised.load(std::memory_order_relaxed);
}

void setModuleInitialised(bool state) {
    initialised.store(state, std::memory_order_relaxed);
}

}  // namespace Steinberg::Vst
