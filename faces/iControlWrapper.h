#pragma once
// The kit control the editor's tag index holds for a view that is an iControl but no kit control:
// values, redraws and sizes pass straight to the wrapped view. Never placed in a container, so it
// is neither drawn nor reached by the mouse.

#include "faces/iControl.h"
#include "kit/gui/CControl.h"

class iControlWrapper : public CControl {
public:
    explicit iControlWrapper(iControl* wrapped);

    void setDirty(bool value = true) override;
    void setMouseableArea(const CRect& rect) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setBackground(CBitmap* background) override;
    void setValue(float value) override;
    float getValue() const override;
    std::int32_t getTag() const override;
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    iControl* getWrappedControl() const { return wrapped; }

private:
    iControl* wrapped;  // not owned
};
