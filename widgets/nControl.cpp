/*
 * Gives a control its own background and canvas images and shows one composed from the other. A
 * draw has a fixed order: prepareCanvas resets the canvas from the background, a subclass may then
 * paint on it, and showCanvas puts it on screen. The image size is set at construction from the
 * rectangle given there.
 */
#include "widgets/nControl.h"

#include <algorithm>
#include <cstring>

namespace {

// Whole pixels of a side; a reversed or empty rectangle gives 0 (images without pixels).
std::int32_t wholePixels(float from, float to) {
    // The fraction is cut: 10 to 52.7 gives 42.
    return std::max<std::int32_t>(0, std::int32_t(to - from));
}

}  // namespace

// The images are sized from pixelWidth and pixelHeight, so those must stay declared before them in
// the class.
nControl::nControl(const CRect& size, CControlListener* listener, int tag)
    : CControl(size, listener, tag, nullptr),
      pixelRect(size),
      pixelWidth(wholePixels(size.left, size.right)),
      pixelHeight(wholePixels(size.top, size.bottom)),
      canvas(std::make_unique<CDIB>(pixelWidth, pixelHeight, true)),
      backgroundImage(std::make_unique<CDIB>(pixelWidth, pixelHeight, true)) {
    // One stride serves both images, which are created with the same size and arguments.
    stride = backgroundImage->getStride();
    // A size the images refuse leaves both without pixels: nothing is drawn then.
    if (backgroundImage->hasPixels())
        std::memset(backgroundImage->getPixels(), 0,
                    std::size_t(stride) * std::size_t(backgroundImage->getHeight()));
}

nControl::~nControl() = default;

void nControl::prepareCanvas() {
    if (!canvas->hasPixels() || !backgroundImage->hasPixels()) return;
    std::memcpy(canvas->getPixels(), backgroundImage->getPixels(),
                std::size_t(stride) * std::size_t(backgroundImage->getHeight()));
    canvas->setDirty(true);
}

void nControl::showCanvas(CDrawContext* context) {
    if (!context || !canvas->hasPixels()) return;
    canvas->draw(context, size);
}

void nControl::draw(CDrawContext* context) {
    prepareCanvas();
    showCanvas(context);
    setDirty(false);
}

CView* nControl::newCopy() const {
    // Built from the construction rectangle, not the current size, so the copy's images match
    // these and the byte count fits both.
    auto* copy = new nControl(pixelRect, listener, tag);
    copyControlStateTo(*copy);
    const std::size_t bytes =
        std::size_t(stride) * std::size_t(std::max(0, backgroundImage->getHeight()));
    if (bytes && copy->backgroundImage->hasPixels() && copy->canvas->hasPixels()) {
        std::memcpy(copy->backgroundImage->getPixels(), backgroundImage->getPixels(), bytes);
        std::memcpy(copy->canvas->getPixels(), canvas->getPixels(), bytes);
    }
    return copy;
}
