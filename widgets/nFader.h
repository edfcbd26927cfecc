#pragma once
// A fader on the kit slider: a handle bitmap dragged along one axis. A plain drag moves the value
// one whole range per range pixels of pointer travel (right or up raises it); the fine modifier
// makes it ten times slower, the third modifier snaps it to the nearest snap marker, a double
// click jumps to the point and Control + left (the default-value modifier) restores the default.
// The pointer stays hidden during a drag and is held inside the frame. An optional centre detent
// holds the value at 0.5 over a fifth of the travel.
//
// The drawn value is the one last given through setValue: a drag shows only once the editor has
// set the new value back.

#include <cstdint>
#include <vector>

#include "faces/CHighlightControl.h"
#include "faces/nCanMIDILearn.h"
#include "faces/nControlMouse.h"
#include "kit/gui/CSlider.h"

class nFader : public CSlider,
               public CHighlightControl,
               public nControlMouse,
               public nCanMIDILearn {
public:
    // markers: a comma-separated list of snap positions 0..1 (null for none); handle may be null.
    // The range is the view's length along the axis.
    nFader(const CRect& size, CControlListener* listener, std::int32_t tag, const char* markers,
           CBitmap* handle, std::int32_t style, bool detent);
    ~nFader() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    void setValue(float v) override;
    // True (and the pointer moved back to where it was hidden, the drag re-anchored) when the
    // pointer has left the frame during a drag.
    virtual bool keepCursorInFrame(const CPoint& where);

    // Appends the numbers of a comma-separated list: each item's leading decimal number, 0.0 when
    // there is none (so an empty item after a trailing comma gives 0.0).
    static void parseMarkers(const char* text, std::vector<float>& into);

    const std::vector<float>& getSnapMarkers() const { return snapMarkers; }
    float getLastValue() const { return lastValue; }
    bool isDragging() const { return dragging; }
    std::int32_t getDragMode() const { return dragMode; }
    bool hasDetent() const { return detent; }
    CBitmap* getHandleBitmap() const { return handleBitmap; }

protected:
    bool vertical() const { return (style & kVertical) != 0; }
    float axisLength() const;
    // The drag mode of a buttons value: 0x02 left, | 0x10 fine, | 0x40 third modifier,
    // | 0x82 right button or Apple.
    static std::int32_t modeOf(std::int32_t buttons);

    float fineAnchor = 0.0f;
    float anchorX = 0.0f;
    float anchorY = 0.0f;
    float lastValue = 0.0f;
    std::int32_t dragMode = 0;
    bool detent = false;
    bool dragging = false;
    std::vector<float> snapMarkers;
    CPoint lastWhere;
    CBitmap* handleBitmap = nullptr;
    // Nothing fills it: a fader in MIDI learn draws no handle.
    CBitmap* learnHandleBitmap = nullptr;
};

// A horizontal fader from the left with the centre detent on.
class nFaderH : public nFader {
public:
    nFaderH(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* handle);
};
