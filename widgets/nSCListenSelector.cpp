/*
 * Implements a three-state symbol button and an on/off tab. Both change value on mouse down,
 * inform the listener and draw according to value. Their text bitmaps are kept in member slots
 * that go back to the shared StaticTextLabelCache in the destructors. The tab also owns two
 * background images, one per state, which the first successful draw builds and later draws reuse.
 */
#include "widgets/nSCListenSelector.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/StaticTextLabelCache.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"

namespace {

constexpr std::uint32_t kSymbolColour = 0x5785A6u;
constexpr float kTextSize = 12.0f;
// U+0145, U+0146, U+0147 of the font's symbol range, for the states 0, 1 and 2.
constexpr const char* kListenSymbols[3] = {"\xC5\x85", "\xC5\x86", "\xC5\x87"};

// Any context that is not a CGLContext, a null one included, counts as one pixel per point.
float pixelScaleOf(CDrawContext* context) {
    const auto* gl = dynamic_cast<const CGLContext*>(context);
    return gl ? gl->getPixelScale() : 1.0f;
}

}  // namespace

// ---- listen selector ----------------------------------------------------------------------------

nSCListenSelector::nSCListenSelector(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, TrueTypeFont* font)
    : CControl(size, listener, tag, nullptr), font(font) {}

nSCListenSelector::~nSCListenSelector() {
    // The bitmap is handed back to the cache instead of being deleted here.
    StaticTextLabelCache::instance().releaseLocked(labelBitmap);
    labelBitmap = nullptr;
}

const char* nSCListenSelector::symbolFor(float v) {
    // The remainder in C++ keeps the sign of the dividend, hence the second step: -4 gives -1,
    // then 2, and 4 gives 1, then 4, then 1 again. The conversion to int cuts towards zero, so 1.9
    // shows the symbol of state 1.
    const int state = ((int(v) % 3) + 3) % 3;
    return kListenSymbols[state];
}

void nSCListenSelector::draw(CDrawContext* context) {
    ::drawText(context, size, font, symbolFor(value), kTextSize, kTextLeft, true, kSymbolColour,
               &labelBitmap);
    setDirty(false);
}

CMouseEventResult nSCListenSelector::onMouseDown(CPoint&, const std::int32_t& buttons) {
    if (!(buttons & (kLButton | kRButton | kApple))) return kMouseEventHandled;
    // The left button is tested first, so a left click combined with kApple still steps forward.
    int state = (buttons & kLButton) ? int(value) + 1 : int(value) - 1;
    // The wrap also brings stray values back into range: 2 steps forward to 0 and 0 steps back to
    // 2, while a value of 7 goes to 8 and then 0.
    if (state < 0) state = 2;
    if (state > 2) state = 0;
    value = float(state);
    // The begin and end calls must stay paired around the report so that it forms one complete
    // edit gesture.
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool nSCListenSelector::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nSCListenSelector") == 0) || CControl::isTypeOf(name);
}

CView* nSCListenSelector::newCopy() const {
    // The copy starts with an empty bitmap slot. Sharing the pointer would make both destructors
    // release the same bitmap.
    auto* copy = new nSCListenSelector(size, listener, tag, font);
    copy->value = value;
    return copy;
}

// ---- selector tab -------------------------------------------------------------------------------

selectorTab::selectorTab(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const char* caption, TrueTypeFont* font, std::int32_t side)
    : CControl(size, listener, tag, nullptr),
      side(side),
      caption(caption ? caption : ""),
      font(font) {}

selectorTab::~selectorTab() {
    auto& cache = StaticTextLabelCache::instance();
    // The cache itself serves as the lock, held once across both releases.
    std::lock_guard<StaticTextLabelCache> hold(cache);
    cache.release(captionBitmap);
    cache.release(symbolBitmap);
    captionBitmap = symbolBitmap = nullptr;
}

