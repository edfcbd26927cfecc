/*
 * Fits a two-state strip to any button width by drawing fixed end caps and repeating the columns
 * between them, then sets a caption on top. The nTiledButton part cuts the strip into an upper off
 * face and a lower on face once, at construction, and supplies the drawing helpers. The controls
 * built on it choose face and caption from their value in draw, while their presses come from
 * their other base class or their own handlers. CGLContext and other contexts take separate paths
 * with different cap widths.
 */
#include "widgets/nTiledButton.h"

#include <algorithm>
#include <cmath>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "kit/gui/CFrame.h"
#include "widgets/DrawingServices.h"

namespace {

// One half of the strip as a face of its own: rows [top, top + height).
CDIB* cutFace(const CDIB* strip, int top, int height) {
    const int width = strip && strip->hasPixels() ? strip->getWidth() : 0;
    // Without a usable strip both measures are 0. The copy below then relies on an empty face
    // having no pixels, as strip may be null.
    if (width <= 0 || height <= 0) height = 0;
    auto* face = new CDIB(width, height, !(strip && strip->getNoAlpha()));
    if (face->hasPixels()) strip->copyRectTo(face, PixelRect{0, 0, width, height}, {0, top});
    face->setSnapToPixels(1);
    face->setSnapOutward(1);
    return face;
}

bool isSymbol(const char* text) {
    // In UTF-8 a first byte of 0x80 or more means a character outside ASCII; drawLabel gives such
    // captions the larger size. Where char is signed, a byte such as 0xE2 would be negative
    // without the cast and fail the test.
    return text && static_cast<unsigned char>(text[0]) >= 0x80;
}

}  // namespace

nTiledButton::nTiledButton(const CDIB* strip, const TrueTypeFont* font) : font(font) {
    // An odd height loses its last row: 41 rows give an off face of rows 0 to 19 and an on face of
    // rows 20 to 39.
    const int half = strip && strip->hasPixels() ? int(float(strip->getHeight()) * 0.5f) : 0;
    onFace = cutFace(strip, half, half);
    offFace = cutFace(strip, 0, half);
    ownsFaces = true;
}

nTiledButton::~nTiledButton() {
    StaticTextLabelCache::instance().releaseLocked(labelBitmap);
    if (ownsFaces) {
        delete onFace;
        delete offFace;
    }
}

CRect nTiledButton::captionRect(const CRect& viewSize) {
    CRect r = viewSize;
    r.bottom += 1.0f;
    return r;
}

void nTiledButton::drawTiled(CDrawContext* context, const CRect& rect, CDIB* face) const {
    if (!context || !face || !face->hasPixels()) return;
    const float L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // The negated comparisons also reject NaN. An infinite width must not pass, as the loops below
    // would not reach its end.
    if (!std::isfinite(L) || !std::isfinite(R) || !(R > L) || !(B > T)) return;
    const float faceWidth = float(face->getWidth());

    if (auto* gl = dynamic_cast<CGLContext*>(context)) {
        const float p = gl->getPixelScale();
        if (!(p > 0.0f) || !std::isfinite(p)) return;
        // One device pixel in points. At scale 2 it is 0.5, so a cap takes 2 points; a face 20
        // pixels wide has 12 middle columns.
        const float e = 1.0f / p;
        const float cap = 4.0f * e;  // 4 face pixels
        const int middle = int(faceWidth - 8.0f);
        // One face pixel per device pixel across (p texels per point), one face row per point
        // down; the source column is given in points, a quarter texel in so that rounding never
        // lands on the column to its left.
        auto piece = [&](float x0, float x1, int column) {
            gl->drawBitmapTexture(face, CRect(x0, T, x1, B),
                                  CPoint((float(column) + 0.25f) * e, 0.0f), p, 255, e);
        };
        // What is left to fill between the caps. The right cap comes off here, the left one only
        // if it is drawn. At scale 2, a button 30 points wide with a 20-pixel face leaves 26
        // points: four middle pieces of 6 and one of 2, and the right cap starts at 28.
        float g = (R - L) - cap;
        float x = L;
        if (!noLeftCap) {
            piece(x, x + cap, 0);
            x += cap;
            g -= cap;
        }
        if (middle > 0) {
            while (g > 0.0f) {
                const float w = std::min(g * p, float(middle)) * e;
                // A piece rounded down to nothing would leave g unchanged and the loop without an
                // end.
                if (!(w > 0.0f)) break;
                piece(x, x + w, 4);
                x += w;
                g -= w;
            }
        } else if (g > 0.0f) {
            x += g;  // no middle columns: the caps alone, at the two ends
        }
        // The right cap's source follows the middle, at column 16 of a 20-pixel face; without a
        // middle it is taken from column 4.
        piece(x, x + cap, 4 + std::max(middle, 0));
        return;
    }

    // Here the caps are 3 wide and everything is counted in points. A 20-pixel face has 14 middle
    // columns, and its right cap starts at column 17.
    const int middle = int(faceWidth - 6.0f);
    face->draw(context, CRect(L, T, L + 3.0f, B), CPoint(0.0f, 0.0f));
    float x = L + 3.0f;
    // The fraction is dropped: a button 50.5 wide gets n = 44, drawn as 14, 14, 14 and 2, and its
    // right cap ends at 50.
    int n = int((R - L) - 6.0f);
    if (middle > 0) {
        // Read once, so all middle pieces of this draw use the same hook. A piece the hook turns
        // down by returning false is drawn by the face itself.
        const BitmapDrawHook hook = bitmapDrawHook.load();
        while (n > 0) {
            const int w = std::min(n, middle);
            const CRect dest(x, T, x + float(w), B);
            const CPoint source(3.0f, 0.0f);
            if (!hook || !hook(face, context, dest, source)) face->draw(context, dest, source);
            x += float(w);
            n -= w;
        }
    } else if (n > 0) {
        x += float(n);
    }
    face->draw(context, CRect(x, T, x + 3.0f, B), CPoint(float(std::max(3 + middle, 0)), 0.0f));
}

