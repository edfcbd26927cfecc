#include "platform/linux/X11Errors.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace platform {

namespace {

struct ErrorState {
    int trapped = 0;  // nesting depth of ErrorTrap
    int errors = 0;   // errors seen while trapped
};

std::mutex gErrorLock;
std::map<Display*, ErrorState> gDisplays;
XErrorHandler gPreviousHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    XErrorHandler previous = nullptr;
    {
        std::lock_guard guard(gErrorLock);
        auto it = gDisplays.find(display);
        if (it == gDisplays.end()) {
            previous = gPreviousHandler;
        } else if (it->second.trapped > 0) {
            ++it->second.errors;
            return 0;
        } else {
            char text[160];
            XGetErrorText(display, error->error_code, text, sizeof text);
            std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text,
                         error->request_code, error->minor_code, error->resourceid);
            return 0;
        }
    }
    // Another display's error goes to whoever handled errors before us (unlocked: that
    // handler may do anything).
    return previous ? previous(display, error) : 0;
}

// A lost connection: Xlib's default handler prints and ends the process. For our displays the
// connection's own exit handler takes over after this returns.
XIOErrorHandler gPreviousIoHandler = nullptr;

int onXIoError(Display* display) {
    XIOErrorHandler previous = nullptr;
    {
        std::lock_guard guard(gErrorLock);
        if (gDisplays.count(display)) return 0;
        previous = gPreviousIoHandler;
    }
    return previous ? previous(display) : 0;
}

}  // namespace

void registerDisplay(Display* display) {
    std::lock_guard guard(gErrorLock);
    if (gDisplays.empty()) {
        gPreviousHandler = XSetErrorHandler(onXError);
        gPreviousIoHandler = XSetIOErrorHandler(onXIoError);
    }
    gDisplays[display];
}

void unregisterDisplay(Display* display) {
    std::lock_guard guard(gErrorLock);
    gDisplays.erase(display);
    if (!gDisplays.empty()) return;
    // Put the old handlers back unless someone installed others after ours.
    XErrorHandler current = XSetErrorHandler(gPreviousHandler);
    if (current != onXError) XSetErrorHandler(current);
    XIOErrorHandler currentIo = XSetIOErrorHandler(gPreviousIoHandler);
    if (currentIo != onXIoError) XSetIOErrorHandler(currentIo);
    gPreviousHandler = nullptr;
    gPreviousIoHandler = nullptr;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    std::lock_guard guard(gErrorLock);
    ErrorState& state = gDisplays[display_];
    ++state.trapped;
    errorsBefore_ = state.errors;
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    std::lock_guard guard(gErrorLock);
    --gDisplays[display_].trapped;
}

bool ErrorTrap::failed() {
    XSync(display_, False);
    std::lock_guard guard(gErrorLock);
    return gDisplays[display_].errors != errorsBefore_;
}

}  // namespace platform
