#pragma once
// A shown top-level window of the test's own on the real display (the test run's Xvfb), on a
// connection of its own: what a host gives an editor or a frame to embed into.

#include <memory>
#include <string>

#include "platform/Window.h"

namespace xtest {

struct HostWindow {
    std::unique_ptr<platform::WindowConnection> connection;
    std::unique_ptr<platform::Window> window;  // null when the display refused it
};

// Opens the window at rect with this title, shows it and flushes; connection is null when no
// display answers.
inline HostWindow openHostWindow(const platform::WindowRect& rect, const std::string& title) {
    HostWindow host;
    host.connection = platform::openX11Connection();
    if (!host.connection) return host;
    platform::WindowOptions options;
    options.rect = rect;
    options.title = title;
    host.window = host.connection->createWindow(options);
    if (host.window) host.window->show();
    host.connection->flush();
    return host;
}

}  // namespace xtest
