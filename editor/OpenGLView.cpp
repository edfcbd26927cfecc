#include "editor/OpenGLView.h"

#include <cstring>

// Filled in with the OpenGL view.

namespace {
OpenGLView::SwapHook& swapHook() {
    static OpenGLView::SwapHook hook;
    return hook;
}
}  // namespace

OpenGLView::OpenGLView(const CRect& size, std::int32_t samples) : CControl(size), sampleCount(samples) {}

OpenGLView::~OpenGLView() {
    stopRendering();
}

void OpenGLView::setViewSize(const CRect& rect, bool invalidate) {
    CControl::setViewSize(rect, invalidate);
}

bool OpenGLView::attached(CView* parent) {
    if (isAttached()) return false;
    CControl::attached(parent);
    contextReady = createContext();
    return contextReady;
}

bool OpenGLView::removed(CView* parent) {
    if (!isAttached()) return false;
    CControl::removed(parent);
    stopRendering();
    return true;
}

bool OpenGLView::isTypeOf(const char* name) const {
    return std::strcmp(name, "OpenGLView") == 0 || CControl::isTypeOf(name);
}

void OpenGLView::swapBuffers() {
    if (swapHook()) swapHook()(*this);
}

void OpenGLView::setWindowPosition(std::int32_t x, std::int32_t y) {
    windowX = x;
    windowY = y;
}

void OpenGLView::setVerticalOffset(float offset) {
    verticalOffset = offset;
}

void OpenGLView::renderNow() {}

bool OpenGLView::createContext() {
    return false;
}

bool OpenGLView::stopRendering() {
    stopThread();
    return true;
}

void OpenGLView::stopThread() {
    stopRequested.store(true);
    if (renderThread_.joinable()) renderThread_.join();
}

std::recursive_timed_mutex& OpenGLView::lock() {
    CFrame* frame = getFrame();
    (void)frame;
    return ownLock_;
}

void OpenGLView::setBeforeSwapHook(SwapHook hook) {
    swapHook() = std::move(hook);
}
