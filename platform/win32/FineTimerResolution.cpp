/*
 * Asks Windows for a one-millisecond timer period and ends that request only if granted.
 */
#include "platform/FineTimerResolution.h"

#include <windows.h>
#include <timeapi.h>

namespace platform {

FineTimerResolution::FineTimerResolution() : granted_(timeBeginPeriod(1) == TIMERR_NOERROR) {}

FineTimerResolution::~FineTimerResolution() {
    if (granted_) timeEndPeriod(1);
}

}  // namespace platform
