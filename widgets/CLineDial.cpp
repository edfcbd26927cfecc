/*
 * Paints a knob as a grey arc with a white pointer line, computed point by point. Each draw starts
 * from a copy of the background image, so the previous pointer leaves no trace, and the finished
 * canvas is then drawn in one go.
 */
#include "widgets/CLineDial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/CDIB.h"

namespace {
constexpr float kDegree = 3.14159265358979f / 180.0f;
}

CLineDial::CLineDial(const CRect& size, CControlListener* listener, std::int32_t tag)
    : CKnob(size, listener, tag, nullptr, nullptr, CPoint(0, 0)),
      pixelWidth(std::max(0, int(size.getWidth()))),
      pixelHeight(std::max(0, int(size.getHeight()))),
      canvas(std::make_unique<CDIB>(pixelWidth, pixelHeight, true)),
      backgroundImage(std::make_unique<CDIB>(pixelWidth, pixelHeight, true)) {
    // One stride serves both images, since they are made with the same size and format; the row
    // copy in draw relies on that.
    stride = backgroundImage->getStride();
}

CLineDial::~CLineDial() = default;

void CLineDial::draw(CDrawContext* context) {
    if (context && canvas->hasPixels() && backgroundImage->hasPixels()) {
        std::memcpy(canvas->getPixels(), backgroundImage->getPixels(),
                    std::size_t(stride) * std::size_t(pixelHeight));
        // The two pixels taken off keep the arc inside the view: a width of 40 gives a radius of
        // 18.
        const float radius = size.getWidth() / 2.0f - 2.0f;
        const float cx = float(pixelWidth) / 2.0f;
        const float cy = float(pixelHeight) / 2.0f;
        // Angles run clockwise from straight down: 45 degrees is the lower left, 180 the top.
        for (int i = 0; i < 270; ++i) {
            const float a = float(i + 45) * kDegree;
            cdibBlendPointAA(canvas.get(), cx - std::sin(a) * radius, cy + std::cos(a) * radius,
                             128, 128, 128, 0, 0, 0);
        }
        // The value sweeps 270 degrees: 0 points to 45, 0.5 to 180, straight up, and 1 to 315, the
        // lower right.
        const float p = (value * 270.0f + 45.0f) * kDegree;
        const float sinP = std::sin(p);
        const float cosP = std::cos(p);
        for (int k = 0; float(k) < radius; ++k) {
            const float x = cx - sinP * float(k);
            const float y = cy + cosP * float(k);
            cdibBlendPointAA(canvas.get(), x, y, 255, 255, 255, 255, 255, 255);
            cdibBlendPointAA(canvas.get(), x + cosP, y - sinP, 64, 64, 64, 0, 0, 0);
            cdibBlendPointAA(canvas.get(), x - cosP, y + sinP, 64, 64, 64, 0, 0, 0);
        }
        canvas->setDirty(true);
        canvas->draw(context, size);
    }
    if (context) drawHighlight(context, size);
    setDirty(false);
}
