#include "platform/GlSurface.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

namespace {
std::mutex gFactoryLock;
GlSurfaceFactory gFactory;  // empty: createGlxSurface
std::atomic<SoftwareRasteriserPolicy> gSoftwarePolicy{SoftwareRasteriserPolicy::FromEnvironment};
}  // namespace

void setGlSurfaceFactory(GlSurfaceFactory factory) {
    std::lock_guard guard(gFactoryLock);
    gFactory = std::move(factory);
}

std::unique_ptr<GlSurface> createGlSurface() {
    GlSurfaceFactory factory;
    {
        std::lock_guard guard(gFactoryLock);
        factory = gFactory;
    }
    return factory ? factory() : createGlxSurface();
}

bool extensionListed(const char* list, const char* name) {
    if (list == nullptr || name == nullptr || *name == '\0') return false;
    std::string_view all(list);
    const std::string_view wanted(name);
    std::size_t pos = 0;
    while (pos < all.size()) {
        while (pos < all.size() && all[pos] == ' ') ++pos;
        std::size_t end = all.find(' ', pos);
        if (end == std::string_view::npos) end = all.size();
        if (all.substr(pos, end - pos) == wanted) return true;
        pos = end;
    }
    return false;
}

double windowScaleFromResources(const char* resources) {
    if (resources == nullptr) return 1.0;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (db == nullptr) return 1.0;
    double scale = 1.0;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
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

bool glVersionAtLeast2(const char* version) {
    if (version == nullptr || !std::isdigit(static_cast<unsigned char>(version[0]))) return false;
    return std::strtol(version, nullptr, 10) >= 2;
}

bool isSoftwareRasteriser(const char* renderer) {
    if (renderer == nullptr) return false;
    std::string lower(renderer);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

bool glRendererAccepted(const char* renderer) {
    if (!isSoftwareRasteriser(renderer)) return true;
    switch (gSoftwarePolicy.load()) {
        case SoftwareRasteriserPolicy::Refuse:
            return false;
        case SoftwareRasteriserPolicy::Allow:
            return true;
        case SoftwareRasteriserPolicy::FromEnvironment:
            break;
    }
    const char* allow = std::getenv("QV_GL_ALLOW_SOFTWARE_RASTERISER");
    return allow != nullptr && std::strcmp(allow, "1") == 0;
}

void setSoftwareRasteriserPolicy(SoftwareRasteriserPolicy policy) {
    gSoftwarePolicy.store(policy);
}

}  // namespace platform
