/*
 * Paints a rounded box, an optional edge bar and the caption of the current state, in that order,
 * so that bar and text lie over the face. The face is kept between draws. setViewSize and
 * setColours both leave a rectangle in pendingRect and raise sizePending; the next draw then drops
 * the face, gives the rectangle to the base class and builds a new face.
 */
#include "widgets/nStrokedTextValueButton.h"

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "widgets/DrawingServices.h"

namespace {

// The bar's kit colour word: red 0x16, green 0x48, blue 0x13.
constexpr std::uint32_t kBarColour = 0xff134816u;
constexpr float kBarHeight = 2.0f;

// 0xRRGGBB to an opaque kit colour word 0xFFBBGGRR.
std::uint32_t opaqueKitColour(std::uint32_t rgb) {
    // The mask removes any alpha before the swap: 0x8BAFC6 becomes 0xFFC6AF8B.
    return 0xFF000000u | swapRedBlue(rgb & 0xFFFFFFu);
}

}  // namespace

nStrokedTextValueButton::nStrokedTextValueButton(
    const CRect& size, CControlListener* listener, std::int32_t tag, const char* text,
    const char* onText, const TrueTypeFont* font, std::int32_t xOffset, std::int32_t alignment,
    std::uint32_t onColour, bool dualColour, bool toggleOff, std::int32_t cornerFlags,
    std::int32_t textOffset, std::uint32_t strokeColour, std::uint32_t fillColour,
    std::uint32_t otherColour, std::int32_t highlightBar, std::int32_t fontSize)
    : CTextValueButton(size, listener, tag, text, onText, font, false, xOffset, alignment, onColour,
                       dualColour, toggleOff, otherColour),
      cornerFlags(cornerFlags),
      strokeColour(strokeColour),
      fillColour(fillColour),
      textOffset(textOffset),
      pendingRect(size),
      fontSize(fontSize),
      highlightBar(highlightBar) {}

nStrokedTextValueButton::~nStrokedTextValueButton() = default;

void nStrokedTextValueButton::draw(CDrawContext* context) {
    bool resized = false;
    if (sizePending) {
        sizePending = false;
        faceBitmap.reset();
        // The base class is named outright because this class's own setViewSize would only store
        // the rectangle again and raise the flag once more.
        CTextValueButton::setViewSize(pendingRect, false);
        resized = true;
    }
    const float width = size.width(), height = size.height();
    if (context && width > 0.0f && height > 0.0f) {
        CRect r = size;
        // The face, the bar and the text all start from this shifted rectangle, so xOffset moves
        // them together while the view's size stays as it is.
        r.offset(float(xOffset), 0.0f);
        if (!faceBitmap)
            faceBitmap.reset(createRoundedFrameBitmap(context, width, height, 0.0f, fillColour,
                                                      strokeColour, cornerFlags));
        if (faceBitmap) faceBitmap->draw(context, r, CPoint());
        const bool on = value != 0.0f;
        if (highlightBar != 0 && on) {
            // The bar is placed in frame coordinates, unlike the face and the text, so the corner
            // is converted first and the width and height are laid off from there. A bar rectangle
            // from 10 to 30 then becomes 28 to 30 at the bottom, or 10 to 12 at the top.
            CPoint topLeft(r.left, r.top);
            localToFrame(topLeft);
            CRect bar(topLeft, r.width(), r.height());
            if (highlightBar == 1)
                bar.top = bar.bottom - kBarHeight;
            else
                bar.bottom = bar.top + kBarHeight;
            const CColor colour = CColor::fromUint32(kBarColour);
            oglDrawRect(context, bar, 1, colour, colour);
        }
        CRect textRect = r;
        textRect.bottom += float(textOffset);
        // A state without text leaves the box bare. The two states differ in colour and can differ
        // in text, so each has a label bitmap of its own.
        if (const char* t = stateText())
            drawText(context, textRect, font, t, float(fontSize), alignment, true,
                     on ? offColour : onColour, on ? &onLabelBitmap : &offLabelBitmap);
    }
    // A size applied here leaves the view dirty, so the new size is drawn in full.
    setDirty(resized);
}

bool nStrokedTextValueButton::checkUpdate(const CRect& update) const {
    return sizePending || update.rectOverlap(size);
}

void nStrokedTextValueButton::setViewSize(const CRect& rect, bool /*invalidate*/) {
    pendingRect = rect;
    sizePending = true;
}

void nStrokedTextValueButton::setColours(std::uint32_t stroke, std::uint32_t fill) {
    strokeColour = opaqueKitColour(stroke);
    fillColour = opaqueKitColour(fill);
    // Takes the resize path with the current size, because that is where draw drops the face and
    // makes one in the new colours.
    pendingRect = size;
    sizePending = true;
}

CView* nStrokedTextValueButton::newCopy() const {
    auto* copy = new nStrokedTextValueButton(
        size, listener, tag, nullptr, nullptr, font, xOffset, alignment, onColour, false, toggleOff,
        cornerFlags, textOffset, strokeColour, fillColour, offColour, highlightBar, fontSize);
    copyStateTo(*copy);
    // A size still waiting goes along, so the copy applies it at its own first draw. The face is
    // not shared; the copy builds its own.
    copy->pendingRect = pendingRect;
    copy->sizePending = sizePending;
    return copy;
}
