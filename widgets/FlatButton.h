#pragma once
// An on/off button drawn as a flat coloured box with a centred one-letter text: green faces for
// "S" (solo), orange-brown for anything else (mute). Faces are rebuilt at the draw after a
// resize; a disabled button ignores presses.

#include <cstdint>
#include <memory>
#include <string>

#include "faces/nCanDisable.h"
#include "faces/nCanLink.h"
#include "faces/nCanMIDILearn.h"
#include "kit/gui/CMovieButton.h"

class CDIB;
struct TrueTypeFont;

class FlatButton : public CMovieButton, public nCanDisable, public nCanMIDILearn, public nCanLink {
public:
    // The text is copied; the faces are built at once.
    FlatButton(const CRect& size, CControlListener* listener, std::int32_t tag, const char* text,
               const TrueTypeFont* font);
    // Gives the label bitmap back to the cache (under its lock).
    ~FlatButton() override;
    FlatButton(const FlatButton&) = delete;
    FlatButton& operator=(const FlatButton&) = delete;

    void draw(CDrawContext* context) override;
    // 3 while disabled, else the movie button's toggle.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Stores the size; the faces follow at the next draw.
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;

    // New faces of the view's size, filled with the off and on colours (0xAARRGGBB pixels) and
    // their corners shaded; the old ones stay when the view has no width or height.
    virtual void rebuildFaces();

    const CDIB* getOffFace() const { return offFace.get(); }
    const CDIB* getOnFace() const { return onFace.get(); }
    const std::string& getText() const { return text; }
    const TrueTypeFont* getFont() const { return font; }

private:
    std::unique_ptr<CDIB> offFace;
    std::unique_ptr<CDIB> onFace;
    CDIB* labelBitmap = nullptr;
    std::string text;
    const TrueTypeFont* font;
    bool sizeChanged = false;
};
