/*
 * Draws a row of equally wide buttons, lights the one whose index equals value, and turns a left
 * click into such an index. setViewSize only stores the rectangle; the next draw applies it and
 * remakes the two face bitmaps, which all buttons share. Until then clicks are still measured
 * against the old size. Label bitmaps are kept in one slot per button and go back to the shared
 * cache on destruction.
 */
#include "widgets/QorSelectorButtonStrip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/StaticTextLabelCache.h"
#include "widgets/DrawingServices.h"

namespace {
// The lit button's bar, kit order (red in the low byte): a dark green, opaque.
constexpr std::uint32_t kBarColour = 0xFF134816u;
constexpr float kBarHeight = 2.0f;
}  // namespace

QorSelectorButtonStrip::QorSelectorButtonStrip(
    const CRect& size, CControlListener* listener, std::int32_t tag, std::int32_t buttonCount,
    const char* labelText, const TrueTypeFont* font, std::uint32_t onTextColour,
    std::uint32_t offTextColour, std::uint32_t offFaceColour, std::int32_t highlightMode,
    std::int32_t fontSize, float labelOffset, std::uint32_t onFaceColour)
    : CControl(size, listener, tag, nullptr),
      labelBitmaps(std::size_t(std::max(0, buttonCount)), nullptr),
      buttonCount(std::max(0, buttonCount)),
      fontSize(fontSize),
      onTextColour(onTextColour),
      offTextColour(offTextColour),
      offFaceColour(offFaceColour),
      onFaceColour(onFaceColour),
      highlightMode(highlightMode),
      pendingSize(size),
      labels(std::size_t(std::max(0, buttonCount))),
      font(font),
      labelOffset(labelOffset) {
    if (labelText) {
        // this-> selects the member, already raised to at least 0, over the raw parameter. The
        // copy relies on getting no more pieces than there are buttons; with fewer, the remaining
        // labels stay empty.
        const std::vector<std::string> pieces = splitTextLines(labelText, this->buttonCount);
        std::copy(pieces.begin(), pieces.end(), labels.begin());
    }
}

QorSelectorButtonStrip::~QorSelectorButtonStrip() {
    for (CDIB*& slot : labelBitmaps) StaticTextLabelCache::instance().releaseLocked(slot);
}

std::uint32_t QorSelectorButtonStrip::faceFill(std::uint32_t colour) {
    // Swaps the lowest and third bytes, keeps the second and forces the top one to FF: 0x123456
    // becomes 0xFF563412.
    return ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | 0xFF000000u;
}

void QorSelectorButtonStrip::draw(CDrawContext* context) {
    if (sizePending) {
        sizePending = false;
        // The faces were made for the old button width and height, so both must go before the new
        // size is used.
        offFace.reset();
        onFace.reset();
        // The qualified call matters: this class's own setViewSize would only store the rectangle
        // and raise sizePending again.
        CControl::setViewSize(pendingSize, false);
        setDirty(true);
    }
    const float width = size.width(), height = size.height();
    if (!context || width <= 0.0f || height <= 0.0f || buttonCount <= 0) {
        setDirty(false);
        return;
    }
    // A width of 200 with 4 buttons gives 50 each. Button 1 then runs from 51 to 99, one unit in
    // from either side, which matches the face bitmap's width of 48.
    const float bw = width / float(buttonCount);
    if (!offFace) {
        const std::uint32_t k = faceFill(offFaceColour);
        offFace.reset(createRoundedFrameBitmap(context, bw - 2.0f, height, 0.0f, k, k, 3));
    }
    if (!onFace) {
        const std::uint32_t k = faceFill(onFaceColour);
        onFace.reset(createRoundedFrameBitmap(context, bw - 2.0f, height, 0.0f, k, k, 3));
    }
    for (std::int32_t i = 0; i < buttonCount; ++i) {
        // The match is exact, so a value such as 1.5 lights no button.
        const bool lit = value == float(i);
        CRect r(size.left + float(i) * bw + 1.0f, size.top, size.left + float(i + 1) * bw - 1.0f,
                size.bottom);
        if (CDIB* face = lit ? onFace.get() : offFace.get()) face->draw(context, r);
        if (lit && highlightMode >= 0) {
            // The bar is drawn in frame coordinates, unlike the face and the label, which use r.
            // Mode 1 puts it along the top, any other non-negative mode along the bottom, and a
            // negative mode draws none.
            CPoint topLeft(r.left, r.top);
            localToFrame(topLeft);
            CRect inFrame(topLeft, r.width(), r.height());
            CRect bar = inFrame;
            if (highlightMode == 1)
                bar.bottom = bar.top + kBarHeight;
            else
                bar.top = bar.bottom - kBarHeight;
            const CColor barColour(
                std::uint8_t(kBarColour & 0xFFu), std::uint8_t((kBarColour >> 8) & 0xFFu),
                std::uint8_t((kBarColour >> 16) & 0xFFu), std::uint8_t((kBarColour >> 24) & 0xFFu));
            oglDrawRect(context, bar, 1, barColour, barColour);
        }
        CRect labelRect = r;
        labelRect.offset(0.0f, labelOffset);
        drawText(context, labelRect, font, labels[std::size_t(i)].c_str(), float(fontSize),
                 kTextCentre, true, lit ? onTextColour : offTextColour,
                 &labelBitmaps[std::size_t(i)]);
    }
    setOldValue(value);
    setDirty(false);
}

bool QorSelectorButtonStrip::checkUpdate(const CRect& update) const {
    // While a resize waits, size still holds the old rectangle. Testing against it could skip the
    // very draw that applies the new one.
    if (sizePending) return true;
    return update.left <= size.right && size.left <= update.right && update.top <= size.bottom &&
           size.top <= update.bottom;
}

CMouseEventResult QorSelectorButtonStrip::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    const float width = size.width();
    if (!(buttons & kLButton) || width <= 0.0f || buttonCount <= 0) return kMouseEventNotHandled;
    const float n = float(buttonCount);
    // At a width of 200 with 4 buttons, a click 120 from the left gives 2.4 and so button 2. A
    // click on the right edge gives 4, which the upper limit brings back to 3.
    const float at = std::min(std::max(0.0f, (where.x - size.left) * n / width), n - 1.0f);
    value = std::floor(at);
    beginEdit();
    // The listener hears of the click only if isDirty holds after value is set; beginEdit and
    // endEdit run either way.
    if (isDirty() && listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void QorSelectorButtonStrip::setViewSize(const CRect& rect, bool /*invalidate*/) {
    pendingSize = rect;
    sizePending = true;
}

bool QorSelectorButtonStrip::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "QorSelectorButtonStrip") == 0) || CControl::isTypeOf(name);
}

CView* QorSelectorButtonStrip::newCopy() const {
    // The copy shares no face or label bitmap with this strip: it makes its own at its first draw.
    auto* copy = new QorSelectorButtonStrip(size, listener, tag, buttonCount, nullptr, font,
                                            onTextColour, offTextColour, offFaceColour,
                                            highlightMode, fontSize, labelOffset, onFaceColour);
    // The constructor was given no label text, so the split labels are copied here; both vectors
    // have one entry per button.
    copy->labels = labels;
    // A copy taken between setViewSize and the next draw carries the waiting size along and
    // applies it at its own first draw.
    copy->pendingSize = pendingSize;
    copy->sizePending = sizePending;
    copyControlStateTo(*copy);
    return copy;
}