std::uint32_t nTiledButton::labelColour(bool on) const {
    // The order decides: disabled hides learning, and learning hides the on and off colours.
    if (disabled) return kDisabledColour;
    if (midiLearn) return kMIDILearnColour;
    return on ? kOnColour : kOffColour;
}

void nTiledButton::drawLabel(CDrawContext* context, const CRect& rect, const char* text, bool on) {
    if (!context || !text) return;
    CRect r = rect;
    // Moving only the left edge shifts the centred text by half of it, 1 point to the right. The
    // bottom ends 2 points above the view's, as captionRect has added 1.
    r.left += 2.0f;
    r.bottom -= 3.0f;
    drawText(context, r, font, text, isSymbol(text) ? 16.0f : 9.0f, kTextCentre, true,
             labelColour(on), &labelBitmap);
}

// ---- tiledButton
// ---------------------------------------------------------------------------------

tiledButton::tiledButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const CDIB* strip, const char* text, const TrueTypeFont* font,
                         bool inverted, const char* onText)
    : CMovieButton(size, listener, tag, nullptr), nTiledButton(strip, font), inverted(inverted) {
    // A null caption stays unset rather than empty, which draw uses to tell whether there is one.
    if (text) this->text = text;
    if (onText) this->onText = onText;
}

tiledButton::~tiledButton() = default;

void tiledButton::draw(CDrawContext* context) {
    if (context) {
        // Inversion changes only the look: at value 0 an inverted button shows the on face, while
        // the press still works on the plain value.
        const float shown = inverted ? 1.0f - value : float(value);
        const bool on = shown != 0.0f;
        drawTiled(context, size, on ? onFace : offFace);
        // Without an on text the plain text serves both states; if that is unset too, only the
        // face is drawn.
        const std::optional<std::string>& caption = on && onText ? onText : text;
        if (caption) drawLabel(context, captionRect(size), caption->c_str(), on);
    }
    setDirty(false);
}

CMouseEventResult tiledButton::onMouseDown(CPoint&, const std::int32_t& buttons) {
    // A disabled button takes the press before any button is looked at, and kApple is turned away
    // before the left button can toggle.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (buttons & kApple) return kMouseEventNotImplemented;
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    const float before = value;
    // Swaps 0 and 1. A value of 0.5 stays 0.5, and is then reported only if the control is dirty.
    value = 1.0f - value;
    // Reported whenever the press changed the value, drawn or not yet.
    if (listener && (value != before || isDirty())) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool tiledButton::onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) {
    if (disabled) return false;
    return CMovieButton::onWheel(where, distance, buttons);
}

void tiledButton::forceRedraw() {
    setDirty(true);
    // Makes the old value differ from the current one, so that comparing the two shows a change:
    // -1 normally, 0 when the value is itself -1.
    setOldValue(value == -1.0f ? 0.0f : -1.0f);
}

void tiledButton::setDisabled(bool on) {
    nTiledButton::setDisabled(on);
    // The flag alters the caption colour while the value stays the same, so the redraw has to be
    // asked for.
    forceRedraw();
}

void tiledButton::setMIDILearn(bool on) {
    nTiledButton::setMIDILearn(on);
    forceRedraw();
}

tiledMSButton::tiledMSButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                             const CDIB* strip, const TrueTypeFont* font)
    : tiledButton(size, listener, tag, strip, nullptr, font, false, nullptr) {}

void tiledMSButton::draw(CDrawContext* context) {
    if (context) {
        // The face is the off one in both states, so the value shows only in the caption. The
        // toggling is inherited.
        drawTiled(context, size, offFace);
        drawLabel(context, captionRect(size), value != 0.0f ? "MS" : "LR", false);
    }
    setDirty(false);
}

// ---- tiledKickButton
// -----------------------------------------------------------------------------

tiledKickButton::tiledKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                                 const CDIB* strip, const char* text, const TrueTypeFont* font)
    : CKickButton(size, listener, tag, nullptr),
      nTiledButton(strip, font),
      text(text ? text : "") {}

tiledKickButton::~tiledKickButton() = default;

void tiledKickButton::draw(CDrawContext* context) {
    if (context) {
        const bool on = value != 0.0f;
        drawTiled(context, size, on ? onFace : offFace);
        // The constructor turns a null text into an empty string, so c_str() can be passed without
        // a test, unlike the optional captions of tiledButton.
        drawLabel(context, captionRect(size), text.c_str(), on);
    }
    setDirty(false);
}
