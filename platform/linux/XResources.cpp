/*
 * Turns the Xft.dpi entry of an X resource string into a window scale, where 96 dpi is 1.0 and 144
 * dpi gives 1.5; a missing or unusable entry leaves 1.0.
 */
#include "platform/GlSurface.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

double windowScaleFromResources(const char* resources) {
    if (resources == nullptr) return 1.0;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (db == nullptr) return 1.0;
    double scale = 1.0;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        // The size of a string value counts its terminating zero, so strnlen cuts the text there,
        // and the copy is zero-terminated for strtod in either case.
        const std::string text(value.addr, strnlen(value.addr, value.size));
        char* stop = nullptr;
        const double dpi = std::strtod(text.c_str(), &stop);
        bool clean = stop != text.c_str();
        for (const char* p = stop; clean && *p; ++p)
            clean = std::isspace(static_cast<unsigned char>(*p)) != 0;
        // Nonsense (not a number, zero, negative, absurd) leaves the scale at 1.
        if (clean && dpi >= 24.0 && dpi <= 960.0) scale = dpi / 96.0;
    }
    XrmDestroyDatabase(db);
    return scale;
}

}  // namespace platform
