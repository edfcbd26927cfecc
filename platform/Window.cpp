#include "platform/Window.h"

#include <mutex>

namespace platform {

namespace {
std::mutex gFactoryLock;
ConnectionFactory gFactory;  // empty: openX11Connection
}  // namespace

void setConnectionFactory(ConnectionFactory factory) {
    std::lock_guard guard(gFactoryLock);
    gFactory = std::move(factory);
}

std::unique_ptr<WindowConnection> openWindowConnection() {
    ConnectionFactory factory;
    {
        std::lock_guard guard(gFactoryLock);
        factory = gFactory;
    }
    return factory ? factory() : openX11Connection();
}

}  // namespace platform
