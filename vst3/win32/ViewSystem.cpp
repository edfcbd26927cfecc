#include "vst3/ViewSystem.h"

namespace Steinberg::Vst {

FIDString viewPlatformType() {
    return kPlatformTypeHWND;
}

std::unique_ptr<platform::RunLoop> makeViewLoop(IPlugFrame*) {
    // The host pumps this thread's messages; the loop's window timers arrive through it.
    return std::make_unique<platform::EventLoop>();
}

std::unique_ptr<ViewEmbedding> embedInHostWindow(std::uintptr_t, int, int, platform::RunLoop*) {
    // A child window of the host's HWND is the editor's; the host tracks no child of its own.
    return nullptr;
}

}  // namespace Steinberg::Vst
