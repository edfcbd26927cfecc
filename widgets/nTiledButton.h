#pragma once
// Buttons whose face is stretched from a small two-face strip: the pressed (or open) face is the
// strip's lower half, the released (or closed) face its upper half. A face is drawn at any width
// by repeating its middle columns between fixed left and right caps; a short caption in a
// TrueType font goes over it.
//
// Caption colours are 0xRRGGBB (opaque): disabled 0x8B3A0F, MIDI learn 0x489660, on 0xCCCCCC,
// else 0x87A7BF. A caption whose first byte is 0x80 or above is a symbol glyph and drawn at 16
// pixels, any other at 9.

#include <cstdint>
#include <optional>
#include <string>

#include "faces/nCanDisable.h"
#include "faces/nCanMIDILearn.h"
#include "kit/gui/CKickButton.h"
#include "kit/gui/CMovieButton.h"

class CDIB;
class CDrawContext;
struct CRect;
struct TrueTypeFont;

class nTiledButton : public nCanDisable, public nCanMIDILearn {
public:
    static constexpr std::uint32_t kDisabledColour = 0x8B3A0F;
    static constexpr std::uint32_t kMIDILearnColour = 0x489660;
    static constexpr std::uint32_t kOnColour = 0xCCCCCC;
    static constexpr std::uint32_t kOffColour = 0x87A7BF;

    // Cuts the faces from the strip (Ws x Hs pixels): each Ws x int(Hs / 2), both snapping flags
    // set. A null strip or one without pixels gives faces without pixels, which draw nothing.
    nTiledButton(const CDIB* strip, const TrueTypeFont* font);
    // Gives the caption bitmap back to the label cache (under its lock); deletes the faces when
    // it owns them.
    ~nTiledButton() override;
    nTiledButton(const nTiledButton&) = delete;
    nTiledButton& operator=(const nTiledButton&) = delete;

    // The face stretched over rect: caps of 3 pixels and middle pieces of at most (face width - 6)
    // pixels on a software context; on an OpenGL context caps of 4 face pixels and pieces of at
    // most (face width - 8) face pixels, one face pixel per device pixel across and the face's
    // height over the rectangle's. A face with no middle columns (narrower than 7 pixels, 9 on
    // OpenGL) gets its caps only; a face without pixels draws nothing.
    void drawTiled(CDrawContext* context, const CRect& rect, CDIB* face) const;
    // The caption centred in rect moved in by 2 on the left and 3 at the bottom, cached in the
    // caption slot. Nothing for a null text.
    void drawLabel(CDrawContext* context, const CRect& rect, const char* text, bool on);
    // The colour drawLabel uses.
    std::uint32_t labelColour(bool on) const;

    CDIB* getOnFace() const { return onFace; }
    CDIB* getOffFace() const { return offFace; }
    const TrueTypeFont* getFont() const { return font; }
    bool getNoLeftCap() const { return noLeftCap; }
    void setNoLeftCap(bool on) { noLeftCap = on; }

    // The caption rectangle every tiled control hands to drawLabel: the view's with its bottom
    // one pixel lower.
    static CRect captionRect(const CRect& viewSize);

protected:
    const TrueTypeFont* font;
    CDIB* onFace = nullptr;
    CDIB* offFace = nullptr;
    CDIB* labelBitmap = nullptr;
    bool noLeftCap = false;
    bool ownsFaces = false;
};

// An on/off button: the pressed face (with onText) while on, the released face (with text) while
// off; inverted swaps the faces, not the value.
class tiledButton : public CMovieButton, public nTiledButton {
public:
    // The texts are copied when given; either may be null.
    tiledButton(const CRect& size, CControlListener* listener, std::int32_t tag, const CDIB* strip,
                const char* text, const TrueTypeFont* font, bool inverted, const char* onText);
    ~tiledButton() override;

    void draw(CDrawContext* context) override;
    // 3 (nothing else) while disabled; 0 with the Apple modifier; 2 without the left button;
    // otherwise the value toggles inside an edit gesture and the listener hears of it.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // The kit's wheel switch, ignored while disabled (as presses are).
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    // Both store the flag and make the button redraw.
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;

    const std::optional<std::string>& getText() const { return text; }
    const std::optional<std::string>& getOnText() const { return onText; }
    bool isInverted() const { return inverted; }

protected:
    void forceRedraw();

    std::optional<std::string> text;
    std::optional<std::string> onText;
    bool inverted;
};

// The stereo-mode switch: always the released face, captioned "MS" while on and "LR" while off.
class tiledMSButton : public tiledButton {
public:
    tiledMSButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                  const CDIB* strip, const TrueTypeFont* font);
    void draw(CDrawContext* context) override;
};

// A momentary button (the kit's kick button's press rule) with a caption.
class tiledKickButton : public CKickButton, public nTiledButton {
public:
    // The text is copied (null gives an empty caption).
    tiledKickButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                    const CDIB* strip, const char* text, const TrueTypeFont* font);
    ~tiledKickButton() override;

    void draw(CDrawContext* context) override;

    const std::string& getText() const { return text; }

protected:
    std::string text;
};
