/*
 * Swaps the Xft.dpi line in the root window's RESOURCE_MANAGER property on construction and puts
 * the earlier text back on destruction, over one connection held in between; without a display
 * both do nothing.
 */
#include "support/XftDpi.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace xtest {

XftDpi::XftDpi(std::optional<int> dpi) : display_(XOpenDisplay(nullptr)) {
    auto* display = static_cast<Display*>(display_);
    if (!display) return;
    if (const char* old = XResourceManagerString(display)) old_ = old;
    // Every other resource stays; only Xft.dpi changes.
    std::string text;
    if (old_) {
        std::size_t start = 0;
        while (start < old_->size()) {
            std::size_t end = old_->find('\n', start);
            if (end == std::string::npos) end = old_->size();
            const std::string line = old_->substr(start, end - start);
            // rfind from position 0 tests just the start of the line; blank lines are dropped.
            if (line.rfind("Xft.dpi:", 0) != 0 && !line.empty()) text += line + "\n";
            start = end + 1;
        }
    }
    if (dpi) text += "Xft.dpi:\t" + std::to_string(*dpi) + "\n";
    set(text);
}

XftDpi::~XftDpi() {
    auto* display = static_cast<Display*>(display_);
    if (!display) return;
    // Where there was no property before, it is deleted, not left behind empty.
    if (old_)
        set(*old_);
    else
        XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
    XSync(display, False);
    XCloseDisplay(display);
}

void XftDpi::set(const std::string& text) {
    auto* display = static_cast<Display*>(display_);
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    int(text.size()));
    // Makes the server take the change before a client that connects later reads it.
    XSync(display, False);
}

}  // namespace xtest
