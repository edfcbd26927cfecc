#include "platform/FineTimerResolution.h"

namespace platform {

// Nothing to ask for: the kernel's timers have the resolution already.
FineTimerResolution::FineTimerResolution() = default;
FineTimerResolution::~FineTimerResolution() = default;

}  // namespace platform
