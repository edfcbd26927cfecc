#pragma once
// Pictures of what an OpenGL frame's render thread drew: the back buffer read before each swap.
// One capture at a time (it installs the views' process-wide before-swap hook). The render
// thread draws only when something changed: a test waits for renderSettled, then the last
// picture is what the screen shows.

#include <GL/gl.h>
// GL 1.2 names (BGRA pixels) that a GL 1.1 header lacks.
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "editor/CDIB.h"
#include "editor/OpenGLView.h"

namespace testsupport {

// The last frame's pixels, read before the swap (BGRA, top row first), and a count of frames.
class GlFrameCapture {
public:
    GlFrameCapture() {
        OpenGLView::setBeforeSwapHook([this](OpenGLView& view) {
            std::lock_guard guard(lock_);
            ++frames_;
            const CRect r = view.getViewSize();
            width_ = int(r.width());
            height_ = int(r.height());
            std::vector<std::uint8_t> rows(std::size_t(width_) * height_ * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
            pixels_.assign(rows.size(), 0);
            const std::size_t stride = std::size_t(width_) * 4;
            for (int y = 0; y < height_; ++y)
                std::copy_n(rows.data() + std::size_t(height_ - 1 - y) * stride, stride,
                            pixels_.data() + std::size_t(y) * stride);
        });
    }
    ~GlFrameCapture() { OpenGLView::setBeforeSwapHook({}); }

    std::uint64_t frames() {
        std::lock_guard guard(lock_);
        return frames_;
    }
    // The last captured picture as a CDIB (null before the first).
    std::unique_ptr<CDIB> picture() {
        std::lock_guard guard(lock_);
        if (pixels_.empty()) return nullptr;
        auto dib = std::make_unique<CDIB>(width_, height_, false);
        std::copy(pixels_.begin(), pixels_.end(), dib->getPixels());
        dib->setNoAlpha(true);
        return dib;
    }

private:
    std::mutex lock_;
    std::uint64_t frames_ = 0;
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

// A condition that holds once view's render thread has run a whole cycle since this call and a
// frame swapped since holds every change counted until the check (CView::changeCount), with no
// frame asked for: the picture then shows the tree as it is, and no further frame comes while
// nothing changes.
inline std::function<bool()> renderSettled(const OpenGLView& view) {
    const std::uint64_t cycles = view.idleCycles();
    return [&view, cycles] {
        return view.idleCycles() >= cycles + 2 && view.drawnUpTo(CView::changeCount());
    };
}

}  // namespace testsupport
