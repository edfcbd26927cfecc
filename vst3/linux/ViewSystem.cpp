#include "vst3/ViewSystem.h"

#include "vst3/HostRunLoop.h"

namespace Steinberg::Vst {

FIDString viewPlatformType() { return kPlatformTypeX11EmbedWindowID; }

std::unique_ptr<platform::RunLoop> makeViewLoop(IPlugFrame* plugFrame) {
    if (!plugFrame) return nullptr;
    FUnknownPtr<Linux::IRunLoop> loop(plugFrame);
    if (!loop) return nullptr;
    return std::make_unique<HostRunLoop>(loop.get());
}

}  // namespace Steinberg::Vst
