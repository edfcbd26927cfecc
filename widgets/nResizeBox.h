#pragma once
// The grips in the window's lower right corner. Dragging one reports the pointer's movement
// since the last report to the listener (the editor, which resizes the window): the value is a
// delta in points, not a normalised value.

#include <cstdint>

#include "faces/nCanDisable.h"
#include "kit/gui/CControl.h"

// Horizontal movement under tag kGUIResize.
class nResizeBox : public CControl, public nCanDisable {
public:
    nResizeBox(const CRect& size, CControlListener* listener);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseEntered(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    void setDisabled(bool on) override;

private:
    std::int32_t lastX = 0;
};

// Horizontal movement under kGUIResize, then vertical movement under kGUIResizeY (the tag is
// switched for that report and restored).
class nResizeBoxXY : public CControl {
public:
    nResizeBoxXY(const CRect& size, CControlListener* listener);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseEntered(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    std::int32_t getSecondTag() const { return secondTag; }

private:
    std::int32_t lastX = 0;
    std::int32_t lastY = 0;
    std::int32_t secondTag;
};
