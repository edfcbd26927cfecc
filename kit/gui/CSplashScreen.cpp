/*
 * Toggles a picture that lives as a separate modal child of the frame, since it may lie outside
 * the control's own rectangle. The control and the picture view point at each other, and whichever
 * side ends the connection clears both pointers, so neither follows a stale one. The shown flag,
 * not the value, decides what the next press does.
 */
#include "kit/gui/CSplashScreen.h"

#include <cstring>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

// The picture, a direct child of the frame. It tells its control when it leaves the frame.
class CSplashScreen::SplashView : public CView {
public:
    SplashView(CSplashScreen* owner, const CRect& size) : CView(size), owner(owner) {}

    void draw(CDrawContext* context) override {
        CBitmap* bitmap = owner ? owner->getBackground() : nullptr;
        if (context && bitmap && bitmap->hasPixels())
            bitmap->draw(context, size, owner->getBackOffset());
        setDirty(false);
    }

    CMouseEventResult onMouseDown(CPoint&, const std::int32_t& buttons) override {
        if (!(buttons & kLButton) || !owner) return kMouseEventNotHandled;
        // This view is deleted by the call: nothing of it is touched afterwards.
        CSplashScreen* control = owner;
        control->unSplash();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    bool removed(CView* parent) override {
        // Reached with an owner when the picture leaves the frame other than through
        // dropSplashView. shown stays set, so a later unSplash still resets the value and reports
        // it.
        if (owner) owner->splashView = nullptr;
        owner = nullptr;
        return CView::removed(parent);
    }

    CSplashScreen* owner;
};

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, std::int32_t tag,
                             CBitmap* background, const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay) {
    this->toDisplay.normalize();
    setBackOffset(offset);
}

CSplashScreen::~CSplashScreen() {
    dropSplashView();
}

CView* CSplashScreen::getSplashView() const {
    return splashView;
}

void CSplashScreen::dropSplashView() {
    SplashView* view = splashView;
    if (!view) return;
    // Both links are cut before removeView, so the view's removed finds no owner to write to and a
    // nested call returns at once. The modal state is cleared while the view still exists.
    splashView = nullptr;
    view->owner = nullptr;
    if (CFrame* frame = getFrame()) {
        if (frame->getModalView() == view) frame->setModalView(nullptr);
        frame->removeView(view, true);
    }
}

// Replaces the base drawing, which would paint the background inside the control; here that bitmap
// is for the picture.
void CSplashScreen::draw(CDrawContext*) {
    setDirty(false);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const std::int32_t& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (shown)
        unSplash();
    else
        splash();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::splash() {
    if (shown) return;
    // Set before the listener is called, so a splash call from inside valueChanged returns at
    // once. Without a frame the value still changes and is reported, only without a picture.
    shown = true;
    value = vmax;
    CFrame* frame = getFrame();
    if (frame && !splashView) {
        splashView = new SplashView(this, toDisplay);
        if (frame->addView(splashView)) {
            frame->setModalView(splashView);
            splashView->invalid();
        } else {
            // The frame did not take the view, so it is still owned here.
            delete splashView;
            splashView = nullptr;
        }
    }
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
}

void CSplashScreen::unSplash() {
    if (!shown) return;
    shown = false;
    dropSplashView();
    value = vmin;
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
}

bool CSplashScreen::removed(CView* parent) {
    // Must come before the base call: CView::removed clears the frame pointer that dropSplashView
    // needs.
    dropSplashView();
    return CControl::removed(parent);
}

bool CSplashScreen::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CSplashScreen") == 0) || CControl::isTypeOf(name);
}
