/*
 * Picks who makes a GL surface and judges the strings a GL driver reports about itself. Surfaces
 * come from the installed factory, or from the system when none is set. The extension, version and
 * renderer checks are independent tests that take null as input, and the renderer check also
 * depends on a process-wide policy. The factory is guarded by a mutex, the policy is atomic.
 */
#include "platform/GlSurface.h"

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
GlSurfaceFactory gFactory;  // empty: createSystemGlSurface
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
        // Copied under the lock and called outside it, so a slow factory blocks nobody and one
        // that calls setGlSurfaceFactory does not deadlock.
        factory = gFactory;
    }
    return factory ? factory() : createSystemGlSurface();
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
        // Compares whole entries, so a name that is only the beginning of a longer entry does not
        // match.
        if (all.substr(pos, end - pos) == wanted) return true;
        pos = end;
    }
    return false;
}

bool glVersionAtLeast2(const char* version) {
    if (version == nullptr || !std::isdigit(static_cast<unsigned char>(version[0]))) return false;
    // strtol stops at the first dot: "4.6.0" reads as 4 and passes, "1.4" reads as 1 and fails.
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
    // A null renderer does not count as software, so it is accepted under every policy.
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
