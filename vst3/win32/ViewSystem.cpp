#include "vst3/ViewSystem.h"

namespace Steinberg::Vst {

FIDString viewPlatformType() { return kPlatformTypeHWND; }

std::unique_ptr<platform::RunLoop> makeViewLoop(IPlugFrame*) {
    // The host pumps this thread's messages; the loop's window timers arrive through it.
    return std::make_unique<platform::EventLoop>();
}

}  // namespace Steinberg::Vst
