#pragma once
// A view that is not a kit control but carries a tag and a value, so the editor can drive it by
// tag like a control (through an iControlWrapper in its tag index). The implementing class sets
// the three members when it is built.

#include <cstdint>

#include "kit/gui/GuiTypes.h"

class CBitmap;

class iControl {
public:
    virtual ~iControl() = default;
    virtual std::int32_t getTag() const { return tag; }
    virtual float getValue() const { return value; }
    virtual void setValue(float newValue) { value = newValue; }
    // These four do nothing here; a view passes them on to its own operations.
    virtual void setDirty(bool /*dirty*/) {}
    virtual void setViewSize(const CRect& /*rect*/, bool /*invalidate*/) {}
    virtual void setMouseableArea(const CRect& /*rect*/) {}
    virtual void setBackground(CBitmap* /*background*/) {}
    virtual CRect& getViewSize() { return viewRect; }

protected:
    std::int32_t tag = 0;
    float value = 0.0f;
    CRect viewRect;
};
