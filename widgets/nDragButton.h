#pragma once
// A stroked text kick button that is also a drag source: press it and move the pointer more than
// 3 pixels and it drags what its provider puts into a drop source, showing its text under the
// pointer. A click reports 0 to the listener, a drag that ran reports -1.

#include <cstdint>

#include "widgets/nStrokedTTKickButton.h"

class CDropSource;

// Supplies the data of a drag. The drag starts only when the source holds at least one entry
// after the call.
class DragDataProvider {
public:
    virtual ~DragDataProvider() = default;
    virtual void provideDropData(CDropSource* source) = 0;
};

class nDragButton : public nStrokedTTKickButton {
public:
    // strokeColour and fillColour kit colour words (opaque); the text is drawn in 0xFF8BAFC6; no
    // right-click tag and no report at the press. The provider is not owned and may be null (no
    // drag is ever attempted then).
    nDragButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                const TrueTypeFont* font, const char* text, std::uint32_t strokeColour,
                std::uint32_t fillColour, std::int32_t textOffset, float fontSize,
                DragDataProvider* provider);

    // Takes the OpenGL context's drawing scale for the drag image, then draws as the base.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // A release after the button's own press: one report of 0 when the left button is released
    // inside, and the edit gesture closes. A release without a press of its own (a drag already
    // closed the gesture) does nothing.
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    // Past 3 pixels from the press, while held inside, runs the drag inside this call and
    // answers 3 (the drag took the release), whether or not the drag started.
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    // A new bitmap of the text in 0x8BAFC6 at the drawing scale times the font size, without a
    // shadow margin; the caller owns it. Null when the text draws nothing.
    CBitmap* getDragImage() override;

    DragDataProvider* getProvider() const { return provider; }
    const CPoint& getPressPoint() const { return pressPoint; }
    float getDragScale() const { return dragScale; }

private:
    CPoint pressPoint;
    DragDataProvider* provider;
    float dragScale = 1.0f;
};
