#pragma once
// The bubble over a dragged fader that shows its value: a black box with a white outline and the
// value text centred in white. The editor's idle gives it the fader's tag, a rectangle (through
// setViewSize) and the value; it starts hidden and disabled (no mouse, no focus).
//
// A new rectangle only waits until the next draw, which applies it on the drawing side (the box
// image is remade for the new size). getViewSize on this class answers the waiting rectangle.

#include "widgets/CNameTTText.h"

class CDIB;

class SliderTooltip : public CNameTTText {
public:
    static constexpr float kMargin = 4.0f;

    // Tag -1, centred, the standard text size; then disabled, white, hidden.
    SliderTooltip(const CRect& size, CControlListener* listener, VGEditor* editor,
                  TrueTypeFont* font);
    ~SliderTooltip() override;

    // Applies a waiting rectangle, then draws the box and the text in the band from the top to
    // top + margin + text size.
    void draw(CDrawContext* context) override;
    // True while a rectangle waits, else whether the view meets the update rectangle.
    bool checkUpdate(const CRect& update) const override;
    // Keeps the rectangle until the next draw (and marks both places for redrawing).
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // Its own class name, "CControl" and "CView".
    bool isTypeOf(const char* name) const override;
    // The rectangle last given (the size the box will have from its next draw).
    const CRect& getViewSize() const { return pendingRect; }
    CRect& getViewSize(CRect& rect) const { return rect = pendingRect; }

    bool isResizePending() const { return resizePending; }

private:
    CDIB* backgroundImage = nullptr;
    float margin = kMargin;
    bool resizePending = false;
    CRect pendingRect;
};
