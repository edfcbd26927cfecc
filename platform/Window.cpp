#include "platform/Window.h"

#include <mutex>

namespace platform {

namespace {
std::mutex factoryLock;
ConnectionFactory& factory() {
    static ConnectionFactory f;
    return f;
}
}  // namespace

void setConnectionFactory(ConnectionFactory f) {
    std::lock_guard guard(factoryLock);
    factory() = std::move(f);
}

std::unique_ptr<WindowConnection> openWindowConnection() {
    ConnectionFactory f;
    {
        std::lock_guard guard(factoryLock);
        f = factory();
    }
    return f ? f() : nullptr;
}

}  // namespace platform
