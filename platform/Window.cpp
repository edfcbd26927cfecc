/*
 * Opens window connections through a replaceable process-wide factory, or the system's own when
 * none is set.
 */
#include "platform/Window.h"

#include <mutex>

namespace platform {

namespace {
std::mutex gFactoryLock;
ConnectionFactory gFactory;  // empty: openSystemConnection
}  // namespace

void setConnectionFactory(ConnectionFactory factory) {
    std::lock_guard guard(gFactoryLock);
    gFactory = std::move(factory);
}

std::unique_ptr<WindowConnection> openWindowConnection() {
    ConnectionFactory factory;
    {
        std::lock_guard guard(gFactoryLock);
        // Copied so that the factory runs without the lock held.
        factory = gFactory;
    }
    return factory ? factory() : openSystemConnection();
}

}  // namespace platform
