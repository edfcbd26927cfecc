/*
 * Draws small button faces and decorations through the kit's context and the shared text and frame
 * routines. The free functions keep no state of their own: callers that draw text pass in the
 * bitmap slots, one per state or glyph. TwoStateFramedFace owns its slots and two frame bitmaps,
 * which it rebuilds when its size or colour changes. Filling helpers change the context's fill
 * colour and do not restore it.
 */
#include "widgets/DrawingExtras.h"

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/StaticTextLabelCache.h"
#include "kit/gui/CDrawContext.h"
#include "widgets/DrawingServices.h"

namespace {

constexpr std::uint32_t kDisabledText = 0x8B3A0F;
constexpr std::uint32_t kLearnText = 0x489660;
constexpr std::uint32_t kLinkedText = 0x858132;

void fillRect(CDrawContext* context, const CRect& rect, const CColor& colour) {
    context->setFillColor(colour);
    context->drawRect(rect, kDrawFilled);
}

}  // namespace

// Grey is narrowed to eight bits, so values should lie in 0..255; 256 would wrap to 0.
void drawGreyPixel(CDrawContext* context, float x, float y, int grey) {
    if (!context) return;
    const auto g = std::uint8_t(grey);
    fillRect(context, CRect(x, y, x + 1, y + 1), CColor(g, g, g, 255));
}

// Uses whatever fill colour was set last, so set it just before the call; drawGreyPixel, for one,
// leaves its own grey behind.
void fillBoxAt(CDrawContext* context, float x, float y, float width, float height) {
    if (!context) return;
    context->drawRect(CRect(x, y, x + width, y + height), kDrawFilled);
}

float drawTwoStateTextFace(CDrawContext* context, const CRect& rect, const TrueTypeFont* font,
                           float value, const char* onText, const char* offText,
                           const FaceState& state, CDIB* slots[2]) {
    const bool on = value != 0.0f;
    // An empty onText changes the wording alone: the on state still uses its own colour and
    // slots[1].
    const char* text = on && onText && *onText ? onText : offText;
    std::uint32_t colour = on ? 0x848484u : 0x4A4A4Au;
    if (state.disabled)
        colour = kDisabledText;
    else if (state.learning)
        colour = kLearnText;
    else if (state.linked)
        colour = kLinkedText;
    return drawText(context, rect, font, text, 16.0f, kTextLeft, true, colour, &slots[on ? 1 : 0]);
}

TwoStateFramedFace::~TwoStateFramedFace() {
    // The text bitmaps go back through the shared label cache instead of being deleted here; the
    // frame bitmaps belong to the unique_ptrs.
    for (CDIB*& slot : slots_) StaticTextLabelCache::instance().releaseLocked(slot);
}

void TwoStateFramedFace::draw(CDrawContext* context, const CRect& rect, const TrueTypeFont* font,
                              float value, const char* text, std::int64_t colour,
                              const FaceState& state) {
    if (!context) return;
    const bool on = value != 0.0f;
    // The 64-bit type keeps -1 distinct from every 32-bit colour, including 0xFFFFFFFF. A draw
    // with -1 leaves the cached faces alone, so a later draw with the earlier size and colour
    // reuses them.
    if (colour != -1) {
        if (!faces_[0] || rect.width() != width_ || rect.height() != height_ || colour != colour_) {
            auto* gl = dynamic_cast<CGLContext*>(context);
            for (auto& face : faces_) {
                // The texture is released while the bitmap still exists, since the bitmap's
                // pointer identifies it to the context; resetting first would leave nothing to
                // pass.
                if (gl && face) gl->releaseTexture(face.get());
                face.reset();
            }
            faces_[0].reset(createRoundedFrameBitmap(context, rect.width(), rect.height(), 2.0f, 0,
                                                     0x1F1F1F, 3));
            faces_[1].reset(createRoundedFrameBitmap(context, rect.width(), rect.height(), 2.0f,
                                                     std::uint32_t(colour), 0x1F1F1F, 3));
            width_ = rect.width();
            height_ = rect.height();
            colour_ = colour;
        }
        if (CDIB* face = faces_[on ? 1 : 0].get()) face->draw(context, rect);
    }
    // Alpha 0 counts as opaque for text, so 0x000000 is solid black, readable on the coloured on
    // face, while the off text is grey on black.
    std::uint32_t textColour = on ? 0x000000u : 0x555555u;
    if (state.learning)
        textColour = on ? kLearnText : 0x356844u;
    else if (state.linked)
        textColour = kLinkedText;
    CRect textRect = rect;
    textRect.bottom -= 1.0f;
    drawText(context, textRect, font, text, 9.0f, kTextCentre, true, textColour,
             &slots_[on ? 1 : 0]);
}

void drawGlyphLogo(CDrawContext* context, const CRect& rect, const TrueTypeFont* font,
                   CDIB* slots[2]) {
    if (!context) return;
    fillRect(context, CRect(rect.left, rect.top, rect.left + 35.5f, rect.bottom),
             CColor(255, 255, 255, 255));
    fillRect(context, CRect(rect.left + 35.5f, rect.top, rect.right, rect.bottom),
             CColor(30, 74, 106, 255));
    // This colour equals the right panel's (30, 74, 106), so any part of the glyph reaching past
    // 35.5 points merges into the panel.
    drawText(context, rect, font, "\xC6\x89", 90.0f, kTextLeft, false, 0x1E4A6A, &slots[0]);
    CRect right = rect;
    right.offset(2.0f, 0.0f);
    drawText(context, right, font, "\xC6\x8A", 90.0f, kTextLeft, false, 0x98C2E0, &slots[1]);
}

void drawPageDecoration(CDrawContext* context, int width, int height) {
    if (!context) return;
    const float w = float(width), h = float(height);
    // The veil is half transparent and goes down first, so the opaque lines and pixels after it
    // keep their exact greys.
    context->setFillColor(CColor(18, 18, 18, 128));
    fillRectBlended(context, CRect(0, 0, w, h));
    const CColor line(65, 65, 65, 255);
    fillRect(context, CRect(5, 6, 6, h - 6), line);
    fillRect(context, CRect(w - 6, 6, w - 5, h - 6), line);
    fillRect(context, CRect(8, h - 5, w - 7, h - 4), line);
    // Six rows above each side line, which starts at y = 6, brighten from 51 to 64 and so lead
    // into the line's 65.
    static constexpr int kTop[6] = {51, 54, 58, 61, 63, 64};
    for (int i = 0; i < 6; ++i) {
        drawGreyPixel(context, 5, float(i), kTop[i]);
        drawGreyPixel(context, w - 6, float(i), kTop[i]);
    }
    // A 3 x 3 corner, row by row, mirrored on the right. It must follow the lines because it
    // overwrites their ends: with height 50, the side lines' last pixel, at y = 43, becomes 60.
    // Zeros are painted as opaque black, not skipped.
    static constexpr int kFoot[9] = {60, 0, 0, 34, 38, 0, 0, 36, 59};
    for (int q = 0; q < 3; ++q)
        for (int r = 0; r < 3; ++r) {
            drawGreyPixel(context, float(5 + r), h - 7 + float(q), kFoot[3 * q + r]);
            drawGreyPixel(context, w - 6 - float(r), h - 7 + float(q), kFoot[3 * q + r]);
        }
}
