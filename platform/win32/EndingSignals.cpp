#include "platform/EndingSignals.h"

namespace platform {

// A Windows program with windows is ended through them (WM_CLOSE, the session's
// WM_QUERYENDSESSION); it gets no console control events to take over here.
EndingSignals::EndingSignals() = default;

EndingSignals::~EndingSignals() = default;

bool EndingSignals::take() {
    return false;
}

}  // namespace platform
