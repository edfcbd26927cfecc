// The GL surface on WGL.

#include "platform/GlSurface.h"

namespace platform {

std::unique_ptr<GlSurface> createWglSurface() {
    return nullptr;
}

std::unique_ptr<GlSurface> createSystemGlSurface() {
    return createWglSurface();
}

}  // namespace platform
