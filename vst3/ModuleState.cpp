#include "vst3/ModuleState.h"

#include <atomic>

namespace Steinberg::Vst {

namespace {
// Written by the host's entry-point thread, read by whichever thread asks for parameter
// information.
std::atomic<bool> initialised{false};
}  // namespace

bool moduleInitialised() {
    return initialised.load(std::memory_order_relaxed);
}

void setModuleInitialised(bool value) {
    initialised.store(value, std::memory_order_relaxed);
}

}  // namespace Steinberg::Vst
