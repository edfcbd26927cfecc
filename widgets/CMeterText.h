#pragma once
// A one-line readout in the pixel font, centred in the view, drawn only on an OpenGL context
// (other contexts draw nothing). While the left button is held on it the readout is frozen:
// values set meanwhile are dropped. The owner writes the text.

#include <cstdint>
#include <memory>
#include <string>

#include "kit/gui/CControl.h"

class CDIB;
class StripFont;

class CMeterText : public CControl {
public:
    // The most bytes of text kept (a longer text is cut between whole UTF-8 characters).
    static constexpr std::size_t kMaxTextBytes = 15;

    // No listener, no background, value 0, not held, empty text. The font is built from the
    // strip (not owned; it must outlive the readout and its copies).
    CMeterText(const CRect& size, std::int32_t tag, const CDIB* fontStrip);
    ~CMeterText() override;

    // The text in white, centred by the pixel font's width, 7-pixel glyphs centred vertically.
    void draw(CDrawContext* context) override;
    // held := the left button is among the buttons. Result 1.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // held := false. Result 1.
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    // Its own font over the same strip, the same text and control fields, not held.
    CView* newCopy() const override;
    // Stored only while not held; no clamping, no redraw.
    void setValue(float newValue) override;

    // The first kMaxTextBytes bytes of text (null: empty), cut on a character boundary.
    void setText(const char* newText);
    const std::string& getText() const { return text; }
    bool isHeld() const { return held; }
    const StripFont& getFont() const { return *font; }
    const CDIB* getStrip() const { return strip; }

private:
    const CDIB* strip;
    std::unique_ptr<StripFont> font;
    bool held = false;
    std::string text;
};
