#include "platform/WakeEvent.h"

#include <windows.h>

namespace platform {

namespace {
HANDLE eventOf(WaitHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}
}  // namespace

WakeEvent::WakeEvent() {
    // Manual reset: it stays raised, however often it is raised, until take().
    if (HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr))
        handle_ = reinterpret_cast<WaitHandle>(event);
}

WakeEvent::~WakeEvent() {
    if (valid()) ::CloseHandle(eventOf(handle_));
}

void WakeEvent::raise() {
    if (valid()) ::SetEvent(eventOf(handle_));
}

void WakeEvent::take() {
    if (valid()) ::ResetEvent(eventOf(handle_));
}

}  // namespace platform
