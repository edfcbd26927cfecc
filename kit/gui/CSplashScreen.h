#pragma once
// A hot spot that shows a picture: a left press on the control sets the value to the maximum
// and shows the background bitmap (from the offset) in the display rectangle (frame
// coordinates) as the frame's modal view; a press on the picture, or on the control again,
// hides it and sets the value to the minimum. Each change is reported inside an edit gesture.
// The control itself draws nothing.

#include <cstdint>

#include "kit/gui/CControl.h"

class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, std::int32_t tag,
                  CBitmap* background, const CRect& toDisplay, const CPoint& offset = CPoint());
    // Takes the picture away first.
    ~CSplashScreen() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* name) const override;

    // Shows / hides the picture and reports the new value.
    void splash();
    void unSplash();
    // Whether the picture is shown (whatever the value was set to meanwhile).
    bool isSplashShown() const { return shown; }
    const CRect& getDisplayRect() const { return toDisplay; }
    // The view that shows the picture while it is shown in a frame (owned by the frame).
    CView* getSplashView() const;

private:
    class SplashView;
    friend class SplashView;
    // Takes the picture view out of the frame, without a report.
    void dropSplashView();

    CRect toDisplay;
    SplashView* splashView = nullptr;
    bool shown = false;
};