void selectorTab::draw(CDrawContext* context) {
    const float w = size.getWidth();
    const float h = size.getHeight();
    const float s = pixelScaleOf(context);
    // Built once and kept, so the image retains the size and pixel scale of that draw. If creation
    // returns null, the next draw tries again.
    if (!onImage) {
        onImage.reset(createRoundedFrameBitmap(context, w, h, 3.0f, 0x0D0D0Du, 0x1F1F1Fu, 2));
        if (onImage) {
            // The fill colour over the top edge, and over the top of the open side's edge.
            cdibDrawHLineAA(onImage.get(), s, w * s - s, 0.5f * s, s, 13, 13, 13, 1.0f);
            // Places the line half a point inside the edge: with w = 100 and s = 2, x is 199 for
            // side 0 and 1 for any other side.
            const float x = side == 0 ? (w - 0.5f) * s : 0.5f * s;
            cdibDrawVLineAA(onImage.get(), x, 0.0f, 3.0f * s, s, 13, 13, 13, 1.0f);
        }
    }
    // An empty tab gets no bitmap; the check before drawing the image copes with the null pointer.
    if (!offImage && w > 0.0f && h > 0.0f) {
        // The outline alone on transparent pixels (the shared frame routine reads a fill alpha
        // of 0 as opaque).
        const int pw = int(w * s), ph = int(h * s);
        offImage = std::make_unique<CDIB>(pw + 1, ph + 1, true);
        offImage->setScale(s);
        offImage->fill(0);
        drawRoundedShape(offImage.get(), float(pw), float(ph), float(int(3.0f * s)), 0.0f, 0x1F,
                         0x1F, 0x1F, 1.0f, 2, int(s));
        // Wiping the top 4 points, 8 rows at a scale of 2, removes the top edge and both upper
        // corners. The line drawn afterwards restores one side edge up to the top: the left one
        // for side 0, which is opposite to the edge treated in the on image.
        const int clearRows = int(4.0f * s);
        for (int y = 0; y < clearRows; ++y)
            for (int x = 0; x < offImage->getWidth(); ++x) offImage->setPixel(x, y, 0);
        const float x = side == 0 ? 0.5f * s : (w - 0.5f) * s;
        cdibDrawVLineAA(offImage.get(), x, 0.0f, 4.0f * s, s, 31, 31, 31, 1.0f);
    }
    const bool on = isOn();
    if (CDIB* image = on ? onImage.get() : offImage.get()) {
        image->setDirty(true);
        image->draw(context, size, CPoint(0, 0));
    }
    // The caption area is shifted while the symbol area below is inset: in a tab from 0 to 100 the
    // caption gets 14 to 114 and the right-aligned symbol 14 to 86.
    const CRect captionRect(size.left + 14.0f, size.top + 2.0f, size.right + 14.0f,
                            size.bottom + 2.0f);
    const CRect symbolRect(size.left + 14.0f, size.top + 2.0f, size.right - 14.0f,
                           size.bottom + 2.0f);
    ::drawText(context, captionRect, font, caption.c_str(), kTextSize, kTextLeft, true,
               on ? 0x848484u : 0x4A4A4Au, &captionBitmap);
    ::drawText(context, symbolRect, font, on ? "X" : "\xE2\x86\x92", on ? kTextSize : 11.0f,
               kTextRight, true, on ? kSymbolColour : 0x1D3950u, &symbolBitmap);
    setDirty(false);
}

CMouseEventResult selectorTab::onMouseDown(CPoint&, const std::int32_t&) {
    // Swaps 0 and 1 exactly. A value between them stays on, as 0.25 becomes 0.75, so callers
    // should store only 0 or 1.
    value = 1.0f - value;
    if (listener) listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool selectorTab::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "selectorTab") == 0) || CControl::isTypeOf(name);
}

CView* selectorTab::newCopy() const {
    // The copy gets no images or text bitmaps and builds its own when drawn.
    auto* copy = new selectorTab(size, listener, tag, caption.c_str(), font, side);
    copy->value = value;
    return copy;
}
