#pragma once
// Small faces and decorations drawn with the shared drawing routines: a grey pixel, a box by
// origin and size, two-state button faces, the glyph logo and the page decoration. Text colours
// are 0xAARRGGBB (alpha 0 opaque); face colours the kit's order.

#include <cstdint>
#include <memory>

class CDIB;
class CDrawContext;
struct CRect;
struct TrueTypeFont;

// The 1 x 1 rectangle at (x, y) in opaque grey (grey, grey, grey).
void drawGreyPixel(CDrawContext* context, float x, float y, int grey);
// The rectangle (x, y, x + width, y + height) in the context's fill colour.
void fillBoxAt(CDrawContext* context, float x, float y, float width, float height);

// What a button's text colour depends on, in order of precedence.
struct FaceState {
    bool disabled = false;
    bool learning = false;  // MIDI learn
    bool linked = false;
};

// A two-state text button: onText when value is not 0 and onText is not empty, else offText, at
// size 16, left aligned and vertically centred, drawn through slots[1] (on) or slots[0] (off).
// Answers the width drawn.
float drawTwoStateTextFace(CDrawContext* context, const CRect& rect, const TrueTypeFont* font,
                           float value, const char* onText, const char* offText,
                           const FaceState& state, CDIB* slots[2]);

// A two-state framed button: two rounded faces (radius 2, stroke 0x1F1F1F in kit order, all
// corners) filled black and in the button's colour, built at the first draw and whenever the
// size or colour changes; a colour of -1 draws no face. The text (size 9) is centred in the
// rectangle less its bottom pixel.
class TwoStateFramedFace {
public:
    TwoStateFramedFace() = default;
    ~TwoStateFramedFace();
    TwoStateFramedFace(const TwoStateFramedFace&) = delete;
    TwoStateFramedFace& operator=(const TwoStateFramedFace&) = delete;

    // colour: kit order, or -1 for none.
    void draw(CDrawContext* context, const CRect& rect, const TrueTypeFont* font, float value,
              const char* text, std::int64_t colour, const FaceState& state);

    CDIB* face(int which) const { return faces_[which].get(); }

private:
    std::unique_ptr<CDIB> faces_[2];
    float width_ = 0.0f, height_ = 0.0f;
    std::int64_t colour_ = -1;
    CDIB* slots_[2] = {};
};

// The logo of glyphs: the left 35.5 points white, the rest (30, 74, 106); U+0189 at size 90 in
// 0x1E4A6A and U+018A two points further right in 0x98C2E0, through slots[0] and slots[1].
void drawGlyphLogo(CDrawContext* context, const CRect& rect, const TrueTypeFont* font,
                   CDIB* slots[2]);

// The frame drawn over a page's background in its own coordinates (width and height in whole
// pixels): a translucent dark veil, grey side and bottom lines and shaded end pixels.
void drawPageDecoration(CDrawContext* context, int width, int height);
