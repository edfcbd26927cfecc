/*
 * Signals through an eventfd: raise() adds one to its counter, which makes the handle readable,
 * and take() reads it back to zero, so several raises before one take count as a single wake.
 */
#include "platform/WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

WakeEvent::WakeEvent() {
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd >= 0) handle_ = fd;
}

WakeEvent::~WakeEvent() {
    if (valid()) ::close(static_cast<int>(handle_));
}

void WakeEvent::raise() {
    if (!valid()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(handle_), &one, sizeof one);
}

void WakeEvent::take() {
    if (!valid()) return;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(static_cast<int>(handle_), &count, sizeof count);
}

}  // namespace platform
