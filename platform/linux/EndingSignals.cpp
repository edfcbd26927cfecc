/*
 * Turns SIGINT, SIGTERM and SIGHUP into a descriptor that a loop can wait on, instead of letting
 * them end the process.
 */
#include "platform/EndingSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

namespace platform {

EndingSignals::EndingSignals() {
    // Blocked before any thread starts, so every thread leaves them to the descriptor.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    // Has to stay: a signal left unblocked would take its usual action instead of waiting for the
    // descriptor.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    const int fd = signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd >= 0) handle_ = fd;
}

EndingSignals::~EndingSignals() {
    if (handle_ != kNoWaitHandle) ::close(static_cast<int>(handle_));
}

bool EndingSignals::take() {
    if (handle_ == kNoWaitHandle) return false;
    bool arrived = false;
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so the read fails once nothing is pending; several signals
    // count as one arrival.
    while (::read(static_cast<int>(handle_), &info, sizeof info) == ssize_t(sizeof info))
        arrived = true;
    return arrived;
}

}  // namespace platform
