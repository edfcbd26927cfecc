#pragma once
// The framework's frame: the kit's frame with an owner that hears of presses on controls (and may
// take them), of focus loss, and with the framework's own press and wheel rules.

#include "faces/iCGinterface.h"
#include "kit/gui/CFrame.h"
#include "kit/vst2/iVSTFrameCallbackInterface.h"

class CGFrame : public CFrame, public iCGinterface {
public:
    CGFrame(const CRect& size, void* parent, VSTGUIEditorInterface* editor, bool platformFlag,
            iVSTFrameCallbackInterface* frameEventOwner);

    iVSTFrameCallbackInterface* getFrameEventOwner() const { return frameEventOwner; }
    void setFrameEventOwner(iVSTFrameCallbackInterface* owner) { frameEventOwner = owner; }

    // "LooseFocus" also tells the owner (kind 3). Answers notified exactly for the question
    // whether this is a view container.
    CMessageResult notify(CView* sender, const char* message) override;
    // A press on a control the owner takes ends there (result 3); otherwise any focus view is
    // cleared and the kit's press handling follows.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // To the modal view, else to the child under the point (not deeper); false when none.
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;

    CCView* getFirstView() override { return getFirstChild(); }

protected:
    iVSTFrameCallbackInterface* frameEventOwner;
};
