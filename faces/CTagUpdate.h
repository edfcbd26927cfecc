#pragma once
// A control that exists only to carry a (tag, value) pair to a listener's valueChanged: built on
// the stack by a view that is not itself a control (a page, a table, a menu caption), handed to
// the listener and destroyed. It has no frame and no listener, so it never draws or calls back.

#include "kit/gui/CControl.h"

class CTagUpdate : public CControl {
public:
    CTagUpdate(int tag, float value);

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
};
