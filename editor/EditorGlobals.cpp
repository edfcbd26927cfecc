/*
 * Defines the process-wide settings as atomics and switches the two drawing hooks between null and
 * a remembered OpenGL pair, so replacing that pair changes nothing until setOpenGLHooks(true) runs
 * again.
 */
#include "editor/EditorGlobals.h"

#include "editor/OGLFrame.h"

std::atomic<float> largeTextSize{12.0f};
std::atomic<float> standardTextSize{11.0f};
std::atomic<float> smallTextSize{10.0f};
std::atomic<std::uint32_t> backgroundFillValue{0};

// kControl, kShift, kAlt until the first settings are applied.
std::atomic<std::int32_t> defaultValueModifier{32};
std::atomic<std::int32_t> fineModifier{16};
std::atomic<std::int32_t> linkModifier{64};

std::atomic<bool> useFrameFactory{false};
std::atomic<FrameFactoryHook> frameFactoryHook{nullptr};
std::atomic<BitmapDrawHook> bitmapDrawHook{nullptr};

// setOpenGLHooks never touches this flag, so an installed frame hook stays idle until the flag is
// set.
void enableFrameFactory() {
    useFrameFactory.store(true);
}

namespace {
// Kept apart from the public hooks so that a replacement survives switching OpenGL off.
std::atomic<FrameFactoryHook> openGLFrameFactory{&createOglFrame};
std::atomic<BitmapDrawHook> openGLBitmapDraw{&drawBitmapWithGL};
}  // namespace

void setOpenGLHooks(bool on) {
    frameFactoryHook.store(on ? openGLFrameFactory.load() : nullptr);
    bitmapDrawHook.store(on ? openGLBitmapDraw.load() : nullptr);
}

void setOpenGLHooks(FrameFactoryHook frameFactory, BitmapDrawHook bitmapDraw) {
    openGLFrameFactory.store(frameFactory ? frameFactory : &createOglFrame);
    openGLBitmapDraw.store(bitmapDraw ? bitmapDraw : &drawBitmapWithGL);
}
